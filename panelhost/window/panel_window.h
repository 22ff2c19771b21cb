// panel_window.h - one SDL2 window showing the composed panel, with the
// mouse routed to the gauges and the window's keys. run_window() drives it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel_host.h"
#include "window_fit.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace panelhost {

// No display, or SDL cannot make the window; what() says which.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keys a driver may answer (beyond the window's own: Esc, F12, S).
enum class WindowKey { space, plus, minus, up, down, left, right, page_up, page_down, home, end, n, b, h, f1, q, enter };

class PanelWindow {
public:
    using Clock = std::chrono::steady_clock;

    // Opens a window at the panel's current size. Throws WindowError.
    PanelWindow(Host &host, const std::string &title, std::string picture_folder);
    ~PanelWindow();
    PanelWindow(const PanelWindow &) = delete;
    PanelWindow &operator=(const PanelWindow &) = delete;

    // Shows the panel as composed now; uploads and redraws only when the
    // picture changed or the window needs it.
    void present();
    // Handles the input waiting: mouse presses go to the gauges, keys, the
    // window's size. Returns false once the user asked to end.
    bool handle_events();
    // Handles input until `deadline`, sleeping between; false as above.
    // Returns early (true) after a wake().
    bool wait_until(Clock::time_point deadline);
    // Any thread: ends the current or next wait_until() early.
    void wake();
    // When the last present() had handed the panel's pixels to the
    // window's texture (before the wait for the display's refresh).
    Clock::time_point uploaded_at() const { return uploaded_at_; }
    // The time between two refreshes of the display the window is on.
    Clock::duration refresh_period() const { return refresh_period_; }
    // Saves the panel's picture as a timestamped PNG; returns its path, or
    // "" after a message on stderr.
    std::string save_picture();
    // A picture the driver draws under the panel (a timeline strip), as
    // wide as the panel; null for none. Read at each present(); it must
    // live while set.
    void set_footer(const Framebuffer *footer) { footer_ = footer; }
    // Called for the keys above, between frames.
    void on_key(std::function<void(WindowKey)> handler) { on_key_ = std::move(handler); }
    // Called when the left button goes down on the footer or drags over it
    // with the button held: x in footer pixels.
    void on_footer_press(std::function<void(int x)> handler) { on_footer_press_ = std::move(handler); }
    // While off, presses on the gauges are dropped (keys and the footer
    // still work): a driver busy moving the panel through time.
    void take_gauge_input(bool take) { gauge_input_ = take; }
    // Adds `status` to the window's title ("" for none): what a pilot must
    // know at a glance, such as a live feed that went quiet.
    void show_status(const std::string &status);

private:
    void close();
    // The window's size for a panel of this size.
    PanelPoint window_size_for(int panel_width, int panel_height) const;
    void handle(const SDL_Event &event);
    void press(int window_x, int window_y);
    void update_cursor(int window_x, int window_y);
    std::optional<Panel::Hit> gauge_under(int window_x, int window_y) const;
    void upload(const Framebuffer &panel);
    void upload_footer();
    int footer_height() const { return footer_ != nullptr ? footer_->height : 0; }
    // The window point in panel-and-footer pixels, or nullopt off them.
    std::optional<PanelPoint> shown_point(int window_x, int window_y) const;

    Host &host_;
    std::string title_;
    std::string status_;
    std::string picture_folder_;
    SDL_Window *window_ = nullptr;
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    SDL_Cursor *arrow_ = nullptr;
    SDL_Cursor *hand_ = nullptr;
    bool hand_shown_ = false;
    Clock::time_point uploaded_at_{};
    uint32_t wake_event_ = 0; // SDL's event type for wake(); 0 when none was free
    bool quit_ = false;
    bool held_ = false;
    bool needs_redraw_ = true;
    Clock::duration refresh_period_{};
    Framebuffer shown_;     // what the texture holds
    const Framebuffer *footer_ = nullptr;
    Framebuffer footer_shown_; // what the footer's texture holds
    SDL_Texture *footer_texture_ = nullptr;
    bool footer_held_ = false;
    bool gauge_input_ = true;
    std::function<void(WindowKey)> on_key_;
    std::function<void(int)> on_footer_press_;
    PanelPoint sized_for_;  // the panel size the window took last
};

// The window cursor for a mouse rectangle's cursor code: a hand over
// anything that names a cursor (the modules' buttons use 5), else the arrow.
bool cursor_is_hand(int32_t cursor_code);

} // namespace panelhost
