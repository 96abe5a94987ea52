#include "trial/PageButtonLocator.h"

#include "trial/PageScript.h"
#include "trial/TrialMarkers.h"

#include <QApplication>
#include <QDebug>
#include <QScreen>
#include <QWebEngineView>

#include <cmath>

namespace {

// Runs in our own script world, where the page's replacements of built-ins
// do not reach. `kind` is "apply", "submit" or "close" (find the button) or
// "dialog" or "submitted" (what the page shows). The apply button is the one
// of the item's own form: the nearest container of the answer field that
// holds a labelled element, else the largest in the main content. Submit,
// close and success texts count only where they were not shown when the
// apply button was first looked for: wherever they newly show (a fixed
// layer, a dialog, a plain block, a form in the flow), since styling differs
// from site to site. A link that leaves the document is never a button.
// State lives in this world's window, so it ends with the document: state
// found missing after the apply button was looked for means a new document.
const char* kLocateScript = R"((function (kind, wanted, submitLabels, closeLabels, successTexts,
                                   answerId) {
  var state = window.pindorLocator || (window.pindorLocator = {});
  // Only the questions that begin a step make the document a known one: a
  // question whose answer came too late must not make a new document known.
  var fresh = !state.known;
  if (kind === 'apply' || kind === 'submit')
    state.known = true;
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
  // The innermost element whose text holds one of `texts`.
  function saying(e, texts) {
    if (/^(SCRIPT|STYLE|HEAD|TITLE)$/.test(e.tagName))
      return false;
    function holds(x) {
      var text = textOf(x);
      return texts.some(function (t) { return text.indexOf(t) >= 0; });
    }
    if (!holds(e))
      return false;
    for (var c = 0; c < e.children.length; ++c) {
      if (holds(e.children[c]))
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
  function found(root, test) {
    var list = [];
    var all = root ? root.getElementsByTagName('*') : [];
    for (var i = 0; i < all.length; ++i) {
      if (test(all[i]) && shown(all[i]) && !leaves(all[i]))
        list.push(all[i]);
    }
    return list;
  }
  function withLabel(labels) {
    return function (e) { return labelled(e, labels); };
  }
  function newlyShown(test) {
    var before = state.before || [];
    return found(document.body, test).filter(function (e) { return before.indexOf(e) < 0; });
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
      var own = found(p, withLabel(wanted));
      if (own.length)
        return own;
    }
    return found(main, withLabel(wanted)).sort(function (a, b) { return area(b) - area(a); });
  }
  if (kind === 'apply') {
    // Taken once per document: asked again later, the panel may be open.
    if (!state.before) {
      var labels = submitLabels.concat(closeLabels);
      state.before = found(document.body, function (e) {
        return labelled(e, labels) || saying(e, successTexts);
      });
    }
    state.submits = null;
    // An answer even without a button: this document's state exists now.
    return pointAt(applyButtons(), false) || {none: true};
  }
  if (kind === 'submit' || kind === 'dialog') {
    var submits = newlyShown(withLabel(submitLabels));
    if (submits.length)
      state.submits = submits;
    return kind === 'dialog' ? {fresh: fresh, shown: submits.length > 0}
                             : pointAt(submits, false) || {none: true};
  }
  if (kind === 'close')
    return pointAt(newlyShown(withLabel(closeLabels)), false) || {none: true};
  var remembered = state.submits || [];
  return {fresh: fresh, close: newlyShown(withLabel(closeLabels)).length > 0,
          success: newlyShown(function (e) { return saying(e, successTexts); }).length > 0,
          remembered: remembered.length > 0, rememberedShown: remembered.some(shown)};
}))";

