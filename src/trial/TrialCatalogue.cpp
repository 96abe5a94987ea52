#include "TrialCatalogue.h"
#include "MarkedText.h"

#include "PageFetcher.h"
#include "persistence/ConfigStore.h"

#include <QMap>
#include <QUrl>

#include <algorithm>

namespace {

// Markers of the list page's category navigation.
const QString kNavStart = QStringLiteral(")\">所有试用品");
const QString kNavEnd = QStringLiteral("消费者指南");
const QString kHeadingStart = QStringLiteral("<a class=\"item-title J_ListLink\"");
const QString kGroupIdStart = QStringLiteral("data-route=\"o_cat_id=");
const QString kGroupIdEnd = QStringLiteral("href=\"javascript:");
const QString kGroupNameStart = QStringLiteral("\"javascript:void(0)\"");
const QString kHeadingEnd = QStringLiteral("</a></h4>");
const QString kLastGroupName = QStringLiteral("其他试用");
const QString kLastGroupEnd = QStringLiteral("<s class=\"tips-l\"");
const QString kItemStart = QStringLiteral("href=\"javascript:void(0)\">");
const QString kItemEnd = QStringLiteral("</a>");
const QString kItemIdStart = QStringLiteral("\"o_cat_id=");

const QString kCataloguePath = QStringLiteral("/list.htm");
const QString kCatalogueQuery = QStringLiteral("catid=100&spm=pindor.trial");
const QString kCatalogueFragment =
    QStringLiteral("!/search/?o_cat_id=100&page=1&tab=0&anchor=true");

// Group key -> its items, the one found last first.
using Groups = QMap<QString, QStringList>;

// Removing before trimming: a blank inside the quotes goes as well.
QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"')).trimmed();
}

// "&", "^" and "," frame a stored entry, and the picker and the random pick
// split it there again. A name keeps them as their full-width forms.
QString storableName(QString name)
{
    return name.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QLatin1Char('&'), QChar(0xFF06))
        .replace(QLatin1Char('^'), QChar(0xFF3E))
        .replace(QLatin1Char(','), QChar(0xFF0C));
}

