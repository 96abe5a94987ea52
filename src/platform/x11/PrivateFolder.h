// The per-user data folder holds the key and the records: when the program
// makes it, only the user may enter it.
#pragma once

#include <string>

namespace platform {

// Makes the missing parents as usual and the folder itself with mode 0700;
// a folder that is already there keeps its mode. True when it exists afterwards.
bool makePrivateFolder(const std::string& path);

} // namespace platform
