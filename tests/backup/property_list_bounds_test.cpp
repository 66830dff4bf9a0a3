// The property-list check that runs before libplist: what it lets through
// stays within its limits, shared references counted each time; what it
// cannot follow soundly is refused; real lists pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backup/property_list.h"
#include "backup/property_list_bounds.h"
#include "support/hostile_plists.h"

namespace vibeloom::backup {
namespace {

using testing::binaryArray;
using testing::binaryAscii;
using testing::binaryPlist;
using testing::binaryRef;

// A view, not a copy: text must outlive the span. Passing a temporary works as long as the span is
// used within the same full expression.
std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The plist element counts as a level and as a node. Depth 3 with a true element inside has plist
// and three arrays open at once, 4 levels, and the empty element adds none; depth 4 has 5 levels.
std::string nestedXml(int depth, const std::string& inside = "") {
    std::string out = "<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i) out += "<array>";
    out += inside;
    for (int i = 0; i < depth; ++i) out += "</array>";
    return out + "</plist>";
}

// An array holding `count` references to one string.
std::string sharedStrings(int count, const std::string& text) {
    // Object 0 is the array, and its entries are all 1, the index of the string. With count 7 the
    // file stores two objects, yet a walk meets 8 nodes: the array once and the string seven
    // times.
    return binaryPlist({binaryArray(std::vector<uint64_t>(static_cast<std::size_t>(count), 1)),
                        binaryAscii(text)});
}

// fromEnd is 1 for the last byte and must not exceed the list's size. The trailer is the last 32
// bytes and its numbers are big-endian, so 17, 9 and 1 hit the lowest byte of the object count,
// the top object's index and the offset table's position; 26 and 25 hit the one-byte offset and
// reference sizes.
std::string withTrailerByte(std::string plist, std::size_t fromEnd, char value) {
    plist[plist.size() - fromEnd] = value;
    return plist;
}

TEST(PropertyListBounds, AcceptsUpToEachLimitAndRefusesOneBeyond) {
    // Nodes and bytes count every reference to a shared object.
    const PropertyListLimits limits{4, 8, 200};
    constexpr auto kBinary = PropertyListFormat::Binary;
    constexpr auto kXml = PropertyListFormat::Xml;
    // The limits are 4 levels, 8 nodes and 200 bytes. Two references to 100 characters make
    // exactly 200 and pass, three make 300 and fail, though the string is stored once. The long
    // XML has 44 bytes of plist and array tags, 17 of string tags and 140 of text, 201 in all.
    // Plist, array and six children make 8 elements; the real makes 9.
    const struct {
        const char* name;
        std::string bytes;
        std::optional<PropertyListFormat> expected;
    } cases[] = {
        {"binary 4 deep", testing::deepBinaryPlist(3), kBinary},
        {"binary 5 deep", testing::deepBinaryPlist(4), std::nullopt},
        {"XML 4 deep", nestedXml(3, "<true/>"), kXml},
        {"XML 5 deep", nestedXml(4), std::nullopt},
        {"7 references to one string: 8 nodes", sharedStrings(7, "x"), kBinary},
        {"8 references: 9 nodes", sharedStrings(8, "x"), std::nullopt},
        {"2 references to 100 bytes", sharedStrings(2, std::string(100, 'x')), kBinary},
        {"3 references to 100 bytes", sharedStrings(3, std::string(100, 'x')), std::nullopt},
        {"XML of 201 bytes", nestedXml(1, "<string>" + std::string(140, 'x') + "</string>"),
         std::nullopt},
        {"XML with 8 elements",
         nestedXml(1, "<true/><false/><key>k</key><string>s</string><data/><integer>1</integer>"),
         kXml},
        {"XML with 9 elements",
         nestedXml(1,
                   "<true/><false/><key>k</key><string>s</string><data/><integer>1</integer>"
                   "<real>1</real>"),
         std::nullopt},
        {"an array holding itself", binaryPlist({binaryArray({0})}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkPropertyListBounds(bytesOf(c.bytes), limits), c.expected) << c.name;
    }
}

TEST(PropertyListBounds, RefusesWhatItCannotFollowSoundly) {
    const std::string good = binaryPlist({binaryArray({1}), binaryAscii("x")});
    // The unchanged list must pass first, so that a refusal of a copy with one byte altered is
    // down to that byte.
    ASSERT_TRUE(checkPropertyListBounds(bytesOf(good)));
    // In a binary marker the high half gives the kind and the low half the count. 0x5E claims 14
    // characters with none behind it, so reading on enters the offset table. The F in 0xAF says an
    // integer with the count follows, and 0x14 makes that integer 2^4 = 16 bytes wide.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a reference past the last object", binaryPlist({binaryArray({2}), binaryAscii("x")})},
        {"a string running into the offset table", binaryPlist({binaryArray({1}), "\x5E"})},
        {"a count wider than 8 bytes", binaryPlist({"\xAF\x14" + std::string(16, '\0')})},
        {"an unknown kind of object", binaryPlist({binaryArray({1}), "\x70"})},
        {"a set", binaryPlist({"\xC1" + binaryRef(0)})},
        {"no offset size", withTrailerByte(good, 26, '\0')},
        {"references 9 bytes wide", withTrailerByte(good, 25, '\x09')},
        {"more objects than the table holds", withTrailerByte(good, 17, '\x03')},
        {"the top past the last object", withTrailerByte(good, 9, '\x02')},
        {"an offset table inside the header", withTrailerByte(good, 1, '\x04')},
        {"a truncated list", good.substr(0, good.size() - 1)},
        {"the magic alone", "bplist00"},
        {"XML with a comment hiding a close",
         "<plist><array><!-- </array> --><array></array></array></plist>"},
        {"XML with CDATA", "<plist><string><![CDATA[x]]></string></plist>"},
        {"a DTD subset", "<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><true/></plist>"},
        {"a declaration after the first element", "<plist><?x?><true/></plist>"},
        {"an element plists do not have", "<plist><dict><item/></dict></plist>"},
        {"a mismatched close", "<plist><dict></array></plist>"},
        {"a '<' inside a tag", "<plist><array <array>></array></plist>"},
        {"an element never closed", "<plist><array>"},
        {"JSON", "{\"a\": [1, 2]}"},
        {"OpenStep", "(a, b)"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(checkPropertyListBounds(bytesOf(c.bytes))) << c.name;
        // parse must refuse the same input, so that callers who go straight to it get the same
        // limits.
        EXPECT_FALSE(PropertyList::parse(bytesOf(c.bytes))) << c.name;
    }
}

TEST(PropertyListBounds, ListsThatWouldExhaustAnUnboundedParserAreRefusedUnparsed) {
    // No limits are passed, so the default ones have to refuse every entry.
    for (const testing::HostilePlist& hostile : testing::hostilePlists()) {
        EXPECT_FALSE(checkPropertyListBounds(bytesOf(hostile.bytes))) << hostile.name;
        EXPECT_FALSE(PropertyList::parse(bytesOf(hostile.bytes))) << hostile.name;
    }
}

TEST(PropertyListBounds, ListsAsApplesToolsWriteThemParse) {
    // The shapes of Info.plist and of a file record: an XML prolog and
    // entities; UTF-16 and ASCII strings, data, dates, integers and UIDs.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>Device Name</key>\n\t<string>Ann &amp; "
        "Ben&#x2019;s iPhone</string>\n\t<key>Last Backup Date</key>\n\t"
        "<date>2025-07-01T00:00:00Z</date>\n\t<key>iTunes Files</key>\n\t<dict>\n\t\t<key>a</key>"
        "\n\t\t<data>\n\t\tAAEC\n\t\t</data>\n\t</dict>\n\t<key>Empty</key>\n\t<array/>\n"
        "</dict>\n</plist>\n";
    const std::optional<PropertyList> info = PropertyList::parse(bytesOf(xml));
    ASSERT_TRUE(info);
    // The entities arrive decoded, the numeric one, U+2019, as its three UTF-8 bytes.
    EXPECT_EQ(stringValue(dictItem(info->root(), "Device Name")), "Ann & Ben\xE2\x80\x99s iPhone");

    // The dict lists its three key references first and its three values after them, so object 1
    // pairs with 4, 2 with 5 and 3 with 6. Literals with zero bytes need an explicit length, or
    // the string would end at the first zero. The size is 0x1000 = 4096.
    const std::string binary =
        binaryPlist({"\xD3" + binaryRef(1) + binaryRef(2) + binaryRef(3) + binaryRef(4) +
                         binaryRef(5) + binaryRef(6),
                     binaryAscii("Name"), binaryAscii("Size"), binaryAscii("Key"),
                     std::string("\x62\x00\x41\x00\xE9", 5),  // two UTF-16 units
                     std::string("\x11\x10\x00", 3), std::string("\x80\x07", 2)});
    ASSERT_EQ(checkPropertyListBounds(bytesOf(binary)), PropertyListFormat::Binary);
    const std::optional<PropertyList> record = PropertyList::parse(bytesOf(binary));
    ASSERT_TRUE(record);
    EXPECT_EQ(stringValue(dictItem(record->root(), "Name")), "A\xC3\xA9");
    EXPECT_EQ(unsignedValue(dictItem(record->root(), "Size")), 4096u);
}

}  // namespace
}  // namespace vibeloom::backup
