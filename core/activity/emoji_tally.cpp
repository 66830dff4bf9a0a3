/*
 * Splits UTF-8 text into grapheme clusters with one ICU break iterator, counts each distinct emoji
 * cluster in a hash map, and ranks the counts only when top() is called. add() tests for ASCII
 * twice, on the whole text and then on each cluster, so the slower property lookups run on few
 * clusters. What is left goes through addCluster() to isEmojiCluster(). The iterator and the map
 * carry over from one add() to the next.
 */
#include "activity/emoji_tally.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <stdexcept>

namespace vibeloom::inline activity {
namespace {

// Asks for the colour form of a character that is plain text by default: U+2764 alone does not
// count, U+2764 U+FE0F does.
constexpr UChar32 kEmojiVariationSelector = 0xFE0F;

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool isEmojiCluster(std::string_view cluster) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(cluster.data());
    const auto length = static_cast<int32_t>(cluster.size());
    int32_t count = 0, regionalIndicators = 0;
    for (int32_t i = 0; i < length; ++count) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            if (count == 0)
                return false;  // starts ill-formed: never an emoji
            // The loop still advances count here, so a malformed sequence takes up a code point
            // position.
            continue;
        }
        if (count == 0 && u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
            return true;
        if (c == kEmojiVariationSelector)
            return true;
        if (u_hasBinaryProperty(c, UCHAR_REGIONAL_INDICATOR))
            ++regionalIndicators;
    }
    return count == 2 && regionalIndicators == 2;
}

EmojiTally::EmojiTally() {
    UErrorCode status = U_ZERO_ERROR;
    clusters_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !clusters_)
        throw std::runtime_error("ICU character iterator unavailable");
}

// Defined here because the header only forward-declares BreakIterator, and unique_ptr needs the
// complete type to delete it.
EmojiTally::~EmojiTally() = default;

void EmojiTally::add(std::string_view text) {
    // Every emoji has a code point beyond ASCII (U+FE0F at least), and most
    // texts have none.
    if (isAscii(text))
        return;
    UErrorCode status = U_ZERO_ERROR;
    // The UText refers to the caller's bytes, so they must stay alive until the loop below ends.
    // If opening fails, setText() sees the failed status and does nothing, so one check covers
    // both calls.
    const std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    clusters_->setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");
    // With UTF-8 text, boundaries are byte offsets.
    int32_t start = clusters_->first();
    // Clusters are half-open ranges: for "a" followed by a four-byte emoji the boundaries 0, 1, 5
    // give [0,1) and [1,5).
    for (int32_t end = clusters_->next(); end != icu::BreakIterator::DONE;
         start = end, end = clusters_->next()) {
        const std::string_view cluster =
            text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        if (!isAscii(cluster))
            addCluster(cluster);
    }
}

void EmojiTally::addCluster(std::string_view cluster) {
    if (!isEmojiCluster(cluster))
        return;
    // The lookup takes the view as it is; a string is built only the first time an emoji is seen.
    if (const auto found = counts_.find(cluster); found != counts_.end())
        ++found->second;
    else
        counts_.emplace(std::string(cluster), 1);
}

std::vector<EmojiCount> EmojiTally::top(size_t limit) const {
    std::vector<EmojiCount> all;
    all.reserve(counts_.size());
    for (const auto& [emoji, count] : counts_) all.push_back({emoji, count});
    const auto before = [](const EmojiCount& a, const EmojiCount& b) {
        return a.count != b.count ? a.count > b.count : a.emoji < b.emoji;
    };
    // Caps the limit so that the middle iterator stays within the vector. With counts 5, 3, 3 and
    // limit 2, the result is the 5 and whichever 3 sorts first by bytes, independent of hash
    // order.
    const size_t kept = std::min(limit, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                      before);
    all.resize(kept);
    return all;
}

}  // namespace vibeloom::inline activity
