// The simulators' readers on their own: X-Plane's RREF and BECN packets,
// Condor's UDP datagrams and NMEA dialect, gpsd's JSON reports, and the
// live source playing LXWP0's six vario readings over their second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "condor_text.h"
#include "condor_udp.h"
#include "feed_address.h"
#include "gpsd_json.h"
#include "live_source.h"
#include "nmea_sentences.h"
#include "nmea_text.h"
#include "xplane_packet.h"

namespace {

using panelhost::AircraftState;
using livetest::nmea;
namespace xp = panelhost::xplane;

constexpr double kKtPerMs = 3600.0 / 1852.0;

// An RREF answer: the label with `fifth`, then (index, value) pairs.
std::string rref_answer(const std::vector<std::pair<int32_t, float>> &pairs, char fifth = ',')
{
    std::string s = "RREF";
    s += fifth;
    for (const auto &[index, value] : pairs) {
        char bytes[8];
        std::memcpy(bytes, &index, 4); // the test machine is little-endian, as X-Plane's packets are
        std::memcpy(bytes + 4, &value, 4);
        s.append(bytes, 8);
    }
    return s;
}

bool read(const std::string &packet, xp::Values &values)
{
    return xp::read_rref(reinterpret_cast<const uint8_t *>(packet.data()), packet.size(), values);
}

TEST(XplanePackets, SubscriptionRequestIsTheDocumentedStruct)
{
    const auto r = xp::rref_request(20, 7, "sim/cockpit2/gauges/indicators/slip_deg");
    ASSERT_EQ(r.size(), 413u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data()), 5), std::string("RREF\0", 5));
    EXPECT_EQ(r[5], 20);
    EXPECT_EQ(r[6] | r[7] | r[8], 0);
    EXPECT_EQ(r[9], 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.data() + 13)), "sim/cockpit2/gauges/indicators/slip_deg");
    for (size_t i = 13 + 39; i < r.size(); ++i)
        ASSERT_EQ(r[i], 0) << "byte " << i;
    // A path longer than the field keeps its terminating NUL.
    const auto cut = xp::rref_request(0, 1, std::string(500, 'x'));
    EXPECT_EQ(cut[412], 0);
    EXPECT_EQ(cut[411], 'x');
}

TEST(XplanePackets, AnswersOfBothVersionsAndBadOnes)
{
    xp::Values values;
    // X-Plane 11 labels its answers "RREF,", some builds of 12 "RREF\0".
    ASSERT_TRUE(read(rref_answer({{xp::kLatitude, 47.25f}, {xp::kLongitude, 8.5f}}), values));
    ASSERT_TRUE(read(rref_answer({{xp::kElevation, 1200.0f}, {999, 5.0f}}, '\0'), values));
    EXPECT_FLOAT_EQ(values.v[xp::kLatitude], 47.25f);
    EXPECT_FLOAT_EQ(values.v[xp::kElevation], 1200.0f);

    const xp::Values before = values;
    struct Case {
        const char *what;
        std::string packet;
    } bad[] = {
        {"half a pair", rref_answer({{xp::kLatitude, 1.0f}}).substr(0, 9)},
        {"another label", "DATA*" + rref_answer({{xp::kLatitude, 1.0f}}).substr(5)},
        {"a NaN", rref_answer({{xp::kLatitude, 1.0f}, {xp::kElevation, std::nanf("")}})},
        {"an infinity", rref_answer({{xp::kVerticalMs, INFINITY}})},
        {"too short", "RRE"},
        {"too long", rref_answer(std::vector<std::pair<int32_t, float>>(200, {0, 1.0f}))},
        // Finite but absurd: each would poison the vario's filters.
        {"an elevation of 3e38 m", rref_answer({{xp::kLatitude, 1.0f}, {xp::kElevation, 3e38f}})},
        {"an IAS of 1e30 kt", rref_answer({{xp::kLatitude, 1.0f}, {xp::kIndicatedKt, 1e30f}})},
        {"a climb of 1e6 m/s", rref_answer({{xp::kVerticalMs, 1e6f}})},
        {"a latitude of 91", rref_answer({{xp::kLatitude, 91.0f}})},
        {"a negative running time", rref_answer({{xp::kRunningTimeS, -5.0f}})},
    };
    for (const Case &c : bad) {
        EXPECT_FALSE(read(c.packet, values)) << c.what;
        EXPECT_EQ(values.v[xp::kLatitude], before.v[xp::kLatitude]) << c.what << " changed the values";
    }
}

