// "ROUTICA.MAX" and "ROUTICA.TGT", read back byte for byte.
#include "nav_solution.h"
#include "navigator_state.h"
#include "status_files.h"
#include "test_host.h"
#include "text_field.h"
#include "waypoint_table.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_host::read_file;

class StatusFiles : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
        // Has to follow reset_navigator(), which would clear both the table entry and
        // navigator.target again.
        set_target(0, "52:05.200N  ", "005:07.100E ", "366M  ", "Aachen      ");
    }

    // Writes the texts into the table entry itself and makes it the target. The texts carry their
    // trailing blanks, as the name is written to the file with them.
    static void set_target(int32_t index, const char *latitude, const char *longitude,
                           const char *elevation, const char *name)
    {
        Waypoint &w = waypoints.points[index];
        copy_text(w.latitude, latitude);
        copy_text(w.longitude, longitude);
        copy_text(w.elevation, elevation);
        copy_text(w.name, name);
        navigator.target = index;
    }

    // Built with the fixture, before SetUp(), so the bare file names used below land in a folder
    // of this test's own.
    test_host::WorkFolder folder;
};

// The lines of the first file are power, elevation, distance, bearing, track, ground speed and
// stopwatch; the last has no line feed, so a whole file holds six. Own position and target are
// equal here, which makes distance and bearing zero. Track and speed are rounded to three
// decimals: 123.4567 gives 0123.457.
TEST_F(StatusFiles, HoldEveryLineInItsFormat)
{
    navigator.powered = 1;
    navigator.stopwatch_running = 1;
    nav.latitude_min = 3125.2; // standing on the target
    nav.longitude_min = 307.1;
    nav.track = 123.4567;
    nav.ground_speed_kmh = 98.7654;
    write_status_files();
    EXPECT_EQ(read_file("ROUTICA.MAX"), "1\n"
                                        "0366.0\n"
                                        "0000.000\n"
                                        "0000.000\n"
                                        "0123.457\n"
                                        "0098.765\n"
                                        "stopwatch aan");
    EXPECT_EQ(read_file("ROUTICA.TGT"), "1\n"
                                        "03125.20000000\n"
                                        "00307.10000000\n"
                                        "Aachen      \n");
}

TEST_F(StatusFiles, UnitOffStillWritesAllLines)
{
    navigator.powered = 0;
    navigator.stopwatch_running = 0;
    // Empty texts still give their lines: the elevation reads as 0 and the name becomes a bare
    // line feed. South and west come out negative, with the sign taking one of the padded columns,
    // as in -3125.20000000.
    set_target(0, "52:05.200S  ", "179:59.500W ", "", "");
    // One degree north of the own position: 111.15 km due north.
    nav.latitude_min = -3125.2 - 60;
    nav.longitude_min = -10799.5;
    write_status_files();
    EXPECT_EQ(read_file("ROUTICA.MAX"), "0\n"
                                        "0000.0\n"
                                        "0111.150\n"
                                        "0000.000\n"
                                        "0000.000\n"
                                        "0000.000\n"
                                        "stopwatch uit");
    EXPECT_EQ(read_file("ROUTICA.TGT"), "0\n"
                                        "-3125.20000000\n"
                                        "-10799.50000000\n"
                                        "\n");
}

struct ElevationCase {
    const char *elevation;
    const char *line;
};

// Streaming a null character pointer is undefined, hence the fallback to an empty text.
void PrintTo(const ElevationCase &c, std::ostream *os)
{
    *os << '"' << (c.elevation != nullptr ? c.elevation : "") << '"';
}

class ElevationLine : public StatusFiles, public testing::WithParamInterface<ElevationCase> {};

TEST_P(ElevationLine, IsTheNumberAtTheStart)
{
    set_target(0, "", "", GetParam().elevation, "");
    write_status_files();
    const std::string max = read_file("ROUTICA.MAX");
    // The power line is one digit and a line feed, so the elevation starts at offset 2 and runs to
    // the next line feed.
    EXPECT_EQ(max.substr(2, max.find('\n', 2) - 2), GetParam().line);
}

// Only the leading number counts: the letter behind it converts nothing, so "250f" stays 250, and
// a text without a number gives 0. The sign is part of the six columns, so -12 becomes -012.0.
INSTANTIATE_TEST_SUITE_P(Texts, ElevationLine,
                         testing::Values(ElevationCase{"366M  ", "0366.0"},
                                         ElevationCase{"", "0000.0"},
                                         ElevationCase{"abc   ", "0000.0"},
                                         ElevationCase{"250f  ", "0250.0"},
                                         ElevationCase{"-12M  ", "-012.0"}));

