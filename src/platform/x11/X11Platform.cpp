#include "platform/x11/X11Platform.h"

#include "platform/x11/LockFileGuard.h"
#include "platform/x11/PrivateFolder.h"
#include "platform/x11/SharedImage.h"
#include "platform/x11/SodiumProtector.h"
#include "platform/x11/XDisplay.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Never the shared temp folder while there is a folder of this user's own:
// anyone could make the lock there first and keep every start out.
std::string lockFolder()
{
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return runtime;
    const std::string data = instance().userDataFolder();
    if (makePrivateFolder(data))
        return data;
    std::error_code error;
    const std::string temp = std::filesystem::temp_directory_path(error).string();
    return error || temp.empty() ? std::string("/tmp") : temp;
}

std::string keyFilePath(const std::string& dataFolder)
{
    return dataFolder.empty() ? std::string() : dataFolder + "/secret.key";
}

// Stacking order from the top; the window manager's list when there is one.
std::vector<Window> windowsFromTop(const XDisplay& display)
{
    std::vector<Window> windows = display.windowList(display.root(), "_NET_CLIENT_LIST_STACKING");
    if (windows.empty()) {
        Window rootWindow = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display.get(), display.root(), &rootWindow, &parent, &children, &count) &&
            children) {
            windows.assign(children, children + count);
        }
        if (children)
            XFree(children);
    }
    std::reverse(windows.begin(), windows.end());
    return windows;
}

void sendToRoot(const XDisplay& display, Window window, const char* message, long l0, long l1)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = display.atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    XSendEvent(display.get(), display.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void makeTopMost(const XDisplay& display, Window window)
{
    constexpr long kAdd = 1;
    constexpr long kFromPager = 2; // window managers honour activation requests from pagers
    XMapRaised(display.get(), window);
    sendToRoot(display, window, "_NET_WM_STATE", kAdd,
               static_cast<long>(display.atom("_NET_WM_STATE_ABOVE")));
    sendToRoot(display, window, "_NET_ACTIVE_WINDOW", kFromPager, CurrentTime);
    XSync(display.get(), False);
}

void copyPixels(XImage* image, ScreenImage& target, int offsetX, int offsetY)
{
    const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                         image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                         image->blue_mask == 0xff;
    for (int y = 0; y < image->height; ++y) {
        uint8_t* row = target.pixels.data() +
                       (static_cast<std::size_t>(y + offsetY) * target.width + offsetX) * 4;
        if (plain32) {
            std::memcpy(row, image->data + static_cast<std::size_t>(y) * image->bytes_per_line,
                        static_cast<std::size_t>(image->width) * 4);
            for (int x = 0; x < image->width; ++x)
                row[x * 4 + 3] = 0;
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            auto channel = [pixel](unsigned long mask) {
                if (!mask)
                    return uint8_t(0);
                unsigned long value = pixel & mask;
                while (!(mask & 1)) {
                    mask >>= 1;
                    value >>= 1;
                }
                return static_cast<uint8_t>(value * 255 / mask);
            };
            row[x * 4 + 0] = channel(image->blue_mask);
            row[x * 4 + 1] = channel(image->green_mask);
            row[x * 4 + 2] = channel(image->red_mask);
            row[x * 4 + 3] = 0;
        }
    }
}

} // namespace

std::string cutToUtf16Units(const std::string& text, std::size_t units)
{
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t needed = length == 4 ? 2 : 1;
        if (used + needed > units)
            break;
        used += needed;
        pos = std::min(text.size(), pos + length);
    }
    return text.substr(0, pos);
}

std::string X11Platform::foregroundWindowTitle()
{
    XDisplay display;
    if (!display)
        return {};
    const Window window = display.activeWindow();
    return window == None ? std::string() : cutToUtf16Units(display.title(window), kTitleUnits);
}

