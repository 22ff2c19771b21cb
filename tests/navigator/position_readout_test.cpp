// The own position, altitude and unit system read from the host.
#include "nav_solution.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kMetresPerMinuteOfLatitude = 1852.175925953;
constexpr double kHostUnitsPerMinuteOfLongitude = 13031248921.78;

class PositionReadout : public testing::Test {
protected:
    // Variables a test does not set are served as 0.0, so each test sets just the ones it is
    // about.
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
    }
};

TEST_F(PositionReadout, ReadsItsFourVariablesInOrder)
{
    read_position();
    // Compares the whole log, so an extra, missing or repeated lookup fails as well as a changed
    // order.
    EXPECT_EQ(test_host::lookup_log(), (std::vector<int32_t>{71, 72, 73, 335}));
}

struct LatitudeCase {
    double minutes; // north positive
    const char *text;
};

// Without this, gtest would dump the raw bytes of the struct, including a pointer that can differ
// from run to run. It is found by argument-dependent lookup and so must stay in the namespace of
// its type.
void PrintTo(const LatitudeCase &c, std::ostream *os)
{
    *os << c.minutes;
}

class LatitudeReadout : public PositionReadout,
                        public testing::WithParamInterface<LatitudeCase> {};

TEST_P(LatitudeReadout, GivesMinutesAndText)
{
    const LatitudeCase &c = GetParam();
    test_host::set_value(71, c.minutes * kMetresPerMinuteOfLatitude);
    read_position();
    EXPECT_NEAR(nav.latitude_min, c.minutes, 1e-9);
    EXPECT_STREQ(latitude_text, c.text);
}

// Degrees take three columns and the sign shows only as the letter: 3125.2 is 52 * 60 + 5.2, and
// -0.5 keeps its S although the degrees are 0. Zero counts as north.
INSTANTIATE_TEST_SUITE_P(
    Values, LatitudeReadout,
    testing::Values(LatitudeCase{3125.2, " 52:05.20 N"}, LatitudeCase{-3125.2, " 52:05.20 S"},
                    LatitudeCase{0, "  0:00.00 N"},
                    // 59.995 minutes past a degree show as the next degree
                    LatitudeCase{60 * 52 + 59.995, " 53:00.00 N"},
                    LatitudeCase{60 * 52 + 59.98, " 52:59.98 N"},
                    LatitudeCase{-0.5, "  0:00.50 S"}));

struct LongitudeCase {
    // The host counts 0 to 21600 minutes eastward, while nav.longitude_min is signed: 21599
    // becomes 21599 - 21600 = -1, one minute west.
    double turn_minutes; // eastward over the full turn
    double longitude_min;
    const char *text;
};

void PrintTo(const LongitudeCase &c, std::ostream *os)
{
    *os << c.turn_minutes;
}

class LongitudeReadout : public PositionReadout,
                         public testing::WithParamInterface<LongitudeCase> {};

TEST_P(LongitudeReadout, GivesMinutesAndText)
{
    const LongitudeCase &c = GetParam();
    test_host::set_value(72, c.turn_minutes * kHostUnitsPerMinuteOfLongitude);
    read_position();
    EXPECT_NEAR(nav.longitude_min, c.longitude_min, 1e-9);
    EXPECT_STREQ(longitude_text, c.text);
}

// Exactly half a turn falls on the west side, so 10800 gives -10800 and W, while 10799.5 is still
// east.
INSTANTIATE_TEST_SUITE_P(
    Values, LongitudeReadout,
    testing::Values(LongitudeCase{307.1, 307.1, "  5:07.10 E"},
                    LongitudeCase{21599, -1, "  0:01.00 W"},
                    LongitudeCase{10800, -10800, "180:00.00 W"},
                    LongitudeCase{10799.5, 10799.5, "179:59.50 E"},
                    LongitudeCase{10800.5, -10799.5, "179:59.50 W"},
                    LongitudeCase{0, 0, "  0:00.00 E"}));

