// The trial views' page: it never follows a clicked link itself but reports
// it, also for links that the user opens in a new window, and it gives one
// verdict per load that really ran: a stopped load (a navigation it refused
// itself, or a load cut short by a newer one) is no verdict. Windows that a script opens by itself
// (adverts, timers) open nothing, so they cannot take the tab away from a page.
#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;

class CTrialWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit CTrialWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

    // The markup of the page as its last finished load left it.
    QString markup() const { return m_markup; }
    // Loads `url` and reports it finished in every case: an address that
    // differs from the shown one only in its fragment stays in the document,
    // for which the engine reports no load at all.
    void loadReported(const QUrl& url);

signals:
    void linkClicked(const QUrl& url);
    // Like loadFinished, without the refused navigations.
    void pageLoadFinished(bool ok);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private slots:
    void slotLoadingChanged(const QWebEngineLoadingInfo& info);
    void slotNewWindowRequested(QWebEngineNewWindowRequest& request);
    void slotUrlChanged(const QUrl& url);

private:
    void reportFinished(bool ok);

    // Where a same-document load of ours is going; reported on arrival.
    QUrl m_sameDocumentTarget;
    QString m_markup;
    // Numbers the finished loads, so a markup that comes after a newer load
    // is dropped.
    quint64 m_loads = 0;
};
