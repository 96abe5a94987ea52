// The Windows backend run for real: clicks, captures, the foreground window,
// raising by title, the single-instance guard across processes and DPAPI.
// The test suite runs it under wine (run_under_wine.sh); on Windows, start it
// from a console with the same arguments.
//
//   tst_windowsplatform.exe [--x11-blob HEX] [--only NAME-PART]
//   tst_windowsplatform.exe --hold KEY      (helper: holds the instance guard)
//
// --x11-blob is a secret protected by the x11 backend, as hex; the test that
// needs it fails without it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif

#include "TestRun.h"
#include "Win32TestWindow.h"

#include "platform/Platform.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

using platform::Point;
using platform::ScreenImage;

platform::Platform& os()
{
    return platform::instance();
}

// Filled by main from --x11-blob before the tests run; it stays empty without that option.
std::vector<uint8_t> x11Blob;

std::string toUtf8(const std::wstring& wide)
{
    // A length of 0 makes WideCharToMultiByte fail, so the empty string is answered here.
    if (wide.empty())
        return {};
    // The first call only measures. As the length is passed explicitly, no terminating zero is
    // counted or written, and the size is exactly that of the text.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr,
                        nullptr);
    return text;
}

std::vector<uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

RECT areaAt(int x, int y, int width, int height)
{
    // RECT holds edges, not sizes: (100, 120, 400, 300) becomes right 500 and bottom 420, both
    // just outside the area.
    return RECT{x, y, x + width, y + height};
}

// Gives the colour as text, so COMPARE can print both sides. A point outside the image, or a
// buffer whose size does not fit the dimensions, gives a text that equals no colour instead of a
// read past the end.
std::string colourAt(const ScreenImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return "outside the image";
    // Rows follow each other without padding, with blue, green and red first in each pixel. In an
    // image 200 wide, pixel (3, 1) starts at byte (1 * 200 + 3) * 4 = 812.
    const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return "rgb(" + std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) +
           ")";
}

// Must spell a colour exactly as colourAt does, because the two are compared as text.
std::string colourName(COLORREF colour)
{
    return "rgb(" + std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) +
           "," + std::to_string(GetBValue(colour)) + ")";
}

bool allPixels(const ScreenImage& image, COLORREF colour)
{
    // Without this an empty image would pass, as the loops below would find nothing to object to.
    if (image.width <= 0 || image.height <= 0)
        return false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (colourAt(image, x, y) != colourName(colour))
                return false;
        }
    }
    return true;
}

bool fourthBytesZero(const ScreenImage& image)
{
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0)
            return false;
    }
    return true;
}

// The window's pixels reach the screen a little after it was painted.
// Under wine on a busy machine a new window can take longer than the usual
// limit to be painted; a capture that never shows the colour still fails.
constexpr DWORD kPaintWaitMs = 20000;

bool waitForColour(const RECT& area, int x, int y, COLORREF colour)
{
    const platform::Rect rect{int(area.left), int(area.top), int(area.right - area.left),
                              int(area.bottom - area.top)};
    return Win32TestWindow::processUntil(
        [&] { return colourAt(os().captureScreen(rect), x, y) == colourName(colour); },
        kPaintWaitMs);
}

std::string ownFileName()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, which keeps the
    // whole name.
    return toUtf8(name.substr(name.find_last_of(L"\\/") + 1));
}

