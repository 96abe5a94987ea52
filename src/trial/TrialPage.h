// The trial views' page: it never follows a clicked link itself but reports
// it, also for links that the user opens in a new window, and it gives one
// verdict per load that really ran: a stopped load (a navigation it refused
// itself, or a load cut short by a newer one) is no verdict. Windows that a script opens by itself
// (adverts, timers) open nothing, so they cannot take the tab away from a page.
// No page holds a walk up for good: a load that takes too long is stopped and
// reported failed, and a page whose renderer died is loaded again.
#pragma once

#include <QDeadlineTimer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
struct TrialSettings;

class TrialPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // Its load limit follows main/waitwin in `settings`, which outlive the
    // page; without any, the default setting's.
    TrialPage(QWebEngineProfile* profile, const TrialSettings* settings, QObject* parent = nullptr);

    // The markup of the page as its last finished load left it.
    QString markup() const { return m_markup; }
    // Loads `url` and reports it finished in every case: an address that
    // differs from the shown one only in its fragment stays in the document,
    // for which the engine reports no load at all.
    void loadReported(const QUrl& url);

    // How long a load may take before it is given up: 30 s, or main/waitwin
    // times 5 s where that is longer. Tests set a shorter one (0: the default).
    void setLoadLimit(int ms) { m_loadLimitMs = ms; }
    int loadLimit() const;

signals:
    void linkClicked(const QUrl& url);
    // Like loadFinished, without the refused navigations.
    void pageLoadFinished(bool ok);
    // A load of `url` was given up; pageLoadFinished(false) follows.
    void sigLoadStalled(const QUrl& url);
    // The renderer ended; the page is being loaded again.
    void sigRendererRestarted();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private slots:
    void slotLoadingChanged(const QWebEngineLoadingInfo& info);
    void slotNewWindowRequested(QWebEngineNewWindowRequest& request);
    void slotUrlChanged(const QUrl& url);
    void slotLoadTooLong();
    void slotRendererEnded(RenderProcessTerminationStatus status, int exitCode);

private:
    void reportFinished(bool ok);
    void reportStalled();
    // Reports load `load` once its document gives markup, or as failed when
    // none has come by `deadline`.
    void readMarkup(quint64 load, QDeadlineTimer deadline);

    // Where a same-document load of ours is going; reported on arrival.
    QUrl m_sameDocumentTarget;
    QString m_markup;
    // Numbers the finished loads, so a markup that comes after a newer load
    // is dropped.
    quint64 m_loads = 0;
    QTimer m_loadWatch;
    const TrialSettings* m_settings;
    int m_loadLimitMs = 0;
    QUrl m_loadingUrl;
    // The stalled load was stopped; its failure is reported once it has ended.
    bool m_stopping = false;
};
