// Where the local trial centre's page lies on the test's screen when the
// program shows it, and the screen positions of its buttons and list cells:
// what a user measures once and types into the settings dialog; and the keys
// a user presses to apply.
#pragma once

#include "PracticeFolder.h"
#include "ProgramFolder.h"
#include "SitePages.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QTest>

namespace SiteScreen {

// Where the site draws its buttons and first list cell, in page coordinates.
constexpr QPoint kApplyCentre = SitePages::ApplyCentre;
constexpr QPoint kSubmitCentre = SitePages::SubmitCentre;
constexpr QPoint kCloseCentre = SitePages::CloseCentre;
constexpr QPoint kFirstCellCentre = SitePages::FirstCellCentre;
// Measured on the 1280x800 test screen: the tab "随机自动试用" and its start button.
inline const QPoint kAutomaticTab(700, 136);
inline const QPoint kStartButton(683, 197);
// The title bar's close button, at the right end of the full-screen window.
inline const QPoint kQuitButton(1251, 10);
// The records tab "多账户自动试用".
inline const QPoint kRecordsTab(420, 137);

// The program logs in at the practice centre, lists its items and knows its
// item pages.
inline void pointAtSite(const ProgramFolder& folder, const TrialSite& site)
{
    site.pointConfigAt(folder.configPath());
    folder.set("main/itemprefixes", site.itemPagePrefixes().first());
}

// Where the program shows its page on this screen: the manual tab's offset
// inside a window over the available area, as the practice folder writes
// it (the practice run applies at positions made from it).
inline QPoint pageOrigin()
{
    return QGuiApplication::primaryScreen()->availableGeometry().topLeft() +
           PracticeFolder::pageOffset();
}

// The apply, submit and close positions for a page at `origin`, stored in
// the group of the test screen's resolution.
inline void setButtonPositions(const ProgramFolder& folder, const QPoint& origin)
{
    const QString group = QStringLiteral("postion%1%2/").arg(1280).arg(800);
    const QPoint apply = origin + kApplyCentre;
    const QPoint submit = origin + kSubmitCentre;
    const QPoint close = origin + kCloseCentre;
    folder.set(group + "main_x", apply.x());
    folder.set(group + "main_y", apply.y());
    folder.set(group + "tibtn_x", submit.x());
    folder.set(group + "tibtn_y", submit.y());
    folder.set(group + "ticlose_x", close.x());
    folder.set(group + "ticlose_y", close.y());
}

// The automatic walk's grid: its first cell on the list page at `origin`,
// and the centre's cell size.
inline void setWalkGrid(const ProgramFolder& folder, const QPoint& origin)
{
    const QString group = QStringLiteral("postion%1%2/").arg(1280).arg(800);
    const QPoint firstCell = origin + kFirstCellCentre;
    folder.set(group + "zhi_x", firstCell.x());
    folder.set(group + "zhi_y", firstCell.y());
    folder.set(group + "zhi_w", SitePages::CellWidth);
    folder.set(group + "zhi_h", SitePages::CellHeight);
}

// F2 until the window has the keyboard: the clicker's first wait line says
// it took the request, once more than the `before` it had taken already.
// Each press once, since a fast application may be over before the next
// look at the log.
inline bool applyByF2(XTestPointer& keyboard, const ProgramFolder& folder, int waitMs,
                      int before = 0)
{
    const auto taken = [&folder, before] {
        return folder.log().count(QStringLiteral("wait shenqsize")) > before;
    };
    return QTest::qWaitFor(
        [&] {
            if (taken())
                return true;
            keyboard.tapKey("F2");
            QTest::qWait(1000);
            return taken();
        },
        waitMs);
}

// On the records page, the first account of the user selector and then its
// first day: the entries after the placeholders. The open list has the
// keyboard.
inline void pickFirstAccountAndDay(XTestPointer& pointer, const QPoint& userSelector,
                                   const QPoint& dateSelector)
{
    pointer.click(kRecordsTab);
    QTest::qWait(1000);
    for (const QPoint& selector : {userSelector, dateSelector}) {
        pointer.click(selector);
        QTest::qWait(800);
        pointer.tapKey("Down");
        pointer.tapKey("Return");
        QTest::qWait(500);
    }
}

inline void stop(QProcess* program)
{
    if (program->state() != QProcess::NotRunning) {
        program->kill();
        program->waitForFinished();
    }
}

} // namespace SiteScreen
