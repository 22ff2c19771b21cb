/*
 * Draws the host's composed panel, with an optional footer strip below it, in one SDL window, and
 * turns mouse and key events into host presses, callbacks and saved pictures. Pixels go from the
 * host to a streaming texture, and the copies of what was last uploaded let an unchanged picture
 * skip both upload and redraw. Events are drained by handle_events(), which wait_until() calls in
 * a loop, and mouse points are mapped back through the same fit as the drawing. Once an event or a
 * stop signal has set quit_ it stays set, so later calls keep returning false.
 */
#include "panel_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>
#include <ctime>
#include <iostream>

#include "stop_signal.h"

namespace panelhost {

namespace {

// Assumed when the display does not say.
constexpr int kDefaultRefreshHz = 60;

// SDL keeps only its latest error text, so call this straight after the failing call and before
// any cleanup.
std::string sdl_error(const std::string &what)
{
    return what + ": " + SDL_GetError();
}

// "panel-20261213-223015-042.png": sortable, and two saves a millisecond
// apart do not overwrite each other.
std::string timestamped_name()
{
    // Seconds and milliseconds both come from this one reading, so they cannot straddle a second:
    // a count ending in 30042 ms gives the suffix 042.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::strftime(name, sizeof name, "panel-%Y%m%d-%H%M%S", &local);
    char full[80];
    std::snprintf(full, sizeof full, "%s-%03d.png", name, static_cast<int>(ms));
    return full;
}

// Keycodes are reported without Shift, so on a layout where plus is Shift and the equals key, the
// equals case is what makes plus work. A key that yields nullopt is ignored by handle().
std::optional<WindowKey> window_key(SDL_Keycode key)
{
    switch (key) {
    case SDLK_SPACE: return WindowKey::space;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return WindowKey::plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return WindowKey::minus;
    case SDLK_UP: return WindowKey::up;
    case SDLK_DOWN: return WindowKey::down;
    case SDLK_LEFT: return WindowKey::left;
    case SDLK_RIGHT: return WindowKey::right;
    case SDLK_PAGEUP: return WindowKey::page_up;
    case SDLK_PAGEDOWN: return WindowKey::page_down;
    case SDLK_HOME: return WindowKey::home;
    case SDLK_END: return WindowKey::end;
    case SDLK_n: return WindowKey::n;
    case SDLK_b: return WindowKey::b;
    case SDLK_h: return WindowKey::h;
    case SDLK_F1: return WindowKey::f1;
    case SDLK_q: return WindowKey::q;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return WindowKey::enter;
    default: return std::nullopt;
    }
}

} // namespace

bool cursor_is_hand(int32_t cursor_code)
{
    return cursor_code > 0;
}

// Each failure path undoes what SDL has set up so far before throwing, because the destructor does
// not run for an object whose constructor threw.
PanelWindow::PanelWindow(Host &host, const std::string &title, std::string picture_folder)
    : host_(host), title_(title), picture_folder_(std::move(picture_folder))
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as no display.
    const bool has_x11 = x11 != nullptr && *x11 != '\0', has_wayland = wayland != nullptr && *wayland != '\0';
    // A driver named in the environment skips the display check and the hint below, leaving the
    // choice to SDL. From here on, display only serves the error message.
    std::string display = driver != nullptr && *driver != '\0' ? driver : "";
    if (display.empty()) {
        if (!has_x11 && !has_wayland)
            throw WindowError("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        // Only a desktop display: SDL would otherwise fall back to drivers
        // that show nothing on it. X11 (or XWayland) where both are there.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 ? "x11" : "wayland");
        display = has_x11 ? std::string("X display '") + x11 + "'" : std::string("Wayland display '") + wayland + "'";
    }

    // Smooth scaling; the host's own handler takes SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL reads this hint when a texture is created, so it has to be set before the first one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    // A click that brings the window into focus still presses the button
    // under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // The message is built before SDL_Quit(), which could replace SDL's error text.
        const std::string error = sdl_error("cannot open the " + display);
        SDL_Quit();
        throw WindowError(error);
    }

