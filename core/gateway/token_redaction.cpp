#include "gateway/token_redaction.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vibeloom::AnthropicClient {
namespace {

bool isAsciiAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The letter of a written-out line break or tab ("\n" in an echo quoted as
// JSON) separates groups like the break itself would.
bool isEscapeLetter(std::string_view text, std::size_t at) {
    return at > 0 && text[at - 1] == '\\' &&
           (text[at] == 'n' || text[at] == 'r' || text[at] == 't');
}

char lowered(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The byte ranges of text that echo token, in order and not overlapping;
// each runs from the first to the last matching letter or digit, so the
// separators inside an echo go with it.
std::vector<std::pair<std::size_t, std::size_t>> echoes(std::string_view text,
                                                        std::string_view token) {
    std::string wanted(token);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), lowered);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (wanted.size() < kTokenEchoCharacters)
        return ranges;

    // runs[j]: length of the longest run of matches ending at the latest
    // letter or digit and at wanted[j] (the classic longest common substring
    // table, one row at a time).
    std::vector<std::size_t> runs(wanted.size(), 0), next(wanted.size(), 0);
    std::vector<std::size_t> recent;  // byte positions of the letters and digits of the current run
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!isAsciiAlphanumeric(text[at]) || isEscapeLetter(text, at))
            continue;
        const char c = lowered(text[at]);
        std::size_t longest = 0;
        for (std::size_t j = 0; j < wanted.size(); ++j) {
            next[j] = wanted[j] == c ? (j > 0 ? runs[j - 1] : 0) + 1 : 0;
            longest = std::max(longest, next[j]);
        }
        runs.swap(next);
        if (longest == 0) {
            recent.clear();
            continue;
        }
        recent.push_back(at);
        if (longest < kTokenEchoCharacters)
            continue;
        const std::size_t start = recent[recent.size() - longest];
        // A run that began inside the previous range extends it.
        if (!ranges.empty() && start <= ranges.back().second) {
            ranges.back().second = at;
        } else {
            ranges.emplace_back(start, at);
        }
        // Earlier positions can no longer start a longer echo than `longest` allows.
        if (recent.size() > wanted.size())
            recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(wanted.size()));
    }
    return ranges;
}

}  // namespace

std::string withoutToken(std::string_view text, std::string_view token) {
    const auto ranges = echoes(text, token);
    if (ranges.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& [first, last] : ranges) {
        out.append(text.substr(copied, first - copied));
        out.append(kRedactedToken);
        copied = last + 1;
    }
    out.append(text.substr(copied));
    return out;
}

bool containsToken(std::string_view text, std::string_view token) {
    return !echoes(text, token).empty();
}

}  // namespace vibeloom::AnthropicClient
