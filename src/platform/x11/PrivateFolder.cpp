#include "platform/x11/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace platform {

bool makePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    const std::filesystem::path folder(path);
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return std::filesystem::is_directory(folder, error);
}

} // namespace platform
