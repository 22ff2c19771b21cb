// The IGC reader: the records a flight recorder writes, the real logs, and
// every kind of damage a log can carry (reported, skipped, or refused).
#include "igc_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

using panelhost::IgcError;
using panelhost::IgcFlight;
using panelhost::parse_igc;

const std::string kData = SOURCES_TEST_DATA_DIR;

// A well-formed fix at HH:MM:SS, 51°06.070'N 6°23.988'E, 760 m.
std::string fix(const std::string &hhmmss, const std::string &tail = "")
{
    return "B" + hhmmss + "5106070N00623988EA0076000760" + tail + "\n";
}

IgcFlight parse(const std::string &text, std::string *warnings = nullptr)
{
    std::ostringstream w;
    IgcFlight f = parse_igc(text, "log.igc", w);
    if (warnings != nullptr)
        *warnings = w.str();
    return f;
}

TEST(IgcReader, FixFieldsDecoded)
{
    const IgcFlight f = parse("HFDTE180710\nB0857055106070N00623988EA0007600081\nB0857073330500S07015250WV0000000000\n");
    ASSERT_EQ(f.fixes.size(), 2u);
    const auto &a = f.fixes[0];
    EXPECT_DOUBLE_EQ(a.time_s, 8 * 3600 + 57 * 60 + 5);
    EXPECT_NEAR(a.latitude_deg, 51 + 6.070 / 60, 1e-12);
    EXPECT_NEAR(a.longitude_deg, 6 + 23.988 / 60, 1e-12);
    EXPECT_TRUE(a.valid);
    EXPECT_EQ(a.pressure_altitude_m, 76);
    EXPECT_EQ(a.gnss_altitude_m, 81);
    EXPECT_TRUE(std::isnan(a.tas_kmh));
    EXPECT_EQ(a.line, 2);
    // South and west are negative; a V fix keeps its position, not its altitude.
    const auto &b = f.fixes[1];
    EXPECT_NEAR(b.latitude_deg, -(33 + 30.5 / 60), 1e-12);
    EXPECT_NEAR(b.longitude_deg, -(70 + 15.25 / 60), 1e-12);
    EXPECT_FALSE(b.valid);
    EXPECT_TRUE(std::isnan(b.gnss_altitude_m));
    EXPECT_TRUE(std::isnan(b.pressure_altitude_m));
}

TEST(IgcReader, HeaderDateInBothForms)
{
    for (const char *header : {"HFDTE061109", "HFDTEDATE:061109,01"}) {
        const IgcFlight f = parse(std::string(header) + "\n" + fix("120000"));
        ASSERT_TRUE(f.date.has_value()) << header;
        EXPECT_EQ(f.date->day, 6);
        EXPECT_EQ(f.date->month, 11);
        EXPECT_EQ(f.date->year, 2009);
    }
}

TEST(IgcReader, ExtensionsFoundByCodeAndColumns)
{
    // TAS and VAT in other columns and order than usual; FXA ignored.
    const std::string text = "I033638FXA3943VAT4448TAS\n" + fix("120000", "007-012714774");
    std::string warnings;
    const IgcFlight f = parse(text, &warnings);
    ASSERT_EQ(f.fixes.size(), 1u) << warnings;
    EXPECT_DOUBLE_EQ(f.fixes[0].vat_ms, -1.27);
    EXPECT_DOUBLE_EQ(f.fixes[0].tas_kmh, 147.74);
    EXPECT_TRUE(std::isnan(f.fixes[0].ias_kmh));
    // IAS beside TAS, as recorders with a pitot write them.
    const IgcFlight both = parse("I023640IAS4145TAS\n" + fix("120000", "1204513077"), &warnings);
    ASSERT_EQ(both.fixes.size(), 1u) << warnings;
    EXPECT_DOUBLE_EQ(both.fixes[0].ias_kmh, 120.45);
    EXPECT_DOUBLE_EQ(both.fixes[0].tas_kmh, 130.77);
}

TEST(IgcReader, TimesPastMidnightContinueTheDay)
{
    const IgcFlight f = parse(fix("235958") + fix("000001") + fix("000003"));
    ASSERT_EQ(f.fixes.size(), 3u);
    EXPECT_DOUBLE_EQ(f.fixes[1].time_s, 86401);
    EXPECT_DOUBLE_EQ(f.fixes[2].time_s - f.fixes[0].time_s, 5);
}

