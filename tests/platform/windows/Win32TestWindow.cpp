/*
 * Creates a borderless popup window, fills it with its brush and records left-button messages.
 * Windows calls the static windowProc, which finds the object through the pointer kept in the
 * window's user data and hands over to onMessage. Mouse messages wait in the queue of the thread
 * that created the window until processUntil, which bringToFront and processFor also use,
 * dispatches them.
 */
#include "Win32TestWindow.h"

namespace {

const wchar_t* const ClassName = L"PindorTestWindow";

} // namespace

void Win32TestWindow::registerClassOnce()
{
    // The static's initialiser runs once per process; registering the same class name again would
    // fail.
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Win32TestWindow::windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = ClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

Win32TestWindow::Win32TestWindow(const std::wstring& title, RECT area, COLORREF colour)
    : m_brush(CreateSolidBrush(colour))
{
    registerClassOnce();
    // WS_EX_APPWINDOW: a window the window manager handles like any program's
    // main window (focus, stacking), without a frame that would move the
    // client area away from `area`.
    m_window = CreateWindowExW(WS_EX_APPWINDOW, ClassName, title.c_str(), WS_POPUP, area.left,
                               area.top, area.right - area.left, area.bottom - area.top, nullptr,
                               nullptr, GetModuleHandleW(nullptr), this);
}

Win32TestWindow::~Win32TestWindow()
{
    // The window goes before the brush, which paint() still uses.
    if (m_window)
        DestroyWindow(m_window);
    if (m_brush)
        DeleteObject(m_brush);
    processFor(50);
}

RECT Win32TestWindow::screenArea() const
{
    RECT area = {};
    GetClientRect(m_window, &area);
    // The two points are the rectangle's corners, mapped together from client to screen
    // coordinates.
    MapWindowPoints(m_window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

bool Win32TestWindow::isTopMost() const
{
    return (GetWindowLongPtrW(m_window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool Win32TestWindow::bringToFront()
{
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    UpdateWindow(m_window);
    // The foreground change is waited for, up to processUntil's default of 5000 ms.
    return processUntil([this] { return GetForegroundWindow() == m_window; });
}

bool Win32TestWindow::processUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tested after the queue is drained and before the deadline, so even a timeout of 0 checks
        // the condition once.
        if (done())
            return true;
        if (GetTickCount64() >= end)
            return false;
        // Wakes on new input or after 20 ms, so a condition that changes without a message is
        // still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void Win32TestWindow::processFor(DWORD ms)
{
    processUntil([] { return false; }, ms);
}

LRESULT CALLBACK Win32TestWindow::windowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* created = static_cast<Win32TestWindow*>(create->lpCreateParams);
        // This message arrives while CreateWindowExW is still running, and onMessage needs the
        // handle before that call returns.
        created->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<Win32TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the
    // object.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->onMessage(message, wParam, lParam);
}

LRESULT Win32TestWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills everything
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // The casts to short keep the sign: a packed 0xFFFF means -1, not 65535.
        m_events.push_back({message, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))}});
        return 0;
    default:
        return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void Win32TestWindow::paint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    RECT all = {};
    GetClientRect(m_window, &all);
    FillRect(dc, &all, m_brush);
    EndPaint(m_window, &paint);
}
