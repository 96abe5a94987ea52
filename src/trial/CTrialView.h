// A trial tab's browser: its own off-the-record profile (cookies in memory,
// not shared with the other tab), the trial page with its link delegation,
// the cookie jar that follows the profile, and the page settings.
#pragma once

#include <QWebEngineView>

class CTrialWebPage;
class MyCookieJar;
class QWebEngineProfile;

class CTrialView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit CTrialView(QWidget* parent = nullptr);
    ~CTrialView() override;

    CTrialWebPage* trialPage() const { return m_page; }
    MyCookieJar* cookieJar() const { return m_jar; }
    QWebEngineProfile* trialProfile() const { return m_profile; }

signals:
    void linkClicked(const QUrl& url);
    // Only loads that really ran, never a navigation the page refused.
    void pageLoadFinished(bool ok);
    // Forwarded from the page: a load given up, a renderer that ended.
    void sigLoadStalled(const QUrl& url);
    void sigRendererRestarted();

private:
    QWebEngineProfile* m_profile = nullptr;
    CTrialWebPage* m_page = nullptr;
    MyCookieJar* m_jar = nullptr;
};
