/*
 * Checks the reading of 32-bit signed numbers from text and the writing of them back. Tables pair
 * a text with the value expected, or with no value where the text must be refused, and one helper
 * compares them. Reading takes leading spaces, an optional sign and then decimal or prefixed
 * hexadecimal digits up to the end of the text; writing gives plain decimal.
 */
#include "base/number_syntax.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An empty value means the text is refused, which keeps a refusal distinct from a text that reads
// as 0.
struct NumberCase {
    const char* text;
    std::optional<int32_t> value;
};

// The brackets in the message make leading and trailing spaces visible when a case fails.
void expectNumber(const NumberCase& c) { EXPECT_EQ(parseNumber(c.text), c.value) << "text: [" << c.text << "]"; }

TEST(NumberSyntax, ReadsDecimalWithinTheRange) {
    // The range depends on the sign: 2147483648 is refused on its own but accepted after a minus.
    // Leading zeros do not count towards the size, so a long text can still be in range, and a
    // number too large gives no value instead of wrapping round.
    for (const NumberCase& c : std::vector<NumberCase>{{"0", 0},
                                                       {"120", 120},
                                                       {"007", 7},
                                                       {"-0", 0},
                                                       {"+5", 5},
                                                       {"-40", -40},
                                                       {"   42", 42},
                                                       {"  -42", -42},
                                                       {"2147483647", INT32_MAX},
                                                       {"-2147483648", INT32_MIN},
                                                       {"0000000000002147483647", INT32_MAX},
                                                       {"2147483648", std::nullopt},
                                                       {"-2147483649", std::nullopt},
                                                       {"99999999999999999999", std::nullopt}})
        expectNumber(c);
}

TEST(NumberSyntax, ReadsHexadecimalAsTwosComplement) {
    // The digits give a pattern of 32 bits, and a minus then negates the value it stands for. So
    // $FFFFFFFF is -1 and -$FFFFFFFF is 1, while -$80000000 comes back to the minimum, whose
    // negation does not fit. $100000000 needs a 33rd bit and is refused, but nine zeros before
    // FFFFFFFF do no harm. The sign has to stand before the prefix, and a prefix needs at least
    // one digit after it.
    for (const NumberCase& c : std::vector<NumberCase>{{"$10", 16},
                                                       {"x1f", 31},
                                                       {"X1F", 31},
                                                       {"0x10", 16},
                                                       {"0XaB", 171},
                                                       {"-$10", -16},
                                                       {"+0x10", 16},
                                                       {" $7FFFFFFF", INT32_MAX},
                                                       {"$80000000", INT32_MIN},
                                                       {"-$80000000", INT32_MIN},
                                                       {"$FFFFFFFF", -1},
                                                       {"-$FFFFFFFF", 1},
                                                       {"$000000000FFFFFFFF", -1},
                                                       {"$100000000", std::nullopt},
                                                       {"0x", std::nullopt},
                                                       {"$", std::nullopt},
                                                       {"x", std::nullopt},
                                                       {"$G", std::nullopt},
                                                       {"0x0x1", std::nullopt},
                                                       {"00x1", std::nullopt},
                                                       {"$-1", std::nullopt}})
        expectNumber(c);
}

TEST(NumberSyntax, RefusesEverythingElse) {
    // Spaces are accepted only in front of the number, before the sign: "- 5" and "12 " are
    // refused, and a tab does not count as a space. One stray character refuses the whole text;
    // the digits before it are not returned, so "12a" is not 12.
    for (const NumberCase& c : std::vector<NumberCase>{{"", std::nullopt},
                                                       {"   ", std::nullopt},
                                                       {"+", std::nullopt},
                                                       {"-", std::nullopt},
                                                       {"12 ", std::nullopt},
                                                       {"- 5", std::nullopt},
                                                       {"\t5", std::nullopt},
                                                       {"1.5", std::nullopt},
                                                       {"+-5", std::nullopt},
                                                       {"12a", std::nullopt},
                                                       {"Bob", std::nullopt},
                                                       {"120Playe", std::nullopt},
                                                       {"1e3", std::nullopt}})
        expectNumber(c);
}

TEST(NumberText, IsPlainDecimalThatReadsBackToTheSameValue) {
    // The minimum is the edge case for writing, because its magnitude, 2147483648, does not fit in
    // the same type.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {120, "120"}, {-40, "-40"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(numberText(value), text);
        // Reading back ties the two functions together: the text written must be among those the
        // parser accepts, with the same value.
        EXPECT_EQ(parseNumber(numberText(value)), value);
    }
}

}  // namespace
