// Small helpers the browser and page-action tests share.
#pragma once

#include "DebugCapture.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

namespace trialtest {

using DebugCapture = ::DebugCapture;

// Runs a script and waits for its result (at most 10 s).
inline QVariant js(QWebEnginePage* page, const QString& script)
{
    struct Result
    {
        QVariant value;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto result = std::make_shared<Result>();
    page->runJavaScript(script, [result](const QVariant& value) {
        result->value = value;
        result->done = true;
        if (result->loop)
            result->loop->quit();
    });
    if (!result->done) {
        QEventLoop loop;
        result->loop = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result->value;
}

// The value of the cookie `name` that the jar would send to `url`; empty
// when it would send none.
inline QByteArray cookieFor(QNetworkCookieJar* jar, const QUrl& url, const QByteArray& name)
{
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(url);
    for (const QNetworkCookie& cookie : cookies) {
        if (cookie.name() == name)
            return cookie.value();
    }
    return {};
}

// Loads `url` and waits for the page's loadFinished; true when it succeeded.
inline bool loadAndWait(QWebEnginePage* page, const QUrl& url)
{
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return finished.wait(20000) && finished.last().at(0).toBool();
}

} // namespace trialtest
