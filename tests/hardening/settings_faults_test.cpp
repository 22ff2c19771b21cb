// The host's default settings file when it cannot be written: start-up
// fails with a message, the last good file stays as it was, and no
// temporary file is left beside it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform_host.h"
#include "platform_settings.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsStoreFaults, FullDiskKeepsTheLastGoodFile)
{
    testsupport::TempFolder data;
    const std::string folder = data.path().string();
    ASSERT_EQ(platform_host_startup(folder.c_str(), nullptr), 0);
    platform_host_shutdown();
    const std::string good = data.read(PLATFORM_HOST_SETTINGS_FILE_NAME);
    ASSERT_NE(good.find("PlayerName = Pilot"), std::string::npos);

    // Starting again from another data folder path (the same folder) would
    // write a different file; the disk takes no more than 16 bytes a file.
    const std::string other_path = folder + "/.";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Messages go into a pipe, which no file size limit touches.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const int saved_stderr = dup(2);
    dup2(pipe_ends[1], 2);
    const int status = platform_host_startup(other_path.c_str(), nullptr);
    dup2(saved_stderr, 2);
    close(saved_stderr);
    close(pipe_ends[1]);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    char text[4096];
    const ssize_t got = read(pipe_ends[0], text, sizeof text);
    close(pipe_ends[0]);
    const std::string message(text, got > 0 ? static_cast<size_t>(got) : 0);
    platform_host_shutdown();

    EXPECT_NE(status, 0);
    EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
    EXPECT_EQ(data.read(PLATFORM_HOST_SETTINGS_FILE_NAME), good);
    int files = 0;
    for (const auto &entry : fs::directory_iterator(data.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(SettingsStoreFaults, FolderAsSettingsFileIsRefusedByName)
{
    testsupport::TempFolder data;
    const std::string folder = data.path().string();
    testing::internal::CaptureStderr();
    EXPECT_NE(platform_settings_load(folder.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), folder + ": is a folder, not a settings file\n");
}

} // namespace
