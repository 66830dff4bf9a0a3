/*
 * Fills, moves and wipes the secret's buffer. size_ has to match the allocation at all times,
 * because wipe cleanses exactly that many bytes.
 */
#include "backup/secret_bytes.h"

#include <openssl/crypto.h>

#include <cstring>

namespace vibeloom::backup {

SecretBytes::SecretBytes(std::size_t size)
    : bytes_(std::make_unique<unsigned char[]>(size)), size_(size) {}

SecretBytes::SecretBytes(const unsigned char* data, std::size_t size) : SecretBytes(size) {
    if (size)
        std::memcpy(bytes_.get(), data, size);
}

SecretBytes SecretBytes::takeString(std::string& text) {
    SecretBytes secret(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // Cleansed before clear, which resets the length but leaves the characters in memory.
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
    return secret;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(other.size_) {
    // Moving the pointer nulls it but leaves the plain size behind; view would then span a null
    // pointer.
    other.size_ = 0;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void SecretBytes::wipe() noexcept {
    if (bytes_)
        OPENSSL_cleanse(bytes_.get(), size_);
    bytes_.reset();
    size_ = 0;
}

}  // namespace vibeloom::backup
