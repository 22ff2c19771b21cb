// A flight log of ten million fixes, far beyond any glider flight: the
// reader stops at its limit with a message naming the file and line, in
// memory bounded by that limit, without the rest of the log being read.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "igc_reader.h"
#include "temp_folder.h"

namespace {

long peak_kilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(OversizeFlightLog, TenMillionFixesStopAtTheReadersLimit)
{
    // Through a pipe, so that the log needs no disk: the writer gives up
    // when the reader has stopped reading.
    testsupport::TempFolder folder;
    const std::string path = (folder.path() / "endless.igc").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    long written = 0;
    std::thread writer([&] {
        std::FILE *out = std::fopen(path.c_str(), "w");
        if (out == nullptr)
            return;
        std::fputs("AXXX001\r\nHFDTE150726\r\n", out);
        for (long i = 0; i < 10000000; ++i) {
            // One fix a second from midnight on, past the day's end.
            const long second = i % 86400;
            if (std::fprintf(out, "B%02ld%02ld%02ld5050000N00610000EA0040000420\r\n", second / 3600,
                             second / 60 % 60, second % 60) < 0)
                break;
            ++written;
        }
        std::fclose(out);
    });

    const long before = peak_kilobytes();
    std::ostringstream warnings;
    std::string message;
    try {
        panelhost::read_igc(path, warnings);
    } catch (const panelhost::IgcError &e) {
        message = e.what();
    }
    // The reader closed the pipe: the writer's next write fails.
    writer.join();
    signal(SIGPIPE, previous);

    EXPECT_EQ(message, path + ":1000003: more than 1000000 fixes; not a flight the panel can replay");
    EXPECT_LT(written, 10000000);
    // A million fixes of 80 bytes at most, with the vector's doubling room.
    EXPECT_LT(peak_kilobytes() - before, 300 * 1024);
}

} // namespace