std::string lowerCase(std::string text)
{
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A copy of this program in --hold mode, its standard output on a pipe.
class HolderProcess
{
public:
    // If the pipe or the process cannot be created, m_process stays null. Callers must check
    // started() before they use the other methods.
    explicit HolderProcess(const std::string& key)
    {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE writeEnd = nullptr;
        if (!CreatePipe(&m_output, &writeEnd, &inherit, 0))
            return;
        // CreatePipe made both ends inheritable, but the child needs only the write end.
        SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        // The path is quoted because it may hold spaces. The key is not, and its chars are widened
        // one by one, so it must be a single ASCII word: main takes --hold only with exactly one
        // argument after it.
        std::wstring commandLine =
            L"\"" + std::wstring(path) + L"\" --hold " + std::wstring(key.begin(), key.end());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION info = {};
        // CreateProcessW may write to the command line, hence the mutable buffer. Handle
        // inheritance has to be on for the pipe to reach the child.
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &info)) {
            m_process = info.hProcess;
            CloseHandle(info.hThread);
        }
        // The child has its own copy of the write end. If this one stayed open, firstLine would
        // never see the end of the pipe after the child exits.
        CloseHandle(writeEnd);
    }

    ~HolderProcess()
    {
        // A holder that got the guard sleeps forever, so it has to be ended here, while the
        // process handle is still open.
        kill();
        if (m_process)
            CloseHandle(m_process);
        if (m_output)
            CloseHandle(m_output);
    }

    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    bool started() const { return m_process != nullptr; }

    // The first line the holder writes ("held" or "busy"); empty if it wrote none.
    std::string firstLine()
    {
        std::string line;
        char c = 0;
        DWORD got = 0;
        // Blocks until a newline arrives or the pipe ends. Reading single bytes leaves whatever
        // follows the newline in the pipe.
        while (ReadFile(m_output, &c, 1, &got, nullptr) && got == 1 && c != '\n')
            line += c;
        // In text mode the C runtime on Windows writes a newline as "\r\n".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    // A wait of 0 ms returns at once; WAIT_TIMEOUT then means the process has not ended.
    bool running() const { return WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

    // The exit code once it ended within the time, else STILL_ACTIVE.
    DWORD exitCode(DWORD timeoutMs)
    {
        // The wait's result is not needed: for a process that is still alive, GetExitCodeProcess
        // itself reports STILL_ACTIVE.
        WaitForSingleObject(m_process, timeoutMs);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_process, &code);
        return code;
    }

    // Ends the holder without a chance to clean up after itself, as a crash would.
    // TerminateProcess returns before the process is gone, so the wait is needed before anyone
    // relies on the guard being free.
    void kill()
    {
        if (m_process && running()) {
            TerminateProcess(m_process, 9);
            WaitForSingleObject(m_process, 10000);
        }
    }

private:
    HANDLE m_process = nullptr;
    HANDLE m_output = nullptr;
};

// The child's side of HolderProcess: reports whether it got the guard, then keeps it until it is
// killed.
int holdInstance(const std::string& key)
{
    auto guard = os().acquireSingleInstance(key);
    std::puts(guard ? "held" : "busy");
    // Output to a pipe is buffered. Without the flush, "held" would stay in the buffer during the
    // endless sleep and firstLine in the parent would hang.
    std::fflush(stdout);
    // secondInstanceIsRefused expects this exit code.
    if (!guard)
        return 3;
    Sleep(INFINITE);
    return 0;
}

// Turns two digits into one byte, so "0aff" gives 0x0A, 0xFF. An odd length is refused before
// `out` is touched; a later failure leaves the bytes read so far in it.
bool fromHex(const std::string& hex, std::vector<uint8_t>& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1)
            return false;
        out.push_back(uint8_t(value));
    }
    return true;
}

// ---- clicks and captures ------------------------------------------------

void clickLandsWhereAsked()
{
    struct Case
    {
        const char* name;
        // Relative to the window's client area; the screen position is worked out once the window
        // is up.
        POINT client;
    };
    // The window is 400 by 300, so (399, 299) is its last pixel. A click one pixel too far left or
    // up misses it in the second case, one too far right or down in the third.
    const Case cases[] = {
        {"inside", {221, 114}},
        {"top-left pixel", {0, 0}},
        {"bottom-right pixel", {399, 299}},
    };
    for (const Case& c : cases) {
        TestRun::current().setCase(c.name);
        // CHECK and COMPARE return from the function around them. Inside a lambda that ends only
        // this case, and the next still runs with a window of its own.
        [&] {
            Win32TestWindow target(L"pindor click target", areaAt(100, 120, 400, 300),
                                   RGB(200, 200, 200));
            CHECK(target.bringToFront());
            // Asks where the window really is, as the window manager need not have put it at the
            // requested place.
            const RECT area = target.screenArea();
            const Point at{int(area.left + c.client.x), int(area.top + c.client.y)};

            CHECK(os().click(at));
            // Waits for at least two events; the exact count is compared afterwards, so a surplus
            // event that has already arrived fails the test.
            CHECK(Win32TestWindow::processUntil([&] { return target.buttonEvents().size() >= 2; }));
            const auto& events = target.buttonEvents();
            COMPARE(events.size(), size_t(2));
            COMPARE(events[0].message, UINT(WM_LBUTTONDOWN));
            COMPARE(events[1].message, UINT(WM_LBUTTONUP));
            for (const ButtonEvent& event : events) {
                COMPARE(event.at.x, c.client.x);
                COMPARE(event.at.y, c.client.y);
            }
            // The click must also leave the pointer on the clicked point.
            const Point cursor = os().cursorPosition();
            COMPARE(cursor.x, at.x);
            COMPARE(cursor.y, at.y);
        }();
    }
}