TEST(XplanePackets, StateOfTheValuesWithTheWindFromTheVelocities)
{
    xp::Values values;
    AircraftState s;
    EXPECT_FALSE(xp::state_from_values(values, s)) << "no position yet";
    values.v[xp::kLatitude] = 46.5;
    values.v[xp::kLongitude] = 7.25;
    values.v[xp::kElevation] = 1850;
    values.v[xp::kIndicatedKt] = 52;
    values.v[xp::kTrueMs] = 30;
    values.v[xp::kVerticalMs] = 2.5;
    values.v[xp::kTurnDegps] = -9;
    values.v[xp::kSlipDeg] = 4;
    // Heading north at 30 m/s through the air, drifting east: over the
    // ground 30 north and 10 east, so the wind blows east at 10 m/s, from
    // the west (270).
    values.v[xp::kHeadingDeg] = 0;
    values.v[xp::kGroundSpeedMs] = std::hypot(30.0, 10.0);
    values.v[xp::kTrackDeg] = std::atan2(10.0, 30.0) * 180 / M_PI;
    values.v[xp::kRunningTimeS] = 321;
    ASSERT_TRUE(xp::state_from_values(values, s));
    EXPECT_DOUBLE_EQ(s.latitude_deg, 46.5);
    EXPECT_DOUBLE_EQ(s.altitude_m, 1850);
    EXPECT_DOUBLE_EQ(s.indicated_airspeed_kt, 52);
    EXPECT_NEAR(s.true_airspeed_kt, 30 * kKtPerMs, 1e-9);
    EXPECT_DOUBLE_EQ(s.vertical_speed_ms, 2.5);
    EXPECT_DOUBLE_EQ(s.turn_rate_degps, -9);
    EXPECT_DOUBLE_EQ(s.slip, 0.5);
    EXPECT_NEAR(s.wind_speed_kt, 10 * kKtPerMs, 1e-9);
    EXPECT_NEAR(s.wind_from_deg, 270, 1e-9);
    EXPECT_DOUBLE_EQ(s.sim_time_s, 321);
    // The ball stops at the tube's end.
    values.v[xp::kSlipDeg] = -40;
    ASSERT_TRUE(xp::state_from_values(values, s));
    EXPECT_DOUBLE_EQ(s.slip, -1);
}

TEST(XplanePackets, BeaconsOfEachMinorVersion)
{
    for (int minor : {1, 2}) {
        SCOPED_TRACE("minor " + std::to_string(minor));
        xp::Beacon sent;
        sent.major = 1;
        sent.minor = minor;
        sent.host_id = 1;
        sent.version = minor == 1 ? 113000 : 120100;
        sent.role = 1;
        sent.port = 49010;
        sent.computer_name = "sim-pc";
        sent.raknet_port = minor == 2 ? 49010 : 0;
        const std::string bytes = xp::beacon_bytes(sent);
        EXPECT_EQ(bytes.size(), 5 + 2 + 12 + 2 + 7 + (minor == 2 ? 2u : 0u));
        xp::Beacon got;
        ASSERT_TRUE(xp::read_beacon(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), got));
        EXPECT_EQ(got.version, sent.version);
        EXPECT_EQ(got.port, 49010);
        EXPECT_EQ(got.computer_name, "sim-pc");
        EXPECT_EQ(got.raknet_port, sent.raknet_port);
        // Cut before the name's end, or with another major version: not a beacon.
        EXPECT_FALSE(xp::read_beacon(reinterpret_cast<const uint8_t *>(bytes.data()), 23, got));
        std::string other = bytes;
        other[5] = 2;
        EXPECT_FALSE(xp::read_beacon(reinterpret_cast<const uint8_t *>(other.data()), other.size(), got));
    }
}

using livetest::kCondorDatagram;

