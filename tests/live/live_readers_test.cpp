// The live readers on their own: FlightGear packets, NMEA sentences and
// feed addresses, good and bad.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "feed_address.h"
#include "feed_reader.h"
#include "live_panel.h"
#include "fgfs_packet.h"
#include "nmea_sentences.h"
#include "nmea_text.h"

namespace {

using panelhost::AircraftState;
using livetest::nmea;

// Metres in a foot, for the readings that arrive in feet and are stored in metres: 2282 ft becomes
// 695.55 m.
constexpr double kFt = 0.3048;

// Packet 101 of the recording (steady left turn, gliding).
const std::string kPacket =
    "22.083,63.9880859,-22.6045608,3033.6,924.6,51.91,51.97,-0.534,-0.496,-2.405,0.012,14.0,250.0,feet";

// Gives the parser a good 14-field packet and checks each value against the unit the state keeps
// it in. The line end is added here to show that CR LF after the last field, "feet", does no harm.
TEST(FgfsPacket, ReadsEveryField)
{
    AircraftState s;
    double t = 0;
    std::string reason;
    ASSERT_TRUE(panelhost::parse_fgfs_packet(kPacket + "\r\n", s, t, reason)) << reason;
    EXPECT_DOUBLE_EQ(t, 22.083);
    EXPECT_DOUBLE_EQ(s.latitude_deg, 63.9880859);
    EXPECT_DOUBLE_EQ(s.longitude_deg, -22.6045608);
    // Taken from the fifth field, already in metres. Converting the fourth would give 3033.6 *
    // 0.3048 = 924.641, which this exact comparison would refuse.
    EXPECT_DOUBLE_EQ(s.altitude_m, 924.6);
    EXPECT_DOUBLE_EQ(s.indicated_airspeed_kt, 51.91);
    // The eighth field is in ft/s and the state in m/s, so -0.534 becomes about -0.163. The ninth
    // field, -0.496, must not be picked up instead.
    EXPECT_DOUBLE_EQ(s.vertical_speed_ms, -0.534 * kFt);
    // The gyro reads 1.49 deg/s; the yaw rate is larger: the gyro lags.
    EXPECT_DOUBLE_EQ(s.turn_rate_degps, -2.405);
    EXPECT_DOUBLE_EQ(s.slip, 0.012);
    EXPECT_DOUBLE_EQ(s.wind_speed_kt, 14.0);
    EXPECT_DOUBLE_EQ(s.wind_from_deg, 250.0);
    EXPECT_EQ(s.units, panelhost::kUnitsNautical);
    // The packet has no field for ground speed or track, so both must keep NaN, the state's mark
    // for an unknown value.
    EXPECT_TRUE(std::isnan(s.ground_speed_ms));
    EXPECT_TRUE(std::isnan(s.track_deg));
}

TEST(FgfsPacket, EveryRecordedPacketReads)
{
    // A missing recording skips the test, while one that is there but cannot be opened fails it.
    const char *recording = SHARED_DATA_DIR "/fgfs-c172p.txt";
    if (!std::filesystem::exists(recording))
        GTEST_SKIP() << "recorded FlightGear flight not found: " << recording;
    std::ifstream in(recording);
    ASSERT_TRUE(in) << "cannot read " << recording;
    std::string line;
    int packets = 0;
    while (std::getline(in, line)) {
        // Comment lines are neither parsed nor counted. A blank line would not be skipped: it
        // reads as one field and fails the test.
        if (line.starts_with("#"))
            continue;
        AircraftState s;
        double t = 0;
        std::string reason;
        EXPECT_TRUE(panelhost::parse_fgfs_packet(line, s, t, reason)) << line << ": " << reason;
        ++packets;
    }
    // The exact count keeps the test from passing on an empty or shortened recording, where the
    // loop would have little or nothing to refuse.
    EXPECT_EQ(packets, 548);
}

// Each case holds one bad packet and a piece of the reason expected for it, so a packet refused on
// the wrong grounds fails too.
TEST(FgfsPacket, RejectsMalformedPackets)
{
    struct Case {
        const char *what;
        std::string line;
        const char *reason;
    };
    // The first cases fix the allowed lengths. Cutting at the last comma leaves 13 fields and
    // adding two makes 16, both refused by count. Adding one makes 15, which is a permitted
    // length, so that packet is refused for its switch value of 0.5. An empty line counts as one
    // field.
    const std::vector<Case> cases = {
        {"one field short", kPacket.substr(0, kPacket.rfind(',')), "13 fields"},
        {"one field past the switch", kPacket + ",1,1", "16 fields"},
        {"a switch neither 0 nor 1", kPacket + ",0.5", "panel switch"},
        {"empty", "", "1 fields"},
        {"text for latitude", "22.0,north,-22.6,3033.6,924.6,51.91,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "latitude"},
        {"nan airspeed", "22.0,63.9,-22.6,3033.6,924.6,nan,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "indicated"},
        {"inf vario", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,inf,-0.4,-2.4,0.0,14.0,250.0,feet", "vertical"},
        {"blank field", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,,-0.4,-2.4,0.0,14.0,250.0,feet", "vertical"},
        {"trailing junk", "22.0,63.9x,-22.6,3033.6,924.6,51.9,51.97,1,-0.4,-2.4,0.0,14.0,250.0,feet", "latitude"},
        {"latitude 91", "22.0,91.0,-22.6,3033.6,924.6,51.9,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "position"},
        {"longitude -181", "22.0,63.9,-181,3033.6,924.6,51.9,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "position"},
        {"wind from 361", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,-0.5,-0.4,-2.4,0.0,14.0,361,feet", "wind"},
        // Finite but absurd: each would poison the vario's filters.
        {"altitude 1e10 m", "22.0,63.9,-22.6,3033.6,1e10,51.9,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "altitude (m)"},
        {"altitude 1e308 ft", "22.0,63.9,-22.6,1e308,924.6,51.9,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "altitude (ft)"},
        {"IAS 1e300", "22.0,63.9,-22.6,3033.6,924.6,1e300,51.97,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "indicated"},
        {"TAS -1e300", "22.0,63.9,-22.6,3033.6,924.6,51.9,-1e300,-0.5,-0.4,-2.4,0.0,14.0,250.0,feet", "true"},
        {"vario 1e9 ft/s", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,1e9,-0.4,-2.4,0.0,14.0,250.0,feet", "vertical"},
        {"yaw rate 1e5", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,-0.5,-0.4,1e5,0.0,14.0,250.0,feet", "yaw"},
        {"wind 1e6 kt", "22.0,63.9,-22.6,3033.6,924.6,51.9,51.97,-0.5,-0.4,-2.4,0.0,1e6,250.0,feet", "wind"},
    };
    for (const Case &c : cases) {
        AircraftState s;
        double t = 0;
        std::string reason;
        EXPECT_FALSE(panelhost::parse_fgfs_packet(c.line, s, t, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        // Latitude is the second field, so in cases such as "wind from 361" it was readable before
        // the fault was met. It must still be NaN: a packet is judged whole before any of it is
        // stored.
        EXPECT_TRUE(std::isnan(s.latitude_deg)) << c.what << " changed the state";
    }
}

// A sentence that passes comes back without its '$', checksum and line end; one that fails comes
// back as an empty string.
TEST(NmeaChecksum, OnlyMatchingSumsPass)
{
    const std::string good = nmea("PGRMZ,2282,f,3");
    EXPECT_EQ(panelhost::nmea_checked_body(good), "PGRMZ,2282,f,3");
    std::string wrong = good;
    // The sentence ends in two hex digits, CR and LF, so size - 3 is the last digit. The bytes of
    // this body XOR to 21 hex, and flipping the low bit of '1' gives '0', still a hex digit but
    // the wrong sum.
    wrong[wrong.size() - 3] ^= 1; // one hex digit off
    EXPECT_EQ(panelhost::nmea_checked_body(wrong), "");
    EXPECT_EQ(panelhost::nmea_checked_body("$PGRMZ,2282,f,3\r\n"), "");     // no checksum
    EXPECT_EQ(panelhost::nmea_checked_body("PGRMZ,2282,f,3*2C"), "");        // no '$'
    EXPECT_EQ(panelhost::nmea_checked_body("$PGRMZ,2282,f,3*ZZ"), "");       // not hex
    EXPECT_EQ(panelhost::nmea_checked_body(good.substr(0, good.size() - 2)), "PGRMZ,2282,f,3"); // no CR LF
}

// One state goes through all the sentences in turn, so later ones overwrite what earlier ones set.
// Keep each group of checks directly after its own sentence.
TEST(NmeaSentences, ReadTheirFields)
{
    AircraftState s;
    using panelhost::NmeaResult;
    EXPECT_EQ(panelhost::read_nmea_sentence(
                  nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), s),
              NmeaResult::kUsed);
    // NMEA packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes, or
    // 48.1173 degrees.
    EXPECT_NEAR(s.latitude_deg, 48 + 7.038 / 60, 1e-12);
    EXPECT_NEAR(s.longitude_deg, 11 + 31.0 / 60, 1e-12);
    // Knots to metres per second: 22.4 * 1852 / 3600 is about 11.52.
    EXPECT_NEAR(s.ground_speed_ms, 22.4 * 1852 / 3600, 1e-12);
    EXPECT_DOUBLE_EQ(s.track_deg, 84.4);

    // The GN prefix must be read as GP is. S and W turn the signs, giving -33.8688 and -151.2093,
    // and the new position replaces the one from the RMC sentence.
    EXPECT_EQ(panelhost::read_nmea_sentence(
                  nmea("GNGGA,123520,3352.128,S,15112.558,W,1,08,0.9,545.4,M,46.9,M,,"), s),
              NmeaResult::kUsed);
    EXPECT_NEAR(s.latitude_deg, -(33 + 52.128 / 60), 1e-12);
    EXPECT_NEAR(s.longitude_deg, -(151 + 12.558 / 60), 1e-12);
    EXPECT_DOUBLE_EQ(s.altitude_m, 545.4);

    EXPECT_EQ(panelhost::read_nmea_sentence(nmea("PGRMZ,2282,f,3"), s), NmeaResult::kUsed);
    EXPECT_NEAR(s.pressure_altitude_m, 2282 * kFt, 1e-9);

    // This sentence gives its speeds in km/h, so 119.4 becomes 64.47 kt and the wind's 10.1
    // becomes 5.45 kt. Its altitude of 1717.6 m replaces the 695.55 m just read, and the vertical
    // speed is the first of the three climb values.
    EXPECT_EQ(panelhost::read_nmea_sentence(nmea("LXWP0,Y,119.4,1717.6,2.35,2.40,2.31,,,,239,174,10.1"), s),
              NmeaResult::kUsed);
    EXPECT_NEAR(s.indicated_airspeed_kt, 119.4 / 1.852, 1e-9);
    EXPECT_DOUBLE_EQ(s.pressure_altitude_m, 1717.6);
    EXPECT_DOUBLE_EQ(s.vertical_speed_ms, 2.35);
    EXPECT_DOUBLE_EQ(s.wind_from_deg, 174);
    EXPECT_NEAR(s.wind_speed_kt, 10.1 / 1.852, 1e-9);

    // Good sentences of other kinds are let through without effect.
    const AircraftState before = s;
    EXPECT_EQ(panelhost::read_nmea_sentence(nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), s),
              NmeaResult::kIgnored);
    EXPECT_EQ(s.latitude_deg, before.latitude_deg);
}

// True here means the sentence was well formed, not that it gave a position. Status V, or a fix
// quality of 0, leaves the state alone even though the coordinates are readable, and the empty
// altitude in the GGA sentence is no error.
TEST(NmeaSentences, NoFixChangesNothing)
{
    AircraftState s;
    EXPECT_TRUE(panelhost::read_rmc(nmea("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), s));
    EXPECT_TRUE(panelhost::read_gga(nmea("GPGGA,123520,4807.038,N,01131.000,E,0,00,,,M,,M,,"), s));
    EXPECT_TRUE(std::isnan(s.latitude_deg));
    EXPECT_TRUE(std::isnan(s.altitude_m));
}

TEST(NmeaSentences, RejectsMalformedAndOutOfRange)
{
    // The nmea() helper gives its sentences a matching checksum, so those must be refused for
    // their content. The last two are written out by hand to fail on the checksum itself.
    const std::vector<std::string> bad = {
        nmea("GPRMC,123519,A,9107.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), // latitude 91
        nmea("GPRMC,123519,A,4807.038,N,18131.000,E,022.4,084.4,230394,003.1,W"), // longitude 181
        nmea("GPRMC,123519,A,4860.500,N,01131.000,E,022.4,084.4,230394,003.1,W"), // 60.5 minutes
        nmea("GPRMC,123519,A,4807.038,X,01131.000,E,022.4,084.4,230394,003.1,W"), // hemisphere X
        nmea("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,361.0,230394,003.1,W"), // track 361
        nmea("GPRMC,123519,A,4807.038,N,01131.000,E,-2,084.4,230394,003.1,W"),    // negative speed
        nmea("GPRMC,123519,Q,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), // status Q
        nmea("GPRMC,123519,A,4807.038,N"),                                        // cut short
        nmea("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,abc,M,46.9,M,,"),      // text altitude
        nmea("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,F,46.9,M,,"),    // altitude not in metres
        nmea("PGRMZ,lots,f,3"),
        nmea("PGRMZ,2282,yards,3"),
        nmea("LXWP0,Y,119.4,1717.6,nan,,,,,,239,174,10.1"),                       // NaN vario
        nmea("LXWP0,Y,119.4,1717.6,2.35,,,,,,239,400,10.1"),                      // wind from 400
        nmea("LXWP0,Y,-5,1717.6,2.35,,,,,,239,174,10.1"),                         // negative airspeed
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*00",  // wrong checksum
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",     // none
    };
    for (const std::string &sentence : bad) {
        AircraftState s;
        EXPECT_EQ(panelhost::read_nmea_sentence(sentence, s), panelhost::NmeaResult::kRejected) << sentence;
        // Several sentences go wrong only near their end, such as the wind from 400 after a good
        // airspeed, altitude and vertical speed. Those earlier values must not be left behind in
        // the state.
        EXPECT_TRUE(std::isnan(s.latitude_deg) && std::isnan(s.altitude_m) && std::isnan(s.vertical_speed_ms) &&
                    std::isnan(s.pressure_altitude_m) && std::isnan(s.indicated_airspeed_kt))
            << sentence << " changed the state";
    }
}

TEST(FeedAddresses, ReadWhatUsersWrite)
{
    struct Case {
        bool nmea;
        const char *address_text;
        const char *text; // nullptr: rejected
    };
    const std::vector<Case> cases = {
        {false, "5500", "udp:127.0.0.1:5500"},
        {false, "0.0.0.0:5500", "udp:0.0.0.0:5500"},
        {false, "65536", nullptr},
        {false, "port", nullptr},
        {false, ":5500", nullptr},
        {true, "udp:10110", "udp:127.0.0.1:10110"},
        {true, "udp:192.168.1.5:10110", "udp:192.168.1.5:10110"},
        {true, "tcp:localhost:4353", "tcp:localhost:4353"},
        {true, "tcp:4353", nullptr},
        {true, "tcp:host:0", nullptr},
        {true, "/dev/ttyUSB0", "/dev/ttyUSB0:4800"},
        {true, "/dev/ttyUSB0:19200", "/dev/ttyUSB0:19200"},
        {true, "/dev/ttyUSB0:1234", nullptr},
        {true, "ttyUSB0", nullptr},
        {true, "udp:", nullptr},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto a = c.nmea ? panelhost::parse_nmea_address(c.address_text, error) : panelhost::parse_fgfs_address(c.address_text, error);
        if (c.text == nullptr) {
            EXPECT_FALSE(a.has_value()) << c.address_text;
            // A refusal must also say why, so an empty error fails even when no address was
            // returned.
            EXPECT_FALSE(error.empty()) << c.address_text;
        } else {
            // Stops the test here, since the next line dereferences the optional.
            ASSERT_TRUE(a.has_value()) << c.address_text << ": " << error;
            EXPECT_EQ(a->text(), c.text);
        }
    }
}

// Input over the reader's limit, on each transport: dropped whole (its
// head is not handed on cut, its tail not as a line of its own) and told,
// and the good input after it read as ever.
TEST(FeedReaderLimits, OversizeInputIsDroppedWholeAndCounted)
{
    struct Case {
        const char *what;
        const char *transport; // "udp", "tcp", "serial"
        panelhost::FeedReaderOptions options;
        std::string oversize; // sent first
        std::string good;     // then this
        std::vector<std::string> handed_on; // all the handler gets
    };
    // With whole_datagrams the limit applies to the datagram as one piece, and what is handed on
    // keeps its line end, unlike the line-by-line feeds below.
    panelhost::FeedReaderOptions condor;
    condor.whole_datagrams = true;
    condor.max_line = 4096;
    panelhost::FeedReaderOptions gpsd;
    gpsd.max_line = 16384;
    // Left at the reader's default limit, which the 1109-byte sentence built below has to exceed.
    panelhost::FeedReaderOptions nmea_lines;
    // A Condor datagram of 65,000 bytes, a pair straddling its 4096th byte.
    std::string big_datagram = std::string(4090, ';') + "airspeed=27.5\r\n";
    // Pads to exactly 65,000 bytes, which still fits in one UDP datagram. With 4090 bytes in front
    // of the pair, a cut at 4096 would leave "airspe" at the end.
    big_datagram += std::string(65000 - big_datagram.size(), ';');
    // A gpsd report of 16.5 KB whose tail past 16,384 bytes reads as a report.
    const std::string tail = R"({"class":"TPV","mode":3,"lat":10.0,"lon":20.0})";
    // The opening text is 20 bytes long, so the filler ends at byte 16,384 exactly and the tail
    // starts there. A reader that threw away a full buffer and carried on would hand the tail on
    // as a valid report.
    const std::string big_report =
        R"({"class":"SKY","x":")" + std::string(16384 - 20, 'x') + tail + "\n";
    const std::string long_sentence = "$GPRMC," + std::string(1100, '9') + "\r\n";
    // In the second case the long line and a short one share a datagram. Only the long one is
    // dropped, and the short one counts as complete without a line end because the datagram ends
    // there.
    const std::vector<Case> cases = {
        {"a Condor datagram", "udp", condor, big_datagram, "airspeed=30\r\n", {"airspeed=30\r\n"}},
        {"a line in a datagram", "udp", nmea_lines, long_sentence + "$GPGGA,short", "$GPGGA,good",
         {"$GPGGA,short", "$GPGGA,good"}},
        {"a gpsd report", "tcp", gpsd, big_report, R"({"class":"TPV","mode":3})" "\n",
         {R"({"class":"TPV","mode":3})"}},
        {"an NMEA line", "serial", nmea_lines, long_sentence, "$GPRMC,good\r\n", {"$GPRMC,good"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The handler fills the list while the test polls it, so both take the mutex. The drop
        // counter is atomic for the same reason.
        std::mutex mutex;
        std::vector<std::string> lines;
        std::atomic<int> dropped = 0;
        panelhost::FeedReaderOptions options = c.options;
        options.on_oversize = [&] { ++dropped; };
        auto take = [&](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        };
        const std::string transport = c.transport;
        std::unique_ptr<livetest::TcpServer> server;
        std::unique_ptr<livetest::PseudoTerminal> terminal;
        panelhost::FeedAddress address;
        address.host = "127.0.0.1";
        // The TCP server and the terminal must exist before the reader, which needs their port or
        // device name. UDP sets neither kind nor port: it relies on the address defaults and asks
        // the reader afterwards which port it bound.
        if (transport == "tcp") {
            server = std::make_unique<livetest::TcpServer>();
            address.kind = panelhost::FeedAddress::kTcp;
            address.port = server->port();
        } else if (transport == "serial") {
            terminal = std::make_unique<livetest::PseudoTerminal>();
            address.kind = panelhost::FeedAddress::kSerial;
            address.device = terminal->serial_device();
            address.baud = panelhost::kNmeaDefaultBaud;
        }
        // Declared after the list, mutex, counter and far ends, so it is destroyed before them and
        // its callbacks do not outlive what they refer to.
        panelhost::FeedReader reader(address, take, options);
        std::function<void(const std::string &)> send;
        std::unique_ptr<livetest::UdpSender> udp;
        if (transport == "udp") {
            udp = std::make_unique<livetest::UdpSender>(reader.bound_port());
            send = [&](const std::string &bytes) { udp->send(bytes); };
        } else if (transport == "tcp") {
            // The reader is the client here, so accepting has to wait until it has been
            // constructed, and sending until it is accepted.
            ASSERT_TRUE(server->accept_client());
            send = [&](const std::string &bytes) { server->send(bytes); };
        } else {
            send = [&](const std::string &bytes) { terminal->send(bytes); };
        }
        send(c.oversize);
        send(c.good);
        EXPECT_TRUE(livetest::wait_until(
            [&] {
                std::lock_guard lock(mutex);
                // The empty check comes first because back() on an empty vector is undefined.
                return !lines.empty() && lines.back() == c.handed_on.back();
            },
            std::chrono::seconds(5)))
            << "the good input never came";
        std::lock_guard lock(mutex);
        // Exactly one report for each oversize input, however many reads it took to arrive.
        EXPECT_EQ(dropped, 1);
        // Compares the full list, since waiting for the last line alone would miss a cut head or a
        // stray tail handed on before it.
        EXPECT_EQ(lines, c.handed_on);
    }
}

} // namespace
