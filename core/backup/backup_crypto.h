#pragma once
// The three primitives an iPhone backup's encryption is built from, each a
// thin call into OpenSSL's libcrypto.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "backup/secret_bytes.h"
#include "errors/error.h"

namespace vibeloom::backup {

enum class Digest { Sha1, Sha256 };

// Asked between runs of rounds; true stops the work.
using Cancelled = std::function<bool()>;

// Thrown when `cancelled` said so.
class DerivationCancelled : public Error {
  public:
    DerivationCancelled() : Error(ErrorKind::cancelled, "the key derivation was cancelled") {}
};

// PBKDF2 (RFC 8018) with libcrypto's HMAC over the digest, round by round so
// that millions of rounds can be stopped: `cancelled` is asked every few
// thousand. Throws DerivationCancelled.
SecretBytes pbkdf2(Digest digest, std::span<const unsigned char> password,
                   std::span<const unsigned char> salt, uint32_t iterations, std::size_t length,
                   const Cancelled& cancelled = {});

// RFC 3394 AES key unwrap with the default initial value; the key-encryption
// key is 16, 24 or 32 bytes. Empty when the integrity check fails (a wrong
// key or damaged input) or the sizes are not a wrap's.
std::optional<SecretBytes> unwrapKey(const SecretBytes& keyEncryptionKey,
                                     std::span<const unsigned char> wrapped);

inline constexpr std::size_t kAesBlock = 16;

// AES-256-CBC decryption of whole blocks without padding handling, one
// context reused for every call: any block decrypts from the one before it,
// so a reader can start anywhere.
class CbcDecryptor {
  public:
    explicit CbcDecryptor(const SecretBytes& key);
    // `size` is a multiple of kAesBlock; `out` may not overlap `in`.
    void decrypt(const unsigned char (&iv)[kAesBlock], const unsigned char* in, std::size_t size,
                 unsigned char* out);

  private:
    struct Free {
        void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, Free> context_;
};

}  // namespace vibeloom::backup
