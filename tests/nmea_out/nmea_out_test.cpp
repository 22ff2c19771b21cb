// The NMEA output's pieces: each sentence read back by the panel's own NMEA
// reader, the stream's rates, and the sinks over loopback TCP, UDP and a
// pseudo-terminal, with a client that never reads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "nmea_outputs.h"
#include "nmea_sentences.h"
#include "nmea_test_support.h"
#include "temp_folder.h"

using namespace panelhost;
using nmeatest::free_port;
using nmeatest::split_sentences;

namespace {

// LXWP0 carries speeds in km/h while the values written and read are in knots, so its rounding of
// 0.05 km/h is divided by this.
constexpr double kKmhPerKnot = 1.852;

struct WriterCase {
    const char *name;
    double lat, lon, alt, pressure_alt, speed_ms, track;
};

// Each row strains the rounding or the signs. 45.99999999 degrees has 59.9999994 minutes, which
// five decimals would print as 60.00000, and a track of 359.96 rounds up to a full circle at one
// decimal. South and west are negative here but letters in the sentences.
const WriterCase kWriterCases[] = {
    {"north east", 47.1234567, 8.7654321, 1523.37, 1499.2, 31.4, 271.3},
    {"south west", -33.9876543, -70.1234567, 812.0, 800.4, 0.0, 0.0},
    {"a hair below a whole minute", 45.99999999, 7.99999999, -12.5, -20.0, 55.55, 359.96},
    {"on the date line", 0.0000001, -179.9999999, 4000.0, 4100.0, 70.0, 90.0},
};

TEST(NmeaWriter, PositionSentencesReadBackWithinTheirRounding)
{
    for (const WriterCase &c : kWriterCases) {
        SCOPED_TRACE(c.name);
        AircraftState s;
        s.latitude_deg = c.lat;
        s.longitude_deg = c.lon;
        s.altitude_m = c.alt;
        s.ground_speed_ms = c.speed_ms;
        s.track_deg = c.track;
        // 45296.999 is 12:34:56.999. Written to hundredths it has to become 12:34:57.00, and not a
        // seconds field of 60 or a time cut back to 56.
        const UtcStamp utc{2026, 12, 14, 45296.999};
        const std::string rmc = format_rmc(s, utc), gga = format_gga(s, utc), pgrmz = format_pgrmz(c.pressure_alt);
        for (const std::string *sentence : {&rmc, &gga, &pgrmz}) {
            EXPECT_TRUE(sentence->ends_with("\r\n")) << *sentence;
            EXPECT_FALSE(nmea_checked_body(*sentence).empty()) << "bad checksum: " << *sentence;
        }
        EXPECT_NE(rmc.find(",123457.00,"), std::string::npos) << "the time carries into the second: " << rmc;
        EXPECT_NE(rmc.find(",141226,"), std::string::npos) << rmc;
        AircraftState r;
        ASSERT_TRUE(read_rmc(rmc, r)) << rmc;
        // Five decimals of a minute: under 1e-5/60 degrees off.
        EXPECT_NEAR(r.latitude_deg, c.lat, 1e-5 / 60);
        EXPECT_NEAR(r.longitude_deg, c.lon, 1e-5 / 60);
        // Speed is sent in knots with two decimals: half a step, 0.005 knots, is about 0.0026 m/s.
        EXPECT_NEAR(r.ground_speed_ms, c.speed_ms, 0.005 * 1852 / 3600.0);
        // Turning both tracks by 180 moves the seam away from north. 359.96 against a returned 0
        // compares as 179.96 and 180, 0.04 apart instead of nearly 360.
        EXPECT_NEAR(std::fmod(r.track_deg + 180, 360), std::fmod(c.track + 180, 360), 0.05);
        // A new state for each sentence, so a value can only have come from the sentence being
        // read.
        AircraftState g;
        ASSERT_TRUE(read_gga(gga, g)) << gga;
        EXPECT_NEAR(g.latitude_deg, c.lat, 1e-5 / 60);
        EXPECT_NEAR(g.altitude_m, c.alt, 0.005);
        AircraftState z;
        ASSERT_TRUE(read_pgrmz(pgrmz, z)) << pgrmz;
        // PGRMZ gives whole feet, so half a foot, 0.1524 m, may be lost.
        EXPECT_NEAR(z.pressure_altitude_m, c.pressure_alt, 0.5 * 0.3048 + 1e-9);
    }
}

TEST(NmeaWriter, Lxwp0ReadsBackEveryReading)
{
    Lxwp0Values v;
    v.ias_kt = 52.7;
    v.baro_altitude_m = 1234.56;
    // Oldest first, as the stream test below expects them too. 2.126 has a digit more than the
    // sentence holds, so it is off by 0.004 after rounding.
    v.vario_ms = {-1.25, -0.5, 0.0, 0.75, 2.126, 3.5};
    v.heading_deg = -10; // wraps to 350
    v.wind_from_deg = 275.4;
    v.wind_speed_kt = 12.3;
    const std::string sentence = format_lxwp0(v);
    AircraftState r;
    VarioSamples samples;
    ASSERT_TRUE(read_lxwp0(sentence, r, {}, &samples)) << sentence;
    EXPECT_NEAR(r.indicated_airspeed_kt, v.ias_kt, 0.05 / kKmhPerKnot);
    EXPECT_NEAR(r.pressure_altitude_m, v.baro_altitude_m, 0.05);
    ASSERT_EQ(samples.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(samples.ms[static_cast<size_t>(i)], v.vario_ms[static_cast<size_t>(i)], 0.005) << i;
    EXPECT_NEAR(r.wind_from_deg, 275, 0.5);
    EXPECT_NEAR(r.wind_speed_kt, v.wind_speed_kt, 0.05 / kKmhPerKnot);
    EXPECT_NE(sentence.find(",350,"), std::string::npos) << sentence;
}

TEST(NmeaWriter, UnknownValuesLeaveEmptyFieldsAndNoFix)
{
    AircraftState s; // nothing known
    const std::string rmc = format_rmc(s, {});
    EXPECT_NE(rmc.find(",V,"), std::string::npos) << rmc;
    AircraftState r;
    // A sentence without a fix is well formed, so the reader accepts it and leaves the position
    // unknown; success alone does not mean there is a fix.
    EXPECT_TRUE(read_rmc(rmc, r));
    EXPECT_FALSE(known(r.latitude_deg));
    const std::string gga = format_gga(s, {});
    EXPECT_TRUE(read_gga(gga, r)) << gga;
    EXPECT_FALSE(known(r.latitude_deg));
    // With no altitude there is no PGRMZ at all, not one with an empty field as in RMC and GGA.
    EXPECT_TRUE(format_pgrmz(kUnknown).empty());
}

// A state a second of source time, vario rising 0.1 m/s each time.
AircraftState state_at(double t)
{
    // Latitude and altitude grow with t, so states of different times give different sentences.
    // The vario is not in here; the tests put it in DerivedValues.
    AircraftState s;
    s.latitude_deg = 47 + t * 1e-4;
    s.longitude_deg = 8;
    s.altitude_m = 1000 + t;
    s.ground_speed_ms = 25;
    s.track_deg = 0;
    return s;
}

int count_of(const std::string &text, const std::string &name)
{
    int n = 0;
    for (const std::string &s : split_sentences(text))
        n += s.starts_with("$" + name);
    return n;
}

TEST(NmeaStream, PositionFollowsTheSourceUpToTenHertzAndLxwp0FiveTimesASecond)
{
    NmeaStream stream;
    std::string sent;
    // 20 states a second of source time, frames every 1/60 s of wall time,
    // for 3 s.
    for (int frame = 0; frame < 180; ++frame) {
        const double now = frame / 60.0;
        // Every third of 60 frames a second gives 20 new states a second, twice what the stream
        // may send, so the count of 30 in 3 s shows the limit at work.
        if (frame % 3 == 0) {
            DerivedValues d;
            d.vario_ms = frame / 60.0;
            stream.applied(state_at(now), d, now);
        }
        sent += stream.due(now, {});
    }
    EXPECT_NEAR(count_of(sent, "GPRMC"), 30, 1);
    EXPECT_EQ(count_of(sent, "GPRMC"), count_of(sent, "GPGGA"));
    EXPECT_EQ(count_of(sent, "GPRMC"), count_of(sent, "PGRMZ"));
    EXPECT_NEAR(count_of(sent, "LXWP0"), 15, 1);
}

TEST(NmeaStream, LxwpZeroSamplesTheLastSecondOfTheSourceAndForgetsAJump)
{
    NmeaStream stream;
    for (int i = 0; i <= 20; ++i) {
        DerivedValues d;
        d.vario_ms = i * 0.1; // t = i / 10, vario = t
        stream.applied(state_at(i / 10.0), d, i / 10.0);
    }
    AircraftState r;
    VarioSamples samples;
    std::string lx;
    // The wall time given to due is separate from the source time given to applied: the first
    // call, at 0, already sends, though the source stands at 2.
    for (const std::string &s : split_sentences(stream.due(0, {})))
        if (s.starts_with("$LXWP0"))
            lx = s;
    ASSERT_TRUE(read_lxwp0(lx, r, {}, &samples)) << lx;
    ASSERT_EQ(samples.count, 6);
    // At t = 2 - 5/6, ..., 2: the reading in force then (10 Hz steps).
    const double expected[6] = {1.1, 1.3, 1.5, 1.6, 1.8, 2.0};
    // A reading is held until the next one and not interpolated: t = 1.167 gives 1.1, and t =
    // 1.667 gives 1.6 although 1.7 is nearer.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(samples.ms[static_cast<size_t>(i)], expected[i], 1e-9) << i;
    // A seek back: the history before it is gone.
    DerivedValues after;
    after.vario_ms = -3;
    stream.applied(state_at(0.5), after, 0.5);
    // Cleared so that the sentence from before the jump cannot stand in for a missing new one. The
    // call at 1.0 comes a full second after the first, past the LXWP0 period.
    lx.clear();
    for (const std::string &s : split_sentences(stream.due(1.0, {})))
        if (s.starts_with("$LXWP0"))
            lx = s;
    ASSERT_TRUE(read_lxwp0(lx, r, {}, &samples)) << lx;
    for (int i = 0; i < samples.count; ++i)
        EXPECT_EQ(samples.ms[static_cast<size_t>(i)], -3) << i;
}

TEST(NmeaStream, HeldStateIsRepeatedOnceASecond)
{
    NmeaStream stream;
    stream.applied(state_at(5), {}, 5);
    std::string sent;
    // The frames run from 0 to just under 5 s, so the held position goes out at 0, 1, 2, 3 and 4:
    // five times, while LXWP0 keeps its five a second.
    for (int frame = 0; frame < 300; ++frame) // 5 s, nothing new
        sent += stream.due(frame / 60.0, {});
    EXPECT_EQ(count_of(sent, "GPRMC"), 5);
    EXPECT_NEAR(count_of(sent, "LXWP0"), 25, 1);
    const auto rmcs = split_sentences(sent);
    AircraftState first, last;
    // Reading the front sentence as an RMC also fixes the order: position comes first in what the
    // stream sends.
    ASSERT_TRUE(read_rmc(rmcs.front(), first));
    for (const std::string &s : rmcs) {
        if (s.starts_with("$GPRMC")) {
            ASSERT_TRUE(read_rmc(s, last));
        }
    }
    EXPECT_EQ(first.latitude_deg, last.latitude_deg);
}

// A loopback TCP client of the output.
int connect_to(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Waits only for the first bytes and then takes what is already there, without the pause for more,
// so the write loop below can drain its reader at no cost in time.
std::string read_available(int fd, int wait_ms = 0)
{
    std::string got;
    char buffer[65536];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
        wait_ms = 0;
    }
    return got;
}

TEST(NmeaSinks, AStalledTcpClientNeverHoldsUpThePanelOrAnotherClient)
{
    const int port = free_port();
    NmeaOutputs outputs;
    outputs.open("tcp:" + std::to_string(port));
    const int reader = connect_to(port), stalled = connect_to(port);
    ASSERT_GE(reader, 0);
    ASSERT_GE(stalled, 0);
    int small = 4096;
    // A small receive buffer fills early, so the client that never reads starts to block the sink
    // soon after the writes begin.
    setsockopt(stalled, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    NmeaSink &sink = *outputs.sinks().front();
    // The kernel completes both connections before the sink knows of them. They count as readers
    // only once service has run, and a client not yet counted would miss the first sentences.
    for (int i = 0; i < 50 && sink.readers() < 2; ++i) {
        sink.service();
        usleep(10000);
    }
    ASSERT_EQ(sink.readers(), 2);
    // 2 MB of sentences, far past what the stalled client's buffers hold.
    const std::string batch = nmea_frame("GPRMC,000000.00,A,4700.00000,N,00800.00000,E,50.00,90.0,141226,,,A");
    std::string received;
    const auto started = std::chrono::steady_clock::now();
    int sent = 0;
    // Each sentence is 72 bytes, so 30000 make 2.16 MB. The good client is emptied every 100
    // writes, about 7 kB, and never falls far enough behind to lose any.
    for (; sent < 30000; ++sent) {
        sink.write(batch);
        if (sent % 100 == 0)
            received += read_available(reader);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Gives the sink further calls to pass on what it may still hold for the reading client after
    // the last write.
    for (int i = 0; i < 20; ++i) {
        sink.service();
        received += read_available(reader, 10);
    }
    EXPECT_LT(seconds, 5.0) << "writes waited for a client";
    // The reading client got every sentence, whole.
    const auto sentences = split_sentences(received);
    EXPECT_EQ(static_cast<int>(sentences.size()), sent);
    for (const std::string &s : sentences)
        ASSERT_EQ(s + "\r\n", batch);
    // The stalled one lost the oldest, counted; what it reads is whole sentences.
    EXPECT_GT(sink.dropped(), 20000u);
    // Sentences must be dropped whole. If bytes were cut anywhere, the first line after the gap
    // would be a torn one and fail the comparison.
    const std::string late = read_available(stalled, 50);
    for (const std::string &s : split_sentences(late))
        ASSERT_EQ(s + "\r\n", batch);
    close(reader);
    close(stalled);
    // A closed client is noticed while the sink is serviced, so the count may take some rounds to
    // reach 0.
    for (int i = 0; i < 50 && sink.readers() > 0; ++i) {
        sink.service();
        usleep(10000);
    }
    EXPECT_EQ(sink.readers(), 0) << "closed clients are let go";
}

TEST(NmeaSinks, UdpSendsEachBatchAsADatagram)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the kernel picks a free one; getsockname then tells which, and
    // the output's address is built from it.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    NmeaOutputs outputs;
    outputs.open("udp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    const std::string batch = nmea_frame("PGRMZ,1000,f,3") + nmea_frame("PGRMZ,1001,f,3");
    outputs.sinks().front()->write(batch);
    EXPECT_EQ(read_available(fd, 2000), batch);
    close(fd);
}

TEST(NmeaSinks, PseudoTerminalCarriesTheSentencesRaw)
{
    testsupport::TempFolder folder;
    const std::string link = (folder.path() / "glide-computer").string();
    NmeaOutputs outputs;
    outputs.open("pty:" + link);
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. The path
    // is the link the output made, opened as a glide computer would.
    const int fd = open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0) << link;
    const std::string batch = nmea_frame("PGRMZ,1000,f,3") + nmea_frame("GPGGA,,,,,,0,00,,,,0.0,M,,");
    outputs.sinks().front()->write(batch);
    EXPECT_EQ(read_available(fd, 2000), batch) << "CR LF kept, nothing echoed or translated";
    close(fd);
}

TEST(NmeaSinks, BadAddressesAreRefusedWithTheReason)
{
    testsupport::TempFolder folder;
    folder.write("a-file", "x");
    // Each address is matched with a piece of its message, so a refusal for the wrong reason fails
    // too. The last one must complain of the baud rate whether or not the machine has that port.
    const struct {
        std::string address, says;
    } cases[] = {
        {"tcp:99999", "port '99999'"},
        {"tcp:", "port ''"},
        {"udp:4000", "needs HOST:PORT"},
        {"pty:", "needs the path"},
        {"pty:" + (folder.path() / "a-file").string(), "is not a link"},
        {"/dev/null", "not a serial device"},
        {"serial", "is not tcp:[ADDR:]PORT"},
        {"/dev/ttyS0:1234", "baud rate '1234'"},
    };
    for (const auto &c : cases) {
        try {
            // Made anew inside the try, so one address leaves nothing behind for the next. The
            // failure line is reached only if open did not throw.
            NmeaOutputs outputs;
            outputs.open(c.address);
            ADD_FAILURE() << c.address << " was taken";
        } catch (const NmeaOutError &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

} // namespace
