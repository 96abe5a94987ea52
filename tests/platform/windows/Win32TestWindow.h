// A plain top-level window for the backend's tests: filled with one colour,
// it records the left-button presses and releases it receives.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct ButtonEvent
{
    UINT message = 0; // WM_LBUTTONDOWN or WM_LBUTTONUP
    POINT at = {};    // client coordinates
};

class Win32TestWindow
{
public:
    // A frameless window: its client area is the whole of `area`.
    Win32TestWindow(const std::wstring& title, RECT area, COLORREF colour);
    ~Win32TestWindow();
    Win32TestWindow(const Win32TestWindow&) = delete;
    Win32TestWindow& operator=(const Win32TestWindow&) = delete;

    HWND handle() const { return m_window; }
    // Where the client area lies on the screen, as the window manager left it.
    RECT screenArea() const;
    bool isTopMost() const;
    const std::vector<ButtonEvent>& buttonEvents() const { return m_events; }

    // Shows and activates the window; true once it is the foreground window.
    bool bringToFront();

    // Handles this thread's messages until `done` holds or `timeoutMs` passed.
    static bool processUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
    static void processFor(DWORD ms);

private:
    static void registerClassOnce();
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();

    HWND m_window = nullptr;
    HBRUSH m_brush = nullptr;
    std::vector<ButtonEvent> m_events;
};