uint32_t X11Platform::foregroundProcessId()
{
    XDisplay display;
    if (!display)
        return 0;
    const Window window = display.activeWindow();
    return window == None ? 0 : static_cast<uint32_t>(display.cardinal(window, "_NET_WM_PID", 0));
}

std::string X11Platform::processFileName(uint32_t pid)
{
    if (pid == 0)
        return {};
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    std::string target = std::filesystem::read_symlink(proc / "exe", error).filename().string();
    if (!error) {
        const std::string deleted = " (deleted)";
        if (target.size() > deleted.size() &&
            target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            target.resize(target.size() - deleted.size());
        return target;
    }
    // Another user's process hides its executable; its short name is still readable.
    std::ifstream comm(proc / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool X11Platform::raiseWindowByTitle(const std::string& title)
{
    XDisplay display;
    if (!display)
        return false;
    const std::vector<Window> windows = windowsFromTop(display);
    if (windows.empty())
        return false;
    auto titleOf = [&display](Window w) { return cutToUtf16Units(display.title(w), kTitleUnits); };
    const std::string topTitle = titleOf(windows.front());
    if (!topTitle.empty() && topTitle == title)
        return false;
    for (auto it = windows.begin() + 1; it != windows.end(); ++it) {
        const std::string name = titleOf(*it);
        if (!name.empty() && name == title) {
            makeTopMost(display, *it);
            return true;
        }
    }
    return false;
}

Point X11Platform::cursorPosition()
{
    XDisplay display;
    if (!display)
        return {};
    Window rootWindow = None;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display.get(), display.root(), &rootWindow, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return {rootX, rootY};
}

bool X11Platform::click(Point at)
{
    XDisplay display;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor))
        return false;
    XTestFakeMotionEvent(display.get(), -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
    XSync(display.get(), False);
    return true;
}

ScreenImage X11Platform::captureScreen(Rect area)
{
    if (area.width <= 0 || area.height <= 0)
        return {};
    // A capture that fails gives nothing, never a black picture.
    XDisplay display;
    if (!display)
        return {};
    ScreenImage result;
    result.width = area.width;
    result.height = area.height;
    result.pixels.assign(static_cast<std::size_t>(area.width) * area.height * 4, 0);
    const int screen = DefaultScreen(display.get());
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, DisplayWidth(display.get(), screen));
    const int bottom = std::min(area.y + area.height, DisplayHeight(display.get(), screen));
    if (right <= left || bottom <= top)
        return result;

    const int width = right - left;
    const int height = bottom - top;
    SharedImage shared(display.get(), width, height);
    if (shared.fetch(display.root(), left, top)) {
        copyPixels(shared.image(), result, left - area.x, top - area.y);
        return result;
    }
    XImage* image =
        XGetImage(display.get(), display.root(), left, top, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    copyPixels(image, result, left - area.x, top - area.y);
    XDestroyImage(image);
    return result;
}

std::unique_ptr<InstanceGuard> X11Platform::acquireSingleInstance(const std::string& key)
{
    return LockFileGuard::acquire(lockFolder() + "/" + LockFileGuard::fileNameFor(key));
}

std::optional<std::vector<uint8_t>> X11Platform::protect(const std::vector<uint8_t>& plain)
{
    return SodiumProtector(keyFilePath(userDataFolder())).protect(plain);
}

std::optional<std::vector<uint8_t>> X11Platform::unprotect(const std::vector<uint8_t>& blob)
{
    return SodiumProtector(keyFilePath(userDataFolder())).unprotect(blob);
}

bool X11Platform::isProtected(const std::vector<uint8_t>& bytes)
{
    return SodiumProtector::looksProtected(bytes);
}

std::string X11Platform::userDataFolder()
{
    std::string base = environment("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = environment("HOME");
        if (home.empty())
            return {};
        base = home + "/.local/share";
    }
    return base + "/PindorS";
}

Platform& instance()
{
    static X11Platform backend;
    return backend;
}

} // namespace platform
