#pragma once
// Key material and passwords: a fixed-size heap buffer that is wiped
// (OPENSSL_cleanse, which the optimiser cannot drop) when it goes away or is
// overwritten by a move. Copies are explicit, so a secret is never duplicated
// by accident.
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace vibeloom::backup {

class SecretBytes {
  public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    SecretBytes(const unsigned char* data, std::size_t size);
    // Takes the text and wipes the caller's string.
    static SecretBytes takeString(std::string& text);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { wipe(); }

    SecretBytes copy() const { return SecretBytes(data(), size_); }
    unsigned char* data() noexcept { return bytes_.get(); }
    const unsigned char* data() const noexcept { return bytes_.get(); }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::span<const unsigned char> view() const noexcept { return {data(), size_}; }

  private:
    void wipe() noexcept;
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_ = 0;
};

}  // namespace vibeloom::backup
