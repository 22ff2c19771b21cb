// The IGC log a live session leaves, read back by the host's own reader:
// positions to the log's resolution, negative altitudes and sink, the TAS
// and VAT extensions, one fix a second, and the day running on past midnight.
#include "igc_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "igc_reader.h"

namespace {

using namespace panelhost;

TEST(IgcRecorder, WhatItWritesReadsBack)
{
    std::ostringstream log;
    IgcRecorder recorder(log);
    const UtcDate date{2026, 12, 31};
    struct Sample {
        double seconds_of_day, latitude, longitude, altitude, tas_kt, vat_ms;
        bool written;
    };
    const Sample samples[] = {
        {86398.2, -45.123456, 170.987654, -12, 50, -2.54, true},
        {86398.7, -45.1235, 170.9877, -11, 50, -2.5, false}, // the same second
        {86399.1, -45.1236, 170.9878, 5, 51, 0.31, true},
        {86400.4, -45.1237, -0.0001, 12345, 52, 12.5, true}, // past midnight, west of Greenwich
    };
    for (const Sample &s : samples) {
        AircraftState state;
        state.latitude_deg = s.latitude;
        state.longitude_deg = s.longitude;
        state.altitude_m = s.altitude;
        EXPECT_EQ(recorder.fix(date, s.seconds_of_day, state, s.tas_kt, s.vat_ms), s.written) << s.seconds_of_day;
    }
    AircraftState nowhere;
    EXPECT_FALSE(recorder.fix(date, 86402, nowhere, 50, 0)) << "no position, no fix";

    std::ostringstream warnings;
    const IgcFlight f = parse_igc(log.str(), "flight.igc", warnings);
    EXPECT_EQ(warnings.str(), "");
    ASSERT_TRUE(f.date.has_value());
    EXPECT_EQ(f.date->day, 31);
    EXPECT_EQ(f.date->month, 12);
    EXPECT_EQ(f.date->year, 2026);
    ASSERT_EQ(f.fixes.size(), 3u);
    const Sample *written[] = {&samples[0], &samples[2], &samples[3]};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Sample &s = *written[k];
        EXPECT_DOUBLE_EQ(f.fixes[k].time_s, std::floor(s.seconds_of_day));
        EXPECT_NEAR(f.fixes[k].latitude_deg, s.latitude, 1e-5);
        EXPECT_NEAR(f.fixes[k].longitude_deg, s.longitude, 1e-5);
        EXPECT_DOUBLE_EQ(f.fixes[k].gnss_altitude_m, s.altitude);
        EXPECT_NEAR(f.fixes[k].tas_kmh, s.tas_kt * 1.852, 0.01);
        EXPECT_NEAR(f.fixes[k].vat_ms, s.vat_ms, 0.005);
    }
    EXPECT_EQ(log.str().find("\nG"), std::string::npos);
}

} // namespace

namespace {

using namespace panelhost;

// Values far past the B record's fields: clamped to the field's ends, not
// rounded into a long first (where they overflow).
TEST(IgcRecorder, AbsurdValuesClampToTheirFields)
{
    struct Case {
        double altitude_m, tas_kt, vat_ms;
        const char *altitude_field, *tas_field, *vat_field;
    };
    const Case cases[] = {
        {1e308, 1e300, 1e300, "9999999999", "99999", "99999"},
        {-1e308, -1e300, -1e300, "-9999-9999", "00000", "-9999"},
        {1e19, 1e17, -1e17, "9999999999", "99999", "-9999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.altitude_m);
        std::ostringstream log;
        IgcRecorder recorder(log);
        AircraftState state;
        state.latitude_deg = 51;
        state.longitude_deg = 6;
        state.altitude_m = c.altitude_m;
        ASSERT_TRUE(recorder.fix({2026, 12, 14}, 3600, state, c.tas_kt, c.vat_ms));
        const std::string text = log.str();
        const size_t b = text.find("\r\nB");
        ASSERT_NE(b, std::string::npos);
        const std::string record = text.substr(b + 2, text.find("\r\n", b + 2) - b - 2);
        // B HHMMSS DDMMmmmN DDDMMmmmE A PPPPP GGGGG TAS VAT
        ASSERT_EQ(record.size(), 35u + 10u) << record;
        EXPECT_EQ(record.substr(25, 10), c.altitude_field) << record;
        EXPECT_EQ(record.substr(35, 5), c.tas_field) << record;
        EXPECT_EQ(record.substr(40, 5), c.vat_field) << record;
    }
}

} // namespace
