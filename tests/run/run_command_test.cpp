// `panelhost run` as a user runs it: the real binary, headless, on the
// bundled demo and on a real flight with its own waypoint file, and with bad
// options and files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::TempFolder;

const std::string kSharedData = PANEL_SHARED_DATA_DIR;
const std::string kDemo = PANEL_DEMO_DIR;
// The default glider layout's size.
constexpr uint32_t kPanelWidth = 872, kPanelHeight = 662;

std::string read_file(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PngSize {
    uint32_t width = 0, height = 0;
};

// The size from a PNG's header, or 0 x 0 when the file is not a PNG.
PngSize png_size(const fs::path &p)
{
    const std::string bytes = read_file(p);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The fields of one CSV line (quoted fields with doubled quotes inside).
std::vector<std::string> csv_fields(const std::string &line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Seconds from the first to the last B record of an IGC text.
int igc_length_s(const std::string &igc)
{
    int first = -1, last = -1;
    for (const std::string &line : lines_of(igc)) {
        if (!line.starts_with("B") || line.size() < 7)
            continue;
        const int t = std::stoi(line.substr(1, 2)) * 3600 + std::stoi(line.substr(3, 2)) * 60 + std::stoi(line.substr(5, 2));
        if (first < 0)
            first = t;
        last = t;
    }
    return last - first;
}

// The first `seconds` of a real flight: its header and the B records up to then.
std::string flight_cut(const std::string &igc, int seconds)
{
    std::string cut;
    for (const std::string &line : lines_of(read_file(igc))) {
        cut += line + "\n";
        if (line.starts_with("B") && igc_length_s(cut) >= seconds)
            break;
    }
    return cut;
}

// One headless demo run shared by the tests that look at what it left.
struct DemoRunTest : testing::Test {
    static void SetUpTestSuite()
    {
        folder() = std::make_unique<TempFolder>();
        // Three frames a flight second keep the whole hour quick; the
        // navigator recomputes every 2 s whatever the frame rate.
        run() = testsupport::run_panelhost({"--fps", "3", "run", "--out", "out"}, folder()->path());
    }
    static void TearDownTestSuite() { folder().reset(); }
    static std::unique_ptr<TempFolder> &folder()
    {
        static std::unique_ptr<TempFolder> f;
        return f;
    }
    static HostRun &run()
    {
        static HostRun r;
        return r;
    }
    static fs::path out() { return folder()->path() / "out"; }
};

TEST_F(DemoRunTest, EndsWithArrivalAndNamesItsFolder)
{
    ASSERT_EQ(run().exit_code, 0) << run().err;
    EXPECT_NE(run().out.find(out().string() + "/contact-sheet.png"), std::string::npos) << run().out;
    EXPECT_EQ(run().err, "") << "off a terminal the run is quiet";
    const auto rows = lines_of(read_file(out() / "flight.csv"));
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(csv_fields(rows.back())[csv_fields(rows[0]).size() - 2], "Arrival!");
    // The status files: switched on, aiming at the home field at the end.
    EXPECT_TRUE(read_file(out() / "ROUTICA.MAX").starts_with("1\n"));
    EXPECT_NE(read_file(out() / "ROUTICA.TGT").find("Wasserkuppe"), std::string::npos);
}

TEST_F(DemoRunTest, CsvHasItsColumnsAndOneRowPerFlightSecond)
{
    ASSERT_EQ(run().exit_code, 0) << run().err;
    const auto rows = lines_of(read_file(out() / "flight.csv"));
    ASSERT_GT(rows.size(), 1800u);
    EXPECT_EQ(rows[0], "flight_time_s,airspeed_kt,vario_ms,slip,turn_degps,latitude_deg,longitude_deg,altitude_m,"
                       "units,wind_kt,wind_from_deg,lamp,utc_time,ground_speed_kt,track_deg,title,second_line");
    const size_t columns = csv_fields(rows[0]).size();
    std::set<std::string> titles;
    double fastest_kt = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto fields = csv_fields(rows[i]);
        ASSERT_EQ(fields.size(), columns) << rows[i];
        ASSERT_EQ(fields[0], std::to_string(i - 1)) << "one row per flight second";
        titles.insert(fields[columns - 2]);
        // The log's date and time, a second a row; speed and track over ground.
        const std::string &utc = fields[columns - 5];
        ASSERT_EQ(utc.size(), 20u) << rows[i];
        ASSERT_TRUE(utc[4] == '-' && utc[10] == 'T' && utc[19] == 'Z') << utc;
        if (i > 1) {
            const auto before = csv_fields(rows[i - 1])[columns - 5];
            const int step = (std::stoi(utc.substr(17, 2)) - std::stoi(before.substr(17, 2)) + 60) % 60;
            ASSERT_EQ(step, 1) << before << " then " << utc;
        }
        fastest_kt = std::max(fastest_kt, std::stod(fields[columns - 4]));
        const double track = std::stod(fields[columns - 3]);
        ASSERT_TRUE(track >= 0 && track < 360) << rows[i];
    }
    // The tow and the glides between thermals: over 60 kt, under 150 kt.
    EXPECT_GT(fastest_kt, 60);
    EXPECT_LT(fastest_kt, 150);
    // The task as the navigator showed it on its way round.
    for (const char *title : {"Select Task", "On Task TP:1", "On Task TP:2", "On Task TP:3", "Close To", "Arrival!",
                              "Last Point", "Task TP:  A2"})
        EXPECT_TRUE(titles.count(title) || titles.count(std::string(title) + " ")) << title;
}

TEST_F(DemoRunTest, PicturesOfTheWholePanelAndAContactSheet)
{
    ASSERT_EQ(run().exit_code, 0) << run().err;
    std::vector<fs::path> pictures;
    for (const auto &e : fs::directory_iterator(out() / "pictures"))
        pictures.push_back(e.path());
    ASSERT_GE(pictures.size(), 10u);
    bool arrival = false, close_to = false;
    for (const fs::path &p : pictures) {
        const PngSize size = png_size(p);
        EXPECT_EQ(size.width, kPanelWidth) << p;
        EXPECT_EQ(size.height, kPanelHeight) << p;
        arrival |= p.filename().string().find("arrival-fulda") != std::string::npos;
        close_to |= p.filename().string().find("close-to-huenfeld") != std::string::npos;
    }
    EXPECT_TRUE(arrival && close_to) << "pictures at a turn point's Close To and Arrival!";
    const PngSize sheet = png_size(out() / "contact-sheet.png");
    EXPECT_GT(sheet.width, 4 * 300u);
    EXPECT_GT(sheet.height, 3 * 200u);
}

TEST(RunCommandTest, AUsersFlightWithItsOwnWaypointFile)
{
    for (const char *name : {"/apf-bug554.igc", "/euregio9.dat"})
        if (!fs::exists(kSharedData + name))
            GTEST_SKIP() << "real flight data not found: " << kSharedData + name;
    TempFolder folder;
    const std::string flight = flight_cut(kSharedData + "/apf-bug554.igc", 600);
    folder.write("short.igc", flight);
    const HostRun run = testsupport::run_panelhost(
        {"run", "short.igc", "--waypoints", kSharedData + "/euregio9.dat", "--out", "mine"}, folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto rows = lines_of(read_file(folder.path() / "mine" / "flight.csv"));
    // The header, then flight seconds 0 to the last fix's.
    EXPECT_EQ(rows.size(), 1u + static_cast<size_t>(igc_length_s(flight)) + 1u);
    EXPECT_EQ(read_file(folder.path() / "mine" / "ROUTICA.dat"), read_file(kSharedData + "/euregio9.dat"));
    // The navigator was switched on and shows the flight's position near Wanlo.
    const auto last = csv_fields(rows.back());
    EXPECT_NEAR(std::stod(last[5]), 51.1, 0.2);
    EXPECT_NEAR(std::stod(last[6]), 6.4, 0.3);
    EXPECT_TRUE(read_file(folder.path() / "mine" / "ROUTICA.MAX").starts_with("1\n"));
    EXPECT_TRUE(fs::exists(folder.path() / "mine" / "contact-sheet.png"));
}

// A script's clock set far from the flight: before its first fix the run
// records nothing; too far to count frames it is refused.
TEST(RunCommandTest, ClockFarFromTheFlight)
{
    TempFolder folder;
    folder.write("short.igc", flight_cut(std::string(PANEL_DEMO_DIR) + "/demo.igc", 20));
    folder.write("early.script", "press routica_nav ON\nclock 0\nfly 5\n");
    folder.write("far.script", "clock 9000000000000000000\nfly 100\n");
    const HostRun early = testsupport::run_panelhost(
        {"run", "short.igc", "--script", "early.script", "--out", "early"}, folder.path());
    ASSERT_EQ(early.exit_code, 0) << early.err;
    // The header alone: five seconds flown, all of them before the first fix.
    EXPECT_EQ(lines_of(read_file(folder.path() / "early" / "flight.csv")).size(), 1u);

    const HostRun far = testsupport::run_panelhost(
        {"run", "short.igc", "--script", "far.script", "--out", "far"}, folder.path());
    EXPECT_EQ(far.exit_code, 2);
    EXPECT_NE(far.err.find("far.script:2: the clock stands"), std::string::npos) << far.err;
}

// The output folder belongs to one run: a second run into it is refused
// unless it replaces the first, links planted in it are never written
// through, the waypoint file may be its own copy, and two runs started
// together take two folders.
TEST(RunCommandTest, OneRunOneOutputFolder)
{
    TempFolder folder;
    folder.write("short.igc", flight_cut(std::string(PANEL_DEMO_DIR) + "/demo.igc", 20));
    const auto pictures = [&](const char *out) {
        size_t n = 0;
        for ([[maybe_unused]] const auto &p : fs::directory_iterator(folder.path() / out / "pictures"))
            ++n;
        return n;
    };
    const HostRun first = testsupport::run_panelhost({"run", "short.igc", "--out", "o"}, folder.path());
    ASSERT_EQ(first.exit_code, 0) << first.err;
    const size_t taken = pictures("o");
    fs::create_directories(folder.path() / "o" / "pictures");
    folder.write("o/pictures/999-stale.png", "not from this run");

    const HostRun again = testsupport::run_panelhost({"run", "short.igc", "--out", "o"}, folder.path());
    EXPECT_EQ(again.exit_code, 2);
    EXPECT_NE(again.err.find("o: already holds a run"), std::string::npos) << again.err;
    EXPECT_TRUE(fs::exists(folder.path() / "o" / "pictures" / "999-stale.png"));
    // A live run keeps its record the same way, and is refused the same
    // folder before it listens.
    const HostRun live = testsupport::run_panelhost({"run", "--fgfs", "127.0.0.1:9", "--out", "o"}, folder.path());
    EXPECT_EQ(live.exit_code, 2);
    EXPECT_NE(live.err.find("o: already holds a run"), std::string::npos) << live.err;

    const HostRun forced = testsupport::run_panelhost({"run", "short.igc", "--out", "o", "--force"}, folder.path());
    ASSERT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(pictures("o"), taken);

    // Its own copy of the waypoint file, named as the waypoint file.
    const HostRun own = testsupport::run_panelhost(
        {"run", "short.igc", "--out", "o", "--force", "--waypoints", "o/ROUTICA.dat"}, folder.path());
    EXPECT_EQ(own.exit_code, 0) << own.err;

    // Links to files outside, where the run writes.
    TempFolder outside;
    fs::create_directory(folder.path() / "linked");
    for (const char *name : {"ROUTICA.MAX", "ROUTICA.TGT", "ROUTICA.dat", "contact-sheet.png"}) {
        outside.write(name, "outside\n");
        fs::create_symlink(outside.path() / name, folder.path() / "linked" / name);
    }
    const HostRun linked = testsupport::run_panelhost({"run", "short.igc", "--out", "linked"}, folder.path());
    EXPECT_EQ(linked.exit_code, 0) << linked.err;
    for (const char *name : {"ROUTICA.MAX", "ROUTICA.TGT", "ROUTICA.dat", "contact-sheet.png"})
        EXPECT_EQ(outside.read(name), "outside\n") << name;

    // Two runs at once, each with the default name.
    TempFolder together;
    together.write("short.igc", read_file(folder.path() / "short.igc"));
    const pid_t a = testsupport::start_panelhost({"run", "short.igc"}, together);
    const HostRun b = testsupport::run_panelhost({"run", "short.igc"}, together.path());
    const HostRun a_run = testsupport::finish_panelhost(a, together);
    EXPECT_EQ(a_run.exit_code, 0) << a_run.err;
    EXPECT_EQ(b.exit_code, 0) << b.err;
    std::set<std::string> csvs;
    for (const auto &entry : fs::directory_iterator(together.path()))
        if (entry.path().filename().string().starts_with("panel-run-"))
            csvs.insert(read_file(entry.path() / "flight.csv"));
    EXPECT_EQ(csvs.size(), 1u) << "two folders with the same rows";
    size_t folders = 0;
    for (const auto &entry : fs::directory_iterator(together.path()))
        folders += entry.path().filename().string().starts_with("panel-run-");
    EXPECT_EQ(folders, 2u);
}

// A flight log from a pipe, read once.
TEST(RunCommandTest, FlightLogFromAPipe)
{
    TempFolder folder;
    const std::string flight = flight_cut(std::string(PANEL_DEMO_DIR) + "/demo.igc", 20);
    ASSERT_EQ(mkfifo((folder.path() / "piped.igc").c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(folder.path() / "piped.igc", std::ios::binary);
        out << flight;
    });
    const HostRun run = testsupport::run_panelhost({"run", "piped.igc", "--out", "p"}, folder.path());
    writer.join();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(lines_of(read_file(folder.path() / "p" / "flight.csv")).size(), 1u + igc_length_s(flight) + 1u);
}

// The host's options after the subcommand, and a script that names its
// files where the user started the run, not in the output folder.
TEST(RunCommandTest, OptionsAfterTheSubcommandAndTheScriptsFilesWhereItStarted)
{
    TempFolder folder;
    folder.write("short.igc", flight_cut(std::string(PANEL_DEMO_DIR) + "/demo.igc", 20));
    folder.write("mine.script", "press routica_nav ON\nfly 2\npicture here.png\nfly 5\n");
    const HostRun run = testsupport::run_panelhost(
        {"run", "short.igc", "--script", "mine.script", "--out", "o", "--units", "nautical", "--fps", "3"},
        folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(png_size(folder.path() / "here.png").width, kPanelWidth);
    EXPECT_FALSE(fs::exists(folder.path() / "o" / "here.png"));
}

// The demo's turn points as a pilot's SeeYou file: a quoted name with a
// comma, feet, the task in its task section, and a broken line.
const char *const kRhoenCup =
    "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
    "\"Wasserkuppe, Rhoen\",WASSER,DE,5029.950N,00957.200E,2956ft,4,250,600m,123.500,\"Home field\"\n"
    "Fulda,FULDA,DE,5033.050N,00940.350E,261m,1,,,,Cathedral\n"
    "Huenfeld,HUENF,DE,5040.300N,00946.100E,281m,1,,,,\"Town church\"\n"
    "Tann,TANN,DE,5038.550N,01001.400E,380m,1,,,,\n"
    "Broken,BRK,DE,50:38.550N,01001.400E,380m,1,,,,\n"
    "\"Fulda-Jossa\",JOSSA,DE,5028.600N,00926.400E,262m,5,,,,Airfield\n"
    "Rasdorf,RASD,DE,5042.900N,00953.800E,330m,3,,,,\"Field NE\"\n"
    "-----Related Tasks-----\n"
    "\"Rhoen triangle\",\"Wasserkuppe, Rhoen\",\"Wasserkuppe, Rhoen\",Fulda,Huenfeld,\"Wasserkuppe, Rhoen\","
    "\"Wasserkuppe, Rhoen\"\n"
    "Options,NoStart=10:00:00\n"
    "ObsZone=0,Style=2,R1=500m,A1=180\n";

// `run FLIGHT --waypoints FILE.cup --task NAME` flies the CUP file's task:
// selected, declared and started with the navigator's own buttons, and
// moved on past each turn point, the navigator leading round them.
TEST(RunCommandTest, FliesTheTaskOfACupFile)
{
    TempFolder folder;
    folder.write("rhoen.cup", kRhoenCup);
    const HostRun run = testsupport::run_panelhost({"--fps", "3", "run", kDemo + "/demo.igc", "--waypoints",
                                                    "rhoen.cup", "--task", "rhoen TRIANGLE", "--out", "cup"},
                                                   folder.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("rhoen.cup:6: latitude '50:38.550N'"), std::string::npos) << run.err;
    const std::string routica = read_file(folder.path() / "cup" / "ROUTICA.dat");
    // The frequency first in the comment, then as much of the description as fits.
    EXPECT_TRUE(routica.starts_with("0001,50:29.950N,009:57.200E,901M,HAT,Wasserkuppe,123.5 Home f\n")) << routica;
    EXPECT_NE(routica.find("AA3,0001,"), std::string::npos) << routica;
    const auto rows = lines_of(read_file(folder.path() / "cup" / "flight.csv"));
    ASSERT_GT(rows.size(), 1800u);
    const size_t columns = csv_fields(rows[0]).size();
    std::set<std::string> titles, second_lines;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto fields = csv_fields(rows[i]);
        titles.insert(fields[columns - 2]);
        second_lines.insert(fields[columns - 1]);
    }
    for (const char *title : {"On Task TP:1", "On Task TP:2", "On Task TP:3", "Arrival!"})
        EXPECT_TRUE(titles.count(title) || titles.count(std::string(title) + " ")) << title;
    for (const char *name : {"Fulda", "Huenfeld", "Wasserkuppe"}) {
        bool shown = false;
        for (const std::string &line : second_lines)
            shown |= line.find(name) != std::string::npos;
        EXPECT_TRUE(shown) << name;
    }
    EXPECT_EQ(csv_fields(rows.back())[columns - 2], "Arrival!");
    // The arrival home, after the turn points, is pictured.
    bool home_at_the_end = false;
    for (const auto &e : fs::directory_iterator(folder.path() / "cup" / "pictures")) {
        // NNN-HhMMmSSs-reason.png
        const std::string name = e.path().filename().string();
        const int minutes = std::stoi(name.substr(4)) * 60 + std::stoi(name.substr(name.find('h') + 1));
        home_at_the_end |= name.find("arrival-wasserkuppe") != std::string::npos && minutes > 20;
    }
    EXPECT_TRUE(home_at_the_end);
}

// A file given as waypoints that is none: named, exit 2, nothing flown
// and no output folder left.
TEST(RunCommandTest, WrongWaypointFilesStopTheRunBeforeItFlies)
{
    TempFolder folder;
    folder.write("short.igc", flight_cut(kDemo + "/demo.igc", 20));
    folder.write("empty.cup", "");
    folder.write("points.bin", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
    folder.write("notes.txt", "my turn points:\nthe church, the castle\n");
    folder.write("header.cup", "name,code,country,lat,lon,elev,style\n");
    folder.write("rhoen.cup", kRhoenCup);
    struct Case {
        std::vector<std::string> waypoints_and_more;
        std::string message;
    } cases[] = {
        {{"empty.cup"}, "empty.cup: the waypoint file is empty"},
        {{"points.bin"}, "points.bin: a binary file"},
        {{"short.igc"}, "short.igc: an IGC flight log, not a waypoint file"},
        {{"notes.txt"}, "notes.txt: no waypoint in it"},
        {{"header.cup"}, "header.cup: no waypoint in it"},
        {{"rhoen.cup", "--home", "Paris"}, "rhoen.cup: --home 'Paris' names no waypoint in it"},
        {{"."}, ".: "},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"run", "short.igc", "--out", "o", "--waypoints"};
        args.insert(args.end(), c.waypoints_and_more.begin(), c.waypoints_and_more.end());
        const HostRun run = testsupport::run_panelhost(args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << c.message << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(folder.path() / "o")) << c.message;
    }
}

TEST(RunCommandTest, BadOptionsAndFilesSayWhatAndExit2)
{
    TempFolder folder;
    folder.write("empty.igc", "AXXX\nHFDTE010120\n");
    folder.write("bad.script", "press routica_nav ON\nfly 1\nwibble\n");
    folder.write("short.igc", flight_cut(std::string(PANEL_DEMO_DIR) + "/demo.igc", 20));
    folder.write("blocker", "a file where the output folder should go");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"run", "missing.igc"}, "missing.igc: cannot open the flight log"},
        {{"run", "short.igc", "--waypoints", "nowhere.dat"}, "nowhere.dat: cannot open the waypoint file"},
        {{"run", "short.igc", "--script", "nowhere.script"}, "nowhere.script: cannot open the script"},
        {{"run", "empty.igc"}, "empty.igc"},
        {{"run", "short.igc", "--script", "bad.script", "--out", "o1"}, "bad.script:3: unknown command 'wibble'"},
        {{"run", "short.igc", "--out", "blocker"}, "blocker: cannot make the output folder"},
        {{"run", "--speed", "0"}, "--speed"},
        {{"run", "--speed", "fast"}, "--speed"},
        // Exactly the speeds the replay plays, nothing clamped in silence.
        {{"run", "--window", "--speed", "0.2"}, "--speed: '0.2' is not a speed the replay plays: 0.25"},
        {{"run", "--window", "--speed", "257"}, "--speed: '257' is not a speed the replay plays: 0.25"},
        {{"run", "a.igc", "b.igc"}, "b.igc"},
        {{"run", "short.igc", "--speed", "3"}, "--speed sets the pace of the window, the served panel or the NMEA output; give --window, --serve or --nmea-out with it"},
        {{"run", "short.igc", "--nmea-out", "tcp:0", "--out", "o2"}, "NMEA output 'tcp:0': port '0' is not a number from 1 to 65535"},
        {{"run", "short.igc", "--script", "bad.script", "--fgfs", "0"}, "a flight log or --script cannot go with it"},
        {{"run", "--nmea", "udp:0", "short.igc"}, "a flight log or --script cannot go with it"},
        {{"run", "--fgfs", "0", "--task", "A"}, "--task flies a task along a flight log"},
    };
    for (const Case &c : cases) {
        const HostRun run = testsupport::run_panelhost(c.args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << c.args.back() << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
