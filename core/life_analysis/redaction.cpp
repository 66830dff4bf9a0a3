#include "life_analysis/redaction.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace vibeloom::inline life_analysis {
namespace {

// Whole words only; the second and third forms of a slur are spelled out so
// that nothing beyond the listed variants matches.
constexpr std::array<const char*, 7> kPatterns = {
    R"(\bretard(?:ed|s)?\b)",           // ableist, with -ed and -s
    R"(\bfagg?(?:ots?)?\b)",            // homophobic: short and long form, one or two g
    R"(\bn[i1][g9][g9][ae][rszn]?\b)",  // racial, with 1 and 9 spellings
    R"(\bspics?\b)",                    // against Hispanic people
    R"(\bkikes?\b)",                    // against Jewish people
    R"(\bchinks?\b)",                   // against Chinese people
    R"(\bcunts?\b)",                    // misogynist
};

// What every match of a pattern above contains, in lower case: these, or the
// n[i1][g9][g9][ae] of the third (see coreAt).
constexpr std::array<std::string_view, 6> kLiteralCores = {"retard", "fag",   "spic",
                                                           "kike",   "chink", "cunt"};

std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(pattern), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !compiled)
        throw std::logic_error(std::string("bad redaction pattern: ") + pattern);
    return compiled;
}

using CompiledRules = std::array<std::unique_ptr<icu::RegexPattern>, kPatterns.size()>;

// Compiled once, thread-safely; a RegexPattern is immutable and shareable.
const CompiledRules& compiledRules() {
    static const CompiledRules rules = [] {
        CompiledRules built;
        for (size_t i = 0; i < kPatterns.size(); ++i) built[i] = compile(kPatterns[i]);
        return built;
    }();
    return rules;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool literalAt(std::string_view text, size_t at, std::string_view core) {
    if (text.size() - at < core.size())
        return false;
    for (size_t i = 0; i < core.size(); ++i) {
        if (lowerAscii(text[at + i]) != core[i])
            return false;
    }
    return true;
}

// The bytes mayMatch stops at: the first letters of the cores in either
// case, and every byte of a multi-byte character.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (char c : std::string_view("nrfskc")) {
        stops[static_cast<uint8_t>(c)] = true;
        stops[static_cast<uint8_t>(c - 'a' + 'A')] = true;
    }
    for (size_t b = 0x80; b < stops.size(); ++b) stops[b] = true;
    return stops;
}();

// Whether one of the cores begins at text[at], ASCII case ignored; at holds
// one of their first letters.
bool coreAt(std::string_view text, size_t at) {
    const char first = lowerAscii(text[at]);
    if (first == 'n') {
        const auto is = [&](size_t i, std::string_view set) {
            return at + i < text.size() &&
                   set.find(lowerAscii(text[at + i])) != std::string_view::npos;
        };
        return is(1, "i1") && is(2, "g9") && is(3, "g9") && is(4, "ae");
    }
    for (std::string_view core : kLiteralCores) {
        if (core[0] == first && literalAt(text, at, core))
            return true;
    }
    return false;
}

// A cheap screen in front of ICU, which takes microseconds per line and sees
// every line of the history: false only when no rule can match. Every match
// contains a core in ASCII letters of either case, unless the text has a
// character that changes under case folding (an upper-case accented letter,
// the Kelvin sign, the long s, ß): ICU could match that to a pattern letter,
// so such text always goes to ICU.
bool mayMatch(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (!kStops[bytes[i]]) {
            ++i;
            continue;
        }
        if (bytes[i] < 0x80) {
            if (coreAt(text, static_cast<size_t>(i)))
                return true;
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED))
            return true;
    }
    return false;
}

icu::UnicodeString replaceAll(const icu::RegexPattern& rule, const icu::UnicodeString& text) {
    static const icu::UnicodeString replacement = icu::UnicodeString::fromUTF8(
        icu::StringPiece(kRedactedMarker.data(), static_cast<int32_t>(kRedactedMarker.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(rule.matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        throw std::runtime_error("ICU regular expressions unavailable");
    icu::UnicodeString result = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU replacement failed");
    return result;
}

}  // namespace

void appendRedacted(std::string& out, std::string_view text) {
    if (!mayMatch(text)) {
        out += text;
        return;
    }
    icu::UnicodeString current = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (const auto& rule : compiledRules()) current = replaceAll(*rule, current);
    current.toUTF8String(out);
}

std::string redact(std::string_view text) {
    std::string out;
    appendRedacted(out, text);
    return out;
}

}  // namespace vibeloom::inline life_analysis
