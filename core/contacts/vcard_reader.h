#pragma once
#include <filesystem>
#include <string_view>

#include "contacts/address_book.h"

namespace vibeloom::contacts {

// vCard 2.1, 3.0 and 4.0. A malformed card is skipped; input with no card at
// all, or a file that cannot be read, throws ContactSourceError.
void readVCardText(std::string_view text, const ContactVisitor& visit);
void readVCardFile(const std::filesystem::path& path, const ContactVisitor& visit);

}  // namespace vibeloom::contacts
