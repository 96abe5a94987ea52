#include "ClickerThread.h"

#include "SitePages.h"
#include "automation/Clicker.h"
#include "persistence/ConfigValues.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/ManualTrialTab.h"

#include <QWidget>

void ClickerThread::serve(ManualTrialTab* tab) const
{
    tab->serveWith(clicker(), Clicker::Request::Manual);
}

void ClickerThread::serve(AutomaticTrialTab* tab) const
{
    QObject::connect(tab, &AutomaticTrialTab::sigClickPosition, clicker(),
                     &Clicker::slotClickPosition);
    QObject::connect(tab, &AutomaticTrialTab::sigClickItem, clicker(), &Clicker::slotClickItem);
    tab->serveWith(clicker(), Clicker::Request::Automatic);
}

void ClickerThread::aimAtSiteButtons(const QWidget* view, const PageShape& shape)
{
    const QPoint apply = view->mapToGlobal(SitePages::ApplyCentre);
    const QPoint submit = view->mapToGlobal(SitePages::submitCentre(shape.panel));
    QPoint close = SitePages::closeCentre(shape.panel, shape.success);
    // A mark off the first screen, or none: the user measured some spot.
    if (close.isNull() || !view->rect().contains(close))
        close = kNoButton;
    close = view->mapToGlobal(close);
    G_POSITION_MAIN_X = apply.x();
    G_POSITION_MAIN_Y = apply.y();
    G_POSITION_TIBTN_X = submit.x();
    G_POSITION_TIBTN_Y = submit.y();
    G_POSITION_TICLOSE_X = close.x();
    G_POSITION_TICLOSE_Y = close.y();
}

void ClickerThread::aimAtNothing(const QWidget* view)
{
    const QPoint nothing = view->mapToGlobal(kNoButton);
    G_POSITION_MAIN_X = G_POSITION_TIBTN_X = G_POSITION_TICLOSE_X = nothing.x();
    G_POSITION_MAIN_Y = G_POSITION_TIBTN_Y = G_POSITION_TICLOSE_Y = nothing.y();
}
