// Whether anybody is there to read a message box: not in a run started with
// --run, which a scheduler starts and nobody watches. Such a run must never
// wait for a click; what a box would say goes to standard error (which the
// scheduler keeps) and to the debug log instead.
#pragma once

#include <QString>

class Unattended
{
public:
    Unattended() = delete;

    static void setActive(bool active);
    static bool isActive();

    // Says what a box titled `title` would show, as plain text.
    static void tell(const QString& title, const QString& richText);
    // The code a fatal start-up check ends the program with: -1 as ever for
    // a start by hand, 1 ("nothing could be done") for a run.
    static int startFailureExitCode();
    // The box's rich text as one line of plain text.
    static QString plainText(const QString& richText);
};