// A category id is a number: it goes into the list address as it stands.
bool isCategoryId(const QString& id)
{
    return !id.isEmpty() && std::all_of(id.cbegin(), id.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The first place of one marker at or after a position. The positions asked
// for only grow, so each stretch of the page is searched once however many
// headings or items ask: the scan stays linear on any page.
class ForwardSearch
{
public:
    ForwardSearch(const QString& text, const QString& marker) : m_text(text), m_marker(marker) {}

    qsizetype from(qsizetype position)
    {
        const bool known = m_searchedFrom >= 0 && position >= m_searchedFrom &&
                           (m_found < 0 || m_found >= position);
        if (!known) {
            m_searchedFrom = position;
            m_found = m_text.indexOf(m_marker, position);
        }
        return m_found;
    }

private:
    const QString& m_text;
    const QString& m_marker;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// The last place of a marker at or before a position that only grows.
class BackwardSearch
{
public:
    BackwardSearch(const QString& text, const QString& marker) : m_ahead(text, marker) {}

    qsizetype atOrBefore(qsizetype position)
    {
        for (qsizetype next = m_ahead.from(m_cursor); next >= 0 && next <= position;
             next = m_ahead.from(m_cursor)) {
            m_last = next;
            m_cursor = next + 1;
        }
        return m_last;
    }

private:
    ForwardSearch m_ahead;
    qsizetype m_cursor = 0;
    qsizetype m_last = -1;
};

// The id between a begin marker at `from` and an end marker at `to`, cut as
// MarkedText cuts it; longer stretches than any id are not copied at all.
QString idBetween(const QString& text, qsizetype from, qsizetype beginSize, qsizetype to)
{
    constexpr qsizetype kLongestId = 64;
    if (from < 0 || to <= from)
        return {};
    const qsizetype valueStart = from + beginSize;
    const qsizetype valueEnd = to < valueStart ? text.size() : to;
    if (valueEnd - valueStart > kLongestId)
        return {};
    const QString id = withoutQuotes(text.mid(valueStart, valueEnd - valueStart));
    return isCategoryId(id) ? id : QString();
}

void collectItems(const QString& block, const QString& groupKey, Groups& groups)
{
    BackwardSearch itemIds(block, kItemIdStart);
    ForwardSearch idEnds(block, kItemStart);
    qsizetype lastIdAt = -1;
    QString lastId;
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = block.indexOf(kItemStart, from);
        if (start < 0)
            return;
        const qsizetype end = block.indexOf(kItemEnd, start);
        if (end < 0)
            return;
        const qsizetype nameStart = start + kItemStart.size();
        const QString name = storableName(block.mid(nameStart, end - nameStart).trimmed());
        // The id belongs to the last id marker before the item; items that
        // share one marker share its id, which is cut once.
        const qsizetype idAt = itemIds.atOrBefore(start);
        if (idAt != lastIdAt) {
            lastIdAt = idAt;
            lastId = idAt < 0 ? QString()
                              : idBetween(block, idAt, kItemIdStart.size(), idEnds.from(idAt + 1));
        }
        if (!name.isEmpty() && !lastId.isEmpty())
            groups[groupKey].prepend(name + QLatin1Char('&') + lastId);
        from = end + kItemEnd.size();
    }
}

QStringList entriesOf(const Groups& groups)
{
    QStringList entries;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        QString entry = group.key() + QLatin1Char('^');
        for (const QString& item : group.value())
            entry += item + QLatin1Char(',');
        entries.append(entry);
    }
    return entries;
}

// Reads the headings of the navigation one after another.
class NavigationReader
{
public:
    explicit NavigationReader(const QString& nav)
        : m_nav(nav), m_groupIds(nav, kGroupIdStart), m_groupIdEnds(nav, kGroupIdEnd),
          m_headingEnds(nav, kHeadingEnd), m_lastGroupEnds(nav, kLastGroupEnd)
    {
    }

    Groups read()
    {
        Groups groups;
        qsizetype heading = m_nav.indexOf(kHeadingStart);
        while (heading >= 0) {
            const qsizetype nameStart = m_nav.indexOf(kGroupNameStart, heading);
            if (nameStart < 0)
                break;
            const qsizetype nameEnd = m_headingEnds.from(nameStart);
            if (nameEnd < 0)
                break;
            readGroup(heading, nameStart, nameEnd, groups);
            heading = m_nav.indexOf(kHeadingStart, nameEnd + 1);
        }
        return groups;
    }

private:
    void readGroup(qsizetype heading, qsizetype nameStart, qsizetype nameEnd, Groups& groups)
    {
        const qsizetype idAt = m_groupIds.from(heading);
        const QString id =
            idAt < 0 ? QString()
                     : idBetween(m_nav, idAt, kGroupIdStart.size(), m_groupIdEnds.from(idAt + 1));
        const qsizetype nameFrom = nameStart + kGroupNameStart.size();
        const QString name = storableName(
            m_nav.mid(nameFrom, nameEnd - nameFrom).remove(QLatin1Char('>')).trimmed());
        if (id.isEmpty() || name.isEmpty())
            return;
        // A group's items run up to the next heading's end; only the last
        // group has a marker of its own, and it too ends at a heading that
        // follows it.
        const qsizetype nextHeadingEnd = m_headingEnds.from(nameEnd + 1);
        qsizetype blockEnd = nextHeadingEnd;
        if (name == kLastGroupName) {
            blockEnd = m_lastGroupEnds.from(nameEnd + 1);
            if (blockEnd >= 0 && nextHeadingEnd >= 0)
                blockEnd = std::min(blockEnd, nextHeadingEnd);
        }
        if (blockEnd < 0)
            return;
        const qsizetype blockStart = nameEnd + kHeadingEnd.size();
        collectItems(m_nav.mid(blockStart, std::max<qsizetype>(0, blockEnd - blockStart)),
                     name + QLatin1Char('&') + id, groups);
    }

    const QString& m_nav;
    ForwardSearch m_groupIds;
    ForwardSearch m_groupIdEnds;
    ForwardSearch m_headingEnds;
    ForwardSearch m_lastGroupEnds;
};

} // namespace

QStringList TrialCatalogue::parseCategories(const QString& pageHtml)
{
    bool found = false;
    const QString nav = MarkedText::between(&found, kNavStart, kNavEnd, pageHtml);
    return entriesOf(NavigationReader(nav).read());
}

void TrialCatalogue::saveCategories(const QString& pageHtml)
{
    const QStringList entries = parseCategories(pageHtml);
    const QString file = ConfigStore::currentFile();
    for (int i = 0; i < entries.size(); ++i)
        ConfigStore::writeValue(file, QStringLiteral("species/typename%1").arg(i), entries.at(i));
}

QString TrialCatalogue::catalogueUrl(const QString& categoryTemplate)
{
    const QUrl site(categoryTemplate);
    QUrl url;
    url.setScheme(site.scheme());
    url.setHost(site.host());
    url.setPort(site.port());
    url.setPath(kCataloguePath);
    url.setQuery(kCatalogueQuery);
    url.setFragment(kCatalogueFragment);
    return url.toString();
}

void TrialCatalogue::refresh(const QString& categoryTemplate)
{
    saveCategories(PageFetcher::fetchSource(catalogueUrl(categoryTemplate)));
}

void TrialCatalogue::refreshOnRenew(ConfigStore* config)
{
    // At once, within the load: the lists it reads next are the refreshed ones.
    QObject::connect(
        config, &ConfigStore::sigCatalogueRenewDue, config,
        [config] { refresh(config->trialSettings().categoryUrlTemplate); }, Qt::DirectConnection);
}
