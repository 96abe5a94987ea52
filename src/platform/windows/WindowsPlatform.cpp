/*
 * Implements the platform interface with Win32 calls: windows and processes, pointer and screen,
 * the single running copy, and secrets kept through DPAPI. Callers see UTF-8 and Windows sees
 * UTF-16, so text passes through toWide() and toUtf8() at the border. Handles, device contexts,
 * bitmaps and DPAPI buffers sit in small guard objects, so that early returns free them too, in
 * reverse order of declaration. The macros must be set before windows.h is included: NOMINMAX, for
 * one, keeps its min and max macros from breaking std::min and std::max.
 */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include "platform/windows/WindowsPlatform.h"

#include <windows.h>
// Left out by WIN32_LEAN_AND_MEAN.
#include <wincrypt.h>

#include <tlhelp32.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace platform {

namespace {

// GetWindowTextW buffer size: the cut length and the terminating zero.
constexpr int TitleBufferUnits = kTitleUnits + 1;

// The first call only measures, the second fills. Passing the length instead of -1 leaves the
// terminating zero out of the count, so the string holds just the text.
std::wstring toWide(const std::string& text)
{
    // The API takes the length as an int and treats a length of 0 as an error.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    return wide;
}

std::string toUtf8(const std::wstring& wide)
{
    if (wide.empty() || wide.size() > static_cast<size_t>(INT_MAX))
        return {};
    const int units = static_cast<int>(wide.size());
    // For CP_UTF8 the last two arguments have to be null, or the call fails.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, text.data(), size, nullptr, nullptr);
    return text;
}

// First half of a surrogate pair. U+1F600 is stored as D83D DE00, so a text cut after D83D ends in
// such a unit.
bool isHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::wstring windowTitle(HWND window)
{
    wchar_t buffer[TitleBufferUnits] = {};
    // The count excludes the terminating zero: 259 means the buffer is full and the title may have
    // been cut, 0 that there is no title or the call failed.
    int units = GetWindowTextW(window, buffer, TitleBufferUnits);
    // A cut through a surrogate pair would leave half a character, which
    // turns into U+FFFD in UTF-8: cut before the pair instead.
    if (units == TitleBufferUnits - 1 && isHighSurrogate(buffer[units - 1]))
        --units;
    return std::wstring(buffer, static_cast<size_t>(std::max(units, 0)));
}

// Kernel handle; both null and INVALID_HANDLE_VALUE mean "none" because
// different calls report failure differently.
class Handle
{
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time; the other guards below forbid copying for
    // the same reason.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // CreateFileMappingW reports failure with null, CreateToolhelp32Snapshot with
    // INVALID_HANDLE_VALUE.
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Device context of the whole screen. It is borrowed from the system, so it goes back with
// ReleaseDC, whereas MemoryDc creates its own and ends it with DeleteDC.
class ScreenDc
{
public:
    ScreenDc() : m_dc(GetDC(nullptr)) {}
    ~ScreenDc()
    {
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

class MemoryDc
{
public:
    explicit MemoryDc(HDC compatibleWith) : m_dc(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDc()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// Must not be selected in a device context when it is destroyed, since DeleteObject fails then;
// Selection has to end first.
class Bitmap
{
public:
    Bitmap(HDC compatibleWith, int width, int height)
        : m_bitmap(CreateCompatibleBitmap(compatibleWith, width, height))
    {
    }
    ~Bitmap()
    {
        if (m_bitmap)
            DeleteObject(m_bitmap);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    HBITMAP get() const { return m_bitmap; }

private:
    HBITMAP m_bitmap;
};

// Puts the previous object back so the bitmap can be read and deleted.
class Selection
{
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection()
    {
        if (m_previous && m_previous != HGDI_ERROR)
            SelectObject(m_dc, m_previous);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    bool valid() const { return m_previous && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// DPAPI hands out LocalAlloc memory.
class LocalBuffer
{
public:
    // Takes ownership and frees without wiping: unprotect() clears the plain text itself before
    // this destructor runs.
    explicit LocalBuffer(BYTE* data) : m_data(data) {}
    ~LocalBuffer()
    {
        if (m_data)
            LocalFree(m_data);
    }
    LocalBuffer(const LocalBuffer&) = delete;
    LocalBuffer& operator=(const LocalBuffer&) = delete;

private:
    BYTE* m_data;
};

// Keeps the named mapping open. Windows drops the name with its last handle, so destroying the
// guard, or the end of the process, lets another copy start.
class MappingGuard : public InstanceGuard
{
public:
    explicit MappingGuard(HANDLE mapping) : m_mapping(mapping) {}

private:
    Handle m_mapping;
};

// Copies the part of `area` that lies on the virtual screen into the
// bitmap selected in `target`, whose origin is the corner of `area`.
bool copyVisiblePart(HDC screen, HDC target, const Rect& area)
{
    // The virtual screen spans all monitors. Its origin is negative when one stands left of or
    // above the primary. 64-bit values keep x + width from overflowing.
    const int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int64_t screenRight = screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int64_t screenBottom = screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN);

    // Example: x = -100 and width 300 on a screen from 0 to 1920 give left 0 and right 200, so 200
    // columns are copied to column 100 of the target.
    const int64_t left = std::max<int64_t>(area.x, screenLeft);
    const int64_t top = std::max<int64_t>(area.y, screenTop);
    const int64_t right = std::min<int64_t>(int64_t(area.x) + area.width, screenRight);
    const int64_t bottom = std::min<int64_t>(int64_t(area.y) + area.height, screenBottom);
    // Nothing visible is no failure: the target simply keeps the black it was filled with.
    if (right <= left || bottom <= top)
        return true;

    return BitBlt(target, int(left - area.x), int(top - area.y), int(right - left),
                  int(bottom - top), screen, int(left), int(top), SRCCOPY) != FALSE;
}

// Expects width and height to be set in `image`, both above 0, and the bitmap to be selected in no
// device context.
bool readPixels(HDC dc, HBITMAP bitmap, ScreenImage& image)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height; // negative: rows come top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // Rows of 32-bit pixels need no padding, so the size is exact: 2 x 3 pixels take 24 bytes.
    image.pixels.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    const int lines =
        GetDIBits(dc, bitmap, 0, UINT(image.height), image.pixels.data(), &info, DIB_RGB_COLORS);
    if (lines <= 0)
        return false;
    // The fourth byte is undefined for BI_RGB; callers expect 0.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 0;
    return true;
}

// The size is compared first so that std::equal cannot read past the end. The cast makes both
// sides unsigned, as char may be signed.
bool hasMagic(const std::vector<uint8_t>& bytes)
{
    const std::string& magic = protectedMagic();
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

} // namespace

std::string WindowsPlatform::foregroundWindowTitle()
{
    // Can be null for a moment, for instance while activation passes from one window to another.
    HWND window = GetForegroundWindow();
    if (!window)
        return {};
    return toUtf8(windowTitle(window));
}

uint32_t WindowsPlatform::foregroundProcessId()
{
    HWND window = GetForegroundWindow();
    if (!window)
        return 0;
    // Stays 0, the value for "unknown", if the call below does not set it.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::string WindowsPlatform::processFileName(uint32_t pid)
{
    // 0 means "no process" to callers, not the idle process.
    if (pid == 0)
        return {};
    // A picture of the process list at this moment; processes started later are not in it.
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return {};
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid)
            return toUtf8(entry.szExeFile);
    }
    return {};
}

bool WindowsPlatform::raiseWindowByTitle(const std::string& title)
{
    HWND window = GetTopWindow(nullptr);
    if (!window)
        return false;
    // windowTitle() cuts to 259 units, so a longer `title` matches nothing; one taken from
    // foregroundWindowTitle() is already cut the same way.
    const std::wstring wanted = toWide(title);
    // Untitled windows are never a match, not even for an empty title.
    const std::wstring topTitle = windowTitle(window);
    if (!topTitle.empty() && topTitle == wanted)
        return false;

    // Walks down the Z order from the window just compared, so the first match is the highest one.
    while ((window = GetWindow(window, GW_HWNDNEXT)) != nullptr) {
        const std::wstring current = windowTitle(window);
        if (current.empty() || current != wanted)
            continue;
        // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return true;
    }
    return false;
}

Point WindowsPlatform::cursorPosition()
{
    POINT position = {};
    if (!GetCursorPos(&position))
        return {};
    return Point{int(position.x), int(position.y)};
}

bool WindowsPlatform::click(Point at)
{
    // The button events below carry no position and act where the pointer is, so the move has to
    // come first.
    const bool moved = SetCursorPos(at.x, at.y) != FALSE;
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    return moved;
}

ScreenImage WindowsPlatform::captureScreen(Rect area)
{
    // A bitmap needs a positive size, and readPixels() turns both values into size_t.
    if (area.width <= 0 || area.height <= 0)
        return {};

    // Declared first and therefore released last, after the memory context and the bitmap made
    // from it.
    ScreenDc screen;
    if (!screen.get())
        return {};
    MemoryDc memory(screen.get());
    // Made from the screen's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and one compatible with it would have no colours.
    Bitmap bitmap(screen.get(), area.width, area.height);
    if (!memory.get() || !bitmap.get())
        return {};

    {
        // The bitmap must be deselected again before GetDIBits reads it.
        Selection selection(memory.get(), bitmap.get());
        if (!selection.valid())
            return {};
        // Off-screen parts are never blitted, so they keep this black.
        if (!PatBlt(memory.get(), 0, 0, area.width, area.height, BLACKNESS))
            return {};
        if (!copyVisiblePart(screen.get(), memory.get(), area))
            return {};
    }

    ScreenImage image;
    image.width = area.width;
    image.height = area.height;
    if (!readPixels(memory.get(), bitmap.get(), image))
        return {};
    return image;
}

std::unique_ptr<InstanceGuard> WindowsPlatform::acquireSingleInstance(const std::string& key)
{
    // The "Local\" prefix keeps the name within the logon session.
    const std::wstring name = L"Local\\" + toWide(key);
    // Only a fresh object means we are first; clear any stale error code.
    SetLastError(ERROR_SUCCESS);
    // One byte backed by the paging file. Nothing is ever stored in it; only the existence of its
    // name counts.
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1, name.c_str());
    // Read at once, before another call can replace the code.
    const DWORD error = GetLastError();
    if (!mapping)
        return nullptr;
    // Windows still returns a valid handle to the existing object. Left open, it would keep the
    // name taken after the first copy has ended.
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        return nullptr;
    }
    return std::make_unique<MappingGuard>(mapping);
}

std::optional<std::vector<uint8_t>> WindowsPlatform::protect(const std::vector<uint8_t>& plain)
{
    // DATA_BLOB holds its length in a DWORD.
    if (plain.size() > MAXDWORD)
        return std::nullopt;
    // DPAPI wants a real pointer even for no data.
    BYTE none = 0;
    DATA_BLOB input = {DWORD(plain.size()),
                       plain.empty() ? &none : const_cast<BYTE*>(plain.data())};
    DATA_BLOB output = {};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise have to show a
    // prompt.
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output))
        return std::nullopt;
    LocalBuffer release(output.pbData);

    // The magic goes in front of the DPAPI data, where isProtected() looks for it: 200 bytes from
    // DPAPI give a result of 204.
    const std::string& magic = protectedMagic();
    std::vector<uint8_t> result(magic.begin(), magic.end());
    result.insert(result.end(), output.pbData, output.pbData + output.cbData);
    return result;
}

std::optional<std::vector<uint8_t>> WindowsPlatform::unprotect(const std::vector<uint8_t>& blob)
{
    if (!isProtected(blob))
        return std::nullopt;
    // isProtected() has made sure that at least one byte follows the magic, so the subtraction
    // cannot wrap around.
    const size_t skip = protectedMagic().size();
    if (blob.size() - skip > MAXDWORD)
        return std::nullopt;
    DATA_BLOB input = {DWORD(blob.size() - skip), const_cast<BYTE*>(blob.data() + skip)};
    DATA_BLOB output = {};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output))
        return std::nullopt;
    // Declared before the vector is built, so the buffer is freed even if that allocation throws.
    LocalBuffer release(output.pbData);