QString kindOf(ButtonLocator::Button button)
{
    switch (button) {
    case ButtonLocator::Button::Apply:
        return QStringLiteral("apply");
    case ButtonLocator::Button::Submit:
        return QStringLiteral("submit");
    case ButtonLocator::Button::Close:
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

PageButtonLocator::PageButtonLocator(QWebEngineView* view) : m_view(view) {}

QStringList PageButtonLocator::labels(Button button)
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

QStringList PageButtonLocator::successTexts()
{
    return {QStringLiteral("申请成功"), QStringLiteral("提交成功")};
}

QVariant PageButtonLocator::ask(const QString& kind, Button button)
{
    if (!m_view || !m_view->isVisible())
        return {};
    const auto literals = [](const QStringList& texts) {
        QStringList quoted;
        for (const QString& text : texts)
            quoted << PageScript::literal(text);
        return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const auto list = [&literals](Button of) { return literals(labels(of)); };
    const QString script =
        PageScript::withPointHelpers(kLocateScript) + QLatin1Char('(') + PageScript::literal(kind) +
        QLatin1Char(',') + list(button) + QLatin1Char(',') + list(Button::Submit) +
        QLatin1Char(',') + list(Button::Close) + QLatin1Char(',') + literals(successTexts()) +
        QLatin1Char(',') + PageScript::literal(TrialMarkers::AnswerInputId) + QLatin1Char(')');
    return PageScript::run(m_view->page(), script, kTimeoutMs);
}

// Every kind of button gets an answer, so that no answer means the page was
// too busy to give one, which says nothing about the button.
QVariant PageButtonLocator::askForButton(Button button)
{
    QVariant answer = ask(kindOf(button), button);
    for (int again = 0; !answer.isValid() && again < kAskAgain && m_view && m_view->isVisible();
         ++again) {
        qDebug().noquote() << QStringLiteral("页面没有及时回答, 再问一次");
        answer = ask(kindOf(button), button);
    }
    return answer;
}

std::optional<ButtonLocator::Target> PageButtonLocator::locate(Button button)
{
    const QVariantMap found = askForButton(button).toMap();
    // A new sequence begins with the apply button: from its answer on, a
    // page without our state is another document.
    if (button == Button::Apply) {
        m_applyAnswered = !found.isEmpty();
        m_documentChanged = false;
    }
    // The view may have gone while the page was answering.
    if (found.isEmpty() || !m_view || !m_view->isVisible())
        return std::nullopt;
    std::optional<Target> target = targetFromAnswer(found, geometryOf(m_view));
    if (target && !viewOwnsPoint(m_view, target->global)) {
        qDebug().noquote() << QStringLiteral("按钮被程序的另一个窗口挡住");
        return std::nullopt;
    }
    if (!target)
        return std::nullopt;
    // The submit button lies in the document shown now: only a document
    // after it tells the submit went through.
    if (button == Button::Submit)
        m_documentChanged = false;
    return target;
}

ButtonLocator::Answer PageButtonLocator::confirms(Evidence evidence)
{
    if (evidence == Evidence::DialogOpen) {
        const QVariant answer = ask(QStringLiteral("dialog"), Button::Submit);
        const QVariantMap open = answer.toMap();
        if (open.value(QStringLiteral("shown")).toBool())
            return Answer::Yes;
        // Silent after its apply button answered: the view is between
        // documents (a switch, a link) or too busy to have drawn a panel.
        // The next look asks again.
        if (!answer.isValid() && m_applyAnswered)
            return Answer::No;
        // Another document without a submit button: the view went elsewhere
        // (a switch, a link), which no panel of this item explains.
        m_documentChanged =
            m_documentChanged || (m_applyAnswered && open.value(QStringLiteral("fresh")).toBool());
        // A panel whose button reads otherwise is no evidence against it.
        return m_documentChanged ? Answer::No : Answer::Unknown;
    }
    if (evidence == Evidence::DocumentLeft)
        return m_documentChanged ? Answer::Yes : Answer::No;
    const QVariantMap shown = ask(QStringLiteral("submitted"), Button::Submit).toMap();
    if (shown.isEmpty())
        return Answer::Unknown;
    // Seen once, a new document stays the answer: the next look finds the
    // state this one left in it.
    m_documentChanged =
        m_documentChanged || (m_applyAnswered && shown.value(QStringLiteral("fresh")).toBool());
    if (m_documentChanged)
        return Answer::Yes;
    if (shown.value(QStringLiteral("close")).toBool() ||
        shown.value(QStringLiteral("success")).toBool())
        return Answer::Yes;
    // The very button that was clicked: still shown means not taken.
    if (shown.value(QStringLiteral("remembered")).toBool())
        return shown.value(QStringLiteral("rememberedShown")).toBool() ? Answer::No : Answer::Yes;
    return Answer::Unknown;
}

QRect PageButtonLocator::screenRect()
{
    if (!m_view || !m_view->isVisible())
        return {};
    const ViewGeometry geometry = geometryOf(m_view);
    return toDevicePixels(geometry.view, geometry);
}

PageButtonLocator::ViewGeometry PageButtonLocator::geometryOf(const QWebEngineView* view)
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

std::optional<ButtonLocator::Target>
PageButtonLocator::targetFromAnswer(const QVariantMap& answer, const ViewGeometry& geometry)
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

QRect PageButtonLocator::toDevicePixels(const QRect& global, const ViewGeometry& geometry)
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

bool PageButtonLocator::viewOwnsPoint(const QWebEngineView* view, const QPoint& global)
{
    if (QApplication::topLevelAt(global) != view->window())
        return false;
    const QWidget* hit = QApplication::widgetAt(global);
    return hit && (hit == view || view->isAncestorOf(hit));
}