void captureHoldsTheWindowColour()
{
    // The three components differ, so channels in the wrong order would not go unnoticed.
    const COLORREF colour = RGB(250, 20, 30);
    Win32TestWindow window(L"pindor capture", areaAt(300, 200, 200, 150), colour);
    CHECK(window.bringToFront());
    const RECT area = window.screenArea();
    CHECK(waitForColour(area, 0, 0, colour));

    const ScreenImage image = os().captureScreen({int(area.left), int(area.top), 200, 150});
    COMPARE(image.width, 200);
    COMPARE(image.height, 150);
    COMPARE(image.pixels.size(), size_t(200 * 150 * 4));
    CHECK(allPixels(image, colour));
    CHECK(fourthBytesZero(image));

    // One pixel beyond each edge is no longer the window.
    const ScreenImage wider = os().captureScreen({int(area.left) - 1, int(area.top) - 1, 202, 152});
    // The 202 by 152 image starts one pixel left of and above the window, so the window covers (1,
    // 1) to (200, 150). The corners (0, 0) and (201, 151) lie just outside it.
    CHECK(colourAt(wider, 0, 0) != colourName(colour));
    COMPARE(colourAt(wider, 1, 1), colourName(colour));
    COMPARE(colourAt(wider, 200, 150), colourName(colour));
    CHECK(colourAt(wider, 201, 151) != colourName(colour));
}

void captureBlacksOutOffScreenParts()
{
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const COLORREF red = RGB(250, 20, 30);
    const COLORREF green = RGB(10, 200, 40);
    Win32TestWindow topLeft(L"pindor top-left", areaAt(0, 0, 60, 60), red);
    Win32TestWindow bottomRight(L"pindor bottom-right",
                                areaAt(screenWidth - 60, screenHeight - 60, 60, 60), green);
    CHECK(topLeft.bringToFront());
    CHECK(bottomRight.bringToFront());
    // The pixel positions below are worked out from these corners, so a window that was moved must
    // fail here and not as a puzzling colour.
    COMPARE(topLeft.screenArea().left, 0L);
    COMPARE(topLeft.screenArea().top, 0L);
    COMPARE(bottomRight.screenArea().right, LONG(screenWidth));
    COMPARE(bottomRight.screenArea().bottom, LONG(screenHeight));

    // Screen point (0, 0) is pixel (20, 30) of an area that starts at (-20, -30). The polled pixel
    // (30, 40) is therefore screen point (10, 10), inside the red window.
    CHECK(waitForColour(areaAt(-20, -30, 50, 50), 30, 40, red));
    const ScreenImage corner = os().captureScreen({-20, -30, 50, 50});
    COMPARE(corner.width, 50);
    COMPARE(corner.height, 50);
    COMPARE(colourAt(corner, 20, 30), colourName(red));
    // Screen point (29, 19), still within the window's 60 by 60 pixels.
    COMPARE(colourAt(corner, 49, 49), colourName(red));
    // These three pixels are screen points (-15, -25), (25, -20) and (-10, 15): beyond both edges,
    // above the screen and left of it.
    COMPARE(colourAt(corner, 5, 5), colourName(0));
    COMPARE(colourAt(corner, 45, 10), colourName(0));
    COMPARE(colourAt(corner, 10, 45), colourName(0));

    const int x = screenWidth - 30;
    const int y = screenHeight - 30;
    CHECK(waitForColour(areaAt(x, y, 100, 100), 10, 10, green));
    const ScreenImage edge = os().captureScreen({x, y, 100, 100});
    // The area starts 30 pixels before the screen's right and bottom edges, so column and row 29
    // are the last on the screen and 30 the first beyond it.
    COMPARE(colourAt(edge, 29, 29), colourName(green));
    COMPARE(colourAt(edge, 30, 10), colourName(0));
    COMPARE(colourAt(edge, 10, 30), colourName(0));
    COMPARE(colourAt(edge, 99, 99), colourName(0));
    CHECK(fourthBytesZero(edge));

    const ScreenImage outside = os().captureScreen({screenWidth + 100, 0, 8, 8});
    COMPARE(outside.pixels.size(), size_t(8 * 8 * 4));
    // all_of holds for an empty range too, so the size compared just before is what gives this
    // check its meaning.
    CHECK(std::all_of(outside.pixels.begin(), outside.pixels.end(),
                      [](uint8_t b) { return b == 0; }));
}

