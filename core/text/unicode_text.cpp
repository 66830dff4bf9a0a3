/*
 * Decodes, checks, trims, folds and compares UTF-8 text. Work on single code points reads the
 * bytes through ICU's U8 macros and writes them back with appendCodePoint; normalization, case
 * mapping and substring search go through a UTF-16 UnicodeString. Comparison runs on the UTF-8
 * itself with a collator kept per thread. Ill-formed input becomes U+FFFD where text is converted,
 * while trimming leaves it in place.
 */
#include "text/unicode_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace vibeloom::text {
namespace {

icu::UnicodeString toUnicode(std::string_view s) {
    // fromUTF8 already substitutes U+FFFD for ill-formed input.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Collators are not thread-safe for use, so each thread keeps its own clone.
icu::Collator& secondaryStrengthCollator() {
    // Built at a thread's first comparison and kept until the thread ends, so a later change of
    // the default locale does not reach it.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C/POSIX locale maps to en_US_POSIX, whose collation is plain code
        // point order; the root collation is what such a user expects.
        const icu::Locale& preferred = icu::Locale::getDefault();
        const bool posix = std::string_view(preferred.getVariant()) == "POSIX";
        std::unique_ptr<icu::Collator> c(
            icu::Collator::createInstance(posix ? icu::Locale::getRoot() : preferred, status));
        if (U_FAILURE(status) || !c) {
            // ICU functions return at once when handed a failed status, so it must be cleared
            // before the root collation is tried.
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (!c)
            throw std::runtime_error("ICU collator unavailable");
        // Secondary strength stops short of case differences: "anna" equals "Anna", but "e" and
        // "é" still differ.
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    return *collator;
}

// Gives back the text as it came when ICU fails, so callers see no error from this step.
icu::UnicodeString nfc(const icu::UnicodeString& u) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return u;
    icu::UnicodeString out = n->normalize(u, status);
    return U_FAILURE(status) ? u : out;
}

}  // namespace

// Picks the sequence length from the size of c and spreads its bits, six to each continuation
// byte. É is U+00C9: the lead byte is 0xC0 | 3 = 0xC3 and the next is 0x80 | 9 = 0x89. The caller
// must pass a Unicode scalar value, as no range is checked here.
void appendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string toCodePoints(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is room enough.
    out.reserve(s.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string fromCodePoints(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendCodePoint(out, c);
    return out;
}

bool isWellFormedUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        // Most text is ASCII: eight bytes at a time until a byte is not.
        if (length - i >= 8) {
            uint64_t word;
            // Copied because data + i need not be aligned for a uint64_t. The mask then tests the
            // top bit of eight bytes at once, whatever the byte order.
            std::memcpy(&word, data + i, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        // Reached with fewer than eight bytes left or with a non-ASCII byte among the next eight;
        // the ASCII ahead of that byte goes one at a time.
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string sanitizeUtf8(std::string_view bytes) {
    if (isWellFormedUtf8(bytes))
        return std::string(bytes);
    // Decoding puts in the replacements and encoding writes them out: the bytes 61 FF 62 become a,
    // U+FFFD, b, five bytes in all.
    return fromCodePoints(toCodePoints(bytes));
}

bool isWhitespaceOrNewline(char32_t c) {
    // The listed values are control characters and the line and paragraph separators. None of them
    // is in category Zs, so the default branch would miss them.
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            // The space is ASCII's only space separator.
            if (c < 0x80)
                return c == 0x20;
            return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
    }
}

// Moves start forwards and end backwards one code point at a time, then cuts once. An ill-formed
// sequence stops either scan and is kept. If the text is all whitespace, start reaches length, the
// second loop does not run and the result is empty.
std::string trimWhitespaceAndNewlines(std::string_view s) {
    const auto* data = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(data, next, length, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c)))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(data, 0, prev, c);
        if (c < 0 || !isWhitespaceOrNewline(static_cast<char32_t>(c)))
            break;
        end = prev;
    }
    return std::string(s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// The order of steps matters. Decomposing splits É into E and U+0301, so the accent can be dropped
// as a mark of its own, and folding then gives e. Composing again joins what was split but is no
// such mark, as in Hangul syllables.
std::string foldForSearch(std::string_view s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalizer unavailable");
    icu::UnicodeString decomposed = nfd->normalize(toUnicode(s), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU normalization failed");
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            stripped.append(c);
        // Code points above U+FFFF take two UTF-16 units.
        i += U16_LENGTH(c);
    }
    stripped.foldCase();
    icu::UnicodeString composed = nfc(stripped);
    composed.toLower(icu::Locale::getRoot());
    return toUtf8(composed);
}

std::string lowercase(std::string_view s) {
    icu::UnicodeString u = toUnicode(s);
    u.toLower(icu::Locale::getRoot());
    return toUtf8(u);
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = secondaryStrengthCollator().compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a < b ? -1 : (a == b ? 0 : 1);
    return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

bool localizedCaseInsensitiveContains(std::string_view haystack, std::string_view needle) {
    // Normalizing both sides lets a composed é match an e followed by U+0301. Folding turns ß into
    // ss, so "Straße" contains "STRASSE".
    icu::UnicodeString h = nfc(toUnicode(haystack));
    icu::UnicodeString n = nfc(toUnicode(needle));
    h.foldCase();
    n.foldCase();
    return h.indexOf(n) >= 0;
}

}  // namespace vibeloom::text
