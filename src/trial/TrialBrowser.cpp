#include "TrialBrowser.h"

#include "TrialCookieJar.h"
#include "TrialPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

TrialBrowser::TrialBrowser(const TrialSettings* settings, QObject* parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)),
      m_page(new TrialPage(m_profile, settings, this)), m_jar(new TrialCookieJar(this))
{
    m_jar->mirror(m_profile->cookieStore());
    QWebEngineSettings* engine = m_page->settings();
    engine->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    engine->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    engine->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

TrialBrowser::~TrialBrowser()
{
    // The page must go before the profile it was made with.
    delete m_page;
}
