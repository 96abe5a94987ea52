// Running scripts in a page, for callers that need the result at once: each
// call waits in a local event loop, bounded by a time limit, so a page that
// never answers cannot hold the caller.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineScript>

class QWebEnginePage;

class PageScript
{
public:
    PageScript() = delete;

    // A JavaScript string literal that yields exactly `text`; the only way
    // page or user text enters a script.
    static QString literal(const QString& text);
    // A call of the function expression `function` with each argument as a
    // string literal.
    static QString call(const QString& function, const QStringList& arguments);
    // The function expression `function` with the helpers that find where a
    // click lands in scope: shown(e), inView(rect), reachable(e) and
    // pointAt(list, scrollCovered), which scrolls to the first element of
    // `list` a click can reach and answers its middle, or null. The wrapper
    // keeps the helpers out of the page's own names.
    static QString withPointHelpers(const char* function);

    // Our scripts run in a world of their own: the page shares the DOM with
    // them but cannot replace the built-ins they call.
    static constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;

    // The script's result, run in kWorld; an invalid QVariant when it did not
    // answer in time or the page went away meanwhile.
    static QVariant run(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);
};
