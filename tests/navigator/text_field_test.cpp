// Bounded text helpers and the reading of a number at the start of a text.
#include "text_field.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Checks the text helpers against fixed strings and, for number formatting, against the C
// library's own output. The tests share no state: a test fills a local buffer or passes one value
// and inspects the result. Number reading and truncation are value-parameterized, so a row of a
// case struct reaches one assertion body through GetParam(), and a PrintTo overload shows the row
// in the test output. A new edge case for those two is one more row, not a new test.
TEST(CopyText, CutsToTheBufferAndTerminates)
{
    char buffer[6];
    memset(buffer, 'x', sizeof buffer);
    copy_text(buffer, "Aachenrppltz");
    EXPECT_STREQ(buffer, "Aache");

    char one[1] = {'x'};
    copy_text(one, "abc");
    EXPECT_STREQ(one, "");
}

TEST(FormatText, CutsAHugeNumberToTheBuffer)
{
    char guard_before[8];
    char buffer[8];
    char guard_after[8];
    memset(guard_before, 'g', sizeof guard_before);
    memset(guard_after, 'g', sizeof guard_after);
    // The width 5 is only a minimum: -1e300 prints as a sign and 301 digits. Eight bytes keep the
    // sign, six digits and the terminator.
    format_text(buffer, sizeof buffer, "%5.0f", -1e300);
    EXPECT_STREQ(buffer, "-100000");
    EXPECT_EQ(std::string(guard_before, sizeof guard_before), std::string(8, 'g'));
    EXPECT_EQ(std::string(guard_after, sizeof guard_after), std::string(8, 'g'));
}

// The navigator's number formats: format_number must write what printf
// writes, byte for byte, for every value.
constexpr const char *kNumberFormats[] = {"%5.1f",  "%03.0f", "%4.0f",  "%12.8f",
                                          "%06.1f", "%08.3f", "%014.8f", "%0.0f"};

std::string printf_text(const char *format, double value)
{
    // The longest output of these formats is a sign, 309 digits, a point and 8 decimals, 319
    // characters, so the reference text is never cut.
    char text[400];
    snprintf(text, sizeof text, format, value);
    return text;
}

TEST(FormatNumber, WritesWhatPrintfWrites)
{
    // The values sit where rounding or signs go wrong: 0.5, 1.5 and 2.5 are exact ties for
    // "%4.0f", 0.0625 is one for "%08.3f", 999.95 carries into a new digit, and -0.0 keeps its
    // sign.
    const double table[] = {0.0, -0.0, 5.5, 12.3456, -12.3456, 0.05, 0.5, 1.5, 2.5, 0.125,
                            0.0625, 99.95, 999.95, 1234.5, -10799.5, 3125.500001, 1e15, 1e22,
                            -1e-300, 5e-324, 1e300, -1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL};
    for (const char *format : kNumberFormats) {
        for (double value : table) {
            char text[400];
            format_number(text, sizeof text, format, value);
            EXPECT_EQ(text, printf_text(format, value)) << format << " of " << value;
        }
    }
    // A sweep over bit patterns and over the ranges the navigator prints.
    std::mt19937_64 random(20001010);
    std::uniform_real_distribution<double> everyday(-50000, 50000);
    for (int i = 0; i < 5000; ++i) {
        uint64_t bits = random();
        double any;
        // Copying 64 random bits into a double also reaches subnormals, infinities and NaNs, which
        // a numeric distribution would not produce.
        memcpy(&any, &bits, sizeof any);
        // The third value is an integer divided by a power of two up to 2^23, so its binary
        // fraction is exact and true rounding ties occur, such as 5 / 2 = 2.5.
        for (double value : {any, everyday(random), std::ldexp(double(random() % 100000), -int(random() % 24))}) {
            for (const char *format : kNumberFormats) {
                char text[400];
                format_number(text, sizeof text, format, value);
                // ASSERT stops at the first mismatch; EXPECT could report up to 120000 of them.
                ASSERT_EQ(text, printf_text(format, value)) << format << " of " << value;
            }
        }
    }
}

TEST(FormatNumber, CutsToTheBufferAndFallsBackForOtherFormats)
{
    char text[8];
    format_number(text, sizeof text, "%014.8f", -3125.2);
    EXPECT_STREQ(text, "-3125.2");
    format_number(text, sizeof text, "%08.3f", 1e300);
    EXPECT_STREQ(text, "1000000");
    // This format is not in kNumberFormats. The full text is "+1.23e+03", of which seven
    // characters fit.
    format_number(text, sizeof text, "%+.2e", 1234.5);
    EXPECT_STREQ(text, "+1.23e+");
    char one[1] = {'x'};
    format_number(one, sizeof one, "%5.1f", 12.5);
    EXPECT_STREQ(one, "");
}