TEST(CondorUdp, ReadsTheInstrumentsOfItsTable)
{
    AircraftState s;
    s.latitude_deg = 45; // from the NMEA port: kept
    panelhost::CondorUdpFields fields;
    std::string reason;
    ASSERT_TRUE(panelhost::read_condor_udp(kCondorDatagram, s, fields, reason)) << reason;
    EXPECT_EQ(fields.known, 35);
    EXPECT_EQ(fields.unknown, 0);
    EXPECT_DOUBLE_EQ(s.latitude_deg, 45);
    EXPECT_DOUBLE_EQ(s.sim_time_s, 13.5 * 3600);
    // Condor's `airspeed` is the true airspeed; `evario` (the speed
    // command in SC mode) is no vario the panel shows.
    EXPECT_NEAR(s.true_airspeed_kt, 30.5 * kKtPerMs, 1e-9);
    EXPECT_TRUE(std::isnan(s.indicated_airspeed_kt));
    EXPECT_DOUBLE_EQ(s.pressure_altitude_m, 1505.3);
    EXPECT_DOUBLE_EQ(s.vertical_speed_ms, 1.25);
    EXPECT_TRUE(fields.vario);
    EXPECT_TRUE(std::isnan(s.te_vario_ms));
    EXPECT_NEAR(s.turn_rate_degps, 0.2 * 180 / M_PI, 1e-9);
    EXPECT_DOUBLE_EQ(s.slip, -0.2);
    EXPECT_NEAR(fields.bank_deg, 0.5 * 180 / M_PI, 1e-9);

    // The same pairs separated by ';', a key a newer Condor may add, and a
    // last pair without its line end.
    AircraftState t;
    ASSERT_TRUE(panelhost::read_condor_udp("airspeed=20;evario=-1.5;spoilers=0.3;vario=-2", t, fields, reason));
    EXPECT_TRUE(std::isnan(t.te_vario_ms));
    EXPECT_DOUBLE_EQ(t.vertical_speed_ms, -2);
    EXPECT_EQ(fields.known, 3);
    EXPECT_EQ(fields.unknown, 1);
    // Without `vario`, the datagram says so (LXWP0's stays on the needle).
    AircraftState u;
    ASSERT_TRUE(panelhost::read_condor_udp("airspeed=20;evario=3", u, fields, reason));
    EXPECT_FALSE(fields.vario);
    EXPECT_TRUE(std::isnan(u.vertical_speed_ms) && std::isnan(u.te_vario_ms));
}

TEST(CondorUdp, RejectsBadDatagramsWhole)
{
    const char *bad[] = {
        "airspeed=30\r\nvario\r\n",          // no '='
        "airspeed=30\r\nvario=fast\r\n",     // text
        "airspeed=30\r\nvario=nan\r\n",      // not finite
        "airspeed=30\r\nturnrate=1e9\r\n",   // out of range
        "spoilers=1\r\n",                    // no key of the table
        "",                                  // nothing
    };
    for (const char *datagram : bad) {
        AircraftState s;
        panelhost::CondorUdpFields fields;
        std::string reason;
        EXPECT_FALSE(panelhost::read_condor_udp(datagram, s, fields, reason)) << datagram;
        EXPECT_FALSE(reason.empty() && std::string(datagram).size() > 0);
        EXPECT_TRUE(std::isnan(s.true_airspeed_kt)) << datagram << ": a rejected datagram changed the state";
    }
}

TEST(CondorNmea, WindTurnedForVersionsBeforeThreeAndAirspeedIsTrue)
{
    // Condor's LXWP0: one vario reading, the others empty.
    const std::string lxwp0 = nmea("LXWP0,Y,120.0,1500.0,1.50,,,,,,239,90,18.52");
    struct Case {
        bool condor;
        int version;
        double wind_from;
    } cases[] = {{false, 0, 90}, {true, 1, 270}, {true, 2, 270}, {true, 3, 90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condor ? "condor " + std::to_string(c.version) : std::string("plain LX"));
        panelhost::NmeaDialect dialect;
        dialect.condor = c.condor;
        dialect.condor_version = c.version;
        AircraftState s;
        panelhost::VarioSamples samples;
        ASSERT_EQ(panelhost::read_nmea_sentence(lxwp0, s, dialect, &samples), panelhost::NmeaResult::kUsed);
        EXPECT_DOUBLE_EQ(s.wind_from_deg, c.wind_from);
        EXPECT_NEAR(s.wind_speed_kt, 10, 1e-9);
        EXPECT_DOUBLE_EQ(s.vertical_speed_ms, 1.5);
        EXPECT_EQ(samples.count, 1);
        // LX instruments send the indicated airspeed; Condor the true one.
        EXPECT_NEAR(c.condor ? s.true_airspeed_kt : s.indicated_airspeed_kt, 120 / 1.852, 1e-9);
        EXPECT_TRUE(std::isnan(c.condor ? s.indicated_airspeed_kt : s.true_airspeed_kt));
    }
}

