// Smoke run of the Windows backend. The test suite only builds it (no Windows
// here); run the .exe by hand on Windows to see every operation behave.
// It leaves the window order alone and clicks only when given --click.
#include "platform/Platform.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Shared by the checks below; main turns it into the exit code.
int failures = 0;

// Goes on after a failure, so callers must guard any step that depends on an earlier one, as
// checkProtection does with its blob.
void expect(bool ok, const std::string& what)
{
    std::cout << (ok ? "ok    " : "FAIL  ") << what << '\n';
    if (!ok)
        ++failures;
}

// UTF-16 length of a UTF-8 string: four-byte sequences need two units.
size_t utf16Units(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text) {
        // Each byte that is not a continuation byte (10xxxxxx) starts a character and counts one
        // unit; a lead byte 11110xxx adds the second half of a surrogate pair. So "a" gives 1, and
        // F0 9F 98 80 gives 1 + 1 = 2.
        if ((c & 0xC0) != 0x80)
            ++units;
        if ((c & 0xF8) == 0xF0)
            ++units;
    }
    return units;
}

// Also true for an image without pixels, so it needs a size check beside it.
bool allBlack(const platform::ScreenImage& image)
{
    for (uint8_t byte : image.pixels) {
        if (byte != 0)
            return false;
    }
    return true;
}

bool fourthBytesZero(const platform::ScreenImage& image)
{
    // Index 3 is the last byte of the first four-byte pixel, and each step of 4 reaches that of
    // the next.
    for (size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 0)
            return false;
    }
    return true;
}

bool hasSize(const platform::ScreenImage& image, int width, int height)
{
    // The sides are widened before multiplying, so the byte count is not computed in int.
    return image.width == width && image.height == height &&
           image.pixels.size() == size_t(width) * size_t(height) * 4;
}

void checkWindows(platform::Platform& os)
{
    const std::string title = os.foregroundWindowTitle();
    const uint32_t pid = os.foregroundProcessId();
    const std::string exe = os.processFileName(pid);
    std::cout << "foreground: \"" << title << "\" pid " << pid << " exe \"" << exe << "\"\n";
    // The title is UTF-8 while the limit counts UTF-16 units, so its byte length would mislead:
    // 259 CJK characters of three bytes each take 777 bytes.
    expect(utf16Units(title) <= 259, "foreground title fits 259 UTF-16 units");
    if (pid != 0)
        expect(!exe.empty(), "foreground process has a file name");
    expect(exe.find('\\') == std::string::npos, "file name carries no folder");
    expect(os.processFileName(0xFFFFFFFFu).empty(), "unknown process has no file name");

    expect(!os.raiseWindowByTitle(""), "empty title raises nothing");
    expect(!os.raiseWindowByTitle("pindor check: no window has this title 7f3a"),
           "unknown title raises nothing");
}

void checkPointer(platform::Platform& os, bool click)
{
    const platform::Point at = os.cursorPosition();
    std::cout << "pointer at " << at.x << ',' << at.y << '\n';
    // Whatever window lies under the pointer receives this click.
    if (click)
        expect(os.click(at), "click where the pointer is");
}

void checkCapture(platform::Platform& os)
{
    const platform::ScreenImage none = os.captureScreen({0, 0, 0, 10});
    expect(hasSize(none, 0, 0), "zero-wide capture is empty");
    expect(hasSize(os.captureScreen({0, 0, 10, -1}), 0, 0), "negative-high capture is empty");

    // The area lies far outside a usual desktop; its size must still be honoured, with black for
    // what no screen covers.
    const platform::ScreenImage far = os.captureScreen({-1000000, -1000000, 8, 6});
    expect(hasSize(far, 8, 6), "off-screen capture has the asked size");
    expect(allBlack(far), "off-screen capture is black");

    const platform::Point at = os.cursorPosition();
    // Starting 2 pixels left of and above the pointer puts it in the middle of the 5 by 5 area.
    // With the pointer at (0, 0) the area begins at (-2, -2), partly off the screen.
    const platform::ScreenImage near = os.captureScreen({at.x - 2, at.y - 2, 5, 5});
    expect(hasSize(near, 5, 5), "capture around the pointer has the asked size");
    expect(fourthBytesZero(near), "fourth byte of every pixel is 0");
    // A failed size check above does not stop the function, so the indexing needs its own guard.
    // The bytes of a pixel are in the order blue, green, red.
    if (near.pixels.size() >= 4) {
        std::cout << "pixel at top-left: B" << int(near.pixels[0]) << " G" << int(near.pixels[1])
                  << " R" << int(near.pixels[2]) << '\n';
    }
}

