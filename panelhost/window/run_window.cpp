#include "run_window.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>

#include "panel_window.h"

namespace panelhost {

namespace {

using Clock = PanelWindow::Clock;

// Thrown by the presenter when the user ends the window in the middle of a
// script or a frame; caught by run_window, which then ends cleanly.
struct WindowClosed {};

// Keeps wall time in step with a script's panel clock: the first frame
// pairs the two, and every later frame is shown when its panel time has
// come. A clock set back starts a new pairing.
class ClockPacing {
public:
    Clock::time_point deadline(uint64_t clock_ms)
    {
        if (!paired_ || clock_ms < origin_ms_) {
            paired_ = true;
            origin_ms_ = clock_ms;
            origin_ = Clock::now();
        }
        return origin_ + std::chrono::milliseconds(clock_ms - origin_ms_);
    }

private:
    bool paired_ = false;
    uint64_t origin_ms_ = 0;
    Clock::time_point origin_;
};

// One tick per display refresh; after a stall it picks up from now instead
// of rushing to catch up.
class RefreshPacing {
public:
    explicit RefreshPacing(Clock::duration period) : period_(period), next_(Clock::now()) {}
    Clock::time_point deadline()
    {
        const auto now = Clock::now();
        next_ += period_;
        if (next_ + period_ < now)
            next_ = now;
        return next_;
    }

private:
    Clock::duration period_;
    Clock::time_point next_;
};

// Clears the runner's presenter however run_window ends: it refers to the
// window, which goes with the function.
struct PresenterReset {
    ScriptRunner &runner;
    ~PresenterReset() { runner.set_presenter({}); }
};

void show_status(PanelWindow &window, const WindowOptions &options)
{
    if (options.status)
        window.show_status(options.status());
}

int run_script(ScriptRunner &runner, PanelWindow &window, const WindowOptions &options, std::istream &script)
{
    ClockPacing pacing;
    // The frame drawn for panel time T shows when T has come.
    runner.set_presenter([&] {
        if (!window.wait_until(pacing.deadline(runner.clock_ms())))
            throw WindowClosed{};
        show_status(window, options);
        window.present();
        if (options.each_frame)
            options.each_frame();
        runner.host().repeat_held();
    });
    return runner.run(script, options.script_file, std::cerr);
}

void run_live(ScriptRunner &runner, PanelWindow &window, const WindowOptions &options, const WindowStep &step)
{
    RefreshPacing pacing(window.refresh_period());
    runner.set_presenter([&] {
        show_status(window, options);
        window.present();
        if (options.each_frame)
            options.each_frame();
        if (!window.wait_until(pacing.deadline()))
            throw WindowClosed{};
        runner.host().repeat_held();
    });
    const uint64_t start_ms = runner.clock_ms();
    const auto start = Clock::now();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        runner.set_clock_ms(start_ms + static_cast<uint64_t>(elapsed.count()));
        if (step && !step(runner.clock_ms()))
            return;
        runner.frame();
    }
}

} // namespace

int run_window(Host &host, ScriptRunner &runner, const WindowOptions &options, const WindowStep &step)
{
    std::ifstream script;
    if (!options.script_file.empty()) {
        script.open(options.script_file);
        if (!script) {
            std::cerr << "panelhost: cannot open script '" << options.script_file << "'\n";
            return 2;
        }
    }
    std::optional<PanelWindow> window;
    try {
        window.emplace(host, options.title, options.picture_folder);
    } catch (const WindowError &e) {
        std::cerr << "panelhost: " << e.what() << '\n';
        return 2;
    }
    PresenterReset reset{runner};
    try {
        window->present();
        if (script.is_open()) {
            const int status = run_script(runner, *window, options, script);
            if (status != 0 || options.exit_after_script)
                return status;
        }
        run_live(runner, *window, options, step);
    } catch (const WindowClosed &) {
    }
    return 0;
}

} // namespace panelhost
