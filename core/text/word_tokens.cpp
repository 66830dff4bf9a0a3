/*
 * Cuts UTF-8 text with ICU's root-locale word iterator and returns the segments in order as views
 * into the caller's buffer, so that buffer has to outlive the tokens. The loop walks from boundary
 * to boundary, one segment's end being the next one's start, which leaves no gaps. Empty text
 * returns early, and ICU failures are thrown.
 */
#include "text/word_tokens.h"

#include <unicode/brkiter.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>
#include <stdexcept>

namespace vibeloom::text {
namespace {

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

}  // namespace

std::vector<WordToken> wordTokens(std::string_view text) {
    std::vector<WordToken> tokens;
    if (text.empty())
        return tokens;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (U_FAILURE(status) || !words)
        throw std::runtime_error("ICU word iterator unavailable");
    words->setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");

    // Offsets are UTF-8 byte positions because the iterator reads UTF-8 directly.
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE; end = words->next()) {
        // The status belongs to the boundary just returned, so it describes the segment that ends
        // there; values below UBRK_WORD_NONE_LIMIT mark non-words.
        const bool isWord = words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
        tokens.push_back(
            {text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), isWord});
        start = end;
    }
    return tokens;
}

}  // namespace vibeloom::text
