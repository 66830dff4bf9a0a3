#include "contacts/vcard_reader.h"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "contacts/vcard_lines.h"
#include "files/regular_file.h"
#include "text/unicode_text.h"

namespace vibeloom::inline contacts {
namespace {

// Bounds that no real address book comes near; they keep a hostile or broken
// file from costing more than a few MiB of memory. A line or unfolded field
// past its bound is skipped (a photo, never a name), a card past its bound is
// dropped, and a file past its bound is refused.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;
constexpr std::size_t kMaxFieldBytes = 1024 * 1024;
constexpr std::size_t kMaxCardBytes = 4 * 1024 * 1024;
constexpr std::uintmax_t kMaxVCardFileBytes = 1024u * 1024u * 1024u;

enum class Version { V21, V30, V40 };

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimAsciiSpace(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isBoundary(std::string_view line, std::string_view keyword) {
    line = trimAsciiSpace(line);
    return line.size() == keyword.size() + 6 && startsWithIgnoreCase(line, keyword) &&
           equalsIgnoreCase(line.substr(keyword.size()), ":VCARD");
}
bool isBegin(std::string_view line) {
    return isBoundary(line, "BEGIN");
}
bool isEnd(std::string_view line) {
    return isBoundary(line, "END");
}

void appendBounded(VCardLine& line, std::string_view piece, bool pieceCut) {
    line.cut = line.cut || pieceCut;
    if (line.text.size() + piece.size() > kMaxFieldBytes) {
        line.cut = true;
        return;
    }
    line.text.append(piece);
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool isToken(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (!isNameChar(c))
            return false;
    }
    return true;
}

struct Property {
    std::string_view name;  // without its group
    std::string_view encoding;
    std::string_view charset;
    size_t valueStart = 0;  // offset of the value in the logical line
};

bool isEncodingName(std::string_view s) {
    return equalsIgnoreCase(s, "QUOTED-PRINTABLE") || equalsIgnoreCase(s, "BASE64") ||
           equalsIgnoreCase(s, "8BIT") || equalsIgnoreCase(s, "7BIT");
}

void applyParameter(std::string_view parameter, Property& property) {
    parameter = trimAsciiSpace(parameter);
    const size_t eq = parameter.find('=');
    if (eq == std::string_view::npos) {
        // 2.1 allows bare parameters: an encoding name, or else a type such as CELL.
        if (isEncodingName(parameter))
            property.encoding = parameter;
        return;
    }
    const std::string_view key = trimAsciiSpace(parameter.substr(0, eq));
    std::string_view value = trimAsciiSpace(parameter.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    if (equalsIgnoreCase(key, "ENCODING")) {
        property.encoding = value;
    } else if (equalsIgnoreCase(key, "CHARSET")) {
        property.charset = value;
    }
}

// `[group.]name *(;parameter) : value`; false when the line is not a property.
bool parseProperty(std::string_view line, Property& out) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
    if (i == line.size())
        return false;
    std::string_view name = trimAsciiSpace(line.substr(0, i));
    // 2.1 allows several groups (A.B.TEL); every part must be a token.
    for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.')) {
        if (!isToken(name.substr(0, dot)))
            return false;
        name.remove_prefix(dot + 1);
    }
    if (!isToken(name))
        return false;
    out = Property{};
    out.name = name;
    while (line[i] == ';') {
        const size_t start = ++i;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '"')
                quoted = !quoted;
            ++i;
        }
        if (i == line.size())
            return false;
        applyParameter(line.substr(start, i - start), out);
    }
    out.valueStart = i + 1;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = asciiUpper(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool decodeQuotedPrintable(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 1 == in.size())
            break;  // a soft break with nothing after it
        if (i + 2 >= in.size())
            return false;
        const int high = hexValue(in[i + 1]);
        const int low = hexValue(in[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

bool convertToUtf8(const std::string& bytes, std::string_view charset, std::string& out) {
    if (charset.empty() || equalsIgnoreCase(charset, "UTF-8") ||
        equalsIgnoreCase(charset, "UTF8")) {
        out = text::sanitizeUtf8(bytes);
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUConverterPointer converter(ucnv_open(std::string(charset).c_str(), &status));
    if (U_FAILURE(status))
        return false;
    // The default callback substitutes for bytes the charset cannot map.
    const icu::UnicodeString decoded(bytes.data(), static_cast<int32_t>(bytes.size()),
                                     converter.getAlias(), status);
    if (U_FAILURE(status))
        return false;
    out.clear();
    decoded.toUTF8String(out);
    return true;
}

enum class Decoded { Ok, Ignored, Malformed };

// Transfer encoding first, then charset; escapes are handled later on the
// decoded text, because multi-byte charsets may contain backslash bytes.
Decoded decodeValue(const Property& property, std::string_view raw, std::string& out) {
    std::string bytes;
    const std::string_view encoding = property.encoding;
    if (equalsIgnoreCase(encoding, "QUOTED-PRINTABLE")) {
        if (!decodeQuotedPrintable(raw, bytes))
            return Decoded::Malformed;
    } else if (equalsIgnoreCase(encoding, "BASE64") || equalsIgnoreCase(encoding, "B")) {
        return Decoded::Ignored;  // binary data, never a name, number or address
    } else if (encoding.empty() || equalsIgnoreCase(encoding, "8BIT") ||
               equalsIgnoreCase(encoding, "7BIT")) {
        bytes.assign(raw);
    } else {
        return Decoded::Malformed;
    }
    return convertToUtf8(bytes, property.charset, out) ? Decoded::Ok : Decoded::Malformed;
}

// Splits at unescaped semicolons (when asked) and resolves escapes. 2.1 only
// escapes the separators and the backslash; later versions add \n.
std::vector<std::string> unescapeComponents(std::string_view value, Version version, bool split) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';' && split) {
            parts.emplace_back();
            continue;
        }
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == '\\' || next == ';' || next == ',' || next == ':') {
                parts.back().push_back(next);
                ++i;
                continue;
            }
            if (version != Version::V21 && (next == 'n' || next == 'N')) {
                parts.back().push_back('\n');
                ++i;
                continue;
            }
        }
        parts.back().push_back(c);
    }
    return parts;
}