// The own position moves from 60 minutes south of the target to 60 minutes north of it. The
// distance is 60 * 1.8525 = 111.15 km both times, so it is the bearing, turning from 0 to 180,
// that proves the second frame was solved anew.
TEST_F(StatusFiles, TargetFiguresAreSolvedEveryFrame)
{
    set_target(0, "00:00.000N  ", "000:00.000E ", "0M    ", "Zero        ");
    nav.latitude_min = -60;
    write_status_files();
    EXPECT_EQ(nav.target_distance_km, 111.15);
    nav.latitude_min = 60;
    write_status_files();
    const std::string max = read_file("ROUTICA.MAX");
    EXPECT_EQ(max.substr(0, max.find("\nstopwatch")),
              "0\n0000.0\n0111.150\n0180.000\n0000.000\n0000.000");
}

TEST_F(StatusFiles, ShorterContentReplacesTheWholeFile)
{
    test_host::write_file("ROUTICA.MAX", std::string(4000, 'x'));
    test_host::write_file("ROUTICA.TGT", std::string(4000, 'y'));
    // A reader that keeps the old file open goes on reading it whole; one
    // that opens the name again finds the new record alone.
    const int reader = open("ROUTICA.TGT", O_RDONLY);
    ASSERT_GE(reader, 0);

    write_status_files();

    struct stat after {};
    ASSERT_EQ(stat("ROUTICA.MAX", &after), 0);
    const std::string max = read_file("ROUTICA.MAX");
    EXPECT_EQ(max.size(), static_cast<size_t>(after.st_size));
    EXPECT_EQ(max.find('x'), std::string::npos);
    // 13 is the length of "stopwatch uit", the unterminated last line.
    EXPECT_EQ(max.substr(max.size() - 13), "stopwatch uit");
    EXPECT_EQ(read_file("ROUTICA.TGT"), "0\n03125.20000000\n00307.10000000\nAachen      \n");

    // Larger than the 4000 bytes written, so extra bytes in the old file would show too.
    std::string kept(5000, '\0');
    const ssize_t n = pread(reader, kept.data(), kept.size(), 0);
    close(reader);
    // pread() returns -1 on failure; unchecked, the cast would turn that into a huge length.
    EXPECT_EQ(kept.substr(0, n > 0 ? static_cast<size_t>(n) : 0), std::string(4000, 'y'));
}

TEST_F(StatusFiles, ARecordTheFileStillHoldsIsNotWrittenAgain)
{
    // The inode number tells whether the name still refers to the same file, which the content
    // cannot show when an identical record is written again.
    const auto inode = [](const char *name) {
        struct stat st {};
        EXPECT_EQ(stat(name, &st), 0);
        return st.st_ino;
    };
    write_status_files();
    const std::string first = read_file("ROUTICA.MAX");
    const ino_t written = inode("ROUTICA.MAX");
    write_status_files();
    EXPECT_EQ(inode("ROUTICA.MAX"), written) << "the same record, left in place";

    // Changed by someone else (same length, in place): written again.
    test_host::write_file("ROUTICA.MAX", std::string(first.size(), 'z'));
    // The foreign bytes have exactly the record's length, so comparing sizes alone would miss the
    // change.
    write_status_files();
    EXPECT_EQ(read_file("ROUTICA.MAX"), first);
    // Removed: written again.
    std::filesystem::remove("ROUTICA.MAX");
    write_status_files();
    EXPECT_EQ(read_file("ROUTICA.MAX"), first);
    // A new record: a new file.
    const ino_t before = inode("ROUTICA.MAX");
    navigator.stopwatch_running = 1;
    write_status_files();
    EXPECT_NE(inode("ROUTICA.MAX"), before);
    EXPECT_TRUE(read_file("ROUTICA.MAX").ends_with("stopwatch aan"));
}

