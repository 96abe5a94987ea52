/*
 * Sends motion, button and key events to the X server over a display connection the object opens
 * and closes itself. Each action ends in sync(), so the server has processed its events on return,
 * though the window receiving them may not have. The destructor and releaseAll() tolerate a
 * connection that failed to open; before the other actions, callers must check isOpen().
 */
#include "XTestPointer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

Display* display(void* handle)
{
    return static_cast<Display*>(handle);
}

} // namespace

XTestPointer::XTestPointer() : m_display(XOpenDisplay(nullptr)) {}

XTestPointer::~XTestPointer()
{
    if (!m_display)
        return;
    releaseAll();
    XCloseDisplay(display(m_display));
}

void XTestPointer::moveTo(const QPoint& global)
{
    // Screen -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(display(m_display), -1, global.x(), global.y(), CurrentTime);
    sync();
}

void XTestPointer::press(int button)
{
    XTestFakeButtonEvent(display(m_display), static_cast<unsigned>(button), True, CurrentTime);
    sync();
}

void XTestPointer::release(int button)
{
    XTestFakeButtonEvent(display(m_display), static_cast<unsigned>(button), False, CurrentTime);
    sync();
}

void XTestPointer::click(const QPoint& global, int button)
{
    moveTo(global);
    press(button);
    release(button);
}

void XTestPointer::tapKey(const char* keyName, bool withShift)
{
    tapKeycode(XKeysymToKeycode(display(m_display), XStringToKeysym(keyName)), withShift);
}

void XTestPointer::tapKeycode(unsigned char code, bool withShift)
{
    Display* x = display(m_display);
    const KeyCode shift = XKeysymToKeycode(x, XStringToKeysym("Shift_L"));
    // Shift goes down first and up last, so both events of the key carry it.
    if (withShift)
        XTestFakeKeyEvent(x, shift, True, CurrentTime);
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent(x, shift, False, CurrentTime);
    sync();
}

void XTestPointer::typeText(const QString& text)
{
    Display* x = display(m_display);
    for (const QChar character : text) {
        // Printable ASCII characters are their own keysyms.
        const auto keysym = static_cast<KeySym>(character.unicode());
        const KeyCode code = XKeysymToKeycode(x, keysym);
        // Level 0 is what the key gives without Shift. On a US layout "a" matches it and is typed
        // plain, while "A" finds "a" there and gets Shift.
        tapKeycode(code, XkbKeycodeToKeysym(x, code, 0, 0) != keysym);
    }
}

void XTestPointer::releaseAll()
{
    if (!m_display)
        return;
    Display* x = display(m_display);
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    // The server's own button state is read, so a button pressed over another connection is
    // released too.
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY,
                  &buttons);
    const unsigned int masks[] = {Button1Mask, Button2Mask, Button3Mask};
    for (unsigned int button = 1; button <= 3; ++button) {
        if (buttons & masks[button - 1])
            release(static_cast<int>(button));
    }
}

void XTestPointer::sync()
{
    XSync(display(m_display), False);
}
