#include "gateway/curl_handles.h"

#include <new>
#include <stdexcept>

namespace vibeloom::inline gateway::curl {

void HeaderList::append(const std::string& line) {
    // On failure curl returns null and leaves the old list untouched.
    curl_slist* extended = curl_slist_append(list_.get(), line.c_str());
    if (!extended)
        throw std::bad_alloc();
    list_.release();
    list_.reset(extended);
}

void ensureGlobalInit() {
    // A function-local static is initialised exactly once even when threads race.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
        throw std::runtime_error(std::string("Could not initialise the network library: ") +
                                 curl_easy_strerror(result));
    }
}

EasyHandle makeEasyHandle() {
    ensureGlobalInit();
    EasyHandle handle(curl_easy_init());
    if (!handle)
        throw std::runtime_error("Could not initialise the network library");
    return handle;
}

UrlHandle makeUrlHandle() {
    UrlHandle handle(curl_url());
    if (!handle)
        throw std::bad_alloc();
    return handle;
}

}  // namespace vibeloom::inline gateway::curl
