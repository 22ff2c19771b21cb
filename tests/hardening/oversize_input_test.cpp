// Inputs far larger than any real one: each loads what fits or stops with
// a clear message, in memory that does not grow with the input.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform_settings.h"
#include "test_host.h"
#include "waypoint_table.h"

namespace {

// The largest the process has been, in kilobytes.
long peak_kilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `count` copies of `line` to `path` without holding them in memory.
void write_repeated(const std::string &path, const std::string &head, const std::string &line, long count)
{
    std::ofstream out(path, std::ios::binary);
    out << head;
    for (long i = 0; i < count; ++i)
        out << line;
}

constexpr long kMillion = 1000000;
// Room for the test's own allocations; a reader that held the input would
// need tens of megabytes more.
constexpr long kGrowthLimitKilobytes = 8 * 1024;

class OversizeWaypointFile : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
    }
    test_host::WorkFolder folder_;
};

TEST_F(OversizeWaypointFile, MillionRecordsLoadTheTableFull)
{
    write_repeated("ROUTICA.dat", "", "1,50:48:51N,006:11:29E,189M,T,Aachen,one\n", kMillion);
    const long before = peak_kilobytes();
    load_waypoint_database();
    EXPECT_EQ(waypoints.point_count, kMaxPoints);
    EXPECT_EQ(waypoints.name_count, kMaxPoints < kListEntries ? kMaxPoints : kListEntries);
    EXPECT_LT(peak_kilobytes() - before, kGrowthLimitKilobytes);
}

TEST_F(OversizeWaypointFile, MillionCharacterLineIsPassedOver)
{
    write_repeated("ROUTICA.dat", "1,,,,T,First,\n", "x", kMillion);
    {
        std::ofstream out("ROUTICA.dat", std::ios::binary | std::ios::app);
        out << "\n2,,,,T,Second,\n";
    }
    const long before = peak_kilobytes();
    load_waypoint_database();
    // The overlong line becomes one record of its last piece.
    ASSERT_EQ(waypoints.point_count, 3);
    EXPECT_STREQ(waypoints.points[0].name, "First       ");
    EXPECT_STREQ(waypoints.points[2].name, "Second      ");
    EXPECT_LT(peak_kilobytes() - before, kGrowthLimitKilobytes);
}

TEST(OversizeSettingsFile, MillionCharacterLineStopsWithItsLineNumber)
{
    testsupport::TempFolder folder;
    const std::string path = (folder.path() / "big.settings").string();
    write_repeated(path, "[key]\nname = ", "v", kMillion);
    testing::internal::CaptureStderr();
    const long before = peak_kilobytes();
    EXPECT_NE(platform_settings_load(path.c_str()), 0);
    EXPECT_LT(peak_kilobytes() - before, kGrowthLimitKilobytes);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + ":2: line too long\n");
    PlatformSettingsKey *key = nullptr;
    EXPECT_EQ(platform_settings_open("key", &key), PLATFORM_SETTINGS_NOT_FOUND);
}

} // namespace
