// A fake of the page-source plug-in, built for the tests only: it hands back
// the bytes of the file named by PINDOR_FAKE_SOURCE_PAGE, whatever the
// address, and remembers the address it was asked for.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#if defined(_WIN32)
#define FAKE_SOURCE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_SOURCE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The caller never frees what it gets: the texts live here until the next call.
std::string g_page;
std::string g_lastUrl;

std::string readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

FAKE_SOURCE_EXPORT const char* get_source(const char* url)
{
    g_lastUrl = url ? url : "";
    const char* pagePath = std::getenv("PINDOR_FAKE_SOURCE_PAGE");
    g_page = pagePath ? readFile(pagePath) : std::string();
    return g_page.c_str();
}

FAKE_SOURCE_EXPORT const char* last_url()
{
    return g_lastUrl.c_str();
}
