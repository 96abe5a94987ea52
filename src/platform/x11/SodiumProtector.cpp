#include "platform/x11/SodiumProtector.h"

#include "platform/Platform.h"
#include "platform/x11/PrivateFolder.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace platform {

namespace {

bool readExactly(int fd, uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    char extra = 0;
    return ::read(fd, &extra, 1) == 0;
}

bool writeExactly(int fd, const uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A key that group or others can read is no secret any more: new passwords
// are not sealed with it. Passwords sealed earlier can still be read.
std::optional<std::vector<uint8_t>> readKey(const std::string& path, bool privateOnly)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        (privateOnly && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> key(crypto_secretbox_KEYBYTES);
    const bool ok = readExactly(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) {
        sodium_memzero(key.data(), key.size());
        return std::nullopt;
    }
    return key;
}

// O_EXCL: two processes racing to make the key never overwrite each other.
std::optional<std::vector<uint8_t>> createKey(const std::string& path)
{
    makePrivateFolder(std::filesystem::path(path).parent_path().string());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return readKey(path, true);
    std::vector<uint8_t> key(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(key.data());
    const bool ok = writeExactly(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return key;
}

const std::size_t kMagicSize = protectedMagic().size();

} // namespace

SodiumProtector::SodiumProtector(std::string keyFile) : m_keyFile(std::move(keyFile)) {}

std::optional<std::vector<uint8_t>> SodiumProtector::key(bool createMissing) const
{
    if (m_keyFile.empty() || sodium_init() < 0)
        return std::nullopt;
    // Only a missing file is made anew: an unusable one is left for the user to see.
    if (!createMissing)
        return readKey(m_keyFile, false);
    if (::access(m_keyFile.c_str(), F_OK) == 0)
        return readKey(m_keyFile, true);
    return createKey(m_keyFile);
}

std::optional<std::vector<uint8_t>>
SodiumProtector::protect(const std::vector<uint8_t>& plain) const
{
    auto secret = key(true);
    if (!secret)
        return std::nullopt;
    std::vector<uint8_t> blob(protectedMagic().begin(), protectedMagic().end());
    blob.resize(kMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                plain.size());
    uint8_t* nonce = blob.data() + kMagicSize;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), nonce,
                          secret->data());
    sodium_memzero(secret->data(), secret->size());
    return blob;
}

std::optional<std::vector<uint8_t>>
SodiumProtector::unprotect(const std::vector<uint8_t>& blob) const
{
    if (!looksProtected(blob))
        return std::nullopt;
    auto secret = key(false);
    if (!secret)
        return std::nullopt;
    const uint8_t* nonce = blob.data() + kMagicSize;
    const uint8_t* cipher = nonce + crypto_secretbox_NONCEBYTES;
    const std::size_t cipherSize = blob.size() - kMagicSize - crypto_secretbox_NONCEBYTES;
    std::vector<uint8_t> plain(cipherSize - crypto_secretbox_MACBYTES);
    const bool ok =
        crypto_secretbox_open_easy(plain.data(), cipher, cipherSize, nonce, secret->data()) == 0;
    sodium_memzero(secret->data(), secret->size());
    if (!ok)
        return std::nullopt;
    return plain;
}

bool SodiumProtector::looksProtected(const std::vector<uint8_t>& bytes)
{
    const std::string& magic = protectedMagic();
    return bytes.size() >= kMagicSize + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES &&
           std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace platform
