#pragma once
// Owning wrappers over libcurl handles, so every easy handle, URL handle,
// header list and curl-allocated string is released on every path.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace vibeloom::inline gateway::curl {

struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
};
struct CurlFree {
    void operator()(char* text) const noexcept { curl_free(text); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;
using CurlString = std::unique_ptr<char, CurlFree>;

class HeaderList {
  public:
    HeaderList() = default;
    HeaderList(HeaderList&&) noexcept = default;
    HeaderList& operator=(HeaderList&&) noexcept = default;

    // Appends one "Name: value" line; throws std::bad_alloc when curl cannot.
    void append(const std::string& line);
    curl_slist* get() const noexcept { return list_.get(); }

  private:
    struct Free {
        void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, Free> list_;
};

// curl_global_init, once per process and safe to race; never cleaned up,
// because other threads may still hold handles while the process exits.
void ensureGlobalInit();

// A fresh easy handle (global init done); throws std::runtime_error when curl
// cannot allocate one.
EasyHandle makeEasyHandle();

// A fresh URL handle; throws std::bad_alloc when curl cannot allocate one.
UrlHandle makeUrlHandle();

}  // namespace vibeloom::inline gateway::curl
