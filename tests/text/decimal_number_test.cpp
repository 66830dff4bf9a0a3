/*
 * Checks parseDecimal against a table of texts, each with the number it must give or nullopt when
 * the text must be refused whole. A second test repeats the separator check while the process runs
 * under other numeric locales.
 */
#include "text/decimal_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace vibeloom::text {
namespace {

TEST(DecimalNumber, TakesPlainDecimalsOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"3", 3.0},
        {"-12.5", -12.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e-3", 0.001},
        {"2E+2", 200.0},
        {"0.1", 0.1},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
    };
    // The results are compared exactly, so 0.1 has to come out as the double the compiler picks
    // for that literal.
    for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// A user's locale with a decimal comma must not change what a file says.
TEST(DecimalNumber, IgnoresTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        // A null result means the system lacks that locale, and the name is skipped.
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(parseDecimal("0.25"), 0.25) << name;
        EXPECT_EQ(parseDecimal("0,25"), std::nullopt) << name;
    }
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
}  // namespace vibeloom::text
