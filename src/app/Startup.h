// The steps the program's entry takes before the main window exists.
#pragma once

#include <QString>

namespace Startup {

// The desktop layer speaks X11 (XWayland on a Wayland session): the X11
// plugin unless the user named another one. Call before the application object.
void choosePlatformPlugin();
// The program's own file name, the text after the last "/" of its path.
QString exeFileName();
// The folder for screen captures (beside the program, or in the user's cache).
void createImageFolder();
// Seconds since midnight: starts at the same second of different days repeat.
void seedRandom();
void readScreenSize();
// Ends the process at once, for the fatal start-up checks.
[[noreturn]] void endProcess(int exitCode);

} // namespace Startup
