// Where the local trial centre's page lies on the test's screen when the
// program shows it, and the screen positions of its buttons and list cells:
// what a user measures once and types into the settings dialog.
#pragma once

#include "ProgramFolder.h"
#include "SitePages.h"
#include "TrialSite.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QTest>

namespace SiteScreen {

// Where the site draws its buttons and first list cell, in page coordinates.
constexpr QPoint kApplyTopLeft = SitePages::ApplyTopLeft;
constexpr QPoint kApplyCentre = SitePages::ApplyCentre;
constexpr QPoint kSubmitCentre = SitePages::SubmitCentre;
constexpr QPoint kCloseCentre = SitePages::CloseCentre;
constexpr QPoint kFirstCellCentre = SitePages::FirstCellCentre;
inline const QColor kApplyColour(0xff, 0x44, 0x00);
constexpr int kApplyWidth = 160;
// The title bar's close button, at the right end of the full-screen window.
inline const QPoint kQuitButton(1251, 10);

// The top left of the first run of `width` pixels of `colour` on the screen;
// (-1, -1) when there is none.
inline QPoint findRun(const QImage& image, const QColor& colour, int width)
{
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y) == colour ? run + 1 : 0;
            if (run == width)
                return QPoint(x - width + 1, y);
        }
    }
    return QPoint(-1, -1);
}

// The page's top left, read off the apply button of an application page on
// the screen; (-1, -1) while none shows.
inline QPoint pageOriginOnScreen()
{
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QPoint button = findRun(screen, kApplyColour, kApplyWidth);
    return button == QPoint(-1, -1) ? button : button - kApplyTopLeft;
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

inline void stop(QProcess* program)
{
    if (program->state() != QProcess::NotRunning) {
        program->kill();
        program->waitForFinished();
    }
}

// Starts the program on an application page of `site` and reads where its
// page lies on this screen; (-1, -1) when none showed within `waitMs`.
inline QPoint measurePageOrigin(const TrialSite& site, QObject* owner, int waitMs)
{
    ProgramFolder folder;
    site.pointConfigAt(folder.configPath());
    folder.set("main/lurl", site.applicationUrl(1).toString());
    QProcess* program = folder.start(owner);
    QPoint origin(-1, -1);
    QTest::qWaitFor([&origin] { return (origin = pageOriginOnScreen()) != QPoint(-1, -1); },
                    waitMs);
    stop(program);
    return origin;
}

} // namespace SiteScreen
