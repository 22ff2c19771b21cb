// x_session.h - a real X server (Xvfb) for window tests, the X client tools
// that drive it (xdotool, xwd), and the programs started against it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image.h"

namespace windowtest {

// A program running in the background, its standard output and error
// going to NAME.out and NAME.err in its folder. Killed and reaped when the
// object goes, if it is still running.
class ChildProcess {
public:
    // `pass_fd`, when not -1, is handed to the program as its descriptor 3.
    ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                 const std::filesystem::path &folder, const std::string &name, int pass_fd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }
    // Its exit status (128 + signal number when a signal ended it), or
    // nullopt when it is still running after `timeout`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
    void send_signal(int signal) const;
    std::string out() const;
    std::string err() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::filesystem::path out_, err_;
};

// This process's environment with `set` entries ("NAME=value") replacing
// or adding and the `unset` names removed.
std::vector<std::string> environment_with(const std::vector<std::string> &set,
                                          const std::vector<std::string> &unset);

// ASAN_OPTIONS for a program that opens a window, under the sanitizers:
// no leak check. SDL 2.26 leaves libdbus's cached bus connection behind
// (it never calls dbus_shutdown), and the frame-pointer unwinder cannot
// walk libdbus to tell those blocks apart from ours. Address and
// undefined-behaviour checks stay on; the host's own leaks are checked by
// the script tests.
std::vector<std::string> sanitizer_settings();

// Xvfb on a display number it picks itself, ready when constructed.
class XServer {
public:
    explicit XServer(const std::filesystem::path &log_folder);
    const std::string &display() const { return display_; }
    // The environment for a program to run on this server.
    std::vector<std::string> environment(const std::vector<std::string> &extra = {}) const;
    // Runs an X client tool command line on this server (given up after a
    // minute) and returns its standard output; throws when it fails.
    std::string run(const std::string &command_line) const;
    // The window's contents as the server holds them (through xwd).
    Image capture(const std::string &window_id) const;

    // The pointer's shape as the server shows it now (its ARGB pixels,
    // with the width and height in front), through XFixes.
    std::vector<unsigned long> cursor_image() const;

private:
    std::optional<ChildProcess> xvfb_;
    std::string display_;
};

// Waits for `condition`, checking every few milliseconds, for up to
// `timeout`; returns whether it became true.
bool wait_for(const std::function<bool()> &condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace windowtest
