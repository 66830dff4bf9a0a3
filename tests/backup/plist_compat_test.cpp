// The libplist adapter behaves the same against every supported libplist:
// what it encodes parses back, and only the two formats backups use parse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "backup/plist_compat.h"

namespace vibeloom::backup {
namespace {

// Lets a unique_ptr own a node tree: plist_free releases the root together with everything
// attached to it.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistFree>;

// root starts as null, so text that yields no list comes back as an empty Plist, which tests as
// false.
Plist parse(std::string_view text) {
    plist_t root = nullptr;
    plistFromMemory(text.data(), static_cast<uint32_t>(text.size()), &root);
    return Plist(root);
}

// Copies the bytes by length, since binary output can hold zero bytes, then frees libplist's
// buffer; root stays with the caller.
std::string encode(plist_t root, bool binary) {
    char* bytes = nullptr;
    uint32_t length = 0;
    binary ? plist_to_bin(root, &bytes, &length) : plist_to_xml(root, &bytes, &length);
    std::string encoded(bytes, length);
    plistMemFree(bytes);
    return encoded;
}

TEST(PlistCompat, BinaryAndXmlRoundTrip) {
    Plist original(plist_new_dict());
    // The dict takes ownership of the string node, so freeing the dict is enough.
    plist_dict_set_item(original.get(), "Device Name", plist_new_string("Ana's iPhone"));
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        const Plist parsed = parse(encode(original.get(), binary));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(plist_get_node_type(parsed.get()), PLIST_DICT);
        const char* name =
            plist_get_string_ptr(plist_dict_get_item(parsed.get(), "Device Name"), nullptr);
        EXPECT_STREQ(name, "Ana's iPhone");
    }
}

TEST(PlistCompat, OtherFormatsAndGarbageDoNotParse) {
    // JSON, OpenStep, a binary header with nothing behind it, and plain text.
    for (const std::string_view text :
         {R"({"Device Name": "x"})", R"({ "Device Name" = "x"; })", "bplist00", "not a list"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text));
    }
}

}  // namespace
}  // namespace vibeloom::backup
