#include "CTrialWebPage.h"

#include "CLinkForwardPage.h"

#include <QWebEngineLoadingInfo>

CTrialWebPage::CTrialWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::loadingChanged, this, &CTrialWebPage::slotLoadingChanged);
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

QWebEnginePage* CTrialWebPage::createWindow(WebWindowType)
{
    auto* forward = new CLinkForwardPage(profile(), this);
    connect(forward, &CLinkForwardPage::sigLinkRequested, this, &CTrialWebPage::linkClicked);
    return forward;
}

void CTrialWebPage::slotLoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (m_refused.removeOne(info.url()))
            return;
        emit pageLoadFinished(false);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // A refusal whose stop never came must not hide a later real stop.
        m_refused.clear();
        emit pageLoadFinished(true);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        emit pageLoadFinished(false);
        return;
    }
}
