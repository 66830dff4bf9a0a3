#include "cli/cli_setup.h"

#include <charconv>
#include <memory>

#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"

namespace vibeloom::cli {

void configureProcess(const GlobalOptions& options) {
    if (options.contacts.empty()) return;
    auto addressBook = std::make_shared<contacts::FileAddressBook>(
        contacts::expandContactSource(options.contacts),
        [] { return contacts::AuthorizationStatus::Authorized; });
    ContactNameCache::shared().setAddressBook(std::move(addressBook));
}

long long parseChatId(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        throw UsageError{"Not a chat id: " + text};
    }
    return value;
}

}  // namespace vibeloom::cli
