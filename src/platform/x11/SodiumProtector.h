// Secrets sealed with a random per-user key kept in a 0600 file.
// A blob is the magic prefix, the nonce and the ciphertext.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SodiumProtector
{
public:
    explicit SodiumProtector(std::string keyFile);

    std::optional<std::vector<uint8_t>> protect(const std::vector<uint8_t>& plain) const;
    std::optional<std::vector<uint8_t>> unprotect(const std::vector<uint8_t>& blob) const;
    static bool looksProtected(const std::vector<uint8_t>& bytes);

private:
    // The key from the key file; made on first use when the file is missing.
    // For sealing, a key that others may read, or of the wrong size, is none.
    std::optional<std::vector<uint8_t>> key(bool createMissing) const;

    std::string m_keyFile;
};

} // namespace platform
