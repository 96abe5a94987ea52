// The Linux backend: Xlib, XTest and the EWMH window properties for the
// desktop; flock and libsodium for the instance guard and secrets.
#pragma once

#include "platform/Platform.h"

namespace platform {

class X11Platform : public Platform
{
public:
    std::string foregroundWindowTitle() override;
    uint32_t foregroundProcessId() override;
    std::string processFileName(uint32_t pid) override;
    bool raiseWindowByTitle(const std::string& title) override;

    Point cursorPosition() override;
    bool click(Point at) override;
    ScreenImage captureScreen(Rect area) override;

    std::unique_ptr<InstanceGuard> acquireSingleInstance(const std::string& key) override;

    std::optional<std::vector<uint8_t>> protect(const std::vector<uint8_t>& plain) override;
    std::optional<std::vector<uint8_t>> unprotect(const std::vector<uint8_t>& blob) override;
    bool isProtected(const std::vector<uint8_t>& bytes) override;

    std::string userDataFolder() override;
};

// Cuts UTF-8 text to at most `units` UTF-16 code units, as a fixed title
// buffer on Windows does, so titles compare alike on every backend.
std::string cutToUtf16Units(const std::string& text, std::size_t units);

} // namespace platform
