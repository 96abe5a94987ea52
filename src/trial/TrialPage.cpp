#include "TrialPage.h"

#include "persistence/TrialSettings.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>

TrialPage::TrialPage(QWebEngineProfile* profile, const TrialSettings* settings, QObject* parent)
    : QWebEnginePage(profile, parent), m_settings(settings)
{
    connect(this, &QWebEnginePage::loadingChanged, this, &TrialPage::slotLoadingChanged);
    // createWindow() is left to the base, which makes no page: every new
    // window then comes here, with whether the user asked for it.
    connect(this, &QWebEnginePage::newWindowRequested, this, &TrialPage::slotNewWindowRequested);
    connect(this, &QWebEnginePage::urlChanged, this, &TrialPage::slotUrlChanged);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &TrialPage::slotRendererEnded);
    m_loadWatch.setSingleShot(true);
    connect(&m_loadWatch, &QTimer::timeout, this, &TrialPage::slotLoadTooLong);
}

namespace {

constexpr int kLeastLoadLimitMs = 30000;
constexpr int kLoadLimitPerWaitMs = 5000;
// A stopped load that reports no end of its own is taken as ended after this.
constexpr int kStopGraceMs = 2000;
// How often a finished load without a document yet asks again.
constexpr int kMarkupRetryMs = 250;

} // namespace

int TrialPage::loadLimit() const
{
    if (m_loadLimitMs > 0)
        return m_loadLimitMs;
    const int waitWin = m_settings ? m_settings->waitWin : TrialSettings().waitWin;
    return qMax(kLeastLoadLimitMs, waitWin * kLoadLimitPerWaitMs);
}

void TrialPage::slotLoadTooLong()
{
    qDebug().noquote() << QStringLiteral("页面加载超时,停止加载:") + m_loadingUrl.toString();
    emit sigLoadStalled(m_loadingUrl);
    m_stopping = true;
    triggerAction(Stop);
    // Stopping may end the load without a word: the failure is reported anyway.
    QTimer::singleShot(kStopGraceMs, this, [this] {
        if (m_stopping)
            reportStalled();
    });
}

void TrialPage::reportStalled()
{
    m_stopping = false;
    reportFinished(false);
}

void TrialPage::slotRendererEnded(RenderProcessTerminationStatus status, int exitCode)
{
    qDebug().noquote() << QStringLiteral("页面显示进程结束(状态%1,退出码%2),重新加载:")
                                  .arg(int(status))
                                  .arg(exitCode) +
                              url().toString();
    emit sigRendererRestarted();
    // Not from inside the engine's own notice.
    QTimer::singleShot(0, this, [this] { triggerAction(Reload); });
}

void TrialPage::loadReported(const QUrl& url)
{
    const QUrl shown = this->url();
    const bool sameDocument =
        url != shown && url.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment);
    m_sameDocumentTarget = sameDocument ? url : QUrl();
    load(url);
}

void TrialPage::slotUrlChanged(const QUrl& url)
{
    if (m_sameDocumentTarget.isEmpty() || url != m_sameDocumentTarget)
        return;
    m_sameDocumentTarget.clear();
    reportFinished(true);
}

bool TrialPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked || !isMainFrame)
        return true;
    // Queued, so that a handler which loads the link starts after the refusal.
    QMetaObject::invokeMethod(
        this, [this, url] { emit linkClicked(url); }, Qt::QueuedConnection);
    return false;
}

void TrialPage::slotNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // Left unanswered, the request opens nothing.
    const QUrl url = request.requestedUrl();
    if (!request.isUserInitiated() || url.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this, [this, url] { emit linkClicked(url); }, Qt::QueuedConnection);
}

void TrialPage::slotLoadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // A real load reports itself.
        m_sameDocumentTarget.clear();
        m_stopping = false;
        m_loadingUrl = info.url();
        m_loadWatch.start(loadLimit());
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loadWatch.stop();
        // A refused navigation, or a load that a newer one replaced: the page
        // shown has not failed. Only a load stopped for taking too long has.
        if (m_stopping)
            reportStalled();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loadWatch.stop();
        m_stopping = false;
        reportFinished(true);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_loadWatch.stop();
        m_stopping = false;
        reportFinished(false);
        return;
    }
}

void TrialPage::reportFinished(bool ok)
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
    readMarkup(load, QDeadlineTimer(loadLimit()));
}

void TrialPage::readMarkup(quint64 load, QDeadlineTimer deadline)
{
    // The engine also answers from the base destructor, when this object is no
    // longer a TrialPage: the cast, not a downcast, tells that apart.
    toHtml([guard = QPointer<QObject>(this), load, deadline](const QString& markup) {
        auto* page = qobject_cast<TrialPage*>(guard.data());
        if (!page || load != page->m_loads)
            return;
        // No document yet: a load asked for while another still loaded can
        // have the engine report the old one's end and nothing of its own.
        if (markup.isEmpty()) {
            if (deadline.hasExpired()) {
                qDebug().noquote()
                    << QStringLiteral("页面加载完成但没有内容:") + page->url().toString();
                page->reportFinished(false);
                return;
            }
            QTimer::singleShot(kMarkupRetryMs, page, [page, load, deadline] {
                if (load == page->m_loads)
                    page->readMarkup(load, deadline);
            });
            return;
        }
        page->m_markup = markup;
        QTimer::singleShot(1, page, [page] { emit page->pageLoadFinished(true); });
    });
}
