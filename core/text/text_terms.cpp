/*
 * Classifies and counts the characters of UTF-8 text with ICU. Cluster counts go through a
 * CharacterCounter, which keeps its break iterator between calls and points it at each new text;
 * emoji are counted by a plain walk over the scalars, without an iterator.
 */
#include "text/text_terms.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <stdexcept>

namespace vibeloom::text {
namespace {

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

}  // namespace

bool isWhiteSpace(char32_t c) {
    if (c < 0x80)  // the space is ASCII's only space separator
        return c == U'\t' || c == U' ';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// The root locale keeps the counts the same whatever language the user has set.
CharacterCounter::CharacterCounter() {
    UErrorCode status = U_ZERO_ERROR;
    iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator_)
        throw std::runtime_error("ICU character iterator unavailable");
}

// Defined here because the header only forward-declares BreakIterator, which unique_ptr must see
// whole to delete it.
CharacterCounter::~CharacterCounter() = default;

int CharacterCounter::count(std::string_view text) {
    if (text.empty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot read the text");
    // Also moves the position back to the start, so nothing of the previous text carries over.
    iterator_->setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");
    int characters = 0;
    // Each next() gives the end of one cluster: "ab" yields 1, 2, then DONE, so the count is 2.
    for (int32_t b = iterator_->next(); b != icu::BreakIterator::DONE; b = iterator_->next()) {
        ++characters;
    }
    return characters;
}

int characterCount(std::string_view text) {
    return CharacterCounter().count(text);
}

int emojiPresentationCount(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int emoji = 0;
    for (int32_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {  // no ASCII scalar has Emoji_Presentation
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION))
            ++emoji;
    }
    return emoji;
}

}  // namespace vibeloom::text
