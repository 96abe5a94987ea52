#include "trial/CPageButtonLocator.h"

#include "trial/PageScript.h"
#include "trial/TrialMarkers.h"

#include <QApplication>
#include <QScreen>
#include <QWebEngineView>

#include <cmath>

namespace {

// Runs in our own script world, where the page's replacements of built-ins
// do not reach. `kind` is "apply", "submit" or "close" (find the button) or
// "dialog" or "submitted" (what the page shows). The apply button is the one
// of the item's own form: the nearest container of the answer field that
// holds a labelled element, else the largest in the main content. Submit and
// close are looked for in a dialog (a positioned layer) that was not shown
// when the apply button was first looked for. A link that leaves the document is
// never a button. State lives in this world's window, so it ends with the
// document.
const char* kLocateScript = R"((function (kind, wanted, submitLabels, closeLabels, answerId) {
  var state = window.pindorLocator || (window.pindorLocator = {});
  function textOf(e) {
    return ((e.tagName === 'INPUT' ? e.value : e.textContent) || '').trim();
  }
  function labelled(e, labels) {
    var text = textOf(e);
    if (labels.indexOf(text) < 0 || /^(SCRIPT|STYLE)$/.test(e.tagName))
      return false;
    for (var c = 0; c < e.children.length; ++c) {
      if (textOf(e.children[c]) === text)
        return false;
    }
    return true;
  }
  function bare(address) {
    var at = address.indexOf('#');
    return at < 0 ? address : address.slice(0, at);
  }
  function leaves(e) {
    var link = e.closest('a[href]');
    return !!link && link.protocol !== 'javascript:' && bare(link.href) !== bare(location.href);
  }
  function found(root, labels) {
    var list = [];
    var all = root ? root.getElementsByTagName('*') : [];
    for (var i = 0; i < all.length; ++i) {
      if (labelled(all[i], labels) && shown(all[i]) && !leaves(all[i]))
        list.push(all[i]);
    }
    return list;
  }
  function dialogOf(e) {
    for (var p = e.parentElement; p && p !== document.body; p = p.parentElement) {
      var style = window.getComputedStyle(p);
      var role = p.getAttribute('role') || '';
      if (p.tagName === 'DIALOG' || role === 'dialog' || role === 'alertdialog' ||
          p.getAttribute('aria-modal') === 'true' || style.position === 'fixed' ||
          (style.position !== 'static' && parseInt(style.zIndex, 10) > 0))
        return p;
    }
    return null;
  }
  function inDialog(labels) {
    var before = state.before || [];
    return found(document.body, labels).filter(function (e) {
      return dialogOf(e) && before.indexOf(e) < 0;
    });
  }
  function area(e) {
    var r = e.getBoundingClientRect();
    return r.width * r.height;
  }
  function applyButtons() {
    var main = document.querySelector('main, [role=main]') || document.body;
    var field = document.getElementById(answerId);
    for (var p = field ? field.parentElement : null; p && p !== main && p !== document.body;
         p = p.parentElement) {
      var own = found(p, wanted);
      if (own.length)
        return own;
    }
    return found(main, wanted).sort(function (a, b) { return area(b) - area(a); });
  }
  if (kind === 'apply') {
    // Taken once per document: asked again later, the dialog may be open.
    if (!state.before)
      state.before = found(document.body, submitLabels.concat(closeLabels));
    state.submits = null;
    return pointAt(applyButtons(), false);
  }
  if (kind === 'submit' || kind === 'dialog') {
    var submits = inDialog(submitLabels);
    if (submits.length)
      state.submits = submits;
    return kind === 'dialog' ? submits.length > 0 : pointAt(submits, false);
  }
  if (kind === 'close')
    return pointAt(inDialog(closeLabels), false);
  var remembered = state.submits || [];
  return {close: inDialog(closeLabels).length > 0, remembered: remembered.length > 0,
          rememberedShown: remembered.some(shown), anyShown: inDialog(submitLabels).length > 0};
}))";

QString kindOf(CButtonLocator::Button button)
{
    switch (button) {
    case CButtonLocator::Button::Apply:
        return QStringLiteral("apply");
    case CButtonLocator::Button::Submit:
        return QStringLiteral("submit");
    case CButtonLocator::Button::Close:
        break;
    }
    return QStringLiteral("close");
}

// A number the script answered, not text that reads as one.
bool finite(const QVariant& value, double* number)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return false;
    }
    bool ok = false;
    *number = value.toDouble(&ok);
    return ok && std::isfinite(*number);
}

// Far beyond any screen, far within an int.
constexpr double kCoordinateLimit = 1 << 28;

bool onAnyScreen(double x, double y)
{
    return std::abs(x) < kCoordinateLimit && std::abs(y) < kCoordinateLimit;
}

// The part of the widget's rectangle that its parents do not clip away, in
// its own coordinates.
QRect unclipped(const QWidget* widget)
{
    QRect visible = widget->rect();
    QPoint offset;
    for (const QWidget* w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        visible &= w->parentWidget()->rect().translated(-offset);
    }
    return visible;
}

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