struct NumberCase {
    const char *text;
    // Passed separately from the text, so a row can give less than the string holds, or more, as
    // with "" and 6.
    size_t length;
    double expected;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << (c.text != nullptr ? c.text : "") << '"';
}

class LeadingNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumber, ReadsTheNumberAtTheStart)
{
    const NumberCase &c = GetParam();
    const double value = leading_number(c.text, c.length);
    // EXPECT_DOUBLE_EQ tolerates 4 units in the last place, which would let the largest finite
    // double pass as infinity.
    if (std::isinf(c.expected))
        EXPECT_EQ(value, c.expected);
    else
        EXPECT_DOUBLE_EQ(value, c.expected) << '"' << c.text << '"';
}

// "12\0" and "34" are separate literals because "\034" would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumber,
    testing::Values(NumberCase{"1200F ", 6, 1200}, NumberCase{"  366M", 6, 366},
                    NumberCase{"45.3        ", 12, 45.3}, NumberCase{"05.200", 6, 5.2},
                    NumberCase{"-7x", 3, -7}, NumberCase{"+3", 2, 3},
                    NumberCase{".5", 2, 0.5}, NumberCase{"5.", 2, 5},
                    NumberCase{"1e3", 3, 1000}, NumberCase{"2e", 2, 2},
                    NumberCase{"2e+", 3, 2},
                    // no number at all reads as 0
                    NumberCase{"", 6, 0}, NumberCase{"      ", 6, 0}, NumberCase{"M", 1, 0},
                    NumberCase{"-", 1, 0}, NumberCase{".", 1, 0},
                    // only decimal numbers: no hex, no words
                    NumberCase{"0x10", 4, 0}, NumberCase{"nan", 3, 0}, NumberCase{"inf", 3, 0},
                    // never past the given length or a NUL
                    NumberCase{"123456", 3, 123}, NumberCase{"12\0" "34", 5, 12},
                    NumberCase{"05:30", 2, 5},
                    // beyond double range
                    NumberCase{"1e999", 5, HUGE_VAL}, NumberCase{"-1e999", 6, -HUGE_VAL},
                    NumberCase{"1e-999", 6, 0}, NumberCase{"0.0001e-330", 11, 0}));

struct TruncateCase {
    double value;
    int32_t expected;
};

void PrintTo(const TruncateCase &c, std::ostream *os)
{
    *os << c.value;
}

class TruncateToInt32 : public testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateToInt32, TruncatesTowardZeroWithinRange)
{
    EXPECT_EQ(truncate_to_int32(GetParam().value), GetParam().expected);
}

// NaN gives 0 and values out of range give the nearest limit; a plain cast of these would be
// undefined behaviour.
INSTANTIATE_TEST_SUITE_P(
    Values, TruncateToInt32,
    testing::Values(TruncateCase{359.9, 359}, TruncateCase{-2.7, -2}, TruncateCase{0.4, 0},
                    TruncateCase{std::numeric_limits<double>::quiet_NaN(), 0},
                    TruncateCase{1e300, INT32_MAX}, TruncateCase{-1e300, INT32_MIN},
                    TruncateCase{HUGE_VAL, INT32_MAX}, TruncateCase{-HUGE_VAL, INT32_MIN}));

TEST(SortTextRows, SortsBytesUnsignedAndOnlyTheGivenCount)
{
    // 0xC4 is negative where char is signed and would then sort before "Z"; compared as unsigned
    // it comes last.
    char rows[5][4] = {"b", "\xC4x", "Z", "a", "0"};
    sort_text_rows(rows, 4);
    EXPECT_STREQ(rows[0], "Z");
    EXPECT_STREQ(rows[1], "a");
    EXPECT_STREQ(rows[2], "b");
    EXPECT_STREQ(rows[3], "\xC4x");
    EXPECT_STREQ(rows[4], "0"); // beyond the count: untouched

    sort_text_rows(rows, 99); // more than the table: the whole table
    EXPECT_STREQ(rows[0], "0");
    EXPECT_STREQ(rows[4], "\xC4x");
}

} // namespace
