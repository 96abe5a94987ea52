#include "trial/CListPageReader.h"

#include "trial/CPageButtonLocator.h"
#include "trial/PageScript.h"

#include <QWebEngineView>

namespace {

// `kind` is "items" (the list) or "locate" (the link to `wanted`). An item
// link is a shown link to another page of the site whose query carries a
// numeric id: the list's own tabs, searches and catalogue carry none. Its
// title is the link's title attribute, else the text of its first heading
// or bold part, else its whole text. A page that links an item twice (a
// picture and a title) lists it once, where it first comes.
const char* kListScript = R"((function (kind, wanted) {
  function itemLink(a) {
    return /^https?:$/.test(a.protocol) && a.host === location.host &&
           a.pathname !== location.pathname && /(^|&)id=\d+(&|$)/.test(a.search.slice(1));
  }
  function clean(text) {
    return (text || '').replace(/\s+/g, ' ').trim();
  }
  function titleOf(a) {
    var own = clean(a.getAttribute('title'));
    if (own)
      return own;
    var part = a.querySelector('h1, h2, h3, h4, h5, h6, b, strong, [class*=title]');
    return clean(part ? part.textContent : a.textContent);
  }
  var links = [].slice.call(document.querySelectorAll('a[href]')).filter(function (a) {
    return itemLink(a) && shown(a);
  });
  if (kind === 'items') {
    var seen = {}, items = [];
    links.forEach(function (a) {
      if (seen[a.href])
        return;
      seen[a.href] = true;
      items.push({url: a.href, title: titleOf(a)});
    });
    return items;
  }
  return pointAt(links.filter(function (a) { return a.href === wanted; }), true);
}))";

} // namespace

CListPageReader::CListPageReader(QWebEngineView* view) : m_view(view) {}

QVariant CListPageReader::ask(const QString& kind, const QString& url)
{
    if (!m_view)
        return {};
    return PageScript::run(m_view->page(),
                           PageScript::call(PageScript::withPointHelpers(kListScript), {kind, url}),
                           kTimeoutMs);
}

std::optional<QList<ListItem>> CListPageReader::items()
{
    const QVariant answer = ask(QStringLiteral("items"), QString());
    if (answer.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return itemsFromAnswer(answer);
}

QList<ListItem> CListPageReader::itemsFromAnswer(const QVariant& answer)
{
    QList<ListItem> items;
    for (const QVariant& entry : answer.toList()) {
        const QVariantMap map = entry.toMap();
        const QString url = map.value(QStringLiteral("url")).toString();
        if (url.isEmpty())
            continue;
        items.append({url, map.value(QStringLiteral("title")).toString()});
    }
    return items;
}

std::optional<CButtonLocator::Target> CListPageReader::locate(const QString& url)
{
    if (!m_view || !m_view->isVisible())
        return std::nullopt;
    const QVariantMap found = ask(QStringLiteral("locate"), url).toMap();
    // The view may have gone while the page was answering.
    if (found.isEmpty() || !m_view || !m_view->isVisible())
        return std::nullopt;
    std::optional<CButtonLocator::Target> target =
        CPageButtonLocator::targetFromAnswer(found, CPageButtonLocator::geometryOf(m_view));
    if (!target || !CPageButtonLocator::viewOwnsPoint(m_view, target->global))
        return std::nullopt;
    return target;
}