struct AltitudeCase {
    // Served as variable 335: 0 and 1 give feet, 2 gives metres.
    double units;
    double metres;
    const char *text;
};

void PrintTo(const AltitudeCase &c, std::ostream *os)
{
    *os << c.units;
}

class AltitudeReadout : public PositionReadout,
                        public testing::WithParamInterface<AltitudeCase> {};

TEST_P(AltitudeReadout, FollowsTheUnitSystem)
{
    const AltitudeCase &c = GetParam();
    test_host::set_value(335, c.units);
    test_host::set_value(73, c.metres);
    read_position();
    EXPECT_EQ(nav.units, static_cast<int32_t>(c.units));
    EXPECT_STREQ(altitude_text, c.text);
}

// The host delivers metres in every case; 304.8 m is 1000 ft, and 30480 m would be 100000 ft. Each
// text is four fixed blanks and a number at least five columns wide, so 1000 shows as four blanks
// plus " 1000".
INSTANTIATE_TEST_SUITE_P(
    Values, AltitudeReadout,
    testing::Values(AltitudeCase{0, 30480, "    99999 ft"}, // 100000 ft clamped
                    AltitudeCase{1, 30480, "    99999 ft"},
                    AltitudeCase{2, 30480, "    30480 m"},
                    AltitudeCase{2, 1000.4, "     1000 m"},
                    AltitudeCase{2, -50, "      -50 m"},   // no lower limit
                    AltitudeCase{1, 304.8, "     1000 ft"},
                    AltitudeCase{2.9, 12, "       12 m"},  // units truncated
                    AltitudeCase{3, 12, "       12"}));    // no suffix

// Whatever the host delivers, every text stays inside its buffer and no
// conversion misbehaves (the sanitizer build checks the latter).
struct WildCase {
    double latitude;
    double longitude;
    double altitude;
    double units;
};

void PrintTo(const WildCase &c, std::ostream *os)
{
    *os << c.latitude;
}

class WildHostValues : public PositionReadout, public testing::WithParamInterface<WildCase> {};

TEST_P(WildHostValues, StayInsideTheTexts)
{
    const WildCase &c = GetParam();
    test_host::set_value(71, c.latitude);
    test_host::set_value(72, c.longitude);
    test_host::set_value(73, c.altitude);
    test_host::set_value(335, c.units);
    read_position();
    // strnlen() stops at the array's end and returns its full size when there is no terminator, so
    // "less than" proves one is inside. strlen() could read past the array.
    EXPECT_LT(strnlen(latitude_text, sizeof latitude_text), sizeof latitude_text);
    EXPECT_LT(strnlen(longitude_text, sizeof longitude_text), sizeof longitude_text);
    EXPECT_LT(strnlen(altitude_text, sizeof altitude_text), sizeof altitude_text);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Converting a NaN, an infinity or a number too large for the integer type is undefined in C++, so
// such values have to be caught before any cast.
INSTANTIATE_TEST_SUITE_P(
    Values, WildHostValues,
    testing::Values(WildCase{1e300, 1e300, -1e300, 2}, WildCase{-1e300, -1e300, 1e300, 0},
                    WildCase{kNaN, kNaN, kNaN, kNaN}, WildCase{kInf, kInf, -kInf, kInf},
                    WildCase{-kInf, -kInf, kInf, -kInf}, WildCase{1e12, -5e20, -1e9, 1e10}));

TEST_F(PositionReadout, HugeAltitudeBelowZeroIsCutToItsText)
{
    test_host::set_value(335, 2);
    test_host::set_value(73, -1e300);
    read_position();
    // The number needs 301 digits, so the text fills the array up to the terminator in its last
    // byte. The four fixed blanks still come first, then the sign and the leading 1.
    EXPECT_EQ(strlen(altitude_text), sizeof altitude_text - 1);
    EXPECT_EQ(std::string(altitude_text).substr(0, 6), "    -1");
}

} // namespace
