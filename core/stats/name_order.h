#pragma once
// The order that decides from which side a pair of members is examined.
#include <string>
#include <string_view>

namespace vibeloom::inline stats::name_order {

// The text in canonical composed form (NFC), UTF-8.
std::string nfc(std::string_view text);

// Code-point order of NFC texts. UTF-8 byte order is code-point order, so
// comparing the NFC bytes is enough.
bool codePointLess(std::string_view nfcA, std::string_view nfcB);

}  // namespace vibeloom::inline stats::name_order
