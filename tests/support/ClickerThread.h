// The program's clicker on its thread (ClickerHost), wired to a trial tab
// the way the main window wires it, and aimed at the practice centre's
// buttons.
#pragma once

#include "PageShape.h"
#include "automation/ClickerHost.h"

#include <QPoint>

class Clicker;
class ManualTrialTab;
class AutomaticTrialTab;
class QWidget;

class ClickerThread
{
public:
    Clicker* clicker() const { return m_host.clicker(); }
    // The tab's requests reach the clicker, its verdicts come back.
    void serve(ManualTrialTab* tab) const;
    void serve(AutomaticTrialTab* tab) const;

    // The apply, submit and close positions on the practice centre's
    // buttons as `view` shows its page in `shape`.
    static void aimAtSiteButtons(const QWidget* view, const PageShape& shape = {});
    // All three positions on a spot of `view` where no button lies.
    static void aimAtNothing(const QWidget* view);
    // That spot: the left edge of the page, half way down.
    static constexpr QPoint kNoButton{4, 400};

private:
    ClickerHost m_host;
};
