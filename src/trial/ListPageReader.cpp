#include "trial/ListPageReader.h"

#include "trial/PageButtonLocator.h"
#include "trial/PageScript.h"

#include <QWebEngineView>

#include <algorithm>

namespace {

// `kind` is "items" (the list) or "locate" (the link to `wanted`). The list
// is read by its structure, not by an address pattern: an item link is a
// shown link outside the page's header, navigation and footer that opens
// another document of the site, whatever its address form. Each sits in a
// block repeated beside blocks of its kind (the same tag and first class);
// the list is the group of such blocks that covers the most of the page, and
// each block gives one item, its first link. Its title is the link's title
// attribute, else the text of the block's first heading or bold part, else
// the link's whole text. `cells` counts the page's drawn cells whether or
// not a link could be read from them, so that a page drawn by its own script
// is told apart from a page that shows no item at all.
const char* kListScript = R"((function (kind, wanted) {
  var chrome = /(^|[\s_-])(header|footer|nav|navbar|menu|breadcrumbs?|crumbs)([\s_-]|$)/i;
  function inChrome(e) {
    for (var p = e; p && p !== document.body; p = p.parentElement) {
      if (/^(HEADER|NAV|FOOTER)$/.test(p.tagName) ||
          /^(navigation|banner|contentinfo)$/.test(p.getAttribute('role') || '') ||
          chrome.test(p.id || '') || chrome.test(typeof p.className === 'string' ? p.className : ''))
        return true;
    }
    return false;
  }
  function documentOf(a) {
    return a.protocol + '//' + a.host + a.pathname + a.search;
  }
  var here = location.protocol + '//' + location.host + location.pathname + location.search;
  function itemLink(a) {
    return /^https?:$/.test(a.protocol) && a.host === location.host && documentOf(a) !== here &&
           shown(a) && !inChrome(a);
  }
  function signature(e) {
    var first = (typeof e.className === 'string' ? e.className : '').trim().split(/\s+/)[0];
    return e.tagName + '.' + first;
  }
  function repeated(e) {
    var parent = e.parentElement, own = signature(e), count = 0;
    if (!parent)
      return false;
    for (var c = 0; c < parent.children.length; ++c) {
      var sibling = parent.children[c];
      if (signature(sibling) === own && shown(sibling) && ++count > 1)
        return true;
    }
    return false;
  }
  // The nearest repeated block holding `e`, else `e` itself.
  function blockOf(e) {
    for (var p = e; p && p !== document.body; p = p.parentElement) {
      if (repeated(p))
        return p;
    }
    return e;
  }
  function area(e) {
    var r = e.getBoundingClientRect();
    return r.width * r.height;
  }
  function clean(text) {
    return (text || '').replace(/\s+/g, ' ').trim();
  }
  function titleOf(a, block) {
    var own = clean(a.getAttribute('title'));
    if (own)
      return own;
    var part = block.querySelector('h1, h2, h3, h4, h5, h6, b, strong, [class*=title]');
    return clean(part ? part.textContent : a.textContent);
  }
  // Groups of blocks by the element that holds them, in page order.
  var groups = [];
  [].slice.call(document.querySelectorAll('a[href]')).forEach(function (a) {
    if (!itemLink(a))
      return;
    var block = blockOf(a), holder = block.parentElement;
    var group = groups.filter(function (g) { return g.holder === holder; })[0];
    if (!group)
      groups.push(group = {holder: holder, blocks: [], links: [], area: 0});
    if (group.blocks.indexOf(block) >= 0)
      return;
    group.blocks.push(block);
    group.links.push(a);
    group.area += area(block);
  });
  var list = groups.sort(function (a, b) { return b.area - a.area; })[0];
  var links = list ? list.links : [];
  if (kind === 'items') {
    var seen = {}, items = [];
    links.forEach(function (a, i) {
      if (seen[a.href])
        return;
      seen[a.href] = true;
      items.push({url: a.href, title: titleOf(a, list.blocks[i])});
    });
    // A drawn cell is a block repeated beside others of its kind that shows
    // a picture or takes clicks (its content inherits the pointer cursor).
    function pointer(e) {
      return !!e && window.getComputedStyle(e).cursor === 'pointer';
    }
    function pictured(e) {
      return !!e.querySelector('img, svg, canvas, picture, [style*=background-image]');
    }
    var cells = 0;
    [].slice.call(document.body.getElementsByTagName('*')).forEach(function (e) {
      if (area(e) >= 2500 && ((pointer(e) && !pointer(e.parentElement)) || pictured(e)) &&
          repeated(e) && shown(e) && !inChrome(e))
        ++cells;
    });
    return {items: items, cells: cells};
  }
  return pointAt(links.filter(function (a) { return a.href === wanted; }), true);
}))";

} // namespace

ListPageReader::ListPageReader(QWebEngineView* view) : m_view(view) {}

QVariant ListPageReader::ask(const QString& kind, const QString& url)
{
    if (!m_view)
        return {};
    return PageScript::run(m_view->page(),
                           PageScript::call(PageScript::withPointHelpers(kListScript), {kind, url}),
                           kTimeoutMs);
}

std::optional<ListPageReader::Reading> ListPageReader::read()
{
    const QVariant answer = ask(QStringLiteral("items"), QString());
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    const QVariant items = map.value(QStringLiteral("items"));
    if (items.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return Reading{itemsFromAnswer(items), std::max(0, map.value(QStringLiteral("cells")).toInt())};
}

std::optional<QList<ListItem>> ListPageReader::items()
{
    const std::optional<Reading> reading = read();
    if (!reading)
        return std::nullopt;
    return reading->items;
}

QList<ListItem> ListPageReader::itemsFromAnswer(const QVariant& answer)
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

std::optional<ButtonLocator::Target> ListPageReader::locate(const QString& url)
{
    if (!m_view || !m_view->isVisible())
        return std::nullopt;
    const QVariantMap found = ask(QStringLiteral("locate"), url).toMap();
    // The view may have gone while the page was answering.
    if (found.isEmpty() || !m_view || !m_view->isVisible())
        return std::nullopt;
    std::optional<ButtonLocator::Target> target =
        PageButtonLocator::targetFromAnswer(found, PageButtonLocator::geometryOf(m_view));
    if (!target || !PageButtonLocator::viewOwnsPoint(m_view, target->global))
        return std::nullopt;
    return target;
}
