/*
 * Derives keys, unwraps keys and decrypts CBC blocks through OpenSSL's EVP interface. unwrapKey()
 * returns an empty result for a wrong key or bad input, because callers use that to detect it,
 * while the other operations throw. Lengths pass through asInt() before reaching OpenSSL, which
 * takes them as int.
 */
#include "backup/backup_crypto.h"

#include <limits>
#include <stdexcept>

namespace vibeloom::backup {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::bad_alloc();
    return context;
}

// The key length alone selects the AES variant; null means that no variant fits.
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

int asInt(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("too large");
    return static_cast<int>(size);
}

}  // namespace

SecretBytes pbkdf2(Digest digest, std::span<const unsigned char> password,
                   std::span<const unsigned char> salt, uint32_t iterations, std::size_t length) {
    // OpenSSL takes the count as a signed int, so a larger value would turn negative in the cast.
    if (iterations == 0 || iterations > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("PBKDF2 iteration count out of range");
    }
    SecretBytes key(length);
    const EVP_MD* md = digest == Digest::Sha1 ? EVP_sha1() : EVP_sha256();
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), asInt(password.size()),
                          salt.data(), asInt(salt.size()), static_cast<int>(iterations), md,
                          asInt(length), key.data()) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

std::optional<SecretBytes> unwrapKey(const SecretBytes& keyEncryptionKey,
                                     std::span<const unsigned char> wrapped) {
    const EVP_CIPHER* cipher = wrapCipher(keyEncryptionKey.size());
    // A wrap is 8 bytes longer than its key and comes in 8-byte units. The shortest, 24 bytes,
    // holds a 16-byte key; a 32-byte key takes 40.
    if (!cipher || wrapped.size() < 24 || wrapped.size() % 8 != 0)
        return std::nullopt;
    CipherContext context = newContext();
    // EVP refuses wrap-mode ciphers unless this flag is set before the init call.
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
    // Copies only the bytes written, so that size() is the real key length, which callers compare
    // with 32.
    return SecretBytes(plain.data(), static_cast<std::size_t>(written));
}

CbcDecryptor::CbcDecryptor(const SecretBytes& key) : context_(EVP_CIPHER_CTX_new()) {
    if (!context_)
        throw std::bad_alloc();
    if (key.size() != 32 ||
        EVP_DecryptInit_ex(context_.get(), EVP_aes_256_cbc(), nullptr, key.data(), nullptr) != 1) {
        throw std::invalid_argument("not an AES-256 key");
    }
    // With padding on, OpenSSL would hold back the last block, 4080 of 4096 bytes would come out,
    // and the size check in decrypt() would fail.
    EVP_CIPHER_CTX_set_padding(context_.get(), 0);
}

void CbcDecryptor::decrypt(const unsigned char (&iv)[kAesBlock], const unsigned char* in,
                           std::size_t size, unsigned char* out) {
    // Only the IV changes; the key schedule stays.
    int written = 0;
    // Setting the IV also restarts the chain, so calls do not depend on each other. They do change
    // the shared context, so one decryptor must not be used by two threads at once.
    if (EVP_DecryptInit_ex(context_.get(), nullptr, nullptr, nullptr, iv) != 1 ||
        EVP_DecryptUpdate(context_.get(), out, &written, in, asInt(size)) != 1 ||
        static_cast<std::size_t>(written) != size) {
        throw std::runtime_error("AES-256-CBC decryption failed");
    }
}

}  // namespace vibeloom::backup
