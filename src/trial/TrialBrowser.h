// A trial browser without its view: an off-the-record profile of its own
// (cookies in memory, shared with no other browser), the trial page made
// with it and the cookie jar that follows the profile. A session owns one;
// a view shows it.
#pragma once

#include <QObject>

class QWebEngineProfile;
class TrialCookieJar;
class TrialPage;
struct TrialSettings;

class TrialBrowser : public QObject
{
    Q_OBJECT

public:
    // The page follows `settings` (see TrialPage); null: the default ones.
    explicit TrialBrowser(const TrialSettings* settings, QObject* parent = nullptr);
    ~TrialBrowser() override;

    TrialPage* page() const { return m_page; }
    TrialCookieJar* cookieJar() const { return m_jar; }
    QWebEngineProfile* profile() const { return m_profile; }

private:
    QWebEngineProfile* m_profile = nullptr;
    TrialPage* m_page = nullptr;
    TrialCookieJar* m_jar = nullptr;
};
