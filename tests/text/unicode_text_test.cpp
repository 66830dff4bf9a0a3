/*
 * Checks the Unicode helpers on short literals: trimming, repair of invalid UTF-8, folding for
 * search, lowercasing, and comparison and containment that ignore case. A last test looks at the
 * shape of a generated UUID.
 */
#include <gtest/gtest.h>

#include "text/unicode_text.h"
#include "text/uuid.h"

namespace vibeloom::text {
namespace {

TEST(UnicodeText, TrimsSpacesTabsAndEveryNewlineKind) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\r\x0B\x0C"
         "a",
         "a"},
        {"\u00A0\u2003a\u3000", "a"},        // no-break, em and ideographic spaces
        {"\u0085a\u2028\u2029", "a"},        // NEL, line and paragraph separators
        {"\u200Ba\u200B", "\u200Ba\u200B"},  // zero-width space is not white space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimWhitespaceAndNewlines(c.in), c.out) << c.in;
}

TEST(UnicodeText, ReplacesInvalidUtf8) {
    EXPECT_EQ(sanitizeUtf8("ok"), "ok");
    EXPECT_EQ(sanitizeUtf8(std::string("a\xFF"
                                       "b",
                                       3)),
              "a\uFFFD"
              "b");
    // The first two bytes of a three-byte sequence become one replacement character, not two.
    EXPECT_EQ(sanitizeUtf8(std::string("\xE2\x82", 2)), "\uFFFD");
    EXPECT_EQ(sanitizeUtf8("\U0001F602"), "\U0001F602");
}

TEST(UnicodeText, FoldsCaseAndDiacritics) {
    EXPECT_EQ(foldForSearch("Café CRÈME Ångström"), "cafe creme angstrom");
    // Folding can change the length: ß becomes ss.
    EXPECT_EQ(foldForSearch("Straße"), "strasse");
    EXPECT_EQ(lowercase("ÉCOLE Iİ"), "école ii\u0307");
}

TEST(UnicodeText, LocalizedComparisonAndContainmentIgnoreCaseOnly) {
    EXPECT_EQ(localizedCaseInsensitiveCompare("alpha", "ALPHA"), 0);
    EXPECT_LT(localizedCaseInsensitiveCompare("alpha", "Beta"), 0);
    // An accent still makes a difference here; only case is ignored.
    EXPECT_NE(localizedCaseInsensitiveCompare("cafe", "café"), 0);
    EXPECT_TRUE(localizedCaseInsensitiveContains("City Clinic, Book Club", "CLINIC"));
    EXPECT_TRUE(localizedCaseInsensitiveContains("CAFÉ crew", "café"));
    EXPECT_FALSE(localizedCaseInsensitiveContains("Cafe crew", "café"));
}

TEST(Uuid, IsVersionFourAndFresh) {
    const std::string a = makeUuid();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(a[14], '4');
    // Character 19 carries the variant, whose two fixed top bits leave 8, 9, A or B. Upper case is
    // expected.
    EXPECT_NE(std::string("89AB").find(a[19]), std::string::npos);
    EXPECT_NE(a, makeUuid());
}

}  // namespace
}  // namespace vibeloom::text
