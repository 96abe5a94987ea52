// Prints, as hex, the x11 backend's protected form of its argument, so that
// the Windows backend's tests can show they do not take it for their own.
// The key lives under XDG_DATA_HOME, as for the program.
#include "platform/Platform.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    const std::string secret = argv[1];
    const auto blob = platform::instance().protect({secret.begin(), secret.end()});
    if (!blob)
        return 1;
    for (uint8_t byte : *blob)
        std::printf("%02x", byte);
    std::printf("\n");
    return 0;
}