    // SDL returns the largest Uint32 when no event type is free; wake_event_ then stays 0 and
    // wake() does nothing.
    if (const Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1))
        wake_event_ = type;
    sized_for_ = {host_.panel().width(), host_.panel().height()};
    const PanelPoint size = window_size_for(sized_for_.x, sized_for_.y);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x, size.y,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        const std::string error = sdl_error("cannot open the window");
        SDL_Quit();
        throw WindowError(error);
    }
    // The software renderer is the fallback for machines where no renderer with vsync can be made.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, size.x,
                                     size.y);
    // A null texture covers both failures, since without a renderer no texture was attempted.
    if (texture_ == nullptr) {
        const std::string error = sdl_error("cannot draw in the window");
        close();
        throw WindowError(error);
    }
    // The panel's pixels replace what is below them, whatever their alpha byte holds.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    // Shown only now: making the renderer may replace the window with one
    // that suits it.
    SDL_ShowWindow(window_);
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (arrow_ != nullptr)
        SDL_SetCursor(arrow_);

    SDL_DisplayMode mode{};
    // The display index is negative on error, which max() turns into the first display. A rate of
    // 0 means the display does not say. The period is taken once, here, so moving the window to
    // another screen later does not change it.
    const int hz = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
                           mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : kDefaultRefreshHz;
    refresh_period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

PanelPoint PanelWindow::window_size_for(int panel_width, int panel_height) const
{
    // Room for gauges a script is still to load.
    constexpr int kEmptyWidth = 640, kEmptyHeight = 480;
    if (panel_width <= 0 || panel_height <= 0)
        return {kEmptyWidth, kEmptyHeight};
    // The panel at its own size, or scaled down to the screen's usable
    // area when it is larger.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (panel_width > usable.w || panel_height > usable.h)) {
        const WindowRect r = fit_panel(panel_width, panel_height, usable.w, usable.h);
        // Scaling a very long, thin panel can round one side to 0, and a window needs at least one
        // pixel each way.
        return {std::max(1, r.width), std::max(1, r.height)};
    }
    return {panel_width, panel_height};
}

PanelWindow::~PanelWindow()
{
    // A button still held is released first, so the host is not left with a press that nobody will
    // end.
    if (held_)
        host_.release();
    close();
}

// Frees in dependency order: textures before the renderer that owns them, the renderer before its
// window, SDL last. Pointers are nulled as it goes and SDL_Quit() depends on window_, so a second
// call does nothing.
void PanelWindow::close()
{
    if (hand_ != nullptr)
        SDL_FreeCursor(hand_);
    if (arrow_ != nullptr)
        SDL_FreeCursor(arrow_);
    hand_ = arrow_ = nullptr;
    if (footer_texture_ != nullptr)
        SDL_DestroyTexture(footer_texture_);
    footer_texture_ = nullptr;
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    if (window_ != nullptr)
        SDL_Quit();
    window_ = nullptr;
}

// Narrows the upload to the band of rows [first, last) between the first and the last changed row.
// Needs texture_ to have the panel's size already, which present() sees to.
void PanelWindow::upload(const Framebuffer &panel)
{
    // The rows that differ from what the texture holds; often none.
    const size_t row = static_cast<size_t>(panel.width);
    // With 480 rows of which 100 to 119 changed, first stops at 100 and last at 120, so 20 rows
    // are sent. With no change first runs up to 480, the second loop ends at once and the two are
    // equal.
    int first = 0, last = panel.height;
    if (shown_.width == panel.width && shown_.height == panel.height) {
        while (first < last && std::memcmp(&panel.pixels[first * row], &shown_.pixels[first * row],
                                           row * sizeof(uint32_t)) == 0)
            ++first;
        while (last > first && std::memcmp(&panel.pixels[(last - 1) * row], &shown_.pixels[(last - 1) * row],
                                           row * sizeof(uint32_t)) == 0)
            --last;
    } else {
        shown_ = panel;
    }
    if (first == last)
        return;
    // Keeps shown_ equal to the texture; a row missed here would be compared with stale pixels
    // next time.
    std::copy(panel.pixels.begin() + first * row, panel.pixels.begin() + last * row,
              shown_.pixels.begin() + first * row);
    const SDL_Rect rows{0, first, panel.width, last - first};
    SDL_UpdateTexture(texture_, &rows, &panel.pixels[first * row], static_cast<int>(row * sizeof(uint32_t)));
    needs_redraw_ = true;
}

