#include "platform/x11/SharedImage.h"

#include <X11/Xutil.h>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

SharedImage::SharedImage(Display* display, int width, int height) : m_display(display)
{
    if (!XShmQueryExtension(display))
        return;
    const int screen = DefaultScreen(display);
    m_image =
        XShmCreateImage(display, DefaultVisual(display, screen),
                        static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                        &m_segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!m_image)
        return;
    m_segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height,
               IPC_CREAT | 0600);
    if (m_segment.shmid < 0)
        return;
    m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
    // Marked for removal at once: the kernel frees it when the last user detaches.
    shmctl(m_segment.shmid, IPC_RMID, nullptr);
    if (m_segment.shmaddr == reinterpret_cast<char*>(-1)) {
        m_segment.shmaddr = m_image->data = nullptr;
        return;
    }
    m_segment.readOnly = False;
    m_attached = XShmAttach(display, &m_segment);
}

SharedImage::~SharedImage()
{
    if (m_attached) {
        XShmDetach(m_display, &m_segment);
        XSync(m_display, False);
    }
    if (m_segment.shmaddr)
        shmdt(m_segment.shmaddr);
    if (m_image) {
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }
}

bool SharedImage::fetch(Window window, int x, int y)
{
    return m_attached && m_segment.shmaddr &&
           XShmGetImage(m_display, window, m_image, x, y, AllPlanes);
}

} // namespace platform
