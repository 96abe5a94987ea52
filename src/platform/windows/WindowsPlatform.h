// The Windows backend. Kept free of <windows.h> so that including it does not
// drag the whole Windows API into the caller.
#pragma once

#include "platform/Platform.h"

namespace platform {

class WindowsPlatform : public Platform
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

} // namespace platform
