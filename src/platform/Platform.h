// What the program asks of the operating system. Plain C++ only, so that
// every backend compiles on its own, without Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Window titles are cut to what a 260-unit title buffer holds: 259 UTF-16
// units and the terminating zero.
constexpr int kTitleUnits = 259;

struct Point
{
    int x = 0;
    int y = 0;
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A screen capture: rows from top to bottom, 4 bytes a pixel in the order
// blue, green, red, 0. Parts of the rectangle off the screen are black.
struct ScreenImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Held for as long as this process is the single running copy.
class InstanceGuard
{
public:
    virtual ~InstanceGuard() = default;
    // False when the lock could not be taken for another reason than a running
    // copy (a file that cannot be opened): the start goes on without it.
    virtual bool isHeld() const { return true; }
};

class Platform
{
public:
    virtual ~Platform() = default;

    // Title of the foreground window, cut to 259 UTF-16 units; empty when none.
    virtual std::string foregroundWindowTitle() = 0;
    // Process id of the foreground window's owner; 0 when unknown.
    virtual uint32_t foregroundProcessId() = 0;
    // Executable file name (no folder) of a process; empty when not found or 0.
    virtual std::string processFileName(uint32_t pid) = 0;
    // Makes the highest top-level window titled exactly `title` top-most.
    // False when that window is already on top or no window has the title.
    virtual bool raiseWindowByTitle(const std::string& title) = 0;

    virtual Point cursorPosition() = 0;
    // Moves the real pointer to `at` and presses and releases the left button.
    virtual bool click(Point at) = 0;
    // Empty when the capture fails.
    virtual ScreenImage captureScreen(Rect area) = 0;

    // Null when another living process holds the key. Without a runtime
    // folder the lock lies in the per-user data folder.
    virtual std::unique_ptr<InstanceGuard> acquireSingleInstance(const std::string& key) = 0;

    // Secrets bound to the current user. unprotect fails on a blob that was
    // made for another user or key, and on anything that is not a blob.
    virtual std::optional<std::vector<uint8_t>> protect(const std::vector<uint8_t>& plain) = 0;
    virtual std::optional<std::vector<uint8_t>> unprotect(const std::vector<uint8_t>& blob) = 0;
    virtual bool isProtected(const std::vector<uint8_t>& bytes) = 0;

    // The per-user data folder ("PindorS" under the user's application data);
    // empty when the environment names none.
    virtual std::string userDataFolder() = 0;
};

// The backend this build was made with.
Platform& instance();

// Magic prefix of a protected blob, the same on every backend.
inline const std::string& protectedMagic()
{
    static const std::string magic = "PDP1";
    return magic;
}

} // namespace platform
