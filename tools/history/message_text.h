#pragma once
// Synthetic message texts: English chat talk built from word lists and
// sentence patterns, shaped by a per-person writing style so that the trait
// scores (warmth, expressiveness, verbosity, curiosity, enthusiasm, lexical
// richness) differ between people the way they do in real chats.
#include <string>
#include <string_view>

#include "deterministic_random.h"

namespace vibeloom::history {

struct WritingStyle {
    int typicalWords = 8;         // mean words per message, 2..40
    double shortReplyRate = 0.1;  // "ok", "yep", "omw" ...
    double laughRate = 0.08;      // "haha", "lol", "😂" ...
    double questionRate = 0.15;   // chance that a sentence is a question
    double exclaimRate = 0.15;    // chance that a sentence is an exclamation
    double emojiRate = 0.15;      // chance of trailing emoji
    double positivity = 0.7;      // share of positive over negative words
    double multiLineRate = 0.03;  // chance of a line break between sentences
    double shoutRate = 0.01;      // whole message in capitals
    int vocabulary = 120;         // how many of the nouns this person uses
    bool sentenceCase = true;     // capitals and full stops, or all lower case
};

WritingStyle randomWritingStyle(Random& random);

// One ordinary message by a person of this style (valid UTF-8, never empty).
std::string messageText(const WritingStyle& style, Random& random);

// Rare kinds of text that real histories hold: links, phone numbers and
// e-mail addresses, one-time codes, other languages, long multi-paragraph
// notes, emoji-only messages.
std::string specialMessageText(Random& random);

// A valid text with a few bytes that are not UTF-8 spliced in.
std::string invalidUtf8Text(Random& random);

// The text macOS stores on a tapback row, for example
// "Laughed at “see you at 8”"; associatedType is 2000-2006 or 3000-3006,
// target the quoted message ("" when unknown), emoji the custom tapback.
std::string tapbackText(int associatedType, std::string_view target, std::string_view emoji);

// Emoji for custom-emoji tapbacks (associated type 2006).
std::string_view randomTapbackEmoji(Random& random);

// Group titles as people type them, some non-Latin or with emoji.
std::string groupDisplayName(Random& random);
// Titles that say nothing: blank, digits-only, emoji-only, punctuation; the
// ordinal walks through all of them.
std::string oddGroupDisplayName(size_t ordinal);

// ASCII letters lowered, whatever the C locale; other bytes unchanged.
std::string asciiLower(std::string_view text);

// Name parts for e-mail handles.
std::string_view randomFirstName(Random& random);
std::string_view randomLastName(Random& random);

}  // namespace vibeloom::history
