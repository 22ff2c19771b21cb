// The navigator's files under a failing file system: writes refused, cut
// short, interrupted, a full disk, a status file that is no regular file,
// a waypoint file that never ends. The navigator keeps working; a status
// file never holds more than one record and is never left empty once a
// whole record was there.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "io_faults.h"
#include "nav_solution.h"
#include "navigator_state.h"
#include "status_files.h"
#include "temp_folder.h"
#include "test_host.h"
#include "text_field.h"
#include "waypoint_table.h"

namespace {

using iofaults::Fault;
using test_host::read_file;
using testsupport::TempFolder;

namespace fs = std::filesystem;

// A disk that holds at most `bytes` bytes per file for the life of the
// object: a write past that fails with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_handler_;
};

class StatusFileFaults : public testing::Test {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
        Waypoint &w = waypoints.points[0];
        copy_text(w.latitude, "52:05.200N  ");
        copy_text(w.longitude, "005:07.100E ");
        copy_text(w.elevation, "366M  ");
        copy_text(w.name, "Aachen      ");
        navigator.target = 0;
    }

    // One whole record of each file, as a frame with the unit off writes them.
    void write_good_records()
    {
        write_status_files();
        good_max_ = read_file("ROUTICA.MAX");
        good_target_ = read_file("ROUTICA.TGT");
        ASSERT_FALSE(good_max_.empty());
    }

    static bool is_record(const std::string &text)
    {
        return std::count(text.begin(), text.end(), '\n') == 6 && text.ends_with("stopwatch uit");
    }

    // Nothing but the two status files (and the test's own) in the folder:
    // no temporary file is left behind.
    static void expect_no_leftovers()
    {
        for (const auto &entry : fs::directory_iterator("."))
            EXPECT_TRUE(entry.path().filename() == "ROUTICA.MAX" || entry.path().filename() == "ROUTICA.TGT")
                << entry.path();
    }

    test_host::WorkFolder folder_;
    std::string good_max_, good_target_;
};

// Faults that end a write early: the earlier record stays whole, nothing
// grows past one record.
class WriteFault : public StatusFileFaults, public testing::WithParamInterface<Fault> {};

TEST_P(WriteFault, LeavesTheEarlierRecordAndTheNextFrameWritesAgain)
{
    write_good_records();
    navigator.stopwatch_running = 1; // the next record differs
    {
        iofaults::Injected fault(GetParam());
        write_status_files();
    }
    const std::string max = read_file("ROUTICA.MAX");
    EXPECT_FALSE(max.empty());
    EXPECT_LE(max.size(), good_max_.size());
    EXPECT_EQ(max.substr(2), good_max_.substr(2)); // at most the first bytes are new
    expect_no_leftovers();

    write_status_files();
    EXPECT_TRUE(read_file("ROUTICA.MAX").ends_with("stopwatch aan"));
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFault,
                         testing::Values(Fault::io_error, Fault::full_after_a_piece, Fault::read_only_files),
                         [](const auto &info) {
                             switch (info.param) {
                             case Fault::io_error: return "IoError";
                             case Fault::full_after_a_piece: return "DiskFullAfterAPiece";
                             default: return "ReadOnlyFiles";
                             }
                         });

TEST_F(StatusFileFaults, InterruptedAndShortWritesStillWriteTheWholeRecord)
{
    for (Fault fault : {Fault::interrupted_once, Fault::short_writes}) {
        test_host::write_file("ROUTICA.MAX", std::string(500, 'x'));
        iofaults::Injected armed(fault);
        write_status_files();
        EXPECT_GT(iofaults::pwrite_calls(), 1);
        EXPECT_TRUE(is_record(read_file("ROUTICA.MAX"))) << read_file("ROUTICA.MAX");
    }
}

TEST_F(StatusFileFaults, NewFileOnAFullDiskIsNotLeftEmpty)
{
    {
        FileSizeLimit full(0);
        write_status_files();
    }
    EXPECT_FALSE(fs::exists("ROUTICA.MAX"));
    EXPECT_FALSE(fs::exists("ROUTICA.TGT"));
    expect_no_leftovers();
    {
        iofaults::Injected fault(Fault::full_after_a_piece);
        write_status_files();
    }
    EXPECT_FALSE(fs::exists("ROUTICA.MAX"));
    expect_no_leftovers();

    write_status_files();
    EXPECT_TRUE(is_record(read_file("ROUTICA.MAX")));
}

