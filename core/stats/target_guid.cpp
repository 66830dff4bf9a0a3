/*
 * Links reactions to senders by expanding guids into the same candidate spellings on both sides.
 * addSender files a name under each spelling of a message guid, and findSender tries the spellings
 * of an associated guid until one is present. Trimming works on views, so candidates are copied
 * only when they are stored.
 */
#include "stats/target_guid.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "text/unicode_text.h"

namespace vibeloom::inline stats::target_guid {
namespace {

const uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// Ill-formed bytes decode to a negative value, which is not white space.
bool isSpaceAt(UChar32 c) {
    return c >= 0 && text::isWhitespaceOrNewline(static_cast<char32_t>(c));
}

}  // namespace

std::string_view trimmed(std::string_view text) {
    // The ICU macros index with int32_t, so the length is capped to fit.
    const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    const uint8_t* bytes = bytesOf(text);
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isSpaceAt(c))
            break;
        begin = next;
    }
    // The backward scan stops at begin, so text of nothing but white space ends with end == begin
    // and gives an empty view.
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (!isSpaceAt(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

std::vector<std::string> candidates(std::string_view text) {
    std::vector<std::string> out;
    forEachCandidate(text, [&out](std::string_view candidate) {
        // For "p:0/AB" the visits are "p:0/AB", "0/AB", "AB", "0/AB", "AB"; the last two are
        // dropped here.
        if (std::find(out.begin(), out.end(), candidate) == out.end())
            out.emplace_back(candidate);
        return false;
    });
    return out;
}

void addSender(SendersByGuid& senders, std::string_view guid, const std::string& name) {
    forEachCandidate(guid, [&](std::string_view candidate) {
        if (senders.find(candidate) == senders.end())
            senders.emplace(std::string(candidate), name);
        return false;
    });
}

const std::string* findSender(const SendersByGuid& senders, std::string_view associatedGuid) {
    const std::string* found = nullptr;
    forEachCandidate(associatedGuid, [&](std::string_view candidate) {
        const auto it = senders.find(candidate);
        if (it != senders.end())
            found = &it->second;
        // Stops at the first hit, so earlier spellings take precedence.
        return found != nullptr;
    });
    return found;
}

}  // namespace vibeloom::inline stats::target_guid
