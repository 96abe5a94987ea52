/*
 * Assembles a browser view from its own profile, page and cookie jar, and passes the page's four
 * signals on as its own, so a tab needs to connect to the view alone.
 */
#include "CTrialView.h"

#include "CTrialWebPage.h"
#include "MyCookieJar.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

// Members are initialised in the order of their declaration: m_profile must stay declared before
// m_page, which is built on it.
CTrialView::CTrialView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile(this)),
      m_page(new CTrialWebPage(m_profile, this)), m_jar(new MyCookieJar(this))
{
    m_jar->mirror(m_profile->cookieStore());
    connect(m_page, &CTrialWebPage::pageLoadFinished, this, &CTrialView::pageLoadFinished);
    connect(m_page, &CTrialWebPage::linkClicked, this, &CTrialView::linkClicked);
    connect(m_page, &CTrialWebPage::sigLoadStalled, this, &CTrialView::sigLoadStalled);
    connect(m_page, &CTrialWebPage::sigRendererRestarted, this, &CTrialView::sigRendererRestarted);

    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(m_page);
}

CTrialView::~CTrialView()
{
    // The page must go before the profile it was made with.
    delete m_page;
}
