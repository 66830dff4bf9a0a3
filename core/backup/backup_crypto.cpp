/*
 * Derives, unwraps and decrypts with OpenSSL's EVP interface, turning its failures into exceptions
 * or an empty result. A password goes through pbkdf2, which drives one keyed HMAC context for all
 * its rounds; the resulting bytes can serve unwrapKey as the key-encryption key, and a 32-byte key
 * can feed CbcDecryptor. A failed unwrap is an expected answer and comes back empty, while
 * failures inside HMAC or CBC throw. Each context belongs to one object and is changed by every
 * call, so two threads must not share one.
 */
#include "backup/backup_crypto.h"

#include <openssl/core_names.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace vibeloom::backup {
namespace {

// About a millisecond of rounds: Cancel is felt at once, the check costs nothing.
constexpr uint32_t kRoundsBetweenChecks = 4096;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::bad_alloc();
    return context;
}

// Picks the wrap cipher by key length in bytes; null for any other length, which unwrapKey turns
// into an empty result.
const EVP_CIPHER* wrapCipher(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_wrap();
        case 24:
            return EVP_aes_192_wrap();
        case 32:
            return EVP_aes_256_wrap();
        default:
            return nullptr;
    }
}

// HMAC under one key, reset for each message without setting the key again.
class Hmac {
  public:
    Hmac(Digest digest, std::span<const unsigned char> key) {
        std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(
            EVP_MAC_fetch(nullptr, "HMAC", nullptr), &EVP_MAC_free);
        // The context keeps its own reference to the algorithm, so `mac` may be released when the
        // constructor ends.
        if (!mac || !(context_ = EVP_MAC_CTX_new(mac.get())))
            throw std::runtime_error("HMAC is not available");
        // OpenSSL's parameter constructor takes a non-const char pointer, hence a local buffer;
        // "SHA256" with its terminator needs 7 of the 8 bytes.
        char name[8] = {};
        std::snprintf(name, sizeof name, "%s", digest == Digest::Sha1 ? "SHA1" : "SHA256");
        const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string("digest", name, 0),
                                         OSSL_PARAM_construct_end()};
        // A null key means "keep the last one" to OpenSSL, so an empty
        // password needs a pointer of its own.
        static const unsigned char kNoKey = 0;
        if (EVP_MAC_init(context_, key.empty() ? &kNoKey : key.data(), key.size(), parameters) !=
            1) {
            // A constructor that throws never gets its destructor run, so the context is freed by
            // hand here.
            EVP_MAC_CTX_free(context_);
            throw std::runtime_error("HMAC failed");
        }
        size_ = EVP_MAC_CTX_get_mac_size(context_);
    }
    ~Hmac() { EVP_MAC_CTX_free(context_); }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    std::size_t size() const { return size_; }
    // `out` (size() bytes) may be the message itself.
    void compute(std::span<const unsigned char> message, unsigned char* out) {
        std::size_t written = 0;
        // Null key and null parameters restart the MAC under the key and digest set by the
        // constructor. The message is consumed by the update before the final step writes, which
        // is what lets `out` be the message.
        if (EVP_MAC_init(context_, nullptr, 0, nullptr) != 1 ||
            EVP_MAC_update(context_, message.data(), message.size()) != 1 ||
            EVP_MAC_final(context_, out, &written, size_) != 1 || written != size_) {
            throw std::runtime_error("HMAC failed");
        }
    }

  private:
    EVP_MAC_CTX* context_ = nullptr;
    std::size_t size_ = 0;
};

// EVP lengths are int; a larger size throws instead of wrapping to a negative or shortened length.
int asInt(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("too large");
    return static_cast<int>(size);
}

}  // namespace

