#pragma once
// The text terms the personality traits and the life analysis share:
// characters are extended grapheme clusters, "white space" is Zs plus tab,
// and a lone U+FFFC stands for an attachment.
#include <memory>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace vibeloom::text {

// The object replacement character Messages stores as the text of an
// attachment-only message.
inline constexpr char32_t kAttachmentPlaceholder = U'\uFFFC';
inline constexpr std::string_view kAttachmentPlaceholderUtf8 = "\xEF\xBF\xBC";

// Unicode space separators (Zs) and U+0009; line breaks are not white space.
bool isWhiteSpace(char32_t c);

// Counts user-perceived characters. Holds one ICU iterator so counting many
// texts does not rebuild it; use one counter per thread.
class CharacterCounter {
  public:
    CharacterCounter();
    ~CharacterCounter();
    CharacterCounter(const CharacterCounter&) = delete;
    CharacterCounter& operator=(const CharacterCounter&) = delete;

    // Invalid UTF-8 counts as U+FFFD, one character per bad sequence.
    int count(std::string_view text);

  private:
    std::unique_ptr<icu::BreakIterator> iterator_;
};

// One-off form of CharacterCounter::count.
int characterCount(std::string_view text);

// Scalars whose Emoji_Presentation property is Yes; a flag counts 2, a
// skin-toned face 2, U+2764 U+FE0F 0.
int emojiPresentationCount(std::string_view text);

}  // namespace vibeloom::text
