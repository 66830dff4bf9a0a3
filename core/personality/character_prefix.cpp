#include "personality/character_prefix.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vibeloom::personality {
namespace {

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

// In ASCII only CR LF forms a cluster of more than one character.
std::size_t asciiPrefixLength(std::string_view text, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t counted = 0; counted < characters && i < text.size(); ++counted) {
        i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    }
    return i;
}

icu::BreakIterator& characterIterator() {
    // Building an iterator is costly and one is not shareable: one per thread.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !it)
            throw std::runtime_error("ICU character iterator unavailable");
        return it;
    }();
    return *iterator;
}

std::size_t unicodePrefixLength(std::string_view text, std::size_t characters) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    icu::BreakIterator& iterator = characterIterator();
    iterator.setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");
    iterator.first();
    // With UTF-8 text, boundary positions are byte offsets.
    const int32_t end = iterator.next(static_cast<int32_t>(characters));
    return end == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(end);
}

}  // namespace

std::string_view firstCharacters(std::string_view text, std::size_t characters) {
    // A character takes at least one byte.
    if (text.size() <= characters)
        return text;
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::size_t length =
        ascii ? asciiPrefixLength(text, characters) : unicodePrefixLength(text, characters);
    return text.substr(0, length);
}

}  // namespace vibeloom::personality
