// One Xlib connection for the calling thread, closed when it goes out of scope.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace platform {

class XDisplay
{
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    Display* get() const { return m_display; }
    Window root() const;

    Atom atom(const char* name) const;
    // The window ids of a WINDOW or XA_WINDOW list property; empty when unset.
    std::vector<Window> windowList(Window window, const char* property) const;
    // A single CARDINAL property; `fallback` when unset.
    unsigned long cardinal(Window window, const char* property, unsigned long fallback) const;
    // _NET_WM_NAME, else WM_NAME, as UTF-8.
    std::string title(Window window) const;
    Window activeWindow() const;
    // The ancestor of `window` that is a child of the root window.
    Window topLevelOf(Window window) const;

private:
    Display* m_display = nullptr;
};

} // namespace platform
