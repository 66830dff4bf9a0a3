/*
 * Shortens a text in place to the prefix allowed by the character and byte limits.
 */
#include "personality/message_text_limit.h"

#include "text/grapheme_prefix.h"

namespace vibeloom::personality {

void cutToMessageTextLimit(std::string& text) {
    text.resize(text::graphemePrefix(text, kMessageTextCharacters, kMessageTextBytes).size());
}

}  // namespace vibeloom::personality
