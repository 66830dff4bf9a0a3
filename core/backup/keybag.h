#pragma once
// The backup keybag (Manifest.plist's BackupKeyBag): a run of tag, big-endian
// length, value records. The header carries the key derivation parameters;
// each class key follows from its own UUID record on.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "backup/backup_crypto.h"
#include "backup/secret_bytes.h"

namespace vibeloom::backup {

struct WrappedClassKey {
    uint32_t protectionClass = 0;
    uint32_t wrap = 0;  // bit 2: wrapped with the password's key
    std::vector<unsigned char> wrappedKey;
};

using ClassKeys = std::map<uint32_t, SecretBytes>;

// What the password's key made of the class keys.
enum class Unwrapped {
    Keys,      // every password-wrapped class key
    WrongKey,  // none of them: a wrong password
    Damaged,   // some but not all: the key is right, a class key is not
};

class Keybag {
  public:
    // iOS asks for 10,000,000 rounds of the password step (DPIC) and 10,000
    // of the second (ITER); ten times that is refused, since a keybag
    // asking for more would only keep a processor busy for minutes.
    static constexpr uint32_t kMostPasswordIterations = 100'000'000;
    static constexpr uint32_t kMostIterations = 100'000;

    // Empty when the bytes are not a complete keybag with derivation
    // parameters, or a class key's size is not a key wrap's.
    static std::optional<Keybag> parse(std::span<const unsigned char> bytes);

    // Both round counts within the limits above.
    bool derivationWithinBounds() const;

    // The key the class keys are wrapped with: PBKDF2-HMAC-SHA256 over DPSL and
    // DPIC, then PBKDF2-HMAC-SHA1 over SALT and ITER (older backups have only
    // the second step). Slow by design: millions of rounds, which `cancelled`
    // can stop (DerivationCancelled). Throws std::invalid_argument beyond the
    // bounds.
    SecretBytes deriveKey(std::span<const unsigned char> password,
                          const Cancelled& cancelled = {}) const;

    // Every password-wrapped class key, unwrapped; `keys` is filled only
    // when all of them unwrap.
    Unwrapped unwrapClassKeys(const SecretBytes& derivedKey, ClassKeys& keys) const;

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