std::string unescapeText(std::string_view value, Version version) {
    return std::move(unescapeComponents(value, version, false).front());
}

// A 4.0 tel: URI names the number; its parameters (;ext=, ;phone-context=) do not.
std::string phoneText(const std::string& value) {
    std::string number = text::trimWhitespaceAndNewlines(value);
    if (startsWithIgnoreCase(number, "tel:")) {
        const size_t end = number.find(';');
        number = number.substr(4, end == std::string::npos ? std::string::npos : end - 4);
    }
    return number;
}

struct Card {
    ContactRecord record;
    Version version = Version::V30;
    bool hasName = false;
    bool hasFormattedName = false;
    bool hasOrganization = false;
    bool companyCard = false;
    bool malformed = false;
    std::string formattedName;
};

void applyProperty(Card& card, const Property& property, std::string_view raw) {
    const std::string_view name = property.name;
    if (equalsIgnoreCase(name, "VERSION")) {
        const std::string_view v = trimAsciiSpace(raw);
        if (v == "2.1")
            card.version = Version::V21;
        if (v == "3.0")
            card.version = Version::V30;
        if (v == "4.0")
            card.version = Version::V40;
        return;
    }
    const bool isN = equalsIgnoreCase(name, "N");
    const bool isFn = equalsIgnoreCase(name, "FN");
    const bool isOrg = equalsIgnoreCase(name, "ORG");
    const bool isTel = equalsIgnoreCase(name, "TEL");
    const bool isEmail = equalsIgnoreCase(name, "EMAIL");
    const bool isShowAs = equalsIgnoreCase(name, "X-ABSHOWAS");
    // Only what we read is decoded: a broken PHOTO or NOTE should not cost a
    // contact its name.
    if (!(isN || isFn || isOrg || isTel || isEmail || isShowAs))
        return;
    if ((isN && card.hasName) || (isFn && card.hasFormattedName) ||
        (isOrg && card.hasOrganization)) {
        return;  // the first occurrence wins
    }
    std::string value;
    switch (decodeValue(property, raw, value)) {
        case Decoded::Malformed:
            card.malformed = true;
            return;
        case Decoded::Ignored:
            return;
        case Decoded::Ok:
            break;
    }
    if (isN) {
        std::vector<std::string> parts = unescapeComponents(value, card.version, true);
        card.record.familyName = std::move(parts[0]);
        if (parts.size() > 1)
            card.record.givenName = std::move(parts[1]);
        card.hasName = true;
    } else if (isFn) {
        card.formattedName = unescapeText(value, card.version);
        card.hasFormattedName = true;
    } else if (isOrg) {
        card.record.organizationName =
            std::move(unescapeComponents(value, card.version, true).front());
        card.hasOrganization = true;
    } else if (isTel) {
        std::string number = phoneText(unescapeText(value, card.version));
        if (!number.empty())
            card.record.phoneNumbers.push_back(std::move(number));
    } else if (isEmail) {
        std::string address = text::trimWhitespaceAndNewlines(unescapeText(value, card.version));
        if (!address.empty())
            card.record.emailAddresses.push_back(std::move(address));
    } else if (isShowAs) {
        card.companyCard = equalsIgnoreCase(trimAsciiSpace(value), "COMPANY");
    }
}