// Unlike the panel, the footer is compared and sent as a whole. Its texture is made on first use
// and again whenever the footer changes size.
void PanelWindow::upload_footer()
{
    // An old texture may remain here after the footer is taken away; present() also tests the
    // footer's height, so it is not drawn.
    if (footer_ == nullptr || footer_->width <= 0 || footer_->height <= 0)
        return;
    int w = 0, h = 0;
    if (footer_texture_ != nullptr)
        SDL_QueryTexture(footer_texture_, nullptr, nullptr, &w, &h);
    if (footer_texture_ == nullptr || w != footer_->width || h != footer_->height) {
        if (footer_texture_ != nullptr)
            SDL_DestroyTexture(footer_texture_);
        footer_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            footer_->width, footer_->height);
        if (footer_texture_ == nullptr)
            return;
        SDL_SetTextureBlendMode(footer_texture_, SDL_BLENDMODE_NONE);
        // The new texture holds nothing yet, so the record of the old one is emptied to force the
        // upload below.
        footer_shown_.reset(0, 0);
    }
    if (footer_shown_.width == footer_->width && footer_shown_.height == footer_->height &&
        footer_shown_.pixels == footer_->pixels)
        return;
    footer_shown_ = *footer_;
    SDL_UpdateTexture(footer_texture_, nullptr, footer_->pixels.data(),
                      static_cast<int>(footer_->width * sizeof(uint32_t)));
    needs_redraw_ = true;
}

// Runs in a fixed order: fit the window to the panel, replace the texture if the size changed,
// upload, then draw. The draw is skipped when none of these steps nor a window event asked for it.
void PanelWindow::present()
{
    const Framebuffer &panel = host_.panel().compose();
    if (panel.width <= 0 || panel.height <= 0)
        return;
    // Panel and footer are laid out as one picture, so adding or removing a footer also counts as
    // a new size.
    const int shown_height = panel.height + footer_height();
    // Compares with the size last asked for, not the window's real one, so a size the user dragged
    // is kept until the panel or footer changes.
    if (panel.width != sized_for_.x || shown_height != sized_for_.y) {
        // A script loaded gauges or a layout: the window takes the panel's
        // new size.
        sized_for_ = {panel.width, shown_height};
        const PanelPoint size = window_size_for(panel.width, shown_height);
        SDL_SetWindowSize(window_, size.x, size.y);
        needs_redraw_ = true;
    }
    if (shown_.width != panel.width || shown_.height != panel.height) {
        // A texture of the panel's new size.
        SDL_Texture *t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           panel.width, panel.height);
        // The old texture and shown_ are left as they were, so the sizes still differ and the next
        // call tries again.
        if (t == nullptr)
            return;
        SDL_DestroyTexture(texture_);
        texture_ = t;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        // An empty shown_ differs in size from the panel, which makes upload() send every row.
        shown_ = Framebuffer{};
    }
    upload(panel);
    uploaded_at_ = Clock::now();
    upload_footer();
    if (!needs_redraw_)
        return;
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const WindowRect r = fit_panel(panel.width, shown_height, out_w, out_h);
    // The panel gets its share of the fitted height and the footer the rest, so rounding leaves no
    // gap. A panel of 400 with a footer of 100, fitted into 400 pixels, gives 320 and 80.
    const int panel_h = static_cast<int>(std::lround(static_cast<double>(r.height) * panel.height / shown_height));
    const SDL_Rect target{r.x, r.y, r.width, panel_h};
    // Clearing to black first paints the bars beside the fitted picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    if (footer_texture_ != nullptr && footer_height() > 0) {
        const SDL_Rect below{r.x, r.y + panel_h, r.width, r.height - panel_h};
        SDL_RenderCopy(renderer_, footer_texture_, nullptr, &below);
    }
    SDL_RenderPresent(renderer_);
    needs_redraw_ = false;
}

