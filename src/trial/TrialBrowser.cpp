#include "TrialBrowser.h"

#include "TrialCookieJar.h"
#include "TrialPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

TrialBrowser::TrialBrowser(QObject* parent)
    : QObject(parent), m_profile(new QWebEngineProfile(this)),
      m_page(new TrialPage(m_profile, this)), m_jar(new TrialCookieJar(this))
{
    m_jar->mirror(m_profile->cookieStore());
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

TrialBrowser::~TrialBrowser()
{
    // The page must go before the profile it was made with.
    delete m_page;
}