// Frames whose inputs are all unchanged reuse the records built before;
// a change to any one input, even inside the target's record, shows.
TEST_F(StatusFiles, EveryInputChangeReachesTheFiles)
{
    struct Case {
        const char *what;
        // A plain function pointer: the lambdas capture nothing and work on the global records
        // alone.
        void (*change)();
        const char *file;
        const char *expected_part;
    };
    // The changes add up, so the order matters: those made in place to entry 0 must come before
    // the target moves to entry 1. Zwolle lies at 3150 and 365 minutes; from 3160 on the same
    // longitude it is 10 * 1.8525 = 18.525 km due south, hence 180.
    const Case cases[] = {
        {"target name in place", [] { copy_text(waypoints.points[0].name, "Berlin      "); }, "ROUTICA.TGT",
         "\nBerlin      \n"},
        {"target elevation in place", [] { copy_text(waypoints.points[0].elevation, "500M  "); }, "ROUTICA.MAX",
         "\n0500.0\n"},
        {"target latitude in place", [] { copy_text(waypoints.points[0].latitude, "53:05.200N  "); },
         "ROUTICA.TGT", "\n03185.20000000\n"},
        {"another target", [] { navigator.target = 1; }, "ROUTICA.TGT", "\nZwolle      \n"},
        {"own position, due north of Zwolle", [] { nav.latitude_min = 3160, nav.longitude_min = 365; }, "ROUTICA.MAX",
         "\n0018.525\n0180.000\n"},
        {"track", [] { nav.track = 90; }, "ROUTICA.MAX", "\n0090.000\n"},
        {"ground speed", [] { nav.ground_speed_kmh = 100; }, "ROUTICA.MAX", "\n0100.000\nstopwatch"},
        {"stopwatch", [] { navigator.stopwatch_running = 1; }, "ROUTICA.MAX", "stopwatch aan"},
        {"power", [] { navigator.powered = 1; }, "ROUTICA.TGT", "1\n"},
    };
    // Filled in before the first frame, so that switching the target later changes nothing but the
    // index.
    Waypoint &other = waypoints.points[1];
    copy_text(other.latitude, "52:30.000N  ");
    copy_text(other.longitude, "006:05.000E ");
    copy_text(other.elevation, "2M    ");
    copy_text(other.name, "Zwolle      ");
    nav.latitude_min = 60 * 52.0852;
    nav.longitude_min = 60 * 5.1183;
    write_status_files();
    for (const Case &c : cases) {
        const std::string before = read_file(c.file);
        c.change();
        write_status_files();
        const std::string after = read_file(c.file);
        // A short expected part such as "1\n" could already be in the file, so the file must also
        // differ from the frame before.
        EXPECT_NE(after, before) << c.what;
        EXPECT_NE(after.find(c.expected_part), std::string::npos) << c.what << ": " << after;
    }
    // The leg to the target stays in nav for others, even after someone
    // else has cleared it.
    const double distance_km = nav.target_distance_km;
    ASSERT_GT(distance_km, 0);
    // No input of the records changes here, so a frame that reuses them must still store the
    // solved leg in nav again.
    nav.target_distance_km = 0;
    write_status_files();
    EXPECT_EQ(nav.target_distance_km, distance_km);
}

TEST_F(StatusFiles, FileThatCannotBeOpenedIsSkippedThisFrameOnly)
{
    // A folder in the file's place cannot be opened for writing (even by
    // root); nothing is written there, the other file still is, and the next
    // frame writes it once it can.
    std::filesystem::create_directory("ROUTICA.MAX");
    write_status_files();
    EXPECT_TRUE(std::filesystem::is_directory("ROUTICA.MAX"));
    // Also shows that no file was left inside the folder.
    EXPECT_TRUE(std::filesystem::is_empty("ROUTICA.MAX"));
    EXPECT_EQ(read_file("ROUTICA.TGT"), "0\n03125.20000000\n00307.10000000\nAachen      \n");

    std::filesystem::remove("ROUTICA.MAX");
    navigator.powered = 1;
    write_status_files();
    const std::string max = read_file("ROUTICA.MAX");
    EXPECT_EQ(max.substr(0, 9), "1\n0366.0\n");
    EXPECT_EQ(std::count(max.begin(), max.end(), '\n'), 6);
}

TEST_F(StatusFiles, RepeatedFramesNeverGrowTheFiles)
{
    write_status_files();
    const std::string first = read_file("ROUTICA.MAX");
    for (int i = 0; i < 5; ++i)
        write_status_files();
    EXPECT_EQ(read_file("ROUTICA.MAX"), first);
}

// The numbers are cut to 32 characters before the line feed is added, so even the 301 digits of
// 1e300 leave the line count intact. A NaN is padded with blanks to eight columns, as zero padding
// does not apply to it.
TEST_F(StatusFiles, WildValuesAreCutAndEveryLineStillEnds)
{
    nav.track = 1e300;
    nav.ground_speed_kmh = std::numeric_limits<double>::quiet_NaN();
    nav.latitude_min = -std::numeric_limits<double>::infinity();
    write_status_files();
    const std::string max = read_file("ROUTICA.MAX");
    EXPECT_EQ(std::count(max.begin(), max.end(), '\n'), 6);
    EXPECT_NE(max.find("\n10000000000000000525047602552044\n"), std::string::npos);
    EXPECT_NE(max.find("\n     nan\n"), std::string::npos);
    EXPECT_EQ(max.substr(max.size() - 13), "stopwatch uit");
}

// Entry 0 still holds Aachen and 366M, so falling back to the first entry would show in both
// files.
TEST_F(StatusFiles, TargetOutsideTheTableReportsTheEmptyRecord)
{
    navigator.target = kNoPoint;
    write_status_files();
    const std::string tgt = read_file("ROUTICA.TGT");
    EXPECT_EQ(tgt.substr(tgt.size() - 2), "\n\n"); // empty name
    EXPECT_EQ(read_file("ROUTICA.MAX").substr(0, 9), "0\n0000.0\n");
}

} // namespace
