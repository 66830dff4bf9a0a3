#pragma once
// Builds `message.attributedBody` blobs: an NSAttributedString archived in the
// NeXT "streamtyped" format, laid out the way macOS Messages writes them. The
// bytes of utf8 are stored verbatim (invalid UTF-8 stays invalid) so readers
// can be tested on what a Mac may hold.
#include <cstdint>
#include <string>
#include <string_view>

namespace vibeloom::history {

// Header, NSString class marker, the five-byte preamble ending in '+', the
// byte length (one byte below 0x81; 0x81 + little-endian uint16; 0x82 +
// little-endian uint32), the bytes, then an attribute run covering the string
// with a message-part attribute and the closing markers.
std::string encodeAttributedBody(std::string_view utf8);

// As above for a message whose text starts with the attachment placeholder
// U+FFFC: the placeholder gets its own run carrying the file-transfer GUID and
// the rest (a caption, if any) a second run, as Messages stores them.
std::string encodeAttributedBodyWithAttachment(std::string_view utf8,
                                               std::string_view fileTransferGuid);

// The length prefix alone, in the form described above.
std::string encodeStreamtypedLength(uint64_t length);

}  // namespace vibeloom::history
