// A live session recorded as a flight recorder would: the FlightGear
// packets of a real flight sent over loopback UDP into `run --fgfs`, which
// leaves flight.igc and flight.csv in its folder; the log, read back with
// the host's own IGC reader, lies on the packets' positions.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "igc_reader.h"
#include "live_recorder.h"
#include "live_panel.h"
#include "live_run.h"
#include "stop_signal.h"
#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kPackets = SHARED_DATA_DIR "/fgfs-c172p.txt";

std::string read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback UDP port nobody holds right now.
int free_udp_port()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool wait_for(const fs::path &p, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(LiveRecord, FlightGearSessionReplaysOntoItsPackets)
{
    if (!fs::exists(kPackets))
        GTEST_SKIP() << "recorded FlightGear packets not found: " << kPackets;
    std::vector<std::string> packets;
    {
        std::ifstream in(kPackets);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && !line.starts_with("#"))
                packets.push_back(line);
    }
    // Each packet's position by FlightGear's whole second.
    std::multimap<long, std::pair<double, double>> by_second;
    for (const std::string &p : packets) {
        double t = 0, lat = 0, lon = 0;
        ASSERT_EQ(std::sscanf(p.c_str(), "%lf,%lf,%lf", &t, &lat, &lon), 3) << p;
        by_second.emplace(static_cast<long>(std::floor(t)), std::pair{lat, lon});
    }

    testsupport::TempFolder folder;
    const fs::path dir = folder.path() / "live";
    const int port = free_udp_port();
    panelhost::LiveRunSetup setup;
    setup.modules = PANEL_MODULE_DIR;
    setup.waypoints = EXAMPLES_DIR "/ROUTICA.dat";
    setup.out_dir = dir.string();
    panelhost::LiveOptions live;
    live.fgfs = "127.0.0.1:" + std::to_string(port);
    live.audio_vario = false;
    std::ostringstream out, err;
    int status = -1;
    panelhost::request_stop(0);
    std::thread session([&] { status = panelhost::run_live_panel(setup, live, out, err); });
    // The panel picture comes once the session flies.
    ASSERT_TRUE(wait_for(dir / "live.png", std::chrono::seconds(60)));
    {
        livetest::UdpSender sender(port);
        for (const std::string &p : packets) {
            sender.send(p + "\n");
            // A few frames a packet, so that each is applied.
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // As Ctrl-C asks the session to end.
    panelhost::request_stop(SIGINT);
    session.join();
    panelhost::request_stop(0);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_NE(out.str().find("flight.igc"), std::string::npos) << out.str();

    const std::string igc = read_file(dir / "flight.igc");
    EXPECT_TRUE(igc.starts_with("AXXX")) << igc.substr(0, 200);
    EXPECT_NE(igc.find("\nHFDTEDATE:"), std::string::npos);
    EXPECT_NE(igc.find("\nLPNLunsigned"), std::string::npos);
    EXPECT_NE(igc.find("\nI023640TAS4145VAT"), std::string::npos) << "FlightGear sends IAS and vertical speed";
    EXPECT_EQ(igc.find("\nG"), std::string::npos) << "unsigned: no security record";

    std::ostringstream warnings;
    const panelhost::IgcFlight flight = panelhost::parse_igc(igc, "flight.igc", warnings);
    EXPECT_EQ(warnings.str(), "");
    ASSERT_TRUE(flight.date.has_value());
    // About one fix a second of the flight's 449 s; each on a packet of its second.
    EXPECT_GT(flight.fixes.size(), 300u);
    const double t0 = flight.fixes.front().time_s;
    int matched = 0;
    for (const panelhost::IgcFix &f : flight.fixes) {
        const long second = std::lround(f.time_s - t0);
        double nearest_m = 1e9;
        const auto [from, to] = by_second.equal_range(second);
        for (auto it = from; it != to; ++it) {
            const double north = (f.latitude_deg - it->second.first) * 111195;
            const double east = (f.longitude_deg - it->second.second) * 111195 * std::cos(f.latitude_deg * M_PI / 180);
            nearest_m = std::min(nearest_m, std::hypot(north, east));
        }
        matched += nearest_m < 3; // the log's 1/1000 minute is 1.9 m
        EXPECT_GE(f.tas_kmh, 0) << "line " << f.line;
    }
    EXPECT_GE(matched, static_cast<int>(flight.fixes.size()) - 2);

    // The CSV: a row a second with UTC time, ground speed and track.
    std::istringstream csv(read_file(dir / "flight.csv"));
    std::string header, row, last;
    std::getline(csv, header);
    EXPECT_NE(header.find(",utc_time,ground_speed_kt,track_deg,title,second_line"), std::string::npos) << header;
    int rows = 0;
    while (std::getline(csv, row))
        ++rows, last = row;
    EXPECT_GT(rows, 300);
    EXPECT_NE(last.find("Z,"), std::string::npos) << last;
}

// The recorder on its own, fed the states a session applies: the source's
// clock at each, and the panel's (advancing as the frames do).
class RecorderClock : public testing::Test {
protected:
    struct Step {
        double sim_s; // NaN: a source without a clock
        double panel_step_s;
        int repeat;
    };

    void record(const std::vector<Step> &steps)
    {
        double t = 10;
        panelhost::LiveRecorder recorder(
            host, folder.path(), log,
            [] { return panelhost::LiveRecorder::WallClock::time_point(std::chrono::seconds(1765670400)); },
            [&t] { return t; });
        for (const Step &step : steps)
            for (int k = 0; k < step.repeat; ++k) {
                panelhost::AircraftState s;
                s.latitude_deg = 46 + t * 1e-5;
                s.longitude_deg = 7;
                s.altitude_m = 1000;
                s.sim_time_s = step.sim_s + k * step.panel_step_s;
                t += step.panel_step_s;
                // The mapper's time, as the frame input gives it: the
                // source's clock where it has one.
                recorder.applied(s, panelhost::DerivedValues{}, panelhost::known(s.sim_time_s) ? s.sim_time_s : t);
            }
        std::string error;
        ASSERT_TRUE(recorder.finish(error)) << error;
        segments = recorder.segments();
        csv_memory = recorder.csv_memory_bytes();
        std::ostringstream warnings;
        flight = panelhost::parse_igc(read_file(folder.path() / "flight.igc"), "flight.igc", warnings);
        EXPECT_EQ(warnings.str(), "");
        std::istringstream csv(read_file(folder.path() / "flight.csv"));
        std::string row;
        std::getline(csv, row);
        rows.clear();
        while (std::getline(csv, row))
            rows.push_back(row);
    }

    // The CSV's flight seconds count 0, 1, 2, ... and each row's UTC is its own second's.
    void expect_rows_whole()
    {
        std::string last_utc;
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_TRUE(rows[r].starts_with(std::to_string(r) + ",")) << rows[r].substr(0, 40);
            const size_t z = rows[r].find("Z,");
            ASSERT_NE(z, std::string::npos) << rows[r];
            const std::string utc = rows[r].substr(z - 19, 20);
            EXPECT_GT(utc, last_utc) << "row " << r;
            last_utc = utc;
        }
    }

    testsupport::TempFolder folder;
    panelhost::Host host{PANEL_MODULE_DIR};
    std::ostringstream log;
    int segments = 0;
    size_t csv_memory = 0;
    panelhost::IgcFlight flight;
    std::vector<std::string> rows;
};

TEST_F(RecorderClock, AJumpAheadStartsANewSegmentWithoutFillingTheGap)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
        int fixes_at_least;
    };
    const Case cases[] = {
        // FlightGear: three packets, then one 1e9 s on, then on from there.
        {"FlightGear", {{100, 0.5, 3}, {1000000100, 0.5, 10}}, 6},
        // X-Plane's running time set to 1e6 in one answer.
        {"X-Plane", {{50, 0.5, 8}, {1e6, 0.5, 8}}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.str("");
        record(c.steps);
        EXPECT_EQ(segments, 2);
        // Seconds 0..(the panel's time): no row for the second skipped.
        EXPECT_LE(rows.size(), 10u);
        EXPECT_GE(rows.size(), 5u);
        expect_rows_whole();
        EXPECT_GE(static_cast<int>(flight.fixes.size()), c.fixes_at_least);
        for (size_t k = 1; k < flight.fixes.size(); ++k)
            EXPECT_EQ(flight.fixes[k].time_s - flight.fixes[k - 1].time_s, 1) << "fix " << k;
        const std::string said = log.str();
        EXPECT_NE(said.find("jumped ahead"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "reported once: " << said;
    }
}

TEST_F(RecorderClock, AClockGoingBackStartsANewSegmentAndRecordsOn)
{
    // FlightGear restarted: its elapsed time from 0 again.
    record({{100, 0.5, 10}, {0, 0.5, 20}});
    EXPECT_EQ(segments, 2);
    // 15 s of the panel's time: a fix and a row for each of its seconds.
    EXPECT_GE(flight.fixes.size(), 14u);
    EXPECT_GE(rows.size(), 14u);
    EXPECT_LE(rows.size(), 16u);
    expect_rows_whole();
    EXPECT_NE(log.str().find("went back from 104.5 s to 0.0 s"), std::string::npos) << log.str();
}

TEST_F(RecorderClock, SilencesFastFeedsAndJitterAreNoBreak)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
        size_t rows;
    };
    const Case cases[] = {
        // The feed silent for 20 s (the panel's frames go on with the last
        // state), then on where the sim's clock stands.
        {"a silence", {{100, 0.5, 4}, {101.5, 0.05, 1}, {101.5, 0.5, 40}, {121.5, 0.5, 4}}, 24},
        // A recording sent 20 times faster than it was flown.
        {"a fast replay", {{0, 0.04, 1}, {0.8, 0.04, 1}, {1.6, 0.04, 1}, {2.4, 0.04, 1}, {3.2, 0.04, 1}}, 4},
        // A sim stepping back a tenth of a second, then on.
        {"jitter", {{10, 0.5, 4}, {11.4, 0.5, 1}, {11.8, 0.5, 6}}, 5},
        // No clock of its own: the panel's.
        {"no source clock", {{panelhost::kUnknown, 0.5, 20}}, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.str("");
        record(c.steps);
        EXPECT_EQ(segments, 1);
        EXPECT_EQ(log.str(), "");
        EXPECT_NEAR(static_cast<double>(rows.size()), static_cast<double>(c.rows), 1.0);
        expect_rows_whole();
    }
}

TEST_F(RecorderClock, MemoryHoldsNoRowsOfALongSession)
{
    // Three hours at 2 Hz.
    record({{0, 0.5, 3 * 3600 * 2}});
    EXPECT_GE(rows.size(), 3u * 3600);
    EXPECT_LT(csv_memory, 4096u);
}

// The real program, flying FlightGear packets at 20 a second (the sim's
// clock running 5 times the panel's, to cover seconds quickly).
class LiveProcess : public testing::Test {
protected:
    void start()
    {
        port = free_udp_port();
        dir = folder->path() / "live";
        pid = testsupport::start_panelhost({"run", "--fgfs", "127.0.0.1:" + std::to_string(port), "--out",
                                            dir.string(), "--no-audio-vario", "--waypoints", EXAMPLES_DIR "/ROUTICA.dat"},
                                           *folder);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(wait_for(dir / "live.png", std::chrono::seconds(60))) << "the session never flew";
    }

    // Sends packets for `seconds` of the panel's time; the sim's clock of the last.
    double fly(double seconds)
    {
        livetest::UdpSender sender(port);
        const int packets = static_cast<int>(seconds * 20);
        for (int k = 0; k < packets; ++k, ++sent) {
            const double t = 100 + offset + sent * 0.25;
            char packet[256];
            std::snprintf(packet, sizeof packet,
                          "%.2f,46.%07d,7.5,3000,%.1f,50.0,52.0,-3.0,0.0,0.0,0.0,10,270,feet\n", t, sent * 40,
                          1000 - sent * 0.2);
            sender.send(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 100 + (sent - 1) * 0.25;
    }
    double offset = 0; // added to the sim's clock from now on

    std::unique_ptr<testsupport::TempFolder> folder = std::make_unique<testsupport::TempFolder>();
    fs::path dir;
    int port = 0;
    pid_t pid = -1;
    int sent = 0;
};

// The IGC whole: every line ended, the reader warns of nothing, one fix a
// second; the CSV whole: every row ended, of the header's width, its
// seconds counting on. Returns the fixes and rows.
void expect_whole_record(const fs::path &dir, size_t &fixes, size_t &rows)
{
    const std::string igc = read_file(dir / "flight.igc");
    ASSERT_FALSE(igc.empty()) << "no IGC";
    EXPECT_TRUE(igc.ends_with("\r\n")) << "a torn last line: " << igc.substr(igc.rfind('\n') + 1);
    std::ostringstream warnings;
    const panelhost::IgcFlight flight = panelhost::parse_igc(igc, "flight.igc", warnings);
    EXPECT_EQ(warnings.str(), "");
    for (size_t k = 1; k < flight.fixes.size(); ++k)
        EXPECT_EQ(flight.fixes[k].time_s - flight.fixes[k - 1].time_s, 1) << "fix " << k;
    fixes = flight.fixes.size();

    const std::string csv = read_file(dir / "flight.csv");
    ASSERT_FALSE(csv.empty()) << "no CSV";
    EXPECT_TRUE(csv.ends_with("\n")) << "a torn last row: " << csv.substr(csv.rfind('\n', csv.size() - 2));
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    const auto commas = std::count(header.begin(), header.end(), ',');
    rows = 0;
    while (std::getline(lines, row)) {
        EXPECT_EQ(std::count(row.begin(), row.end(), ','), commas) << row;
        EXPECT_TRUE(row.starts_with(std::to_string(rows) + ",")) << row.substr(0, 40);
        ++rows;
    }
}

// kill -9 at a random moment of a live recording: both files whole up to
// their last second, and that second close to the last packet's.
TEST_F(LiveProcess, KilledOutrightTheRecordIsWholeUpToItsLastSecond)
{
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        folder = std::make_unique<testsupport::TempFolder>();
        sent = 0;
        start();
        const double flown = 1.5 + std::uniform_real_distribution<double>(0, 2.5)(random);
        const double last_sim = fly(flown);
        // The kill lands anywhere within a frame or two of the last packet.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(random)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        size_t fixes = 0, rows = 0;
        expect_whole_record(dir, fixes, rows);
        // The sim's seconds from 100 to the last packet's, less the one or
        // two a frame had not yet applied.
        const double seconds = last_sim - 100;
        EXPECT_GE(static_cast<double>(fixes), seconds - 2) << "flew " << seconds << " s";
        EXPECT_GE(static_cast<double>(rows), seconds - 2) << "flew " << seconds << " s";
    }
}

// The terminal closed: the run ends as on Ctrl-C, its record flushed and
// its summary said.
// On the way, the sim's clock jumps a billion seconds ahead: said once, a
// new segment, no rows for the seconds skipped.
TEST_F(LiveProcess, HangUpEndsTheRunLikeTerm)
{
    start();
    fly(1.5);
    offset = 1e9;
    const double flown_sim_s = fly(1.5) - 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    const testsupport::HostRun run = testsupport::finish_panelhost(pid, *folder);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    size_t fixes = 0, rows = 0;
    expect_whole_record(dir, fixes, rows);
    EXPECT_GE(static_cast<double>(fixes), flown_sim_s - 2);
    EXPECT_LE(static_cast<double>(rows), flown_sim_s + 3);
    const size_t said = run.err.find("the source's clock jumped ahead");
    EXPECT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("the source's clock", said + 1), std::string::npos) << "said more than once: " << run.err;
    EXPECT_NE(run.out.find("recorded " + std::to_string(fixes) + " fixes"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("feed fgfs"), std::string::npos) << run.err;
}

// FlightGear sends no ground speed or track: the CSV derives both from the
// positions. A glider flying a steady 30 m/s on a track of 60 degrees,
// a packet a second of FlightGear's clock.
TEST(LiveRecord, CsvGroundSpeedAndTrackFromThePositions)
{
    testsupport::TempFolder folder;
    const fs::path dir = folder.path() / "live";
    const int port = free_udp_port();
    panelhost::LiveRunSetup setup;
    setup.modules = PANEL_MODULE_DIR;
    setup.waypoints = EXAMPLES_DIR "/ROUTICA.dat";
    setup.out_dir = dir.string();
    panelhost::LiveOptions live;
    live.fgfs = "127.0.0.1:" + std::to_string(port);
    live.audio_vario = false;
    std::ostringstream out, err;
    int status = -1;
    panelhost::request_stop(0);
    std::thread session([&] { status = panelhost::run_live_panel(setup, live, out, err); });
    ASSERT_TRUE(wait_for(dir / "live.png", std::chrono::seconds(60)));
    constexpr double kSpeedMs = 30, kTrackDeg = 60, kLat0 = 50.5, kLon0 = 9.9;
    {
        livetest::UdpSender sender(port);
        for (int k = 0; k < 40; ++k) {
            const double north = kSpeedMs * k * std::cos(kTrackDeg * M_PI / 180);
            const double east = kSpeedMs * k * std::sin(kTrackDeg * M_PI / 180);
            const double lat = kLat0 + north / 111120.0;
            const double lon = kLon0 + east / (111120.0 * std::cos(lat * M_PI / 180));
            char packet[200];
            std::snprintf(packet, sizeof packet, "%d.000,%.7f,%.7f,3000.0,914.4,55.0,58.3,-2.000,0.000,0.000,0.000,0.0,0.0,feet\n",
                          k, lat, lon);
            sender.send(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    panelhost::request_stop(SIGINT);
    session.join();
    panelhost::request_stop(0);
    ASSERT_EQ(status, 0) << err.str();

    std::istringstream csv(read_file(dir / "flight.csv"));
    std::string header, row;
    std::getline(csv, header);
    // The columns before the two screen lines are numbers and times: no commas inside.
    auto column_of = [&](const std::string &name) {
        int column = 0;
        for (size_t at = 0; at < header.find("," + name + ","); at = header.find(',', at + 1))
            ++column;
        return column;
    };
    const int speed_column = column_of("ground_speed_kt"), track_column = column_of("track_deg");
    ASSERT_EQ(track_column, speed_column + 1) << header;
    int rows = 0, with_speed = 0;
    while (std::getline(csv, row)) {
        ++rows;
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; fields.size() <= static_cast<size_t>(track_column) && std::getline(cells, cell, ',');)
            fields.push_back(cell);
        ASSERT_GT(fields.size(), static_cast<size_t>(track_column)) << row;
        if (fields[speed_column].empty())
            continue;
        ++with_speed;
        EXPECT_NEAR(std::stod(fields[speed_column]), kSpeedMs * 3600 / 1852, 0.5) << row;
        EXPECT_NEAR(std::stod(fields[track_column]), kTrackDeg, 1.0) << row;
    }
    EXPECT_GE(rows, 35);
    // Every row but the first (one position has no speed yet).
    EXPECT_GE(with_speed, rows - 1);
}

} // namespace

// A panel picture that cannot be written (here: its name taken by a
// folder, as a full disk refuses it) is said once; the session flies on
// and records to the end.
TEST(LiveRecord, PictureThatCannotBeWrittenIsSaidOnceAndTheRecordingGoesOn)
{
    testsupport::TempFolder folder;
    const fs::path dir = folder.path() / "live";
    const int port = free_udp_port();
    panelhost::LiveRunSetup setup;
    setup.modules = PANEL_MODULE_DIR;
    setup.waypoints = EXAMPLES_DIR "/ROUTICA.dat";
    setup.out_dir = dir.string();
    panelhost::LiveOptions live;
    live.fgfs = "127.0.0.1:" + std::to_string(port);
    live.audio_vario = false;
    std::ostringstream out, err;
    int status = -1;
    panelhost::request_stop(0);
    std::thread session([&] { status = panelhost::run_live_panel(setup, live, out, err); });
    ASSERT_TRUE(wait_for(dir / "live.png", std::chrono::seconds(60)));
    fs::remove(dir / "live.png");
    fs::create_directories(dir / "live.png" / "in-the-way");
    {
        livetest::UdpSender sender(port);
        // Twelve seconds of FlightGear flight, moving north, over three
        // seconds of wall clock: three pictures fail meanwhile.
        for (int i = 0; i <= 120; ++i) {
            char packet[160];
            std::snprintf(packet, sizeof packet,
                          "%.3f,%.7f,-22.5924836,3000.0,914.4,60.00,0.00,0.000,0.000,0.000,0.000,0.0,0.0,feet\n",
                          i * 0.1, 63.9850442 + i * 1e-5);
            sender.send(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    panelhost::request_stop(SIGINT);
    session.join();
    panelhost::request_stop(0);
    EXPECT_EQ(status, 0) << err.str();
    const std::string said = err.str();
    const size_t first = said.find("cannot write picture");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("cannot write picture", first + 1), std::string::npos) << "said more than once: " << said;
    EXPECT_NE(out.str().find("recorded"), std::string::npos) << out.str();
    const std::string igc = read_file(dir / "flight.igc");
    size_t fixes = 0;
    for (size_t at = igc.find("\nB"); at != std::string::npos; at = igc.find("\nB", at + 1))
        ++fixes;
    EXPECT_GE(fixes, 8u) << "the recording stopped with the picture:\n" << igc;
}
