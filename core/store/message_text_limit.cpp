/*
 * Shortens one message's text in place to the longest prefix that both limits allow.
 */
#include "store/message_text_limit.h"

#include "text/grapheme_prefix.h"

namespace vibeloom::inline store {

void cutToMessageTextLimit(std::string& text) {
    text.resize(text::graphemePrefix(text, kMessageTextCharacters, kMessageTextBytes).size());
}

}  // namespace vibeloom::inline store