    std::vector<uint8_t> plain(output.pbData, output.pbData + output.cbData);
    // The secret should not linger in freed memory.
    SecureZeroMemory(output.pbData, output.cbData);
    return plain;
}

bool WindowsPlatform::isProtected(const std::vector<uint8_t>& bytes)
{
    // Strictly greater: the four magic bytes alone carry no data and do not count. Only the prefix
    // is checked, so unprotect() can still fail on bytes that pass here.
    return bytes.size() > protectedMagic().size() && hasMagic(bytes);
}

std::string WindowsPlatform::userDataFolder()
{
    // The size asked for includes the terminating zero: 0 means the variable is not set, 1 that it
    // is empty. A path of 30 units gives 31 here and 30 from the second call.
    const DWORD needed = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (needed <= 1)
        return {};
    std::wstring folder(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder.data(), needed);
    // A result of `needed` or more means the variable grew between the two calls and was not
    // copied.
    if (length == 0 || length >= needed)
        return {};
    // Drops the terminating zero, which would otherwise stand between the path and the appended
    // folder name. The folder is only named here, not created.
    folder.resize(length);
    return toUtf8(folder + L"\\PindorS");
}

Platform& instance()
{
    // Built on the first call and kept until the program exits, so the reference stays valid for
    // callers; C++ makes this initialisation happen once even with several threads.
    static WindowsPlatform backend;
    return backend;
}

} // namespace platform
