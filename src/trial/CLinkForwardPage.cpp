/*
 * Refuses every navigation but empty and about: ones, emits the first refused address once and
 * then deletes itself.
 */
#include "CLinkForwardPage.h"

CLinkForwardPage::CLinkForwardPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

bool CLinkForwardPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    // window.open() without an address starts on about:blank first.
    if (url.isEmpty() || url.scheme() == QLatin1String("about"))
        return true;
    if (!m_forwarded) {
        m_forwarded = true;
        // Queued, so that the listener and the deletion run only after this callback has returned
        // to the engine.
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                emit sigLinkRequested(url);
                deleteLater();
            },
            Qt::QueuedConnection);
    }
    return false;
}
