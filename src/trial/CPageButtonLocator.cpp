#include "trial/CPageButtonLocator.h"

#include "trial/PageScript.h"

#include <QScreen>
#include <QVariantMap>
#include <QWebEngineView>

namespace {

// The innermost visible element whose whole text is one of the labels and
// whose centre a click would reach (no other element over it). One outside
// the viewport is scrolled to the middle first. Answers the centre in
// viewport pixels, the page's device pixel ratio and whether it scrolled.
const char* kLocateScript = R"((function (labels) {
  function textOf(e) {
    return ((e.tagName === 'INPUT' ? e.value : e.textContent) || '').trim();
  }
  function reachable(e, r) {
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight)
      return false;
    var hit = document.elementFromPoint(x, y);
    return !!hit && (hit === e || e.contains(hit));
  }
  function shown(e, r) {
    var style = window.getComputedStyle(e);
    return r.width > 0 && r.height > 0 && style.visibility === 'visible' &&
           parseFloat(style.opacity) > 0;
  }
  var all = document.body ? document.body.getElementsByTagName('*') : [];
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    var text = textOf(e);
    if (labels.indexOf(text) < 0 || /^(SCRIPT|STYLE)$/.test(e.tagName))
      continue;
    var inner = false;
    for (var c = 0; c < e.children.length; ++c)
      inner = inner || textOf(e.children[c]) === text;
    var r = e.getBoundingClientRect();
    if (inner || !shown(e, r))
      continue;
    var scrolled = false;
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight) {
      var from = [window.scrollX, window.scrollY];
      e.scrollIntoView({block: 'center', inline: 'center', behavior: 'instant'});
      scrolled = window.scrollX !== from[0] || window.scrollY !== from[1];
      r = e.getBoundingClientRect();
    }
    if (!reachable(e, r))
      continue;
    return {x: r.left + r.width / 2, y: r.top + r.height / 2,
            ratio: window.devicePixelRatio, scrolled: scrolled};
  }
  return null;
}))";

// Whether an element with one of the labels is shown; `wanted` says which
// answer means yes.
const char* kShownScript = R"((function (labels) {
  function textOf(e) {
    return ((e.tagName === 'INPUT' ? e.value : e.textContent) || '').trim();
  }
  var all = document.body ? document.body.getElementsByTagName('*') : [];
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (labels.indexOf(textOf(e)) < 0 || /^(SCRIPT|STYLE)$/.test(e.tagName))
      continue;
    var r = e.getBoundingClientRect();
    var style = window.getComputedStyle(e);
    if (r.width > 0 && r.height > 0 && style.visibility === 'visible' &&
        parseFloat(style.opacity) > 0)
      return true;
  }
  return false;
}))";

} // namespace

CPageButtonLocator::CPageButtonLocator(QWebEngineView* view) : m_view(view) {}

QStringList CPageButtonLocator::labels(Button button)
{
    switch (button) {
    case Button::Apply:
        return {QStringLiteral("免费申请")};
    case Button::Submit:
        return {QStringLiteral("提交")};
    case Button::Close:
        break;
    }
    // The confirmation's close mark; the configured position covers any other.
    return {QStringLiteral("×"), QStringLiteral("关闭")};
}

std::optional<CButtonLocator::Target> CPageButtonLocator::locate(Button button)
{
    if (!m_view || !m_view->isVisible())
        return std::nullopt;
    QStringList literals;
    for (const QString& label : labels(button))
        literals << PageScript::literal(label);
    const QString script = QString::fromUtf8(kLocateScript) + QStringLiteral("([") +
                           literals.join(QLatin1Char(',')) + QStringLiteral("])");
    const QVariantMap found = PageScript::run(m_view->page(), script, kTimeoutMs).toMap();
    // The view may have gone while the page was answering.
    if (found.isEmpty() || !m_view)
        return std::nullopt;
    const QPointF centre(found.value(QStringLiteral("x")).toDouble(),
                         found.value(QStringLiteral("y")).toDouble());
    Target target = targetFor(m_view, centre, found.value(QStringLiteral("ratio")).toDouble());
    target.scrolled = found.value(QStringLiteral("scrolled")).toBool();
    return target;
}

bool CPageButtonLocator::confirms(Evidence evidence)
{
    if (!m_view || !m_view->isVisible())
        return false;
    auto shown = [this](Button button) {
        QStringList literals;
        for (const QString& label : labels(button))
            literals << PageScript::literal(label);
        const QVariant answer =
            PageScript::run(m_view->page(),
                            QString::fromUtf8(kShownScript) + QStringLiteral("([") +
                                literals.join(QLatin1Char(',')) + QStringLiteral("])"),
                            kTimeoutMs);
        return answer.isValid() ? std::optional<bool>(answer.toBool()) : std::nullopt;
    };
    if (evidence == Evidence::DialogOpen)
        return shown(Button::Submit).value_or(false);
    const std::optional<bool> submitShown = shown(Button::Submit);
    if (!submitShown)
        return false;
    return !*submitShown || shown(Button::Close).value_or(false);
}

QRect CPageButtonLocator::screenRect()
{
    if (!m_view || !m_view->isVisible())
        return {};
    const QRect global(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
    return toDevicePixels(m_view, global);
}

QRect CPageButtonLocator::toDevicePixels(const QWebEngineView* view, const QRect& global)
{
    const double ratio = view->devicePixelRatioF();
    const QScreen* screen = view->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const QPointF topLeft = QPointF(global.topLeft() - origin) * ratio;
    const QSizeF size = QSizeF(global.size()) * ratio;
    return QRectF(QPointF(origin) + topLeft, size).toAlignedRect();
}

CButtonLocator::Target CPageButtonLocator::targetFor(const QWebEngineView* view,
                                                     const QPointF& cssPoint, double pageRatio)
{
    // Qt's coordinates are device-independent: the page's ratio over the
    // screen's is the page's own zoom.
    const double screenRatio = view->devicePixelRatioF();
    const double zoom = pageRatio > 0 ? pageRatio / screenRatio : 1.0;
    const QPoint global = view->mapToGlobal((cssPoint * zoom).toPoint());
    Target target;
    target.global = global;
    // The real pointer moves in the screen's device pixels.
    const QScreen* screen = view->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    target.screen = origin + (QPointF(global - origin) * screenRatio).toPoint();
    return target;
}
