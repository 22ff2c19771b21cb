// panel_window.h - one SDL2 window showing the composed panel, with the
// mouse routed to the gauges and the window's keys. run_window() drives it.
#pragma once

#include <chrono>
#include <cstdint>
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
    bool wait_until(Clock::time_point deadline);
    // The time between two refreshes of the display the window is on.
    Clock::duration refresh_period() const { return refresh_period_; }
    // Saves the panel's picture as a timestamped PNG; returns its path, or
    // "" after a message on stderr.
    std::string save_picture();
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
    bool quit_ = false;
    bool held_ = false;
    bool needs_redraw_ = true;
    Clock::duration refresh_period_{};
    Framebuffer shown_;     // what the texture holds
    PanelPoint sized_for_;  // the panel size the window took last
};

// The window cursor for a mouse rectangle's cursor code: a hand over
// anything that names a cursor (the modules' buttons use 5), else the arrow.
bool cursor_is_hand(int32_t cursor_code);

} // namespace panelhost
