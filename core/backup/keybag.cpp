/*
 * Reads a keybag's records and, given a password, recovers the class keys in it. parse() walks the
 * bytes once and gives a Keybag only when the whole run holds together. deriveKey() then turns the
 * password into one key using the salts and round counts parse() kept, and unwrapClassKeys() tries
 * that key on the stored class keys. Nothing is cached between the steps: the caller carries the
 * derived key from one to the next.
 */
#include "backup/keybag.h"

#include <stdexcept>
#include <string_view>

namespace vibeloom::backup {
namespace {

constexpr uint32_t kWrappedWithPassword = 2;
constexpr std::size_t kDerivedKeySize = 32;

uint32_t bigEndian32(const unsigned char* bytes) {
    // Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would
    // not fit a signed int. 00 00 27 10 gives 10000.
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
    // Closes the class key being collected, if there is one; it runs at each new class key and
    // once after the loop. One without key bytes is dropped, or makes the keybag invalid when its
    // wrap has the password bit.
    auto finishClassKey = [&] {
        // The password's wrap (RFC 3394) of an AES key: 16, 24 or 32 bytes and 8 more.
        const std::size_t size = current ? current->wrappedKey.size() : 0;
        if (current && (current->wrap & kWrappedWithPassword) && size != 24 && size != 32 &&
            size != 40) {
            valid = false;
        }
        if (current && !current->wrappedKey.empty())
            bag.classKeys_.push_back(std::move(*current));
        current.reset();
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return std::nullopt;
        const std::string_view tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
        const uint32_t length = bigEndian32(bytes.data() + at + 4);
        at += 8;
        // Compared with the bytes left rather than by adding to `at`, so a huge length cannot wrap
        // around.
        if (length > bytes.size() - at)
            return std::nullopt;
        const std::span<const unsigned char> value = bytes.subspan(at, length);
        at += length;
        if (tag == "UUID") {
            // The first UUID is the keybag's own; each later one closes the class key before it
            // and starts another, so three UUIDs make two class keys.
            if (keybagUuidSeen) {
                finishClassKey();
                current.emplace();
            }
            // Once a class key has begun, header tags such as SALT are ignored.
            keybagUuidSeen = true;
        } else if (current) {
            if (tag == "CLAS") {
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
    // True when DPIC and DPSL are both present or both absent; one without the other is refused.
    const bool secondStep = bag.passwordIterations_.has_value() == !bag.passwordSalt_.empty();
    if (!valid || bag.salt_.empty() || bag.iterations_ == 0 || !secondStep ||
        bag.passwordIterations_ == 0u || bag.classKeys_.empty()) {
        return std::nullopt;
    }
    return bag;
}

bool Keybag::derivationWithinBounds() const {
    return iterations_ <= kMostIterations &&
           passwordIterations_.value_or(0) <= kMostPasswordIterations;
}

SecretBytes Keybag::deriveKey(std::span<const unsigned char> password,
                              const Cancelled& cancelled) const {
    if (!derivationWithinBounds())
        throw std::invalid_argument("the keybag asks for more rounds than any backup");
    if (!passwordIterations_)
        return pbkdf2(Digest::Sha1, password, salt_, iterations_, kDerivedKeySize, cancelled);
    const SecretBytes first = pbkdf2(Digest::Sha256, password, passwordSalt_, *passwordIterations_,
                                     kDerivedKeySize, cancelled);
    // The first step's 32 bytes serve as the password of the second.
    return pbkdf2(Digest::Sha1, first.view(), salt_, iterations_, kDerivedKeySize, cancelled);
}

Unwrapped Keybag::unwrapClassKeys(const SecretBytes& derivedKey, ClassKeys& keys) const {
    // Collected apart, so `keys` keeps its old content unless every attempt succeeds. With four
    // password-wrapped keys of which three unwrap, the result is Damaged and the three are
    // discarded.
    ClassKeys unwrapped;
    std::size_t failed = 0;
    for (const WrappedClassKey& classKey : classKeys_) {
        if (!(classKey.wrap & kWrappedWithPassword))
            continue;  // needs the device's own key
        if (std::optional<SecretBytes> key = unwrapKey(derivedKey, classKey.wrappedKey))
            unwrapped.insert_or_assign(classKey.protectionClass, std::move(*key));
        else
            ++failed;
    }
    if (unwrapped.empty())
        return Unwrapped::WrongKey;
    if (failed > 0)
        return Unwrapped::Damaged;
    keys = std::move(unwrapped);
    return Unwrapped::Keys;
}

}  // namespace vibeloom::backup
