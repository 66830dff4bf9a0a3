/*
 * Runs cutToMessageTextLimit over a table of texts and compares each result with the exact prefix
 * expected, for a limit of 20,000 characters and one of 80,000 bytes.
 */
#include "store/message_text_limit.h"

#include <gtest/gtest.h>

#include <string>

#include "support/repeated_text.h"

namespace vibeloom {
namespace {

using testing::repeat;

const std::string kAccent = "e\u0301";                                     // one character, 3 bytes
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one, 18 bytes
// One character of 2,001 bytes: a letter under a thousand combining marks.
const std::string kHeavy = "a" + repeat("\u0301", 1000);

TEST(MessageTextLimit, CutsLongTextsAtACharacterWithinTheByteBound) {
    // Integer division gives the whole characters that fit: 80'000 / 18 is 4,444 (79,992 bytes),
    // and 80'000 / 2'001 is 39, as 40 would need 80,040.
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"at the limit", std::string(20'000, 'x'), std::string(20'000, 'x')},
        {"one over", std::string(20'001, 'x'), std::string(20'000, 'x')},
        {"a pasted file", std::string(3'000'000, 'x'), std::string(20'000, 'x')},
        {"accents count as one", repeat(kAccent, 25'000), repeat(kAccent, 20'000)},
        {"no half emoji at the byte bound", repeat(kFamily, 5'000), repeat(kFamily, 80'000 / 18)},
        {"heavy characters", repeat(kHeavy, 100), repeat(kHeavy, 80'000 / 2'001)},
        {"short", "hello " + kFamily, "hello " + kFamily},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        cutToMessageTextLimit(text);
        EXPECT_EQ(text.size(), c.expected.size()) << c.name;
        // A plain comparison under EXPECT_TRUE keeps a failure from printing huge texts.
        EXPECT_TRUE(text == c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vibeloom
