// `panelhost run` as a user runs it: the real binary, headless, on the
// bundled demo and on a real flight with its own waypoint file, and with bad
// options and files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_panelhost.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;
using testsupport::TempFolder;

const std::string kSharedData = PANEL_SHARED_DATA_DIR;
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
                       "units,wind_kt,wind_from_deg,lamp,title,second_line");
    const size_t columns = csv_fields(rows[0]).size();
    std::set<std::string> titles;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto fields = csv_fields(rows[i]);
        ASSERT_EQ(fields.size(), columns) << rows[i];
        ASSERT_EQ(fields[0], std::to_string(i - 1)) << "one row per flight second";
        titles.insert(fields[columns - 2]);
    }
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
        {{"run", "a.igc", "b.igc"}, "b.igc"},
    };
    for (const Case &c : cases) {
        const HostRun run = testsupport::run_panelhost(c.args, folder.path());
        EXPECT_EQ(run.exit_code, 2) << c.args.back() << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

} // namespace