QVariant CPageButtonLocator::ask(const QString& kind, Button button)
{
    if (!m_view || !m_view->isVisible())
        return {};
    auto list = [](Button of) {
        QStringList literals;
        for (const QString& label : labels(of))
            literals << PageScript::literal(label);
        return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const QString script = PageScript::withPointHelpers(kLocateScript) + QLatin1Char('(') +
                           PageScript::literal(kind) + QLatin1Char(',') + list(button) +
                           QLatin1Char(',') + list(Button::Submit) + QLatin1Char(',') +
                           list(Button::Close) + QLatin1Char(',') +
                           PageScript::literal(TrialMarkers::AnswerInputId) + QLatin1Char(')');
    return PageScript::run(m_view->page(), script, kTimeoutMs);
}

std::optional<CButtonLocator::Target> CPageButtonLocator::locate(Button button)
{
    // A new sequence begins with the apply button.
    if (button == Button::Apply)
        m_submitSeen = false;
    const QVariantMap found = ask(kindOf(button), button).toMap();
    // The view may have gone while the page was answering.
    if (found.isEmpty() || !m_view || !m_view->isVisible())
        return std::nullopt;
    std::optional<Target> target = targetFromAnswer(found, geometryOf(m_view));
    if (!target || !viewOwnsPoint(m_view, target->global))
        return std::nullopt;
    if (button == Button::Submit)
        m_submitSeen = true;
    return target;
}

bool CPageButtonLocator::confirms(Evidence evidence)
{
    if (evidence == Evidence::DialogOpen) {
        const bool open = ask(QStringLiteral("dialog"), Button::Submit).toBool();
        m_submitSeen = m_submitSeen || open;
        return open;
    }
    const QVariantMap shown = ask(QStringLiteral("submitted"), Button::Submit).toMap();
    if (shown.isEmpty())
        return false;
    if (shown.value(QStringLiteral("close")).toBool())
        return true;
    // The same document: the very button that was seen.
    if (shown.value(QStringLiteral("remembered")).toBool())
        return !shown.value(QStringLiteral("rememberedShown")).toBool();
    // Another document by now: no submit button of a dialog is left.
    return m_submitSeen && !shown.value(QStringLiteral("anyShown")).toBool();
}

QRect CPageButtonLocator::screenRect()
{
    if (!m_view || !m_view->isVisible())
        return {};
    const ViewGeometry geometry = geometryOf(m_view);
    return toDevicePixels(geometry.view, geometry);
}

CPageButtonLocator::ViewGeometry CPageButtonLocator::geometryOf(const QWebEngineView* view)
{
    ViewGeometry geometry;
    const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
    geometry.view = QRect(topLeft, view->size());
    geometry.visible = unclipped(view).translated(topLeft);
    // The page's own devicePixelRatio is the page's to say; these are ours.
    geometry.zoom = view->zoomFactor();
    geometry.screenRatio = view->devicePixelRatioF();
    if (const QScreen* screen = view->screen()) {
        geometry.screenOrigin = screen->geometry().topLeft();
        geometry.visible = geometry.visible.intersected(screen->geometry());
    }
    return geometry;
}

std::optional<CButtonLocator::Target>
CPageButtonLocator::targetFromAnswer(const QVariantMap& answer, const ViewGeometry& geometry)
{
    double x = 0;
    double y = 0;
    const double zoom = geometry.zoom;
    const double ratio = geometry.screenRatio;
    if (!finite(answer.value(QStringLiteral("x")), &x) ||
        !finite(answer.value(QStringLiteral("y")), &y) || !std::isfinite(zoom) || zoom <= 0 ||
        !std::isfinite(ratio) || ratio <= 0 || geometry.visible.isEmpty())
        return std::nullopt;
    const QRect device = toDevicePixels(geometry.visible, geometry);
    if (device.isEmpty())
        return std::nullopt;
    // In doubles until the point is known to lie in the view, so that no
    // number the page chose can overflow an int.
    const double globalX = geometry.view.left() + x * zoom;
    const double globalY = geometry.view.top() + y * zoom;
    const QRect& visible = geometry.visible;
    if (!(globalX >= visible.left() && globalX < visible.left() + double(visible.width()) &&
          globalY >= visible.top() && globalY < visible.top() + double(visible.height())))
        return std::nullopt;
    const QPoint origin = geometry.screenOrigin;
    const double screenX = origin.x() + (globalX - origin.x()) * ratio;
    const double screenY = origin.y() + (globalY - origin.y()) * ratio;
    if (!onAnyScreen(screenX, screenY))
        return std::nullopt;
    Target target;
    target.global = QPoint(int(std::floor(globalX)), int(std::floor(globalY)));
    target.screen = QPoint(int(std::floor(screenX)), int(std::floor(screenY)));
    if (!device.contains(target.screen))
        return std::nullopt;
    target.scrolled = answer.value(QStringLiteral("scrolled")).toBool();
    return target;
}

QRect CPageButtonLocator::toDevicePixels(const QRect& global, const ViewGeometry& geometry)
{
    const double ratio = geometry.screenRatio;
    if (!std::isfinite(ratio) || ratio <= 0)
        return {};
    const QPointF origin = geometry.screenOrigin;
    const QRectF device(origin + (QPointF(global.topLeft()) - origin) * ratio,
                        QSizeF(global.size()) * ratio);
    // Nothing the screen could show.
    if (!onAnyScreen(device.left(), device.top()) || !onAnyScreen(device.right(), device.bottom()))
        return {};
    return device.toAlignedRect();
}

bool CPageButtonLocator::viewOwnsPoint(const QWebEngineView* view, const QPoint& global)
{
    if (QApplication::topLevelAt(global) != view->window())
        return false;
    const QWidget* hit = QApplication::widgetAt(global);
    return hit && (hit == view || view->isAncestorOf(hit));
}