TEST_F(StatusFileFaults, LongerRecordOnAFullDiskKeepsTheShorterOne)
{
    write_good_records();
    nav.track = 1e300; // a longer record: the track line is as long as a line gets
    {
        FileSizeLimit full(static_cast<rlim_t>(good_max_.size()));
        write_status_files();
    }
    EXPECT_EQ(read_file("ROUTICA.MAX"), good_max_);
    expect_no_leftovers();
    write_status_files();
    EXPECT_GT(read_file("ROUTICA.MAX").size(), good_max_.size());
}

TEST_F(StatusFileFaults, ReadOnlyFolderCreatesNothingAndTheUnitWorksOn)
{
    {
        iofaults::Injected fault(Fault::read_only_folder);
        write_status_files();
    }
    EXPECT_FALSE(fs::exists("ROUTICA.MAX"));
    expect_no_leftovers();
    if (geteuid() != 0) {
        // The real thing, where permissions bind the caller.
        fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
        write_status_files();
        fs::permissions(".", fs::perms::owner_all);
        EXPECT_FALSE(fs::exists("ROUTICA.MAX"));
    }
}

TEST_F(StatusFileFaults, FilesThatAreNotRegularAreSkipped)
{
    write_good_records();
    // A status file that is a folder, a pipe without a reader, a pipe with
    // one, a link to a device that is always full: none is written, none
    // holds the frame up, the regular one beside it is written.
    const auto reset = [] {
        fs::remove_all("ROUTICA.MAX");
    };
    navigator.stopwatch_running = 1;

    reset();
    fs::create_directory("ROUTICA.MAX");
    write_status_files();
    EXPECT_TRUE(fs::is_empty("ROUTICA.MAX"));

    reset();
    ASSERT_EQ(mkfifo("ROUTICA.MAX", 0600), 0);
    write_status_files();
    const int reader = open("ROUTICA.MAX", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    write_status_files();
    char byte;
    EXPECT_EQ(read(reader, &byte, 1), 0); // nothing was written into the pipe
    close(reader);

    reset();
    fs::create_symlink("/dev/full", "ROUTICA.MAX");
    write_status_files();
    EXPECT_TRUE(fs::is_symlink("ROUTICA.MAX"));

    EXPECT_TRUE(read_file("ROUTICA.TGT").starts_with("0\n"));
    reset();
    write_status_files();
    EXPECT_TRUE(read_file("ROUTICA.MAX").ends_with("stopwatch aan"));
}

TEST_F(StatusFileFaults, AReaderAlongsideSeesOnlyWholeRecords)
{
    // Records of two lengths in turn, the change that once let a reader see
    // the old tail past a shorter record, or padding before a longer one.
    write_good_records();
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int frame = 0; frame < 1000; ++frame) {
            nav.track = frame % 2 == 0 ? 1e300 : 12.5;
            write_status_files();
        }
        writing = false;
    });
    int reads = 0, torn = 0;
    std::string example;
    while (writing) {
        const std::string max = read_file("ROUTICA.MAX");
        ++reads;
        if (!is_record(max) || max.find('\0') != std::string::npos) {
            ++torn;
            example = max;
        }
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, e.g. " << example;
    EXPECT_GT(reads, 0);
    expect_no_leftovers();
}

TEST_F(StatusFileFaults, LinksOutOfTheFolderAreNeverWrittenThrough)
{
    // A file outside the output folder, and links to it in the status
    // files' places: the outside file keeps its bytes.
    TempFolder outside;
    const fs::path victim = outside.path() / "victim";
    test_host::write_file(victim.string(), "precious\n");
    for (const char *name : {"ROUTICA.MAX", "ROUTICA.TGT"})
        fs::create_symlink(victim, name);
    write_status_files();
    EXPECT_EQ(read_file(victim.string()), "precious\n");
    EXPECT_TRUE(fs::is_symlink("ROUTICA.MAX"));
    EXPECT_TRUE(fs::is_symlink("ROUTICA.TGT"));
}

// "ROUTICA.dat" that is no regular file counts as missing, at once.
class WaypointFileKind : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        test_host::install();
        test_host::reset_navigator();
    }
    test_host::WorkFolder folder_;
};

TEST_P(WaypointFileKind, LoadsAsEmptyWithoutWaiting)
{
    const std::string kind = GetParam();
    if (kind == "folder")
        fs::create_directory("ROUTICA.dat");
    else if (kind == "pipe")
        ASSERT_EQ(mkfifo("ROUTICA.dat", 0600), 0);
    else
        fs::create_symlink(kind, "ROUTICA.dat");
    load_waypoint_database();
    EXPECT_EQ(waypoints.point_count, 0);
    EXPECT_STREQ(waypoints.name_list[0], kNameFiller);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaypointFileKind, testing::Values("folder", "pipe", "/dev/zero", "/dev/null"),
                         [](const auto &info) {
                             std::string name = info.param;
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
                                        name.end());
                             return name;
                         });

} // namespace