TEST(LxVario, SixReadingsPlayOverTheSecondAfterTheSentence)
{
    panelhost::LiveSource source(panelhost::LiveProtocol::kNmea);
    const auto t0 = panelhost::LiveSource::Clock::now();
    const auto at = [t0](double s) {
        return t0 + std::chrono::duration_cast<panelhost::LiveSource::Clock::duration>(std::chrono::duration<double>(s));
    };
    source.take_line(nmea("LXWP0,Y,100.0,1500.0,0.5,1.0,1.5,2.0,2.5,3.0,239,90,18.52"), t0);
    std::vector<double> shown;
    std::vector<uint64_t> sequence;
    for (int frame = 0; frame < 60; ++frame) {
        const double t = (frame + 0.5) / 60.0; // frames at 60 per second
        shown.push_back(source.state_now(at(t))->vertical_speed_ms);
        sequence.push_back(source.sequence(at(t)));
    }
    // Frame f shows reading floor(f / 10): six values, each for a sixth of a second.
    for (int frame = 0; frame < 60; ++frame)
        EXPECT_DOUBLE_EQ(shown[static_cast<size_t>(frame)], 0.5 * (frame / 10 + 1)) << "frame " << frame;
    int changes = 0;
    for (size_t i = 1; i < sequence.size(); ++i)
        changes += sequence[i] != sequence[i - 1];
    EXPECT_EQ(changes, 5) << "the frame loop is told of every new reading";
    // Past the second the last reading stays until the next sentence.
    EXPECT_DOUBLE_EQ(source.state_now(at(1.7))->vertical_speed_ms, 3.0);
    source.take_line(nmea("LXWP0,Y,100.0,1500.0,-1.0,-1.0,-1.0,-1.0,-1.0,-2.0,239,90,18.52"), at(2.0));
    EXPECT_DOUBLE_EQ(source.state_now(at(2.0))->vertical_speed_ms, -1.0);
    EXPECT_GT(source.sequence(at(2.0)), sequence.back());
    // A bad reading anywhere rejects the sentence.
    source.take_line(nmea("LXWP0,Y,100.0,1500.0,0.5,1.0,x,2.0,2.5,3.0,239,90,18.52"), at(2.1));
    EXPECT_EQ(source.counts().rejected, 1u);
}

TEST(GpsdReports, TpvGivesThePositionAndMotion)
{
    AircraftState s;
    std::string reason;
    const std::string tpv = R"({"class":"TPV","device":"/dev/pts/1","mode":3,"time":"2026-06-01T12:00:00.000Z",)"
                            R"("ept":0.005,"lat":46.123456,"lon":-7.5,"altHAE":1250.5,"altMSL":1200.25,"alt":1200.25,)"
                            R"("epv":23.0,"track":123.4,"speed":25.5,"climb":-1.25,"eps":0.5})";
    ASSERT_EQ(panelhost::read_gpsd_report(tpv + "\r\n", s, reason), panelhost::GpsdResult::kUsed) << reason;
    EXPECT_DOUBLE_EQ(s.latitude_deg, 46.123456);
    EXPECT_DOUBLE_EQ(s.longitude_deg, -7.5);
    EXPECT_DOUBLE_EQ(s.altitude_m, 1200.25);
    EXPECT_DOUBLE_EQ(s.track_deg, 123.4);
    EXPECT_DOUBLE_EQ(s.ground_speed_ms, 25.5);
    EXPECT_DOUBLE_EQ(s.vertical_speed_ms, -1.25);

    // Older gpsd: "alt" only; a 2D fix: no altitude or climb.
    AircraftState t;
    ASSERT_EQ(panelhost::read_gpsd_report(R"({"class":"TPV","mode":3,"lat":1,"lon":2,"alt":300})", t, reason),
              panelhost::GpsdResult::kUsed);
    EXPECT_DOUBLE_EQ(t.altitude_m, 300);
    AircraftState u;
    ASSERT_EQ(panelhost::read_gpsd_report(R"({"class":"TPV","mode":2,"lat":1,"lon":2,"alt":300,"climb":3})", u, reason),
              panelhost::GpsdResult::kUsed);
    EXPECT_DOUBLE_EQ(u.latitude_deg, 1);
    EXPECT_TRUE(std::isnan(u.altitude_m) && std::isnan(u.vertical_speed_ms));
    // No fix: used, nothing changes.
    AircraftState v;
    ASSERT_EQ(panelhost::read_gpsd_report(R"({"class":"TPV","mode":1,"time":"x"})", v, reason),
              panelhost::GpsdResult::kUsed);
    EXPECT_TRUE(std::isnan(v.latitude_deg));
}

