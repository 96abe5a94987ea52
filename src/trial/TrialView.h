// A trial tab's browser on the screen: it shows a trial browser (its own,
// or a session's) and tells what the page tells.
#pragma once

#include "TrialBrowser.h"

#include <QWebEngineView>

class TrialPage;
class TrialCookieJar;
class QWebEngineProfile;
struct TrialSettings;

class TrialView : public QWebEngineView
{
    Q_OBJECT

public:
    // With a browser of its own, which follows `settings` (see TrialPage).
    explicit TrialView(QWidget* parent = nullptr, const TrialSettings* settings = nullptr);
    // Shows `browser`, which stays its owner's. The view's listeners hear
    // of a load after those connected to the page before the view was made
    // (the session that acts on it).
    explicit TrialView(TrialBrowser* browser, QWidget* parent = nullptr);

    TrialBrowser* browser() const { return m_browser; }
    TrialPage* trialPage() const { return m_browser->page(); }
    TrialCookieJar* cookieJar() const { return m_browser->cookieJar(); }
    QWebEngineProfile* trialProfile() const { return m_browser->profile(); }

signals:
    void linkClicked(const QUrl& url);
    // Only loads that really ran, never a navigation the page refused.
    void pageLoadFinished(bool ok);
    // Forwarded from the page: a load given up, a renderer that ended.
    void sigLoadStalled(const QUrl& url);
    void sigRendererRestarted();

private:
    void showBrowser(TrialBrowser* browser);

    TrialBrowser* m_browser = nullptr;
};
