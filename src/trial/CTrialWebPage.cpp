#include "CTrialWebPage.h"

#include <QPointer>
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
    connect(this, &QWebEnginePage::urlChanged, this, &CTrialWebPage::slotUrlChanged);
}

void CTrialWebPage::loadReported(const QUrl& url)
{
    const QUrl shown = this->url();
    const bool sameDocument =
        url != shown && url.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment);
    m_sameDocumentTarget = sameDocument ? url : QUrl();
    load(url);
}

void CTrialWebPage::slotUrlChanged(const QUrl& url)
{
    if (m_sameDocumentTarget.isEmpty() || url != m_sameDocumentTarget)
        return;
    m_sameDocumentTarget.clear();
    reportFinished(true);
}

bool CTrialWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked || !isMainFrame)
        return true;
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
        // A real load reports itself.
        m_sameDocumentTarget.clear();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A refused navigation, or a load that a newer one replaced: the page
        // shown has not failed.
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        reportFinished(true);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        reportFinished(false);
        return;
    }
}

void CTrialWebPage::reportFinished(bool ok)
{
    // Handlers would otherwise read the markup in a nested loop, and the
    // engine gives no answer to a nested loop that runs inside its own work
    // (measured: toHtml never answered from a load handler). So the markup is
    // read here without waiting, and the handlers start from a real timer of
    // the event loop (1 ms: a zero timeout would be a posted call).
    const quint64 load = ++m_loads;
    if (!ok) {
        QTimer::singleShot(1, this, [this] { emit pageLoadFinished(false); });
        return;
    }
    // The engine also answers from the base destructor, when this object is no
    // longer a CTrialWebPage: the cast, not a downcast, tells that apart.
    toHtml([guard = QPointer<QObject>(this), load](const QString& markup) {
        auto* page = qobject_cast<CTrialWebPage*>(guard.data());
        if (!page || load != page->m_loads)
            return;
        page->m_markup = markup;
        QTimer::singleShot(1, page, [page] { emit page->pageLoadFinished(true); });
    });
}
