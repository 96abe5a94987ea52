#include "XTestPointer.h"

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

void XTestPointer::tapKey(const char* keyName)
{
    const KeyCode code = XKeysymToKeycode(display(m_display), XStringToKeysym(keyName));
    XTestFakeKeyEvent(display(m_display), code, True, CurrentTime);
    XTestFakeKeyEvent(display(m_display), code, False, CurrentTime);
    sync();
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
