/*
 * Normalizes names with ICU and orders the results byte by byte. The comparison does not normalize
 * its arguments, so callers must pass both through nfc first; otherwise a composed and a
 * decomposed spelling of one accented name would count as different.
 */
#include "stats/name_order.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace vibeloom::inline stats::name_order {

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // Without a normalizer the text is returned as it came, so a name is never lost to an ICU
    // failure.
    if (U_FAILURE(status))
        return std::string(text);
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString composed = normalizer->normalize(source, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    composed.toUTF8String(out);
    return out;
}

bool codePointLess(std::string_view nfcA, std::string_view nfcB) {
    // std::string_view compares as char, which may be signed; compare bytes unsigned.
    const size_t common = std::min(nfcA.size(), nfcB.size());
    for (size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(nfcA[i]);
        const auto b = static_cast<unsigned char>(nfcB[i]);
        if (a != b)
            return a < b;
    }
    // With an equal common part the shorter text comes first, "Ana" before "Anan". Equal texts
    // give false both ways, as a strict order requires.
    return nfcA.size() < nfcB.size();
}

}  // namespace vibeloom::inline stats::name_order
