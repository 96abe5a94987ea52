/*
 * Holds one Xlib connection and turns raw window properties into vectors, numbers and UTF-8 text.
 * Opening it can fail, so the object has to be tested as a bool first: the other methods hand
 * m_display to Xlib unchecked. List and number reads go through longProperty, title does its own
 * byte read, and activeWindow falls back from a root property to the input focus.
 */
#include "platform/x11/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <mutex>

namespace platform {

namespace {

// Reads a whole property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> longProperty(Display* display, Window window, Atom property, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so one call returns at most 65536 items. Success is also
    // reported for an unset property or one of another type; the result is then empty.
    if (XGetWindowProperty(display, window, property, 0, 1L << 16, False, type, &actualType,
                           &format, &count, &remaining, &data) == Success &&
        data && format == 32) {
        auto* values = reinterpret_cast<unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib can hand back a buffer even when the format is not the one wanted, so it is freed
    // outside the check.
    if (data)
        XFree(data);
    return items;
}

} // namespace

namespace {

// Xlib's default handler ends the process on any error, and a window may
// vanish between listing it and reading its title. Errors here are answered
// by the calls' own results instead.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XDisplay::XDisplay() : m_display(XOpenDisplay(nullptr))
{
    // The handler belongs to the whole process, not to one connection, so setting it once serves
    // every later XDisplay on any thread.
    static std::once_flag handlerSet;
    std::call_once(handlerSet, [] { XSetErrorHandler(&ignoreError); });
}

XDisplay::~XDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
}

Window XDisplay::root() const
{
    return DefaultRootWindow(m_display);
}

Atom XDisplay::atom(const char* name) const
{
    return XInternAtom(m_display, name, False);
}

std::vector<Window> XDisplay::windowList(Window window, const char* property) const
{
    const auto items = longProperty(m_display, window, atom(property), XA_WINDOW);
    return {items.begin(), items.end()};
}

unsigned long XDisplay::cardinal(Window window, const char* property, unsigned long fallback) const
{
    const auto items = longProperty(m_display, window, atom(property), XA_CARDINAL);
    return items.empty() ? fallback : items.front();
}

std::string XDisplay::title(Window window) const
{
    std::string text;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // With format 8 the count is in bytes, while the limit still counts 32-bit units: 262144 bytes
    // at most.
    if (XGetWindowProperty(m_display, window, atom("_NET_WM_NAME"), 0, 1L << 16, False,
                           atom("UTF8_STRING"), &actualType, &format, &count, &remaining,
                           &data) == Success &&
        data && format == 8) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data)
        XFree(data);
    if (!text.empty())
        return text;

    XTextProperty property{};
    if (XGetWMName(m_display, window, &property) && property.value) {
        char** list = nullptr;
        int listCount = 0;
        // A positive result is the number of characters that could not be converted; such a title
        // is still used, and only negative results are errors.
        if (Xutf8TextPropertyToTextList(m_display, &property, &list, &listCount) >= Success &&
            list && listCount > 0) {
            text = list[0];
        }
        if (list)
            XFreeStringList(list);
        XFree(property.value);
    }
    return text;
}

Window XDisplay::activeWindow() const
{
    const auto active = windowList(root(), "_NET_ACTIVE_WINDOW");
    if (!active.empty() && active.front() != None)
        return active.front();
    // Without a window manager the input focus is the best answer.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // These two values are focus modes, not windows, so there is no parent chain to climb.
    if (focus == PointerRoot || focus == None)
        return None;
    return topLevelOf(focus);
}

Window XDisplay::topLevelOf(Window window) const
{
    // Climbs until the parent is the root: from a text field through its client window to the
    // window manager's frame, which is what is returned. If a query fails, the last window reached
    // is the answer.
    for (;;) {
        Window rootWindow = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &rootWindow, &parent, &children, &count))
            return window;
        if (children)
            XFree(children);
        if (parent == None || parent == rootWindow)
            return window;
        window = parent;
    }
}

} // namespace platform
