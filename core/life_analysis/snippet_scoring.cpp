/*
 * Scores how informative a conversation snippet is, from word count, word variety and penalties
 * for filler. A snippet is cut at line breaks: its first "You: " line counts double, every line
 * without that prefix counts 0.4, and further "You: " lines add nothing. For each line counted,
 * informativeness lowers the text, splits it into words and returns at the first rule that
 * applies. The partial score depends on the text alone, so it can be built from lines scored once
 * and shared between windows; completeSnippetScore then applies the contact mention and the chat
 * kind.
 */
#include "life_analysis/snippet_scoring.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "text/blank_text.h"
#include "text/text_terms.h"
#include "text/unicode_text.h"

namespace vibeloom::inline life_analysis {
namespace {

constexpr std::string_view kOwnPrefix = "You: ";
constexpr std::string_view kLabelSeparator = ": ";

const std::unordered_set<std::string_view>& lowInformationWords() {
    // clang-format off: its versions measure emoji differently when aligning columns
    static const std::unordered_set<std::string_view> words = {
        "k",     "ok",     "okay",     "yes",   "no",   "ya",    "yep",    "nope", "sure", "fine",
        "haha",  "hahaha", "hahahaha", "lol",   "lmao", "lmaoo", "lmaooo", "hehe", "omg",  "omgg",
        "wow",   "nice",   "cool",     "great", "good", "bad",   "true",   "fr",   "ngl",  "ight",
        "aight", "bet",    "facts",    "cap",   "💀",    "😂",     "👍",      "yea",  "yeah", "nah",
        "ikr",   "ik",     "idk",      "smh",   "bruh", "bro",
    };
    // clang-format on
    return words;
}

constexpr std::array<std::string_view, 6> kLaughterPrefixes = {"haha", "hahaha", "lol",
                                                               "lmao", "omg",    "lmaoo"};

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Lines are at most a few hundred bytes: lowered on the stack, the rare
// longer or non-ASCII one in `spill`.
class LowerCase {
  public:
    // `ascii` must be true only when every byte of s is below 0x80: that path changes A to Z and
    // copies all other bytes as they are.
    LowerCase(std::string_view s, bool ascii) {
        if (!ascii) {
            spill_ = text::lowercase(s);
            view_ = spill_;
            return;
        }
        char* out = inline_.data();
        if (s.size() > inline_.size()) {
            spill_.resize(s.size());
            out = spill_.data();
        }
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        view_ = std::string_view(out, s.size());
    }
    // view_ points into this object's own buffers, so a copy would still look at the source's
    // storage.
    LowerCase(const LowerCase&) = delete;
    LowerCase& operator=(const LowerCase&) = delete;
    std::string_view view() const { return view_; }