void finishCard(Card& card, const ContactVisitor& visit) {
    if (card.malformed)
        return;
    ContactRecord& record = card.record;
    const bool nameEmpty = text::trimWhitespaceAndNewlines(record.givenName).empty() &&
                           text::trimWhitespaceAndNewlines(record.familyName).empty();
    // FN is not a Contacts field, but a card with only FN would otherwise be
    // unnamed. Apple's company cards carry the company in FN as well; the
    // organization already names those.
    const bool companyNamedByOrg =
        card.companyCard && !text::trimWhitespaceAndNewlines(record.organizationName).empty();
    if (nameEmpty && card.hasFormattedName && !companyNamedByOrg) {
        record.givenName = std::move(card.formattedName);
        record.familyName.clear();
    }
    visit(record);
}

enum class CardEnd { End, NextBegin, EndOfInput };

// Unfolds one logical line from `first` and its continuation lines. 2.1 folds
// RFC 822 style, keeping the whitespace; 3.0 and 4.0 drop one character. A
// line that grows past the field limit is marked cut and not kept in full.
VCardLine unfold(VCardLine first, VCardLineReader& lines, Version version, VCardReadStats& stats) {
    VCardLine logical = std::move(first);
    while (const VCardLine* next = lines.peek()) {
        if (next->text.empty() || !isAsciiSpace(next->text.front()))
            break;
        VCardLine continuation = *lines.take();
        const std::string_view piece = version == Version::V21
                                           ? std::string_view(continuation.text)
                                           : std::string_view(continuation.text).substr(1);
        appendBounded(logical, piece, continuation.cut);
    }
    stats.largestFieldBytes = std::max(stats.largestFieldBytes, logical.text.size());
    return logical;
}

// Soft line breaks of quoted-printable: "=" at the end joins the next line unfolded.
void joinSoftBreaks(VCardLine& logical, VCardLineReader& lines, VCardReadStats& stats) {
    while (!logical.text.empty() && logical.text.back() == '=') {
        const VCardLine* next = lines.peek();
        if (!next || isBegin(next->text) || isEnd(next->text))
            break;
        logical.text.pop_back();
        VCardLine joined = *lines.take();
        appendBounded(logical, joined.text, joined.cut);
    }
    stats.largestFieldBytes = std::max(stats.largestFieldBytes, logical.text.size());
}

