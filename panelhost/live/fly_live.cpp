#include "fly_live.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "framebuffer.h"
#include "live_links.h"
#include "panel_host.h"
#include "script_runner.h"

namespace panelhost {

namespace {

constexpr double kStretchS = 0.1;

// Keeps the panel's picture on a thread of its own: encoding the whole
// panel takes tens of milliseconds, which on the frame thread would hold
// back the frames showing the packets that come meanwhile. Each picture is
// written beside its file and renamed over it, so that a viewer never
// reads half a file. Only the newest waiting picture is written. A picture
// that cannot be written (a full disk) is said once and tried again with
// the next: the flight and its recording go on without it.
class PictureKeeper {
public:
    explicit PictureKeeper(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~PictureKeeper() { finish(); }

    // Writes what waits, ends the thread and returns take_error().
    std::string finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return take_error();
    }

    // Frame thread: a copy of the panel to write.
    void keep(const Framebuffer &panel)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            waiting_ = panel;
        }
        wake_.notify_all();
    }

    // The first failure to write, once: "" while all is well and after
    // it has been taken.
    std::string take_error()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (error_told_)
            return "";
        error_told_ = !error_.empty();
        return error_;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
            if (!waiting_)
                return;
            const Framebuffer panel = std::move(*waiting_);
            waiting_.reset();
            lock.unlock();
            std::string error;
            const std::string part = path_ + ".part";
            std::error_code renamed;
            if (write_png(panel, part, error))
                std::filesystem::rename(part, path_, renamed);
            if (renamed)
                error = renamed.message();
            if (!error.empty()) {
                std::error_code ignored;
                std::filesystem::remove(part, ignored); // a cut file takes room the recording needs
            }
            lock.lock();
            if (!error.empty() && error_.empty())
                error_ = "cannot write picture '" + path_ + "': " + error;
        }
    }

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Framebuffer> waiting_;
    std::string error_;
    bool error_told_ = false;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

} // namespace

int fly_live(ScriptRunner &runner, LiveLinks &links, const FlyLiveOptions &options, std::ostream &err)
{
    const auto start = std::chrono::steady_clock::now();
    auto next_picture = start;
    std::optional<PictureKeeper> pictures;
    if (!options.picture.empty()) {
        if (runner.host().panel().width() == 0 || runner.host().panel().height() == 0) {
            err << "panelhost: the panel is empty: no gauge is loaded\n";
            return 2;
        }
        pictures.emplace(options.picture);
    }
    for (;;) {
        const double flown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if ((options.seconds > 0 && flown >= options.seconds) || (options.keep_going && !options.keep_going()))
            break;
        // A stop signal ends the flight as asked.
        if (!links.wait(kStretchS))
            break;
        if (pictures && std::chrono::steady_clock::now() >= next_picture) {
            if (const std::string error = pictures->take_error(); !error.empty())
                err << "panelhost: " << error << " (the flight and its recording go on)" << std::endl;
            pictures->keep(runner.host().panel().compose());
            next_picture += std::chrono::seconds(1);
        }
    }
    links.print_counts(err);
    if (pictures) {
        // The last picture written (or failed) before the end; a failure
        // not yet said is said now.
        if (const std::string error = pictures->finish(); !error.empty())
            err << "panelhost: " << error << '\n';
    }
    return 0;
}

} // namespace panelhost
