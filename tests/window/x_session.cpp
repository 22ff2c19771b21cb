/*
 * Runs programs as child processes whose output lands in files, and builds a private X server on
 * top of them. The XServer constructor starts Xvfb as such a child and blocks until the display
 * number arrives through a pipe; its other methods then use that number to point programs, shell
 * tools and a direct Xlib connection at the server. Child output is read back from the files
 * whenever it is asked for, so it can be inspected while the program still runs. Waiting is done
 * by polling, and a child's stored exit status also marks its process id as no longer usable.
 */
#include "x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace windowtest {

namespace {

std::string slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An exit code passes through unchanged, while death by SIGTERM (15) gives 143.
int decode_status(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::vector<std::string> sanitizer_settings()
{
    const char *now = std::getenv("ASAN_OPTIONS");
    // Options are separated by colons and a later one overrides an earlier one, so the leak
    // setting goes last: an inherited "verbosity=1" becomes "verbosity=1:detect_leaks=0".
    return {std::string("ASAN_OPTIONS=") + (now != nullptr && *now != '\0' ? std::string(now) + ":" : "") +
            "detect_leaks=0"};
}

bool wait_for(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so even a zero timeout checks once. A slow
    // condition is not interrupted and can overrun the timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> environment_with(const std::vector<std::string> &set, const std::vector<std::string> &unset)
{
    // Whole names are compared, so unsetting DISPLAY does not remove WAYLAND_DISPLAY.
    auto name_of = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> out;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const std::string &u : unset)
            keep = keep && name_of(entry) != u;
        for (const std::string &s : set)
            keep = keep && name_of(entry) != name_of(s);
        if (keep)
            out.push_back(entry);
    }
    // Added after the filtering, so a name in both lists ends up set.
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                           const std::filesystem::path &folder, const std::string &name, int pass_fd)
    : out_(folder / (name + ".out")), err_(folder / (name + ".err"))
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order they were added, before the program starts.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pass_fd != -1)
        posix_spawn_file_actions_adddup2(&actions, pass_fd, 3);

    // The spawn call wants mutable char pointers, hence the copies. They must not change once the
    // pointers below are taken, and each pointer array ends with a null.
    std::vector<std::string> args = argv, env = environment;
    std::vector<char *> arg_ptrs, env_ptrs;
    for (std::string &a : args)
        arg_ptrs.push_back(a.data());
    arg_ptrs.push_back(nullptr);
    for (std::string &e : env)
        env_ptrs.push_back(e.data());
    env_ptrs.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    // Throwing here skips the destructor, so kill never sees a pid_ of -1, which would signal
    // every process it may.
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0]);
}

ChildProcess::~ChildProcess()
{
    // A stored status means the child was already reaped and its id may belong to another process.
    // Otherwise the blocking waitpid after the kill leaves no zombie.
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout)
{
    wait_for(
        [this] {
            int status = 0;
            // WNOHANG returns 0 while the child runs. A child can be reaped only once, so the
            // status is kept for later calls.
            if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = decode_status(status);
            return status_.has_value();
        },
        timeout);
    return status_;
}

void ChildProcess::send_signal(int signal) const
{
    if (!status_)
        kill(pid_, signal);
}

std::string ChildProcess::out() const
{
    return slurp(out_);
}

std::string ChildProcess::err() const
{
    return slurp(err_);
}

XServer::XServer(const std::filesystem::path &log_folder)
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe failed");
    // Xvfb writes the display number it took to descriptor 3 once it
    // accepts clients.
    xvfb_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "4096x2048x24", "-nolisten",
                                           "tcp", "-noreset"},
                  environment_with({}, {}), log_folder, "xvfb", ready[1]);
    // With the parent's write end closed, read reports end of file if Xvfb exits early instead of
    // waiting out the poll.
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    // The number may arrive in pieces, so reading goes on until the newline; "99\n" becomes
    // display ":99". The 60 seconds apply to each poll.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1) {
        char buf[32];
        const ssize_t n = read(ready[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start: " + xvfb_->err());
    display_ = ":" + number.substr(0, number.find('\n'));
}

std::vector<std::string> XServer::environment(const std::vector<std::string> &extra) const
{
    std::vector<std::string> set = extra;
    set.push_back("DISPLAY=" + display_);
    return environment_with(set, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
}

std::string XServer::run(const std::string &command_line) const
{
    // A shell parses this line, so callers can use redirections and "|| true"; the display and
    // time limit cover just the first command.
    const std::string full = "DISPLAY=" + display_ + " timeout 60 " + command_line;
    FILE *pipe = popen(full.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command_line);
    std::string out;
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    const int status = pclose(pipe);
    if (status != 0)
        throw std::runtime_error("'" + command_line + "' failed with status " + std::to_string(status));
    return out;
}

std::vector<unsigned long> XServer::cursor_image() const
{
    Display *dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr)
        throw std::runtime_error("cannot connect to " + display_);
    std::vector<unsigned long> image;
    if (XFixesCursorImage *c = XFixesGetCursorImage(dpy)) {
        image.push_back(c->width);
        image.push_back(c->height);
        // Xlib stores one pixel per unsigned long, so a 32x32 cursor yields 2 + 1024 entries. With
        // no cursor image the vector stays empty.
        image.insert(image.end(), c->pixels, c->pixels + static_cast<size_t>(c->width) * c->height);
        XFree(c);
    }
    XCloseDisplay(dpy);
    return image;
}

Image XServer::capture(const std::string &window_id) const
{
    return parse_xwd(run("xwd -silent -id " + window_id));
}

} // namespace windowtest
