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
    forwardPageSignals();

    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    setPage(m_page);
}

void TrialView::forwardPageSignals()
{
    connect(m_page, &TrialPage::pageLoadFinished, this, &TrialView::pageLoadFinished);
    connect(m_page, &TrialPage::linkClicked, this, &TrialView::linkClicked);
    connect(m_page, &TrialPage::sigLoadStalled, this, &TrialView::sigLoadStalled);
    connect(m_page, &TrialPage::sigRendererRestarted, this, &TrialView::sigRendererRestarted);
}

void TrialView::tellAfterPageListeners()
{
    // A connection made again goes to the end of the page's list.
    disconnect(m_page, &TrialPage::pageLoadFinished, this, nullptr);
    disconnect(m_page, &TrialPage::linkClicked, this, nullptr);
    disconnect(m_page, &TrialPage::sigLoadStalled, this, nullptr);
    disconnect(m_page, &TrialPage::sigRendererRestarted, this, nullptr);
    forwardPageSignals();
}

TrialView::~TrialView()
{
    // The page must go before the profile it was made with.
    delete m_page;
}
