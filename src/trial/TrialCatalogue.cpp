#include "TrialCatalogue.h"

#include "CTabPage.h"
#include "persistence/CConfig.h"
#include "persistence/ConfigValues.h"

#include <QMap>
#include <QRegularExpression>
#include <QUrl>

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

// An id holding one of them is no category id.
QString storableId(const QString& id)
{
    static const QRegularExpression separators(QStringLiteral("[&^,]"));
    return id.contains(separators) ? QString() : id;
}

void collectItems(const QString& block, const QString& groupKey, Groups& groups)
{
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
        // The id belongs to this item's own link; without one before it the
        // next item's id would be taken, so the item is skipped.
        const qsizetype idAt = block.lastIndexOf(kItemIdStart, start);
        const QString id = idAt < 0 ? QString()
                                    : storableId(withoutQuotes(CConfig::textBetween(
                                          int(idAt), kItemIdStart, kItemStart, block)));
        if (!name.isEmpty() && !id.isEmpty())
            groups[groupKey].prepend(name + QLatin1Char('&') + id);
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

} // namespace

QStringList TrialCatalogue::parseCategories(const QString& pageHtml)
{
    const QString nav = CConfig::textBetween(0, kNavStart, kNavEnd, pageHtml);
    Groups groups;
    qsizetype heading = nav.indexOf(kHeadingStart);
    while (heading >= 0) {
        const qsizetype nameStart = nav.indexOf(kGroupNameStart, heading);
        if (nameStart < 0)
            break;
        const qsizetype nameEnd = nav.indexOf(kHeadingEnd, nameStart);
        if (nameEnd < 0)
            break;
        const QString id = storableId(
            withoutQuotes(CConfig::textBetween(int(heading), kGroupIdStart, kGroupIdEnd, nav)));
        const qsizetype nameFrom = nameStart + kGroupNameStart.size();
        const QString name =
            storableName(nav.mid(nameFrom, nameEnd - nameFrom).remove(QLatin1Char('>')).trimmed());
        if (!id.isEmpty() && !name.isEmpty()) {
            // A group's items run up to the next heading's end; only the last
            // group has a marker of its own.
            const QString& blockEnd = name == kLastGroupName ? kLastGroupEnd : kHeadingEnd;
            const QString block = CConfig::textBetween(int(nameStart), kHeadingEnd, blockEnd, nav);
            collectItems(block, name + QLatin1Char('&') + id, groups);
        }
        heading = nav.indexOf(kHeadingStart, nameEnd + 1);
    }
    return entriesOf(groups);
}

void TrialCatalogue::saveCategories(const QString& pageHtml)
{
    const QStringList entries = parseCategories(pageHtml);
    const QString file = CConfig::currentFile();
    for (int i = 0; i < entries.size(); ++i)
        CConfig::writeValue(file, QStringLiteral("species/typename%1").arg(i), entries.at(i));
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

void TrialCatalogue::refresh()
{
    saveCategories(CTabPage::fetchPageSource(catalogueUrl(G_MAIN_MOURL)));
}

void TrialCatalogue::installRefresh()
{
    CConfig::setCatalogueRefresh(&TrialCatalogue::refresh);
}
