/*
 * Runs a CMouseMove in a thread of its own, so that its slots, reached through queued connections,
 * do not hold up the thread the tabs live in. The serve overloads join a tab's request signals to
 * the clicker's slots and lead its finish signal back. The aim functions write screen coordinates
 * into the global G_POSTION values, so a view that moves afterwards has to be aimed at again.
 */
#include "ClickerThread.h"

#include "SitePages.h"
#include "automation/CMouseMove.h"
#include "persistence/ConfigValues.h"
#include "trial/CShouSWdg.h"
#include "trial/CZhiSWdg.h"

#include <QWidget>

ClickerThread::ClickerThread() : m_clicker(new CMouseMove)
{
    m_clicker->moveToThread(&m_thread);
    // The clicker has no parent, since an object with one cannot change threads; this deletes it
    // as the thread ends.
    QObject::connect(&m_thread, &QThread::finished, m_clicker, &QObject::deleteLater);
    m_thread.start();
}

ClickerThread::~ClickerThread()
{
    // quit() takes effect once the slot being run returns, and wait() is needed because destroying
    // a running QThread aborts the process.
    m_thread.quit();
    m_thread.wait();
}

void ClickerThread::serve(CShouSWdg* tab) const
{
    QObject::connect(tab, &CShouSWdg::sigShouMoveMess, m_clicker, &CMouseMove::slotShouMoveMess);
    QObject::connect(tab, &CShouSWdg::sigApplyAhead, m_clicker, &CMouseMove::slotPrepareManualLook);
    QObject::connect(m_clicker, &CMouseMove::sigShouShenQFinish, tab,
                     &CShouSWdg::slotShouShenQFinish);
}

void ClickerThread::serve(CZhiSWdg* tab) const
{
    QObject::connect(tab, &CZhiSWdg::sigClickPostion, m_clicker, &CMouseMove::slotClickPostion);
    QObject::connect(tab, &CZhiSWdg::sigClickItem, m_clicker, &CMouseMove::slotClickItem);
    QObject::connect(tab, &CZhiSWdg::sigZhiMoveMess, m_clicker, &CMouseMove::slotZhiMoveMess);
    QObject::connect(tab, &CZhiSWdg::sigApplyAhead, m_clicker,
                     &CMouseMove::slotPrepareAutomaticLook);
    QObject::connect(m_clicker, &CMouseMove::sigZhiShenQFinish, tab, &CZhiSWdg::slotZhiShenQFinish);
}

void ClickerThread::aimAtSiteButtons(const QWidget* view, const PageShape& shape)
{
    const QPoint apply = view->mapToGlobal(SitePages::ApplyCentre);
    const QPoint submit = view->mapToGlobal(SitePages::submitCentre(shape.panel));
    QPoint close = SitePages::closeCentre(shape.panel, shape.success);
    // A mark off the first screen, or none: the user measured some spot.
    if (close.isNull() || !view->rect().contains(close))
        close = kNoButton;
    // Mapped after the fallback, as kNoButton is in view coordinates too: with the view at (100,
    // 50) it becomes (104, 450).
    close = view->mapToGlobal(close);
    G_POSTION_MAIN_X = apply.x();
    G_POSTION_MAIN_Y = apply.y();
    G_POSTION_TIBTN_X = submit.x();
    G_POSTION_TIBTN_Y = submit.y();
    G_POSTION_TICLOSE_X = close.x();
    G_POSTION_TICLOSE_Y = close.y();
}

void ClickerThread::aimAtNothing(const QWidget* view)
{
    const QPoint nothing = view->mapToGlobal(kNoButton);
    G_POSTION_MAIN_X = G_POSTION_TIBTN_X = G_POSTION_TICLOSE_X = nothing.x();
    G_POSTION_MAIN_Y = G_POSTION_TIBTN_Y = G_POSTION_TICLOSE_Y = nothing.y();
}