void captureOfNothingIsEmpty()
{
    // Zero width, zero height and a negative width.
    const platform::Rect areas[] = {{10, 10, 0, 5}, {10, 10, 5, 0}, {10, 10, -3, 5}};
    for (const platform::Rect& area : areas) {
        const ScreenImage none = os().captureScreen(area);
        COMPARE(none.width, 0);
        COMPARE(none.height, 0);
        CHECK(none.pixels.empty());
    }
}

// ---- the foreground window ----------------------------------------------

void foregroundIsTheTestWindow()
{
    // The characters outside ASCII make the comparison cover the conversion to UTF-8 as well.
    const std::wstring title = L"\u5e73\u53f0 front window";
    Win32TestWindow window(title, areaAt(200, 200, 300, 200), RGB(90, 90, 200));
    CHECK(window.bringToFront());
    COMPARE(os().foregroundWindowTitle(), toUtf8(title));
    COMPARE(os().foregroundProcessId(), uint32_t(GetCurrentProcessId()));
    // Callers compare without regard to case, as the process list may spell
    // the name in its own way.
    COMPARE(lowerCase(os().processFileName(os().foregroundProcessId())), lowerCase(ownFileName()));
}

void foregroundTitleIsCut()
{
    // One character but two wchar_t units on Windows, where wchar_t has 16 bits.
    const std::wstring emoji = L"\U0001F600";
    struct Case
    {
        const char* name;
        std::wstring title;
        size_t units; // how many units of it are reported
    };
    // At most 259 units are reported. 258 x and the emoji make 260: keeping 259 would split the
    // pair, so it is dropped whole and 258 remain. 257 x and the emoji make exactly 259, so only
    // the z is lost.
    const Case cases[] = {
        {"short", L"\u8bd5\u7528 title", 8},
        {"259 units", std::wstring(259, L'x'), 259},
        {"260 units", std::wstring(260, L'x'), 259},
        {"ascii over the limit", std::wstring(300, L'x'), 259},
        {"cjk over the limit", std::wstring(300, L'\u8bd5'), 259},
        // A character outside the BMP takes two units and is never split.
        {"pair across the limit", std::wstring(258, L'x') + emoji, 258},
        {"pair at the limit", std::wstring(257, L'x') + emoji + L"z", 259},
    };
    for (const Case& c : cases) {
        TestRun::current().setCase(c.name);
        [&] {
            Win32TestWindow window(c.title, areaAt(200, 200, 300, 200), RGB(90, 90, 200));
            CHECK(window.bringToFront());
            // The cut is made in UTF-16 units before the conversion; cutting the UTF-8 text would
            // count bytes instead.
            COMPARE(os().foregroundWindowTitle(), toUtf8(c.title.substr(0, c.units)));
        }();
    }
}

void processFileNameOfUnknownProcessIsEmpty()
{
    // Id 0 belongs to the system's idle process, which has no program file.
    COMPARE(os().processFileName(0), std::string());
    COMPARE(os().processFileName(0x7ffffff0u), std::string());
}

// ---- raising a window by its title --------------------------------------

// The window manager may restack a window a moment after it came to the
// foreground, on a busy machine noticeably later.
bool isOnTopSoon(const Win32TestWindow& window)
{
    // GetTopWindow(nullptr) gives the top of the desktop's whole window order. Messages are
    // handled during the wait, so the test's own windows can respond to the restacking.
    return Win32TestWindow::processUntil([&] { return GetTopWindow(nullptr) == window.handle(); });
}

