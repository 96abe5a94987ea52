#include "CTrialWebPage.h"

#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

CTrialWebPage::CTrialWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::loadingChanged, this, &CTrialWebPage::slotLoadingChanged);
    // createWindow() is left to the base, which makes no page: every new
    // window then comes here, with whether the user asked for it.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            &CTrialWebPage::slotNewWindowRequested);
}

bool CTrialWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked || !isMainFrame)
        return true;
    m_refused.append(url);
    // Queued, so that a handler which loads the link starts after the refusal.
    QMetaObject::invokeMethod(
        this, [this, url] { emit linkClicked(url); }, Qt::QueuedConnection);
    return false;
}

void CTrialWebPage::slotNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Left unanswered, the request opens nothing.
    const QUrl url = request.requestedUrl();
    if (!request.isUserInitiated() || url.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this, [this, url] { emit linkClicked(url); }, Qt::QueuedConnection);
}

void CTrialWebPage::slotLoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (m_refused.removeOne(info.url()))
            return;
        reportFinished(false);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // A refusal whose stop never came must not hide a later real stop.
        m_refused.clear();
        reportFinished(true);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        reportFinished(false);
        return;
    }
}

void CTrialWebPage::reportFinished(bool ok)
{
    // Handlers read the markup and run scripts in nested loops, which get no
    // answer from the engine while they run inside its notification or inside
    // a posted event (measured: toHtml then never answers). A timer of at
    // least 1 ms is a real timer, not a posted call, so handlers start from
    // the event loop itself.
    QTimer::singleShot(1, this, [this, ok] { emit pageLoadFinished(ok); });
}