TEST(GpsdReports, OtherClassesIgnoredBadJsonRejected)
{
    const std::string sky = R"({"class":"SKY","device":"/dev/pts/1","satellites":[{"PRN":5,"el":45,"az":120,)"
                            R"("ss":40,"used":true},{"PRN":7,"el":-1,"az":0,"ss":0,"used":false}],"hdop":0.9})";
    const char *ignored[] = {
        R"({"class":"VERSION","release":"3.22","rev":"3.22","proto_major":3,"proto_minor":14})",
        R"({"class":"DEVICES","devices":[{"class":"DEVICE","path":"/dev/pts/1","activated":"x"}]})",
        R"({"class":"WATCH","enable":true,"json":true,"nmea":false,"raw":0,"scaled":false})",
    };
    AircraftState s;
    std::string reason;
    EXPECT_EQ(panelhost::read_gpsd_report(sky, s, reason), panelhost::GpsdResult::kIgnored) << reason;
    for (const char *report : ignored)
        EXPECT_EQ(panelhost::read_gpsd_report(report, s, reason), panelhost::GpsdResult::kIgnored) << report;

    const std::string bad[] = {
        R"({"class":"TPV","mode":3,"lat":46.1,"lon":7.5)",           // cut
        R"({"class":"TPV","mode":3,"lat":"46.1","lon":7.5})",        // a string for a number
        R"({"class":"TPV","mode":3,"lat":146.1,"lon":7.5})",         // out of range
        R"({"class":"TPV","mode":3,"lat":46.1,"lon":7.5} trailing)", // text after the object
        R"({"mode":3,"lat":46.1,"lon":7.5})",                        // no class
        R"(["class","TPV"])",                                        // not an object
        R"({"class":"SKY","x":[[[[[[[[1]]]]]]]]})",                  // nested past any report
        R"({"class":"TPV","mode":3,"lat":4e,"lon":7.5})",            // a bad number
        "",
    };
    for (const std::string &report : bad) {
        AircraftState t;
        EXPECT_EQ(panelhost::read_gpsd_report(report, t, reason), panelhost::GpsdResult::kRejected) << report;
        EXPECT_TRUE(std::isnan(t.latitude_deg)) << report;
    }
}

TEST(SimAddresses, GpsdAndXplane)
{
    std::string error;
    const auto gpsd = panelhost::parse_gpsd_address("", error);
    ASSERT_TRUE(gpsd);
    EXPECT_EQ(gpsd->text(), "tcp:localhost:2947");
    EXPECT_EQ(panelhost::parse_gpsd_address("gps.local:3000", error)->text(), "tcp:gps.local:3000");
    EXPECT_FALSE(panelhost::parse_gpsd_address("gps.local:x", error));

    const auto beacon = panelhost::parse_xplane_address("", error);
    ASSERT_TRUE(beacon);
    EXPECT_TRUE(beacon->host.empty());
    EXPECT_EQ(panelhost::parse_xplane_address("sim-pc", error)->text(), "udp:sim-pc:49000");
    EXPECT_EQ(panelhost::parse_xplane_address("192.168.1.5:49010", error)->text(), "udp:192.168.1.5:49010");
    EXPECT_FALSE(panelhost::parse_xplane_address("192.168.1.5:0", error));
    EXPECT_FALSE(panelhost::parse_xplane_address("sim pc", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
