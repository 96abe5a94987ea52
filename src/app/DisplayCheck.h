// Whether the window system the program is about to use is there at all.
// Qt aborts when its platform plugin finds no display; a run that a
// scheduler started before the desktop session was ready must instead end
// with a code the scheduler can read. Asked before the application object.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class DisplayCheck
{
public:
    DisplayCheck() = delete;

    // The platform plugins Qt will try, in order: QT_QPA_PLATFORM (names
    // separated by ";"), or Qt's own default, xcb. (The command line takes
    // no "-platform": it is refused as an unknown option before.)
    static QStringList platforms(const QProcessEnvironment& environment);
    // Whether one of those plugins can find its display: xcb needs DISPLAY,
    // wayland WAYLAND_DISPLAY or the default socket; any other plugin
    // (offscreen, vnc) needs none.
    static bool hasDisplay(const QProcessEnvironment& environment);
    // The line for standard error.
    static QString missingText(const QProcessEnvironment& environment);
};
