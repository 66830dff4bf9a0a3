#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "contacts/address_book.h"

namespace vibeloom::inline contacts {

// What a read met and how much it held at once; memory stays bounded by the
// largest line and field, which the reader caps.
struct VCardReadStats {
    std::size_t largestLineBytes = 0;
    std::size_t largestFieldBytes = 0;
    std::size_t fieldsSkipped = 0;  // longer than a field may be
    std::size_t cardsDropped = 0;   // malformed, unfinished or too large
};

// vCard 2.1, 3.0 and 4.0, read as a stream. A malformed card is skipped; input
// with no card at all, a file that cannot be read or is not a regular file
// throws ContactSourceError.
void readVCardText(std::string_view text, const ContactVisitor& visit,
                   VCardReadStats* stats = nullptr);
void readVCardFile(const std::filesystem::path& path, const ContactVisitor& visit,
                   VCardReadStats* stats = nullptr);

}  // namespace vibeloom::inline contacts
