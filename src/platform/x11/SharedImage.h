// A screen image read through shared memory: one copy inside the X server
// instead of megabytes through the socket. Falls back silently when the
// server cannot share memory with us (a remote display, say).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace platform {

class SharedImage
{
public:
    SharedImage(Display* display, int width, int height);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // Reads the rectangle of `window` at x, y; false when it could not.
    bool fetch(Window window, int x, int y);
    XImage* image() const { return m_image; }

private:
    Display* m_display;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
    bool m_attached = false;
};

} // namespace platform
