// The page handed out for a link that wants a new window (target="_blank",
// window.open): it never loads anything itself but passes its first address
// on, so the trial view can open it in place.
#pragma once

#include <QUrl>
#include <QWebEnginePage>

class CLinkForwardPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit CLinkForwardPage(QWebEngineProfile* profile, QObject* parent = nullptr);

signals:
    void sigLinkRequested(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    bool m_forwarded = false;
};
