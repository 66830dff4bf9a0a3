#include "life_analysis/snippet_scoring.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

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

std::string lowercased(std::string_view s, bool ascii) {
    if (!ascii)
        return text::lowercase(s);
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The non-empty pieces between white-space characters (line breaks do not
// split). In ASCII only space and tab are white space.
std::vector<std::string_view> words(std::string_view s, bool ascii) {
    std::vector<std::string_view> pieces;
    pieces.reserve(16);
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
            white = c >= 0 && text::isWhiteSpace(static_cast<char32_t>(c));
        }
        if (white) {
            if (at > start)
                pieces.push_back(s.substr(start, at - start));
            start = i;
        }
    }
    if (length > start)
        pieces.push_back(s.substr(start));
    return pieces;
}

size_t distinctCount(std::vector<std::string_view> words) {
    if (words.size() <= 16) {  // most messages: comparing pairs beats sorting
        size_t distinct = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            if (std::find(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(i),
                          words[i]) == words.begin() + static_cast<std::ptrdiff_t>(i)) {
                ++distinct;
            }
        }
        return distinct;
    }
    std::sort(words.begin(), words.end());
    return static_cast<size_t>(std::unique(words.begin(), words.end()) - words.begin());
}

int scalarCount(std::string_view s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int count = 0;
    for (int32_t i = 0; i < length; ++count) U8_FWD_1(bytes, i, length);
    return count;
}

double baseForWordCount(size_t n) {
    if (n <= 5)
        return 0.6 * static_cast<double>(n);
    if (n <= 40)
        return 0.25 * static_cast<double>(n) + 3;
    if (n <= 80)
        return 0.08 * static_cast<double>(n - 40) + 13;
    return 16.2;
}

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
    const size_t separator = line.find(kLabelSeparator);
    return separator == std::string_view::npos ? std::string_view()
                                               : line.substr(separator + kLabelSeparator.size());
}

// Splits at "\n" and calls visit for every non-empty piece.
template <typename Visit>
void forEachPiece(std::string_view text, Visit visit) {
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

double informativeness(std::string_view text) {
    const std::string_view trimmed = text::trimmedView(text);
    if (trimmed.empty())
        return -3;
    const bool ascii = isAscii(trimmed);
    const std::string lower = lowercased(trimmed, ascii);
    std::vector<std::string_view> lowerWords = words(lower, ascii);
    const size_t n = lowerWords.size();
    const auto& lowInformation = lowInformationWords();
    if (n <= 1)
        return lowInformation.contains(lower) ? -3 : 0.5;
    if (n <= 3 && std::all_of(lowerWords.begin(), lowerWords.end(),
                              [&](std::string_view w) { return lowInformation.contains(w); })) {
        return -2;
    }
    if (n <= 4 && std::any_of(kLaughterPrefixes.begin(), kLaughterPrefixes.end(),
                              [&](std::string_view p) { return lower.starts_with(p); })) {
        return 0;
    }
    const int scalars = ascii ? static_cast<int>(trimmed.size()) : scalarCount(trimmed);
    if (scalars - (ascii ? 0 : text::emojiPresentationCount(trimmed)) <= 2)
        return -1;
    const double ratio =
        static_cast<double>(distinctCount(std::move(lowerWords))) / static_cast<double>(n);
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

LineScoreParts lineScoreParts(std::string_view transcriptLine) {
    LineScoreParts parts;
    forEachPiece(transcriptLine, [&](std::string_view piece) {
        if (!piece.starts_with(kOwnPrefix)) {
            parts.others.push_back(0.4 * informativeness(afterLabel(piece)));
        } else if (!parts.own) {
            parts.own = informativeness(piece.substr(kOwnPrefix.size()));
        }
    });
    return parts;
}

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

double completeSnippetScore(double partialScore, bool mentionsContact, bool isDM) {
    double score = partialScore;
    if (mentionsContact)
        score += 5;
    return score * (isDM ? 3 : 1);
}

}  // namespace vibeloom::inline life_analysis
