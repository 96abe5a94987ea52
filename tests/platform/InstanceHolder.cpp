// Takes the single-instance guard for a key and holds it until killed.
// Prints "held", or "busy" and exits with 3 when another process holds it.
#include "platform/Platform.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    auto guard = platform::instance().acquireSingleInstance(argv[1]);
    if (!guard) {
        std::puts("busy");
        return 3;
    }
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        pause();
}
