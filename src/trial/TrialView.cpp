#include "TrialView.h"

#include "TrialPage.h"

TrialView::TrialView(QWidget* parent, const TrialSettings* settings) : QWebEngineView(parent)
{
    showBrowser(new TrialBrowser(settings, this));
}

TrialView::TrialView(TrialBrowser* browser, QWidget* parent) : QWebEngineView(parent)
{
    showBrowser(browser);
}

void TrialView::showBrowser(TrialBrowser* browser)
{
    m_browser = browser;
    TrialPage* page = browser->page();
    connect(page, &TrialPage::pageLoadFinished, this, &TrialView::pageLoadFinished);
    connect(page, &TrialPage::linkClicked, this, &TrialView::linkClicked);
    connect(page, &TrialPage::sigLoadStalled, this, &TrialView::sigLoadStalled);
    connect(page, &TrialPage::sigRendererRestarted, this, &TrialView::sigRendererRestarted);
    setPage(page);
}
