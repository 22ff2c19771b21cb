/*
 * Hooks a PanelWindow into a frame loop and runs a script, live frames or both in it. LoopWindow
 * registers the presenter and waiter and turns pacing on, then its destructor takes them back, so
 * the loop must outlive it.
 */
#include "run_window.h"

#include <fstream>
#include <iostream>

#include "panel_window.h"

namespace panelhost {

LoopWindow::LoopWindow(FrameLoop &loop, const WindowOptions &options)
    : loop_(loop),
      window_(std::make_unique<PanelWindow>(loop.host(), options.title, options.picture_folder))
{
    loop_.pacer().set_refresh_period(window_->refresh_period());
    // The callbacks are copied into the presenter, so options need not outlive the constructor.
    presenter_ = loop_.add_presenter([this, status = options.status, presented = options.presented](const FrameInfo &) {
        if (status)
            window_->show_status(status());
        window_->present();
        if (presented)
            presented(window_->uploaded_at());
        // A button held down repeats every frame.
        loop_.host().repeat_held();
    });
    loop_.set_waiter(
        [this](Pacer::Clock::time_point deadline) {
            // False means the user or a signal ended the window, which is passed on as a stop of
            // the loop.
            if (!window_->wait_until(deadline))
                loop_.request_stop(StopReason::closed);
        },
        [window = window_.get()] { window->wake(); });
    was_paced_ = loop_.paced();
    loop_.set_paced(true);
    window_->present();
}

LoopWindow::~LoopWindow()
{
    // The hooks refer to the window, so they go first; window_ is destroyed after this body.
    loop_.remove_presenter(presenter_);
    loop_.set_waiter({});
    loop_.set_paced(was_paced_);
}

int run_window(ScriptRunner &runner, const WindowOptions &options)
{
    // Opened before the window, so a wrong path fails without one flashing up.
    std::ifstream script;
    if (!options.script_file.empty()) {
        script.open(options.script_file);
        if (!script) {
            std::cerr << "panelhost: cannot open script '" << options.script_file << "'\n";
            return 2;
        }
    }
    std::unique_ptr<LoopWindow> window;
    try {
        window = std::make_unique<LoopWindow>(runner.loop(), options);
    } catch (const WindowError &e) {
        std::cerr << "panelhost: " << e.what() << '\n';
        return 2;
    }
    if (script.is_open()) {
        const int status = runner.run(script, options.script_file, std::cerr);
        // Closing the window during the script also ends here rather than starting live frames.
        if (status != 0 || options.exit_after_script || runner.loop().stop_reason() != StopReason::none)
            return status;
    }
    // Live until the window closes or a stop signal: both are a clean end.
    runner.loop().run_real_time(-1);
    return 0;
}

} // namespace panelhost