// Each damaged line is skipped with FILE:LINE and a message; the fixes
// around it stay.
TEST(IgcReader, MalformedLinesReportedAndSkipped)
{
    struct Case {
        const char *name;
        std::string line;
        const char *message;
    };
    const Case cases[] = {
        {"cut line", "B1200015106070N00623", "cut short"},
        {"time not HHMMSS", "B1260015106070N00623988EA0076000760", "not HHMMSS"},
        {"latitude minutes 60", "B1200015160070N00623988EA0076000760", "latitude"},
        {"latitude hemisphere", "B1200015106070X00623988EA0076000760", "latitude"},
        {"latitude over 90", "B1200019106070N00623988EA0076000760", "latitude"},
        {"longitude letters", "B1200015106070N0062x988EA0076000760", "longitude"},
        {"longitude over 180", "B1200015106070N18123988EA0076000760", "longitude"},
        {"validity", "B1200015106070N00623988EX0076000760", "validity"},
        {"altitude", "B1200015106070N00623988EA00760007x0", "altitudes"},
        {"same time twice", "B1200005106070N00623988EA0076000760", "does not follow"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string warnings;
        const IgcFlight f = parse(fix("120000") + c.line + "\n" + fix("120002"), &warnings);
        EXPECT_EQ(f.fixes.size(), 2u);
        EXPECT_NE(warnings.find("log.igc:2: "), std::string::npos) << warnings;
        EXPECT_NE(warnings.find(c.message), std::string::npos) << warnings;
    }
}

TEST(IgcReader, ExtensionColumnsWithoutAnIRecordAreIgnoredWithAWarning)
{
    std::string warnings;
    const IgcFlight f = parse(fix("120000", "00714774") + fix("120001", "00714774"), &warnings);
    ASSERT_EQ(f.fixes.size(), 2u);
    EXPECT_TRUE(std::isnan(f.fixes[0].tas_kmh));
    EXPECT_NE(warnings.find("log.igc:1: "), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("no I record"), std::string::npos) << warnings;
    // Said once, not for every fix.
    EXPECT_EQ(warnings.find("no I record", warnings.find("no I record") + 1), std::string::npos) << warnings;
}

TEST(IgcReader, ExtensionTooWideForANumberIsDroppedAndTheFixesKept)
{
    // Twenty columns of TAS, or ten of VAT: no number the panel could use
    // (nor overflow); the extension is ignored, every fix stays.
    for (const char *record : {"I013655TAS", "I013645VAT"}) {
        SCOPED_TRACE(record);
        std::string warnings;
        const IgcFlight f =
            parse(std::string(record) + "\n" + fix("120000", "99999999999999999999") + fix("120001", "99999999999999999999"), &warnings);
        ASSERT_EQ(f.fixes.size(), 2u) << warnings;
        EXPECT_TRUE(std::isnan(f.fixes[0].tas_kmh));
        EXPECT_TRUE(std::isnan(f.fixes[0].vat_ms));
        EXPECT_NE(warnings.find("log.igc:1: I record gives"), std::string::npos) << warnings;
        EXPECT_NE(warnings.find("more than any value needs"), std::string::npos) << warnings;
    }
}

// A fix far ahead of the one before it: kept when the log goes on from it
// (a recorder that paused), skipped with FILE:LINE when it stands alone.
TEST(IgcReader, ALoneTimeJumpIsABadFixAndAPauseIsKept)
{
    struct Case {
        const char *name;
        std::string text;
        size_t fixes;
        double length_s;
        const char *warning; // "" when none
    };
    const Case cases[] = {
        {"one fix 13 h off", fix("100000") + fix("100001") + fix("230001") + fix("100002") + fix("100003"), 4, 3,
         "log.igc:3: B record time 23:00:01 jumps 780 min from 10:00:01, the next fix does not follow it; skipped"},
        {"13 h off at the end", fix("100000") + fix("100001") + fix("230001"), 2, 1,
         "log.igc:3: B record time 23:00:01 jumps 780 min from 10:00:01, the last fix of the log; skipped"},
        {"two hours' pause", fix("100000") + fix("100001") + fix("120001") + fix("120002"), 4, 7202, ""},
        {"a pause across midnight", fix("230000") + fix("013000") + fix("013001"), 3, 9001, ""},
        {"midnight", fix("235958") + fix("000001") + fix("000003"), 3, 5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string warnings;
        const IgcFlight f = parse(c.text, &warnings);
        ASSERT_EQ(f.fixes.size(), c.fixes) << warnings;
        EXPECT_DOUBLE_EQ(f.fixes.back().time_s - f.fixes.front().time_s, c.length_s);
        if (c.warning[0] == '\0')
            EXPECT_EQ(warnings, "");
        else
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }
}

TEST(IgcReader, ControlBytesOfTheLogAreEscapedInWarnings)
{
    std::string warnings;
    parse(fix("120000") + "B1200015106070N0062\x1b[2J\x07" "988EA0076000760\n" + fix("120002"), &warnings);
    EXPECT_NE(warnings.find("log.igc:2: B record longitude '0062\\x1B[2J\\x07"), std::string::npos) << warnings;
    for (const char c : warnings)
        EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)) << static_cast<int>(c);
}

