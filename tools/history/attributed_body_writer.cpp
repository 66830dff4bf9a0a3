/*
 * Writes an attributed string as a streamtyped byte sequence by joining fixed byte patterns with
 * length-prefixed values. Both public encoders start with withHeader, which stores the text, then
 * append attribute runs, each a run header followed by a dictionary of keys and values. Later
 * objects refer back to classes defined by earlier ones, so the first dictionary and the first
 * number must use their long forms and come before any short form.
 */
#include "attributed_body_writer.h"

#include <cstdint>
#include <stdexcept>

namespace vibeloom::history {
namespace {

using namespace std::string_view_literals;

// The sv suffix keeps the zero bytes inside the literal; a plain C string would end at the first
// one.
constexpr std::string_view kHeader =
    "\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\x00"
    "\x84\x84\x08NSObject\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+"sv;

constexpr std::string_view kPartAttributeName = "__kIMMessagePartAttributeName"sv;
constexpr std::string_view kTransferAttributeName = "__kIMFileTransferGUIDAttributeName"sv;
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC"sv;  // U+FFFC

// NSString lengths (what the attribute runs count) are UTF-16 code units. A
// byte that cannot start a sequence counts as one unit, as its U+FFFD would.
uint64_t utf16Length(std::string_view utf8) {
    uint64_t units = 0;
    for (unsigned char c : utf8) {
        // Continuation bytes add nothing, so each sequence is counted at its lead byte. A
        // four-byte emoji starting with F0 gives 2, a surrogate pair, and a two-byte é gives 1.
        if ((c & 0xC0) != 0x80) {
            units += c >= 0xF0 && c <= 0xF4 ? 2 : 1;
        }
    }
    return units;
}

void appendNumberObject(std::string& out, uint64_t value, bool firstNumber) {
    // First use defines the NSNumber/NSValue classes; later ones refer back.
    if (firstNumber) {
        out += "\x92\x84\x84\x84\x08NSNumber\x00\x84\x84\x07NSValue\x00\x94\x84\x01*"sv;
    } else {
        out += "\x92\x84\x9c\x84\x01*"sv;
    }
    out += "\x84\x9b\x9b"sv;
    out += encodeStreamtypedLength(value);
    out += "\x86"sv;
}

void appendKey(std::string& out, std::string_view name) {
    out += "\x92\x84\x96\x96"sv;
    out += encodeStreamtypedLength(name.size());
    out += name;
    out += "\x86"sv;
}

void appendString(std::string& out, std::string_view utf8) {
    out += "\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+"sv;
    out += encodeStreamtypedLength(utf8.size());
    out += utf8;
    out += "\x86"sv;
}

void appendRunHeader(std::string& out, uint64_t index, uint64_t length) {
    out += "\x84\x02iI"sv;
    out += encodeStreamtypedLength(index);
    out += encodeStreamtypedLength(length);
}

// The count is written as one raw byte, without the length encoding; the callers here pass 1 or 2.
void appendDictionaryHeader(std::string& out, int entries, bool first) {
    if (first) {
        out += "\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i"sv;
    } else {
        out += "\x92\x84\x98\x98"sv;
    }
    out += static_cast<char>(entries);
}

std::string withHeader(std::string_view utf8) {
    std::string out;
    // The extra 160 bytes leave room for the attribute runs that callers append.
    out.reserve(kHeader.size() + utf8.size() + 160);
    out += kHeader;
    out += encodeStreamtypedLength(utf8.size());
    out += utf8;
    out += "\x86"sv;
    return out;
}

}  // namespace

// Values from 0x81 up need a marker because that byte itself announces the two-byte form. 128 is
// the single byte 80, 200 becomes 81 C8 00, and 65536 becomes 82 00 00 01 00.
std::string encodeStreamtypedLength(uint64_t length) {
    std::string out;
    if (length < 0x81) {
        out += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        out += '\x81';
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>((length >> 8) & 0xFF);
    } else if (length <= 0xFFFFFFFFULL) {
        out += '\x82';
        for (int shift = 0; shift < 32; shift += 8) {
            out += static_cast<char>((length >> shift) & 0xFF);
        }
    } else {
        throw std::length_error("attributedBody strings are limited to 4 GiB");
    }
    return out;
}

std::string encodeAttributedBody(std::string_view utf8) {
    std::string out = withHeader(utf8);
    // The string above is measured in bytes, but the run is measured in UTF-16 units: "é" is 2
    // there and 1 here.
    appendRunHeader(out, 1, utf16Length(utf8));
    appendDictionaryHeader(out, 1, true);
    appendKey(out, kPartAttributeName);
    appendNumberObject(out, 0, true);
    out += "\x86\x86"sv;
    return out;
}

std::string encodeAttributedBodyWithAttachment(std::string_view utf8,
                                               std::string_view fileTransferGuid) {
    // Text without a leading placeholder has no character to carry the GUID, so the GUID is
    // ignored and a plain body is written.
    if (!utf8.starts_with(kPlaceholder)) {
        return encodeAttributedBody(utf8);
    }
    std::string out = withHeader(utf8);
    // The placeholder is three bytes of UTF-8 but one UTF-16 unit, hence length 1.
    appendRunHeader(out, 1, 1);
    appendDictionaryHeader(out, 2, true);
    appendKey(out, kPartAttributeName);
    appendNumberObject(out, 0, true);
    appendKey(out, kTransferAttributeName);
    appendString(out, fileTransferGuid);
    out += "\x86"sv;
    const std::string_view caption = utf8.substr(kPlaceholder.size());
    if (!caption.empty()) {
        // The caption is run 2 and message part 1. It can use the short dictionary and number
        // forms because the first run has defined those classes.
        appendRunHeader(out, 2, utf16Length(caption));
        appendDictionaryHeader(out, 1, false);
        appendKey(out, kPartAttributeName);
        appendNumberObject(out, 1, false);
        out += "\x86"sv;
    }
    out += "\x86"sv;
    return out;
}

}  // namespace vibeloom::history
