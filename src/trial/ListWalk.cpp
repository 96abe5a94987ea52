/*
 * Hands out a list page's items one by one: setItems() replaces the items but not the done set, so
 * takeNext(), which scans from the top each time, passes over addresses already taken.
 */
#include "ListWalk.h"

void ListWalk::enter(const QUrl& list)
{
    if (list == m_list)
        return;
    m_list = list;
    m_items.clear();
    m_done.clear();
}

void ListWalk::setItems(const QList<ListItem>& items)
{
    m_items = items;
}

std::optional<ListWalk::Step> ListWalk::takeNext(const TitleFilter& filter,
                                                 const AppliedBefore& appliedBefore)
{
    for (int i = 0; i < m_items.size(); ++i) {
        const ListItem& item = m_items.at(i);
        if (m_done.contains(item.url))
            continue;
        // Marked before the skip checks, so a skipped item is not offered again either; two items
        // with the same address count as one.
        m_done.insert(item.url);
        Step step{item, i + 1, int(m_items.size()), i, Skip::None};
        // The records first: an item applied for is skipped whatever its title.
        if (appliedBefore && appliedBefore(item.url))
            step.skip = Skip::AppliedBefore;
        else if (!filter.opens(item.title))
            step.skip = Skip::Filtered;
        return step;
    }
    return std::nullopt;
}
