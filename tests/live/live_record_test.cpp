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
#include <sstream>
#include <thread>
#include <vector>

#include "igc_reader.h"
#include "live_panel.h"
#include "live_run.h"
#include "stop_signal.h"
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
