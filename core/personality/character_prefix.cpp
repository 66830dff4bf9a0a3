/*
 * Forwards to text::graphemePrefix, so the returned view lives only as long as text's storage.
 */
#include "personality/character_prefix.h"

#include "text/grapheme_prefix.h"

namespace vibeloom::personality {

std::string_view firstCharacters(std::string_view text, std::size_t characters) {
    return text::graphemePrefix(text, characters);
}

}  // namespace vibeloom::personality