SecretBytes pbkdf2(Digest digest, std::span<const unsigned char> password,
                   std::span<const unsigned char> salt, uint32_t iterations, std::size_t length,
                   const Cancelled& cancelled) {
    if (iterations == 0 || length == 0)
        throw std::invalid_argument("PBKDF2 needs a round and a length");
    Hmac hmac(digest, password);
    const std::size_t blockSize = hmac.size();
    SecretBytes key(length);
    SecretBytes block(blockSize), round(blockSize);
    // The first message of each block is the salt followed by the block index in four bytes, most
    // significant first: index 1 gives 00 00 00 01.
    SecretBytes first(salt.size() + 4);
    std::copy(salt.begin(), salt.end(), first.data());
    // One pass per digest-sized block of key. For 32 bytes from SHA-1 (20-byte blocks), index 1
    // fills bytes 0 to 19, index 2 the 12 left, and index 3 stops because 40 is not below 32.
    for (uint32_t index = 1; (index - 1) * blockSize < length; ++index) {
        for (int i = 0; i < 4; ++i)
            first.data()[salt.size() + i] = static_cast<unsigned char>(index >> (24 - 8 * i));
        hmac.compute(first.view(), round.data());
        std::copy_n(round.data(), blockSize, block.data());
        // Round one was done above, so this runs iterations - 1 times, each hashing the previous
        // result and XORing it into the block. With 10000 iterations `cancelled` is asked at 4096
        // and 8192, for each block anew; with 4096 or fewer it is never asked.
        for (uint32_t done = 1; done < iterations; ++done) {
            if (done % kRoundsBetweenChecks == 0 && cancelled && cancelled())
                throw DerivationCancelled();
            hmac.compute(round.view(), round.data());
            for (std::size_t i = 0; i < blockSize; ++i) block.data()[i] ^= round.data()[i];
        }
        const std::size_t offset = (index - 1) * blockSize;
        std::copy_n(block.data(), std::min(blockSize, length - offset), key.data() + offset);
    }
    return key;
}

std::optional<SecretBytes> unwrapKey(const SecretBytes& keyEncryptionKey,
                                     std::span<const unsigned char> wrapped) {
    const EVP_CIPHER* cipher = wrapCipher(keyEncryptionKey.size());
    // The smallest wrap is 24 bytes: two 8-byte halves of key plus the 8-byte check value. A
    // 40-byte input yields a 32-byte key.
    if (!cipher || wrapped.size() < 24 || wrapped.size() % 8 != 0)
        return std::nullopt;
    CipherContext context = newContext();
    // Must come before the init: the flag is the caller's consent to using a wrap-mode cipher
    // through EVP.
    EVP_CIPHER_CTX_set_flags(context.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, keyEncryptionKey.data(), nullptr) != 1) {
        return std::nullopt;
    }
    SecretBytes plain(wrapped.size());  // the output is 8 bytes shorter; OpenSSL may use the room
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), plain.data(), &written, wrapped.data(),
                          asInt(wrapped.size())) != 1 ||
        written != asInt(wrapped.size() - 8)) {
        return std::nullopt;
    }
    return SecretBytes(plain.data(), static_cast<std::size_t>(written));
}

CbcDecryptor::CbcDecryptor(const SecretBytes& key) : context_(EVP_CIPHER_CTX_new()) {
    if (!context_)
        throw std::bad_alloc();
    if (key.size() != 32 ||
        EVP_DecryptInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, key.data(), nullptr) != 1) {
        throw std::invalid_argument("not an AES-256 key");
    }
    // With padding on, OpenSSL would hold back the last block of every update, and decrypt() would
    // see fewer bytes written than it passed in.
    EVP_CIPHER_CTX_set_padding(context_.get(), 0);
}

void CbcDecryptor::decrypt(const unsigned char (&iv)[kAesBlock], const unsigned char* in,
                           std::size_t size, unsigned char* out) {
    // Only the IV changes; the key schedule stays.
    int written = 0;
    // A size that is not whole blocks also ends in the exception: 20 bytes in would write only 16.
    if (EVP_DecryptInit_ex(context_.get(), nullptr, nullptr, nullptr, iv) != 1 ||
        EVP_DecryptUpdate(context_.get(), out, &written, in, asInt(size)) != 1 ||
        static_cast<std::size_t>(written) != size) {
        throw std::runtime_error("AES-256-CBC decryption failed");
    }
}

}  // namespace vibeloom::backup