  private:
    std::array<char, 512> inline_;
    std::string spill_;
    std::string_view view_;
};

// The non-empty pieces between white-space characters (line breaks do not
// split). In ASCII only space and tab are white space.
template <typename Visit>
void forEachWord(std::string_view s, bool ascii, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t start = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        bool white = false;
        if (ascii || bytes[i] < 0x80) {
            white = bytes[i] == ' ' || bytes[i] == '\t';
            ++i;
        } else {
            UChar32 c;
            U8_NEXT(bytes, i, length, c);
            // U8_NEXT gives a negative c for malformed UTF-8; such bytes stay part of the word.
            white = c >= 0 && text::isWhiteSpace(static_cast<char32_t>(c));
        }
        if (white) {
            if (at > start)
                visit(s.substr(start, at - start));
            // i is already past the whole white-space character, however many bytes it has, while
            // `at` marked its first byte. Two separators in a row leave at == start, so no empty
            // word is visited.
            start = i;
        }
    }
    if (length > start)
        visit(s.substr(start));
}

// A word with a cheap hash, so that unequal words seldom compare bytes.
struct Word {
    std::string_view text;
    uint32_t hash;
    bool operator==(const Word& other) const { return hash == other.hash && text == other.text; }
};

// The product wraps modulo 2^32, which is well defined for unsigned integers. Collisions do no
// harm, because Word's operator== compares the text as well.
uint32_t hashOf(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Most lines have few words: held on the stack.
class Words {
  public:
    // The words are views into s, which must outlive this object.
    Words(std::string_view s, bool ascii) {
        forEachWord(s, ascii, [&](std::string_view w) {
            const Word word{w, hashOf(w)};
            if (count_ < inline_.size()) {
                inline_[count_] = word;
            } else {
                // The 25th word moves the first 24 over, so that spill_ holds the complete list
                // and all() can return one contiguous span.
                if (spill_.empty())
                    spill_.assign(inline_.begin(), inline_.end());
                spill_.push_back(word);
            }
            ++count_;
        });
    }
    std::span<const Word> all() const {
        return spill_.empty() ? std::span<const Word>(inline_.data(), count_)
                              : std::span<const Word>(spill_);
    }
    size_t size() const { return count_; }

  private:
    std::array<Word, 24> inline_;
    std::vector<Word> spill_;
    size_t count_ = 0;
};

size_t distinctCount(std::span<const Word> words) {
    if (words.size() <= 16) {  // most messages: comparing pairs beats sorting
        size_t distinct = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            // A word counts only if no equal word stands before it: "no no yes" gives 2.
            if (std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i),
                          words[i]) == words.begin() + static_cast<std::ptrdiff_t>(i)) {
                ++distinct;
            }
        }
        return distinct;
    }
    std::vector<std::string_view> sorted;
    sorted.reserve(words.size());
    for (const Word& w : words) sorted.push_back(w.text);
    std::sort(sorted.begin(), sorted.end());
    return static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

int scalarCount(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int count = 0;
    for (int32_t i = 0; i < length; ++count) U8_FWD_1(bytes, i, length);
    return count;
}

// The pieces meet at 40 words (13) and at 80 (16.2), where the score stops growing; from 5 to 6
// words it steps up from 3 to 4.5.
double baseForWordCount(size_t n) {
    if (n <= 5)
        return 0.6 * static_cast<double>(n);
    if (n <= 40)
        return 0.25 * static_cast<double>(n) + 3;
    if (n <= 80)
        return 0.08 * static_cast<double>(n - 40) + 13;
    return 16.2;
}

// The bounds are exclusive: 4 distinct words out of 5 give a ratio of 0.8 and so 1.5, not 2.5.
double varietyBonus(double ratio) {
    if (ratio > 0.8)
        return 2.5;
    if (ratio > 0.6)
        return 1.5;
    if (ratio > 0.4)
        return 0.5;
    return 0;
}

// The text after a line's first ": ", or nothing when it has none.
std::string_view afterLabel(std::string_view line) {
    // Only the first separator counts: "Mum: note: bring ice" gives "note: bring ice". A line
    // without one gives an empty text, which informativeness rates -3.
    const size_t separator = line.find(kLabelSeparator);
    return separator == std::string_view::npos ? std::string_view()
                                               : line.substr(separator + kLabelSeparator.size());
}

