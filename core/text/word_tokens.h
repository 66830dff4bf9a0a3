#pragma once
// Word-granularity tokens of a text, as the ICU word break rules find them.
#include <string_view>
#include <vector>

namespace vibeloom::text {

struct WordToken {
    std::string_view text;  // a view into the text that was split
    bool isWord;            // false for white space, punctuation, emoji and other symbols
};

// Every token of text in order, words and non-words alike; the tokens cover
// the text. Invalid UTF-8 is read as U+FFFD. Thread-safe.
std::vector<WordToken> wordTokens(std::string_view text);

}  // namespace vibeloom::text
