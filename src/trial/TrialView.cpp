#include "TrialView.h"

#include "TrialCookieJar.h"
#include "TrialPage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

TrialView::TrialView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile(this)),
      m_page(new TrialPage(m_profile, this)), m_jar(new TrialCookieJar(this))
{
    m_jar->mirror(m_profile->cookieStore());
    connect(m_page, &TrialPage::pageLoadFinished, this, &TrialView::pageLoadFinished);
    connect(m_page, &TrialPage::linkClicked, this, &TrialView::linkClicked);
    connect(m_page, &TrialPage::sigLoadStalled, this, &TrialView::sigLoadStalled);
    connect(m_page, &TrialPage::sigRendererRestarted, this, &TrialView::sigRendererRestarted);

    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(m_page);
}

TrialView::~TrialView()
{
    // The page must go before the profile it was made with.
    delete m_page;
}