// Splits at "\n" and calls visit for every non-empty piece.
template <typename Visit>
void forEachPiece(std::string_view text, Visit visit) {
    // After a final line break start equals text.size(): find returns npos, the empty piece is
    // skipped and start moves past the end, which stops the loop.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            visit(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// The order of the rules matters, as the first that applies decides. "Lol" gives -3, "pizza" 0.5,
// "ok lol" -2 and "lol that was wild" 0. "see you at the park at noon" reaches the end: 7 words
// give 4.75, and 6 distinct of 7 add 2.5, together 7.25.
double informativeness(std::string_view text) {
    const std::string_view trimmed = text::trimmedView(text);
    if (trimmed.empty())
        return -3;
    const bool ascii = isAscii(trimmed);
    const LowerCase lowered(trimmed, ascii);
    const std::string_view lower = lowered.view();
    const Words lowerWords(lower, ascii);
    const std::span<const Word> all = lowerWords.all();
    const size_t n = lowerWords.size();
    const auto& lowInformation = lowInformationWords();
    if (n <= 1)
        return lowInformation.contains(lower) ? -3 : 0.5;
    if (n <= 3 && std::all_of(all.begin(), all.end(),
                              [&](const Word& w) { return lowInformation.contains(w.text); })) {
        return -2;
    }
    if (n <= 4 && std::any_of(kLaughterPrefixes.begin(), kLaughterPrefixes.end(),
                              [&](std::string_view p) { return lower.starts_with(p); })) {
        return 0;
    }
    const int scalars = ascii ? static_cast<int>(trimmed.size()) : scalarCount(trimmed);
    // Two words and their separator already make 3 ASCII characters, so only a line with non-ASCII
    // text can end here.
    if (scalars - (ascii ? 0 : text::emojiPresentationCount(trimmed)) <= 2)
        return -1;
    const double ratio = static_cast<double>(distinctCount(all)) / static_cast<double>(n);
    return baseForWordCount(n) + varietyBonus(ratio);
}

double snippetScore(std::string_view text, const std::vector<std::string>& contactNames,
                    bool isDM) {
    const bool mentionsContact =
        std::any_of(contactNames.begin(), contactNames.end(), [&](const std::string& name) {
            return text::localizedCaseInsensitiveContains(text, name);
        });
    return life_analysis::completeSnippetScore(life_analysis::partialSnippetScore(text),
                                               mentionsContact, isDM);
}

}  // namespace vibeloom::inline life_analysis

namespace vibeloom::inline life_analysis {

void LineScoreParts::Contributions::push_back(double value) {
    if (count_ < inline_.size()) {
        inline_[count_] = value;
    } else {
        // As in Words, the first value that does not fit inline copies the earlier ones over, so
        // spill_ holds all of them in order.
        if (spill_.empty())
            spill_.assign(inline_.begin(), inline_.end());
        spill_.push_back(value);
    }
    ++count_;
}

LineScoreParts lineScoreParts(std::string_view transcriptLine) {
    LineScoreParts parts;
    forEachPiece(transcriptLine, [&](std::string_view piece) {
        if (!piece.starts_with(kOwnPrefix)) {
            // Kept one by one, not summed, so that the window overload of partialSnippetScore can
            // add them in the same order as the text overload; floating-point sums depend on that
            // order.
            parts.others.push_back(0.4 * informativeness(afterLabel(piece)));
        } else if (!parts.own) {
            parts.own = informativeness(piece.substr(kOwnPrefix.size()));
        }
    });
    return parts;
}

// "You: see you at the park at noon" followed by "Mum: ok" gives 2 × 7.25 + 0.4 × -3 = 13.3.
// Without a "You: " line the own part is that of an empty text, 2 × -3 = -6.
double partialSnippetScore(std::string_view snippetText) {
    std::optional<std::string_view> own;
    forEachPiece(snippetText, [&](std::string_view line) {
        if (!own && line.starts_with(kOwnPrefix))
            own = line.substr(kOwnPrefix.size());
    });
    double score = 2 * informativeness(own.value_or(std::string_view()));
    forEachPiece(snippetText, [&](std::string_view line) {
        if (!line.starts_with(kOwnPrefix))
            score += 0.4 * informativeness(afterLabel(line));
    });
    return score;
}

double partialSnippetScore(std::span<const LineScoreParts* const> windowLines) {
    std::optional<double> own;
    for (const LineScoreParts* line : windowLines) {
        // The first line with an own part wins, even if its score is negative; the optional tells
        // a low score from a missing one. The pointers must not be null.
        if (line->own) {
            own = line->own;
            break;
        }
    }
    double score = 2 * own.value_or(informativeness(""));
    for (const LineScoreParts* line : windowLines) {
        for (double contribution : line->others) score += contribution;
    }
    return score;
}

// The bonus is added before the factor, so a mention is worth 5 in a group chat and 15 in a direct
// one: a partial score of 13.3 with a mention becomes 18.3 or 54.9.
double completeSnippetScore(double partialScore, bool mentionsContact, bool isDM) {
    double score = partialScore;
    if (mentionsContact)
        score += 5;
    return score * (isDM ? 3 : 1);
}

}  // namespace vibeloom::inline life_analysis
