// A trial tab's browser: its own off-the-record profile (cookies in memory,
// not shared with the other tab), the trial page with its link delegation,
// the cookie jar that follows the profile, and the page settings.
#pragma once

#include <QWebEngineView>

class TrialPage;
class TrialCookieJar;
class QWebEngineProfile;

class TrialView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit TrialView(QWidget* parent = nullptr);
    ~TrialView() override;

    TrialPage* trialPage() const { return m_page; }
    TrialCookieJar* cookieJar() const { return m_jar; }
    QWebEngineProfile* trialProfile() const { return m_profile; }

    // From now on the view tells of the page's loads, links and stalls after
    // everything connected to the page so far (a session that acts on it),
    // so that the view's listeners find the load handled.
    void tellAfterPageListeners();

signals:
    void linkClicked(const QUrl& url);
    // Only loads that really ran, never a navigation the page refused.
    void pageLoadFinished(bool ok);
    // Forwarded from the page: a load given up, a renderer that ended.
    void sigLoadStalled(const QUrl& url);
    void sigRendererRestarted();

private:
    void forwardPageSignals();

    QWebEngineProfile* m_profile = nullptr;
    TrialPage* m_page = nullptr;
    TrialCookieJar* m_jar = nullptr;
};
