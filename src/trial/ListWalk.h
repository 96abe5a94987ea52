// What is done and what is still to do on the list page being walked. The
// page is read anew on every return to it; an item once taken stays done for
// as long as the walk stays on that page.
#pragma once

#include "ListItem.h"
#include "TitleFilter.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class ListWalk
{
public:
    enum class Skip { None, AppliedBefore, Filtered };

    struct Step
    {
        ListItem item;
        // 1-based place on the page, and how many the page holds.
        int number = 0;
        int total = 0;
        // Where the page shows it: the grid's cell when its link cannot be found.
        int index = 0;
        Skip skip = Skip::None;
    };

    // Whether this account applied for the item at this address successfully.
    using AppliedBefore = std::function<bool(const QString& url)>;

    // The walk is on `list` from now on; a page other than the one walked so
    // far starts with nothing done.
    void enter(const QUrl& list);
    const QUrl& list() const { return m_list; }
    // Nothing is done on any page: another account walks the same pages anew.
    void restart() { *this = ListWalk(); }
    // The page's items as read now.
    void setItems(const QList<ListItem>& items);
    int size() const { return int(m_items.size()); }

    // The next item still to do, now done, with whether it is skipped and
    // why; nothing when none is left.
    std::optional<Step> takeNext(const TitleFilter& filter, const AppliedBefore& appliedBefore);

private:
    QUrl m_list;
    QList<ListItem> m_items;
    QSet<QString> m_done;
};