// Inverse of the layout in present(): both must use the same fit and the same height including the
// footer, or clicks land beside what is drawn.
std::optional<PanelPoint> PanelWindow::shown_point(int window_x, int window_y) const
{
    // Mouse positions are in window units, drawing in output pixels; they
    // differ on a high-density screen.
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(window_, &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (win_w <= 0 || win_h <= 0)
        return std::nullopt;
    const int pw = host_.panel().width(), ph = host_.panel().height() + footer_height();
    const WindowRect r = fit_panel(pw, ph, out_w, out_h);
    // The centre of the window pixel, in output pixels.
    const double ox = (window_x + 0.5) * out_w / win_w;
    // With a window 600 units high and 1200 output pixels, window_y 10 becomes 10.5 * 2 = 21.
    const double oy = (window_y + 0.5) * out_h / win_h;
    return window_to_panel(r, pw, ph, ox, oy);
}

std::optional<Panel::Hit> PanelWindow::gauge_under(int window_x, int window_y) const
{
    const auto p = shown_point(window_x, window_y);
    // Rows from the panel's height downwards belong to the footer, where there are no gauges.
    if (!p || p->y >= host_.panel().height())
        return std::nullopt;
    return host_.panel().gauge_at(p->x, p->y);
}

void PanelWindow::press(int window_x, int window_y)
{
    // The footer is tested first and does not depend on gauge_input_. It sets footer_held_ rather
    // than held_, so no host release follows a footer press.
    if (const auto p = shown_point(window_x, window_y); p && p->y >= host_.panel().height()) {
        footer_held_ = true;
        if (on_footer_press_)
            on_footer_press_(p->x);
        return;
    }
    if (const auto hit = gauge_under(window_x, window_y); hit && gauge_input_) {
        host_.press(*hit->gauge, hit->x, hit->y);
        held_ = true;
    }
}

void PanelWindow::update_cursor(int window_x, int window_y)
{
    const auto hit = gauge_under(window_x, window_y);
    const bool hand = hit && hit->gauge->installed && cursor_is_hand(host_.cursor_at(*hit->gauge, hit->x, hit->y));
    // SDL is called only when the shape changes, not on each motion event, and only if both
    // cursors could be made.
    if (hand != hand_shown_ && arrow_ != nullptr && hand_ != nullptr) {
        SDL_SetCursor(hand ? hand_ : arrow_);
        hand_shown_ = hand;
    }
}

void PanelWindow::handle(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The button's release may never reach this window now.
            if (held_) {
                host_.release();
                held_ = false;
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            needs_redraw_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // Ignoring auto-repeat means that holding S saves one picture, not a stream of them.
        if (event.key.repeat != 0)
            break;
        // The window's own keys are tested before the driver's, so on_key_ does not see them.
        if (event.key.keysym.sym == SDLK_ESCAPE)
            quit_ = true;
        else if (event.key.keysym.sym == SDLK_F12 || event.key.keysym.sym == SDLK_s)
            save_picture();
        else if (const auto key = window_key(event.key.keysym.sym); key && on_key_)
            on_key_(*key);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !held_)
            press(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        // Released wherever the pointer is now, even if it has left the gauge that was pressed.
        if (event.button.button == SDL_BUTTON_LEFT && held_) {
            host_.release();
            held_ = false;
        }
        if (event.button.button == SDL_BUTTON_LEFT)
            footer_held_ = false;
        break;
    case SDL_MOUSEMOTION:
        update_cursor(event.motion.x, event.motion.y);
        // The button state in the event ends a drag whose release went to another window, as
        // footer_held_ is still set then.
        if (footer_held_ && (event.motion.state & SDL_BUTTON_LMASK) != 0 && on_footer_press_)
            if (const auto p = shown_point(event.motion.x, event.motion.y))
                on_footer_press_(p->x);
        break;
    default:
        break;
    }
}

bool PanelWindow::handle_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handle(event);
    // SIGINT and SIGTERM end the window like Esc, so that the host shuts
    // down as usual.
    if (stop_signal() != 0)
        quit_ = true;
    // Redraws after an expose or a resize without waiting for the next frame.
    if (needs_redraw_ && !quit_)
        present();
    return !quit_;
}

// Events are handled before the clock is read, so input and stop signals get through even when
// frames run late and the deadline has already passed.
bool PanelWindow::wait_until(Clock::time_point deadline)
{
    while (handle_events()) {
        const auto now = Clock::now();
        if (now >= deadline)
            return true;
        // Sleeps until input comes or the time is up; a signal ends the
        // wait early too.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        // Rounding up keeps 0.3 ms from becoming a wait of 0, which would spin until the deadline.
        // The cap of 1000 ms keeps the value within int and brings the loop back to
        // handle_events() during long waits.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>(left, 1000))) != 0) {
            if (wake_event_ != 0 && event.type == wake_event_)
                return true;
            // The wait has taken this event off the queue, so it must be handled here or it is
            // lost.
            handle(event);
        }
    }
    return false;
}

void PanelWindow::wake()
{
    if (wake_event_ == 0)
        return;
    SDL_Event event{};
    event.type = wake_event_;
    SDL_PushEvent(&event); // thread-safe; a full queue only loses the early wake
}

void PanelWindow::show_status(const std::string &status)
{
    // Cheap enough to call every frame: an unchanged status does not touch the title.
    if (status == status_ || window_ == nullptr)
        return;
    status_ = status;
    const std::string title = status.empty() ? title_ : title_ + " - " + status;
    SDL_SetWindowTitle(window_, title.c_str());
}

// Saves the composed panel at its own size, without the footer and whatever the window's scaling.
std::string PanelWindow::save_picture()
{
    const std::string path = picture_folder_ + "/" + timestamped_name();
    std::string error;
    if (!write_png(host_.panel().compose(), path, error)) {
        std::cerr << "panelhost: cannot save picture '" << path << "': " << error << '\n';
        return "";
    }
    std::cout << "saved " << path << std::endl;
    return path;
}

} // namespace panelhost
