#pragma once
// The backup keybag (Manifest.plist's BackupKeyBag): a run of tag, big-endian
// length, value records. The header carries the key derivation parameters;
// each class key follows from its own UUID record on.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "backup/secret_bytes.h"

namespace vibeloom::backup {

struct WrappedClassKey {
    uint32_t protectionClass = 0;
    uint32_t wrap = 0;  // bit 2: wrapped with the password's key
    std::vector<unsigned char> wrappedKey;
};

using ClassKeys = std::map<uint32_t, SecretBytes>;

class Keybag {
  public:
    // Empty when the bytes are not a complete keybag with derivation parameters.
    static std::optional<Keybag> parse(std::span<const unsigned char> bytes);

    // The key the class keys are wrapped with: PBKDF2-HMAC-SHA256 over DPSL and
    // DPIC, then PBKDF2-HMAC-SHA1 over SALT and ITER (older backups have only
    // the second step). Slow by design: millions of rounds.
    SecretBytes deriveKey(std::span<const unsigned char> password) const;

    // Every password-wrapped class key, unwrapped; empty when the key is wrong.
    std::optional<ClassKeys> unwrapClassKeys(const SecretBytes& derivedKey) const;

    uint32_t iterations() const { return iterations_; }
    std::optional<uint32_t> passwordIterations() const { return passwordIterations_; }

  private:
    std::vector<unsigned char> salt_;
    uint32_t iterations_ = 0;
    std::vector<unsigned char> passwordSalt_;     // DPSL
    std::optional<uint32_t> passwordIterations_;  // DPIC
    std::vector<WrappedClassKey> classKeys_;
};

}  // namespace vibeloom::backup
