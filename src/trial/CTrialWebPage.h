// The trial views' page: it never follows a clicked link itself but reports
// it, also for links that the user opens in a new window, and it reports only
// loads that really ran: the navigations it refused itself end in a stopped
// load, which is not passed on. Windows that a script opens by itself (adverts,
// timers) open nothing, so they cannot take the tab away from a page.
#pragma once

#include <QList>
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

signals:
    void linkClicked(const QUrl& url);
    // Like loadFinished, without the refused navigations.
    void pageLoadFinished(bool ok);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private slots:
    void slotLoadingChanged(const QWebEngineLoadingInfo& info);
    void slotNewWindowRequested(QWebEngineNewWindowRequest& request);

private:
    void reportFinished(bool ok);

    QList<QUrl> m_refused;
    QString m_markup;
    // Numbers the finished loads, so a markup that comes after a newer load
    // is dropped.
    quint64 m_loads = 0;
};
