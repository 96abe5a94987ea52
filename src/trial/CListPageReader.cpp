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
  function shown(e) {
    if (!e.isConnected)
      return false;
    var r = e.getBoundingClientRect();
    var style = window.getComputedStyle(e);
    return r.width > 0 && r.height > 0 && style.visibility === 'visible' &&
           parseFloat(style.opacity) > 0;
  }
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
  function inView(r) {
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    return x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight;
  }
  function reachable(e) {
    var r = e.getBoundingClientRect();
    var hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === e || e.contains(hit));
  }
  var matching = links.filter(function (a) { return a.href === wanted; });
  for (var i = 0; i < matching.length; ++i) {
    var e = matching[i], scrolled = false;
    if (!inView(e.getBoundingClientRect()) || !reachable(e)) {
      var from = [window.scrollX, window.scrollY];
      e.scrollIntoView({block: 'center', inline: 'center', behavior: 'instant'});
      scrolled = window.scrollX !== from[0] || window.scrollY !== from[1];
    }
    var r = e.getBoundingClientRect();
    if (inView(r) && reachable(e))
      return {x: r.left + r.width / 2, y: r.top + r.height / 2, scrolled: scrolled};
  }
  return null;
}))";

} // namespace

CListPageReader::CListPageReader(QWebEngineView* view) : m_view(view) {}

QVariant CListPageReader::ask(const QString& kind, const QString& url)
{
    if (!m_view)
        return {};
    return PageScript::run(m_view->page(), PageScript::call(kListScript, {kind, url}), kTimeoutMs);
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
