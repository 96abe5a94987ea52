#include "platform/x11/LockFileGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>

namespace platform {

std::unique_ptr<LockFileGuard> LockFileGuard::acquire(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::unique_ptr<LockFileGuard>(new LockFileGuard(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LockFileGuard>(new LockFileGuard(fd));
}

std::string LockFileGuard::fileNameFor(const std::string& key)
{
    std::string name;
    for (const char c : key) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name + ".lock";
}

LockFileGuard::~LockFileGuard()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