void raiseKeepsTheTopWindow()
{
    Win32TestWindow lower(L"lower one", areaAt(100, 100, 300, 200), RGB(60, 60, 60));
    Win32TestWindow top(L"top one", areaAt(150, 150, 300, 200), RGB(120, 120, 120));
    CHECK(lower.bringToFront());
    CHECK(top.bringToFront());
    CHECK(isOnTopSoon(top));

    // The title matches, but the window is already on top: the call must return false and leave
    // the window as it was, not made topmost.
    CHECK(!os().raiseWindowByTitle("top one"));
    // An unwanted restacking may come late, so it gets 200 ms to show before the order is checked.
    Win32TestWindow::processFor(200);
    CHECK(GetTopWindow(nullptr) == top.handle());
    CHECK(!top.isTopMost());
    CHECK(GetForegroundWindow() == top.handle());
}

void raiseUnknownTitleFails()
{
    Win32TestWindow window(L"some window", areaAt(100, 100, 300, 200), RGB(60, 60, 60));
    CHECK(window.bringToFront());
    CHECK(!os().raiseWindowByTitle("no window has this title"));
    CHECK(!window.isTopMost());
}

void raiseTakesTheHigherOfTwins()
{
    Win32TestWindow lowerTwin(L"twin", areaAt(100, 100, 300, 200), RGB(60, 60, 60));
    Win32TestWindow higherTwin(L"twin", areaAt(150, 150, 300, 200), RGB(90, 90, 90));
    Win32TestWindow front(L"in front", areaAt(200, 200, 300, 200), RGB(120, 120, 120));
    // Each activation puts its window above the earlier ones, so the order from the top becomes
    // front, higherTwin, lowerTwin.
    CHECK(lowerTwin.bringToFront());
    CHECK(higherTwin.bringToFront());
    CHECK(front.bringToFront());
    CHECK(isOnTopSoon(front));

    CHECK(os().raiseWindowByTitle("twin"));
    Win32TestWindow::processFor(200);
    // Raising sets the topmost style on the first match from the top, and on that one alone.
    CHECK(higherTwin.isTopMost());
    CHECK(!lowerTwin.isTopMost());
    CHECK(GetTopWindow(nullptr) == higherTwin.handle());

    // It stays above the others when another window is activated, and now
    // that it is on top, its title raises nothing.
    CHECK(front.bringToFront());
    // Topmost windows stay above all ordinary ones, so activating `front` gives it the focus but
    // cannot cover the twin.
    CHECK(GetTopWindow(nullptr) == higherTwin.handle());
    // The lower twin has the same title and is not on top, yet it must not be raised in the
    // other's place.
    CHECK(!os().raiseWindowByTitle("twin"));
    CHECK(!lowerTwin.isTopMost());
}

void raiseNeverMatchesUntitledWindow()
{
    // This window's title equals the empty search text, so a plain comparison would find and raise
    // it.
    Win32TestWindow untitled(L"", areaAt(100, 100, 300, 200), RGB(60, 60, 60));
    Win32TestWindow front(L"titled front", areaAt(150, 150, 300, 200), RGB(120, 120, 120));
    CHECK(untitled.bringToFront());
    CHECK(front.bringToFront());
    CHECK(isOnTopSoon(front));

    CHECK(!os().raiseWindowByTitle(""));
    Win32TestWindow::processFor(200);
    CHECK(!untitled.isTopMost());
    CHECK(GetTopWindow(nullptr) == front.handle());
}

// ---- single instance ----------------------------------------------------

void secondInstanceIsRefused()
{
    const std::string key = "pindor";
    HolderProcess first(key);
    CHECK(first.started());
    // Waiting for this line ensures that the first copy has the guard before the second one
    // starts.
    COMPARE(first.firstLine(), std::string("held"));

    HolderProcess second(key);
    CHECK(second.started());
    COMPARE(second.firstLine(), std::string("busy"));
    // The refused copy ends by itself with holdInstance's code 3, and the first must still be
    // running after that.
    COMPARE(second.exitCode(10000), DWORD(3));
    CHECK(first.running());
    // This process is a third claimant and is refused as well.
    CHECK(os().acquireSingleInstance(key) == nullptr);

    // A copy that was killed outright must not block the next start.
    first.kill();
    CHECK(!first.running());
    // kill() has waited for the first holder's end, so its claim no longer stands in the way when
    // this copy asks.
    HolderProcess third(key);
    CHECK(third.started());
    COMPARE(third.firstLine(), std::string("held"));
}

