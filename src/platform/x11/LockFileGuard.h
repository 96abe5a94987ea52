// The single-instance guard: an flock that the kernel drops when the holding
// process dies, so a crashed copy never blocks the next start.
#pragma once

#include "platform/Platform.h"

namespace platform {

class LockFileGuard : public InstanceGuard
{
public:
    // Null when another process holds the lock. A file that cannot be opened
    // (a link planted in its place, a folder in the way) gives a guard that
    // holds nothing: that is no running copy.
    static std::unique_ptr<LockFileGuard> acquire(const std::string& path);
    // A file name that stays inside its folder whatever the key holds.
    static std::string fileNameFor(const std::string& key);
    ~LockFileGuard() override;
    bool isHeld() const override { return m_fd >= 0; }

private:
    explicit LockFileGuard(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