// Reads one card after its BEGIN line. A BEGIN before the END drops the open
// card (a lost END is far more common than a nested 2.1 AGENT) and starts the
// next one. A card past the size limit is dropped whole, but read to its END.
CardEnd readCard(VCardLineReader& lines, const ContactVisitor& visit, VCardReadStats& stats) {
    Card card;
    std::size_t cardBytes = 0;
    while (std::optional<VCardLine> physical = lines.take()) {
        VCardLine logical = unfold(std::move(*physical), lines, card.version, stats);
        if (trimAsciiSpace(logical.text).empty())
            continue;
        if (isBegin(logical.text)) {
            ++stats.cardsDropped;
            return CardEnd::NextBegin;
        }
        if (isEnd(logical.text)) {
            if (card.malformed)
                ++stats.cardsDropped;
            finishCard(card, visit);
            return CardEnd::End;
        }
        cardBytes += logical.text.size();
        if (cardBytes > kMaxCardBytes)
            card.malformed = true;
        if (card.malformed)
            continue;
        Property property;
        if (!parseProperty(logical.text, property)) {
            card.malformed = true;
            continue;
        }
        if (equalsIgnoreCase(property.encoding, "QUOTED-PRINTABLE") && logical.text.back() == '=') {
            joinSoftBreaks(logical, lines, stats);
            parseProperty(logical.text, property);  // the joins may have moved the buffer
        }
        if (logical.cut) {
            ++stats.fieldsSkipped;  // no name, number or address is that long
            continue;
        }
        applyProperty(card, property, std::string_view(logical.text).substr(property.valueStart));
    }
    ++stats.cardsDropped;  // no END
    return CardEnd::EndOfInput;
}

// Visits every well-formed card; false when the input holds no BEGIN:VCARD at all.
bool readCards(VCardLineReader& lines, const ContactVisitor& visit, VCardReadStats& stats) {
    bool sawCard = false;
    bool first = true;
    while (std::optional<VCardLine> line = lines.take()) {
        std::string_view text = line->text;
        if (first && text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        first = false;
        if (!isBegin(text))
            continue;  // text between cards, stray END lines
        sawCard = true;
        while (readCard(lines, visit, stats) == CardEnd::NextBegin) {
        }
    }
    stats.largestLineBytes = lines.largestLineBytes();
    return sawCard;
}

VCardLineReader::Source memorySource(std::string_view text) {
    return [text](char* buffer, std::size_t capacity) mutable {
        const std::size_t n = std::min(capacity, text.size());
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

}  // namespace

void readVCardText(std::string_view text, const ContactVisitor& visit, VCardReadStats* stats) {
    VCardReadStats local;
    VCardLineReader lines(memorySource(text), kMaxLineBytes);
    const bool sawCard = readCards(lines, visit, stats ? *stats : local);
    if (!sawCard)
        throw ContactSourceError("Not a vCard file: no BEGIN:VCARD line");
}

void readVCardFile(const std::filesystem::path& path, const ContactVisitor& visit,
                   VCardReadStats* stats) {
    std::optional<files::RegularFile> file;
    try {
        file.emplace(files::RegularFile::open(path, "vCard file"));
    } catch (const files::UnreadableFile& error) {
        throw ContactSourceError(error.what());
    }
    if (file->size() > kMaxVCardFileBytes) {
        throw ContactSourceError(path.string() + ": too large for a vCard file");
    }
    VCardReadStats local;
    VCardLineReader lines(
        [&file](char* buffer, std::size_t capacity) {
            try {
                return file->read(buffer, capacity);
            } catch (const files::UnreadableFile& error) {
                throw ContactSourceError(error.what());
            }
        },
        kMaxLineBytes);
    if (!readCards(lines, visit, stats ? *stats : local)) {
        throw ContactSourceError(path.string() + ": not a vCard file (no BEGIN:VCARD line)");
    }
}

}  // namespace vibeloom::inline contacts