void instanceKeysAreSeparate()
{
    auto one = os().acquireSingleInstance("pindor one");
    CHECK(one != nullptr);
    // Claimed while `one` is still held, so a guard that ignored the key would fail here.
    auto other = os().acquireSingleInstance("pindor other");
    CHECK(other != nullptr);
    // The guard refuses a second claim within one process too, not just between processes.
    CHECK(os().acquireSingleInstance("pindor one") == nullptr);
    // Frees the first key while `other` remains held, so the next claim succeeds only if its own
    // key was released.
    one.reset();
    CHECK(os().acquireSingleInstance("pindor one") != nullptr);
}

// ---- protected secrets --------------------------------------------------

// Windows binds a blob to the user's master key; wine keeps no such key, so
// a blob made for another user cannot be tried here.
void protectRoundTrip()
{
    struct Case
    {
        const char* name;
        std::string plain;
    };
    // The case with zero bytes passes its length of 4, as the literal would otherwise end at the
    // first zero. The long one has 5000 bytes, to go beyond short passwords.
    const Case cases[] = {
        {"empty", ""},
        {"ascii", "s3cret-Pass"},
        {"utf8", "\xe5\xaf\x86\xe7\xa0\x81 \xc3\xbc\x6e\x64 \xf0\x9f\x98\x80"},
        {"with zero bytes", std::string("a\0b\0", 4)},
        {"long", std::string(5000, 'q')},
    };
    for (const Case& c : cases) {
        TestRun::current().setCase(c.name);
        [&] {
            const auto blob = os().protect(bytes(c.plain));
            CHECK(blob.has_value());
            CHECK(os().isProtected(*blob));
            const std::string& magic = platform::protectedMagic();
            CHECK(std::equal(magic.begin(), magic.end(), blob->begin()));
            // The plain text must not appear inside the blob. An empty text is left out because
            // std::search finds an empty sequence at the very start, which would fail the check.
            if (!c.plain.empty())
                CHECK(std::search(blob->begin(), blob->end(), c.plain.begin(), c.plain.end()) ==
                      blob->end());
            const auto back = os().unprotect(*blob);
            // Has to come before the dereference below, which is undefined for an empty optional.
            CHECK(back.has_value());
            CHECK(*back == bytes(c.plain));
        }();
    }
}

void tamperedBlobFails()
{
    const auto blob = os().protect(bytes("untouched"));
    CHECK(blob.has_value());
    // Keeps the subtraction below from wrapping: with at least 65 bytes, the first one changed is
    // at index 17 or later.
    CHECK(blob->size() > 64);
    // The tail of a DPAPI blob is the encrypted data and its signature; a
    // change there fails on Windows and under wine alike. Wine also opens
    // blobs whose master-key id, salt or hash fields in the header were
    // changed (it derives the key without them), where Windows refuses them,
    // so only the tail is tried here.
    for (size_t at = blob->size() - 48; at < blob->size(); ++at) {
        TestRun::current().setCase("byte " + std::to_string(at) + " of " +
                                   std::to_string(blob->size()));
        [&] {
            // Each round changes a new copy, so exactly one bit differs from the blob that was
            // made.
            std::vector<uint8_t> tampered = *blob;
            tampered[at] ^= 0x01;
            // The prefix is untouched, so the blob still looks protected; only opening it reveals
            // the change.
            CHECK(os().isProtected(tampered));
            CHECK(!os().unprotect(tampered).has_value());
        }();
    }
    TestRun::current().setCase("cut short");
    std::vector<uint8_t> shorter(blob->begin(), blob->end() - 1);
    CHECK(!os().unprotect(shorter).has_value());
}

void x11BlobIsNotOpened()
{
    CHECK(!x11Blob.empty()); // given with --x11-blob
    // Same magic, so it looks protected; only the backend that made it can open it.
    CHECK(os().isProtected(x11Blob));
    CHECK(!os().unprotect(x11Blob).has_value());
}

