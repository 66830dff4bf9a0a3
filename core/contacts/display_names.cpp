/*
 * Resolves a handle in steps: fixed and demo names first, then the table under an e-mail key if it
 * contains '@', otherwise under its digits. A miss returns the trimmed handle.
 */
#include "contacts/display_names.h"

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "text/unicode_text.h"

namespace vibeloom::inline contacts {

std::optional<std::string> DisplayNames::lookup(std::string_view key) const {
    if (!index_)
        return std::nullopt;
    // Applies the same key form as when the table was filled, so +1 numbers match ten-digit ones.
    const auto found = index_->find(ContactNameCache::lookupKey(std::string(key)));
    if (!found)
        return std::nullopt;
    return std::string(*found);
}

std::string DisplayNames::displayName(std::string_view handle) const {
    std::string trimmed = text::trimWhitespaceAndNewlines(handle);
    if (trimmed.empty())
        return "Unknown";
    if (trimmed == "Me")
        return trimmed;
    if (auto demoName = demo::demoNameForHandle(trimmed))
        return std::string(*demoName);

    if (trimmed.find('@') != std::string::npos)
        return lookup(text::lowercase(trimmed)).value_or(trimmed);
    const std::string digits = ContactNameCache::numericCharacters(trimmed);
    // Plain text has no phone key to search for.
    if (digits.empty())
        return trimmed;
    return lookup(digits).value_or(trimmed);
}

}  // namespace vibeloom::inline contacts
