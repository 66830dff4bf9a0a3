/*
 * Parses a keybag, derives a key from the password and uses it to unwrap the class keys. The calls
 * go in that order: parse, then deriveKey, then unwrapClassKeys with its result. parse refuses
 * incomplete parameters, so the later steps can rely on them.
 */
#include "backup/keybag.h"

#include <string_view>

#include "backup/backup_crypto.h"

namespace vibeloom::backup {
namespace {

constexpr uint32_t kWrappedWithPassword = 2;
constexpr std::size_t kDerivedKeySize = 32;

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

std::optional<uint32_t> number(std::span<const unsigned char> value) {
    if (value.size() != 4)
        return std::nullopt;
    return bigEndian32(value.data());
}

}  // namespace

std::optional<Keybag> Keybag::parse(std::span<const unsigned char> bytes) {
    Keybag bag;
    bool keybagUuidSeen = false;
    std::optional<WrappedClassKey> current;
    bool valid = true;
    // Stores the class key collected so far, or drops it when it has no wrapped bytes. It runs at
    // each new UUID and once more at the end, for the last key.
    auto finishClassKey = [&] {
        if (current && !current->wrappedKey.empty())
            bag.classKeys_.push_back(std::move(*current));
        current.reset();
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Each record needs four bytes of tag and four of length.
        if (bytes.size() - at < 8)
            return std::nullopt;
        const std::string_view tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
        const uint32_t length = bigEndian32(bytes.data() + at + 4);
        at += 8;
        // Compared with the bytes left rather than added to the position, so a huge length can't
        // overflow.
        if (length > bytes.size() - at)
            return std::nullopt;
        const std::span<const unsigned char> value = bytes.subspan(at, length);
        at += length;
        // The first UUID belongs to the keybag itself; from the second on, each starts a class
        // key.
        if (tag == "UUID") {
            if (keybagUuidSeen) {
                finishClassKey();
                current.emplace();
            }
            keybagUuidSeen = true;
        } else if (current) {
            if (tag == "CLAS") {
                // A number of the wrong length only clears the flag; the bag is rejected after the
                // loop.
                valid = valid && number(value).has_value();
                current->protectionClass = number(value).value_or(0);
            } else if (tag == "WRAP") {
                valid = valid && number(value).has_value();
                current->wrap = number(value).value_or(0);
            } else if (tag == "WPKY") {
                current->wrappedKey.assign(value.begin(), value.end());
            }
        } else if (tag == "SALT") {
            bag.salt_.assign(value.begin(), value.end());
        } else if (tag == "ITER") {
            valid = valid && number(value).has_value();
            bag.iterations_ = number(value).value_or(0);
        } else if (tag == "DPSL") {
            bag.passwordSalt_.assign(value.begin(), value.end());
        } else if (tag == "DPIC") {
            valid = valid && number(value).has_value();
            bag.passwordIterations_ = number(value);
        }
    }
    finishClassKey();
    // The salt and the count of the extra derivation step must both be present or both be absent.
    const bool secondStep = bag.passwordIterations_.has_value() == !bag.passwordSalt_.empty();
    if (!valid || bag.salt_.empty() || bag.iterations_ == 0 || !secondStep ||
        bag.passwordIterations_ == 0u || bag.classKeys_.empty()) {
        return std::nullopt;
    }
    return bag;
}

SecretBytes Keybag::deriveKey(std::span<const unsigned char> password) const {
    if (!passwordIterations_)
        return pbkdf2(Digest::Sha1, password, salt_, iterations_, kDerivedKeySize);
    // The first result takes the password's place as input to the second step.
    const SecretBytes first =
        pbkdf2(Digest::Sha256, password, passwordSalt_, *passwordIterations_, kDerivedKeySize);
    return pbkdf2(Digest::Sha1, first.view(), salt_, iterations_, kDerivedKeySize);
}

std::optional<ClassKeys> Keybag::unwrapClassKeys(const SecretBytes& derivedKey) const {
    ClassKeys keys;
    for (const WrappedClassKey& classKey : classKeys_) {
        // Tests one bit, so a wrap of 3 passes and a wrap of 1 is skipped.
        if (!(classKey.wrap & kWrappedWithPassword))
            continue;  // needs the device's own key
        std::optional<SecretBytes> key = unwrapKey(derivedKey, classKey.wrappedKey);
        // One key that fails to unwrap discards those already unwrapped.
        if (!key)
            return std::nullopt;
        // If a class occurs twice, the later key replaces the earlier.
        keys.insert_or_assign(classKey.protectionClass, std::move(*key));
    }
    if (keys.empty())
        return std::nullopt;
    return keys;
}

}  // namespace vibeloom::backup