void plainBytesAreToldApart()
{
    // Nothing here, a text that merely starts with PDP1, or is just that, included, came from
    // protect(), so nothing may open.
    const std::string cases[] = {"", "hunter2", "PDP1", "PDP1abc", "PDP1" + std::string(200, 'z')};
    for (const std::string& data : cases) {
        // Shows 16 characters at most, as the last case is 204 long.
        TestRun::current().setCase("\"" + data.substr(0, 16) + "\"");
        [&] { CHECK(!os().unprotect(bytes(data)).has_value()); }();
    }
    // The longer cases that begin with PDP1 are left out: they carry the prefix, so refusing them
    // is left to unprotect.
    CHECK(!os().isProtected(bytes("")));
    CHECK(!os().isProtected(bytes("hunter2")));
    CHECK(!os().isProtected(bytes("PDP1")));
}

// ---- the data folder ----------------------------------------------------

void dataFolderFollowsAppData()
{
    // The old value is kept because the variable belongs to the whole process, and so to the tests
    // that run later.
    wchar_t old[MAX_PATH] = {};
    const DWORD oldLength = GetEnvironmentVariableW(L"APPDATA", old, MAX_PATH);
    SetEnvironmentVariableW(L"APPDATA", L"C:\\some\\where");
    const std::string set = os().userDataFolder();
    // A null value removes the variable, which is not the same as setting it to an empty text.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    const std::string unset = os().userDataFolder();
    // A length of 0 means there was no value to restore, so the variable is removed again.
    SetEnvironmentVariableW(L"APPDATA", oldLength ? old : nullptr);
    // Compared only after the variable is restored: COMPARE returns on failure, and an earlier one
    // would leave APPDATA changed.
    COMPARE(set, std::string("C:\\some\\where\\PindorS"));
    COMPARE(unset, std::string());
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before the tests are set up: the parent reads this copy's output and expects "held"
    // or "busy" as its first line.
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return holdInstance(argv[2]);

    std::string only;
    // Arguments are read as pairs of option and value. An option at the end without a value is not
    // looked at, and a pair with an unknown name is passed over.
    for (int i = 1; i + 1 < argc; i += 2) {
        // fromHex is called only when the name matches, and fills x11Blob as part of the
        // condition.
        if (std::strcmp(argv[i], "--x11-blob") == 0 && !fromHex(argv[i + 1], x11Blob)) {
            std::cerr << "--x11-blob wants hex\n";
            return 2;
        }
        if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }

    // CHECK and COMPARE report to this same instance, so the tests have to be added here and not
    // to a TestRun of their own. They run in the order they are added.
    TestRun& run = TestRun::current();
    run.add("clickLandsWhereAsked", clickLandsWhereAsked);
    run.add("captureHoldsTheWindowColour", captureHoldsTheWindowColour);
    run.add("captureBlacksOutOffScreenParts", captureBlacksOutOffScreenParts);
    run.add("captureOfNothingIsEmpty", captureOfNothingIsEmpty);
    run.add("foregroundIsTheTestWindow", foregroundIsTheTestWindow);
    run.add("foregroundTitleIsCut", foregroundTitleIsCut);
    run.add("processFileNameOfUnknownProcessIsEmpty", processFileNameOfUnknownProcessIsEmpty);
    run.add("raiseKeepsTheTopWindow", raiseKeepsTheTopWindow);
    run.add("raiseUnknownTitleFails", raiseUnknownTitleFails);
    run.add("raiseTakesTheHigherOfTwins", raiseTakesTheHigherOfTwins);
    run.add("raiseNeverMatchesUntitledWindow", raiseNeverMatchesUntitledWindow);
    run.add("secondInstanceIsRefused", secondInstanceIsRefused);
    run.add("instanceKeysAreSeparate", instanceKeysAreSeparate);
    run.add("protectRoundTrip", protectRoundTrip);
    run.add("tamperedBlobFails", tamperedBlobFails);
    run.add("x11BlobIsNotOpened", x11BlobIsNotOpened);
    run.add("plainBytesAreToldApart", plainBytesAreToldApart);
    run.add("dataFolderFollowsAppData", dataFolderFollowsAppData);
    // Without --only the filter is empty, and an empty text is found in every name.
    return run.exec(only);
}