TEST(IgcReader, EndlessFileStopsAtTheSizeLimitOrWhenAskedTo)
{
    std::ostringstream warnings;
    try {
        panelhost::read_igc("/dev/zero", warnings);
        ADD_FAILURE() << "no error";
    } catch (const IgcError &e) {
        EXPECT_EQ(std::string(e.what()), "/dev/zero: larger than 256 MB; not a flight the panel can replay");
    }
    int pieces = 0;
    try {
        panelhost::read_igc("/dev/zero", warnings, [&] { return ++pieces == 3; });
        ADD_FAILURE() << "no error";
    } catch (const IgcError &e) {
        EXPECT_EQ(std::string(e.what()), "/dev/zero: reading stopped");
    }
    EXPECT_EQ(pieces, 3);
}

TEST(IgcReader, FixCutBeforeItsDeclaredExtensionIsSkipped)
{
    std::string warnings;
    const IgcFlight f = parse("I014246TAS\n" + fix("120000", "00000014774") + fix("120001", "00000"), &warnings);
    EXPECT_EQ(f.fixes.size(), 1u);
    EXPECT_NE(warnings.find("log.igc:3: B record cut short before its TAS"), std::string::npos) << warnings;
}

TEST(IgcReader, LogsWithoutAFlightAreRefused)
{
    struct Case {
        const char *name;
        std::string text;
        const char *message;
    };
    const Case cases[] = {
        {"empty", "", "log.igc: no usable fix"},
        {"headers only", "AXXX\nHFDTE010203\n", "log.igc: no usable fix"},
        {"only damaged fixes", "B12\nBxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n", "log.igc: no usable fix"},
        {"time runs back a minute", fix("120000") + fix("120100") + fix("120000"),
         "log.igc:3: time 12:00:00 runs back from 12:01:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream warnings;
        try {
            parse_igc(c.text, "log.igc", warnings);
            ADD_FAILURE() << "no error";
        } catch (const IgcError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A few seconds back is a recorder's hiccup: the fix is skipped.
    EXPECT_EQ(parse(fix("120000") + fix("120004") + fix("120002") + fix("120006")).fixes.size(), 3u);
}

TEST(IgcReader, WarningsAreBoundedAndCounted)
{
    std::string text = fix("120000");
    for (int i = 0; i < 100; ++i)
        text += "B12\n";
    std::string warnings;
    parse(text, &warnings);
    EXPECT_NE(warnings.find("log.igc:21: "), std::string::npos);
    EXPECT_EQ(warnings.find("log.igc:22: "), std::string::npos);
    EXPECT_NE(warnings.find("log.igc: 80 more malformed lines skipped"), std::string::npos) << warnings;
}

TEST(IgcReader, FileWithoutLineEndsAndHugeLines)
{
    testsupport::TempFolder folder;
    // A line of 1 MB between two fixes, and a last line with no line end.
    folder.write("big.igc", fix("120000") + std::string(1 << 20, 'L') + "\n" + fix("120001") +
                                "B1200025106070N00623988EA0076000760");
    std::ostringstream warnings;
    const IgcFlight f = panelhost::read_igc((folder.path() / "big.igc").string(), warnings);
    EXPECT_EQ(f.fixes.size(), 3u);
    EXPECT_NE(warnings.str().find(":2: line longer than"), std::string::npos) << warnings.str();
    EXPECT_THROW(panelhost::read_igc((folder.path() / "missing.igc").string(), warnings), IgcError);
}

TEST(IgcReader, RealLogs)
{
    if (!std::filesystem::exists(kData + "/apf-bug554.igc"))
        GTEST_SKIP() << "real data not found in " << kData;
    std::ostringstream warnings;
    const IgcFlight apf = panelhost::read_igc(kData + "/apf-bug554.igc", warnings);
    EXPECT_EQ(apf.fixes.size(), 4872u);
    EXPECT_EQ(apf.date->year, 2010);
    EXPECT_NEAR(apf.fixes.front().latitude_deg, 51 + 6.070 / 60, 1e-9);
    EXPECT_NEAR(apf.fixes.back().time_s - apf.fixes.front().time_s, 2 * 3600 + 49 * 60, 120);

    const IgcFlight nz = panelhost::read_igc(kData + "/new_zealand.igc", warnings);
    EXPECT_EQ(nz.fixes.size(), 5367u);
    EXPECT_EQ(warnings.str(), "");
    // The log runs over midnight UTC (23:48 to the next morning).
    EXPECT_GT(nz.fixes.back().time_s, 86400);
    // TAS agrees with the speed between fixes within a wind's worth; over
    // windows of ten fixes the altitude's rate follows VAT one to one (a
    // least-squares slope near 1: VAT is in cm/s, not dm/s or knots).
    int compared = 0;
    double sxy = 0, sxx = 0, sx = 0, sy = 0;
    for (size_t i = 10; i < nz.fixes.size(); i += 10) {
        const auto &a = nz.fixes[i - 10], &p = nz.fixes[i - 1], &b = nz.fixes[i];
        const double dt = b.time_s - a.time_s;
        const double north = (b.latitude_deg - p.latitude_deg) * 111120;
        const double east = (b.longitude_deg - p.longitude_deg) * 111120 * std::cos(p.latitude_deg * M_PI / 180);
        if (b.tas_kmh < 60)
            continue;
        EXPECT_NEAR(b.tas_kmh, std::hypot(north, east) / (b.time_s - p.time_s) * 3.6, 80) << "line " << b.line;
        double vat = 0;
        for (size_t k = i - 10; k < i; ++k)
            vat += nz.fixes[k].vat_ms / 10;
        const double climb = (b.gnss_altitude_m - a.gnss_altitude_m) / dt;
        sx += vat, sy += climb, sxy += vat * climb, sxx += vat * vat;
        ++compared;
    }
    ASSERT_GT(compared, 300);
    const double slope = (sxy - sx * sy / compared) / (sxx - sx * sx / compared);
    EXPECT_NEAR(slope, 1.0, 0.2);
}

// IAS and TAS carry whole km/h in their first three digits, decimals in
// any further ones, whatever width the I record gives them.
TEST(IgcReader, AirspeedExtensionOfEveryWidth)
{
    struct Case {
        const char *i_record, *tail;
        double ias_kmh, tas_kmh;
    } cases[] = {
        {"I013638IAS", "092", 92.0, NAN},
        {"I013638IAS", "162", 162.0, NAN},
        {"I013639TAS", "1234", NAN, 123.4},
        {"I013640TAS", "09876", NAN, 98.76},
        {"I013640IAS", "12045", 120.45, NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.i_record) + " " + c.tail);
        std::string warnings;
        const IgcFlight f = parse(std::string(c.i_record) + "\n" + fix("120000", c.tail), &warnings);
        ASSERT_EQ(f.fixes.size(), 1u) << warnings;
        EXPECT_EQ(std::isnan(c.ias_kmh), std::isnan(f.fixes[0].ias_kmh));
        EXPECT_EQ(std::isnan(c.tas_kmh), std::isnan(f.fixes[0].tas_kmh));
        if (!std::isnan(c.ias_kmh)) {
            EXPECT_NEAR(f.fixes[0].ias_kmh, c.ias_kmh, 1e-9);
        }
        if (!std::isnan(c.tas_kmh)) {
            EXPECT_NEAR(f.fixes[0].tas_kmh, c.tas_kmh, 1e-9);
        }
    }
}

// The I records recorders write, with a B record's extension bytes as they
// write them: the airspeed read where each puts it, at its width.
TEST(IgcReader, LoggersIRecords)
{
    struct Case {
        const char *what, *i_record, *tail;
        double ias_kmh, tas_kmh, accuracy_m = NAN;
    } cases[] = {
        {"fix accuracy, engine noise, five-digit TAS and more",
         "I083638FXA3941ENL4246TAS4751GSP5254TRT5559VAT6063OAT6467ACZ", "0050121234509876090-012000250103", NAN,
         123.45, 5},
        {"new_zealand.igc's record", "I083638FXA3941ENL4246TAS4751GSP5254HDT5557TRT5862VAT6366OAT",
         "0060041064510360179000000100019", NAN, 106.45, 6},
        {"fix accuracy, satellites, three-digit IAS", "I033638FXA3940SIU4143IAS", "00208092", 92, NAN, 2},
        {"three-digit IAS beside five-digit TAS", "I033638FXA3941IAS4246TAS", "00316217310", 162, 173.10, 3},
        {"four-digit TAS, engine noise after it", "I023639TAS4042ENL", "1207015", NAN, 120.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string warnings;
        const IgcFlight f = parse(std::string(c.i_record) + "\n" + fix("120000", c.tail), &warnings);
        ASSERT_EQ(f.fixes.size(), 1u) << warnings;
        EXPECT_EQ(warnings, "");
        EXPECT_EQ(std::isnan(c.ias_kmh), std::isnan(f.fixes[0].ias_kmh));
        EXPECT_EQ(std::isnan(c.tas_kmh), std::isnan(f.fixes[0].tas_kmh));
        if (!std::isnan(c.ias_kmh)) {
            EXPECT_NEAR(f.fixes[0].ias_kmh, c.ias_kmh, 1e-9);
        }
        if (!std::isnan(c.tas_kmh)) {
            EXPECT_NEAR(f.fixes[0].tas_kmh, c.tas_kmh, 1e-9);
        }
        // The fix accuracy, which weighs the fix in the replay's track.
        EXPECT_EQ(std::isnan(c.accuracy_m), std::isnan(f.fixes[0].accuracy_m));
        if (!std::isnan(c.accuracy_m)) {
            EXPECT_EQ(f.fixes[0].accuracy_m, c.accuracy_m);
        }
    }
}

// A flight of `seconds` fixes going north at about 100 km/h (15
// thousandths of a minute of latitude a second), each with `tail`.
std::string flying_north(int seconds, const std::string &i_record, const std::string &tail)
{
    std::string text = i_record + "\n";
    for (int k = 0; k < seconds; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "B12%02d%02d%02d%05dN00623988EA0076000760%s\n", k / 60, k % 60,
                      51 + (6070 + 15 * k) / 60000, (6070 + 15 * k) % 60000, tail.c_str());
        text += line;
    }
    return text;
}

// An airspeed no flying glider shows is named with its file and columns
// and dropped (the panel then derives it); a plausible one is kept, and so
// is any airspeed of a log too short to judge or standing on the ground.
TEST(IgcReader, ImplausibleAirspeedReportedAndDropped)
{
    struct Case {
        const char *what;
        std::string text;
        bool dropped;
    } cases[] = {
        {"IAS of about 1 km/h in flight", flying_north(120, "I013640IAS", "00102"), true},
        {"TAS of 0 km/h in flight", flying_north(120, "I013638TAS", "000"), true},
        {"IAS of 95 km/h in flight", flying_north(120, "I013638IAS", "095"), false},
        {"too short a flight to judge", flying_north(20, "I013640IAS", "00102"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string warnings;
        const IgcFlight f = parse(c.text, &warnings);
        ASSERT_GE(f.fixes.size(), 20u) << warnings;
        const double ias = f.fixes[10].ias_kmh, tas = f.fixes[10].tas_kmh;
        if (c.dropped) {
            EXPECT_TRUE(std::isnan(ias) && std::isnan(tas));
            EXPECT_NE(warnings.find("log.igc: "), std::string::npos) << warnings;
            EXPECT_NE(warnings.find(" extension (bytes 36-"), std::string::npos) << warnings;
            EXPECT_NE(warnings.find("not an airspeed"), std::string::npos) << warnings;
        } else {
            EXPECT_FALSE(std::isnan(ias) && std::isnan(tas));
            EXPECT_EQ(warnings, "");
        }
    }
    // Standing on the ground, a recorder reads 0 km/h: nothing to report.
    std::string ground = "I013638IAS\n";
    for (int k = 0; k < 200; ++k) {
        char hhmmss[8];
        std::snprintf(hhmmss, sizeof hhmmss, "12%02d%02d", k / 60, k % 60);
        ground += fix(hhmmss, "000");
    }
    std::string warnings;
    EXPECT_EQ(parse(ground, &warnings).fixes[50].ias_kmh, 0);
    EXPECT_EQ(warnings, "");
}

} // namespace