void checkSingleInstance(platform::Platform& os)
{
    const std::string key = "PindorBuildCheck";
    auto first = os.acquireSingleInstance(key);
    expect(first != nullptr, "first claim of a key succeeds");
    expect(os.acquireSingleInstance(key) == nullptr, "second claim while held fails");
    // Destroying the guard releases the key. The guard from the next claim is a temporary and goes
    // at the end of its statement.
    first.reset();
    expect(os.acquireSingleInstance(key) != nullptr, "claim after release succeeds");
}

void checkProtection(platform::Platform& os)
{
    const std::string& magic = platform::protectedMagic();
    // The zero byte and 0xFF would expose any handling of the data as a C string or as text.
    const std::vector<uint8_t> plain = {'c', 'h', 'e', 'c', 'k', 0, 0xFF, '!'};
    const auto blob = os.protect(plain);
    expect(blob.has_value(), "protect succeeds");
    if (blob) {
        std::cout << "protected " << plain.size() << " bytes into " << blob->size() << '\n';
        expect(blob->size() > magic.size() &&
                   std::memcmp(blob->data(), magic.data(), magic.size()) == 0,
               "blob starts with the magic prefix");
        expect(os.isProtected(*blob), "blob counts as protected");
        expect(os.unprotect(*blob) == plain, "blob opens to the original bytes");

        std::vector<uint8_t> tampered = *blob;
        // Flipping one bit of the last byte leaves prefix and length as they were, so the refusal
        // has to come from the protected data.
        tampered.back() ^= 0x01;
        expect(!os.unprotect(tampered).has_value(), "tampered blob does not open");
        std::vector<uint8_t> bare(blob->begin() + std::ptrdiff_t(magic.size()), blob->end());
        expect(!os.unprotect(bare).has_value(), "blob without the prefix does not open");
    }

    const auto empty = os.protect({});
    // unprotect returns an optional: the comparison holds for a present but empty result, not for
    // a failed one.
    expect(empty && os.unprotect(*empty) == std::vector<uint8_t>{}, "empty input round-trips");

    const std::vector<uint8_t> magicOnly(magic.begin(), magic.end());
    std::vector<uint8_t> junk = magicOnly;
    // With the prefix in place, the refusal expected below must come from what follows it.
    junk.insert(junk.end(), {1, 2, 3, 4, 5});
    expect(!os.isProtected(plain), "plain bytes are not protected");
    expect(!os.isProtected(magicOnly), "the bare prefix is not protected");
    expect(!os.unprotect(plain).has_value(), "plain bytes do not open");
    expect(!os.unprotect(junk).has_value(), "prefix followed by junk does not open");
}

void checkFolders(platform::Platform& os)
{
    const std::string folder = os.userDataFolder();
    std::cout << "user data folder: \"" << folder << "\"\n";
    const std::string tail = "\\PindorS";
    if (!folder.empty()) {
        // Requiring more than the tail's length means a parent path must come before it, and keeps
        // the subtraction from wrapping below zero. An empty folder is not counted as a failure.
        expect(folder.size() > tail.size() &&
                   folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0,
               "user data folder ends in PindorS");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool click = argc > 1 && std::strcmp(argv[1], "--click") == 0;
    platform::Platform& os = platform::instance();
    // Compares addresses: both calls must return the same object, not merely an equal one.
    expect(&os == &platform::instance(), "instance() is a single object");

    checkWindows(os);
    checkPointer(os, click);
    checkCapture(os);
    checkSingleInstance(os);
    checkProtection(os);
    checkFolders(os);

    std::cout << (failures == 0 ? "all checks passed" : "some checks failed") << '\n';
    return failures == 0 ? 0 : 1;
}
