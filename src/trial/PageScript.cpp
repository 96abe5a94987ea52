/*
 * Runs JavaScript in a web page and returns its result as if the call were synchronous. call()
 * builds the script from a function and its arguments, and run() sends it through waitFor(), which
 * spins a nested event loop until the callback, the deadline or the page's destruction ends the
 * wait. Other events are handled meanwhile, so a caller's own state may have changed when run()
 * returns.
 */
#include "PageScript.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <functional>
#include <memory>

namespace {

// What a callback delivers; shared so that a callback arriving after the
// wait gave up writes into something that still exists.
template <typename T> struct Answer
{
    // Returned as it stands when no answer came: for run() an invalid QVariant, which reads as 0
    // or false.
    T value;
    bool arrived = false;
    // Becomes null once the loop is destroyed, so a late callback finds nothing to quit.
    QPointer<QEventLoop> loop;
};

template <typename T>
T waitFor(QWebEnginePage* page, int timeoutMs,
          const std::function<void(std::function<void(const T&)>)>& ask)
{
    auto answer = std::make_shared<Answer<T>>();
    ask([answer](const T& value) {
        answer->value = value;
        answer->arrived = true;
        if (answer->loop)
            answer->loop->quit();
    });
    // If the callback already ran inside ask(), its quit is past, and a loop started now would
    // last until the deadline.
    if (!answer->arrived) {
        QEventLoop loop;
        answer->loop = &loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(page, &QObject::destroyed, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        loop.exec();
    }
    return answer->value;
}

// A shown element takes room and is neither hidden nor fully transparent.
// pointAt scrolls only an element out of the view, or with scrollCovered
// also one that something else covers in place.
const char* kPointHelpers = R"(
  function shown(e) {
    if (!e.isConnected)
      return false;
    var r = e.getBoundingClientRect();
    var style = window.getComputedStyle(e);
    return r.width > 0 && r.height > 0 && style.visibility === 'visible' &&
           parseFloat(style.opacity) > 0;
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
  function pointAt(list, scrollCovered) {
    for (var i = 0; i < list.length; ++i) {
      var e = list[i], scrolled = false;
      if (!inView(e.getBoundingClientRect()) || (scrollCovered && !reachable(e))) {
        var from = [window.scrollX, window.scrollY];
        e.scrollIntoView({block: 'center', inline: 'center', behavior: 'instant'});
        scrolled = window.scrollX !== from[0] || window.scrollY !== from[1];
      }
      var r = e.getBoundingClientRect();
      if (inView(r) && reachable(e))
        return {x: r.left + r.width / 2, y: r.top + r.height / 2, scrolled: scrolled};
    }
    return null;
  }
)";

} // namespace

// Given a function expression, yields an expression for that function with the helpers in its
// scope, so that call() can append arguments to it.
QString PageScript::withPointHelpers(const char* function)
{
    return QStringLiteral("(function () {") + QString::fromUtf8(kPointHelpers) +
           QStringLiteral("return ") + QString::fromUtf8(function) + QStringLiteral(";})()");
}

QString PageScript::literal(const QString& text)
{
    // The text is wrapped in a one-element array to get JSON's escaping, then the brackets are cut
    // off: ["a\"b"] becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString PageScript::call(const QString& function, const QStringList& arguments)
{
    QStringList literals;
    for (const QString& argument : arguments)
        literals << literal(argument);
    return function + QLatin1Char('(') + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

QVariant PageScript::run(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    // The script can be captured by reference because this lambda runs before waitFor() returns;
    // only the callback may outlive the call.
    return waitFor<QVariant>(page, timeoutMs, [page, &script](auto deliver) {
        page->runJavaScript(script, kWorld, deliver);
    });
}
