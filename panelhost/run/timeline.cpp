#include "timeline.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "clock_text.h"
#include "drive/pacer.h"

namespace panelhost {

namespace {

constexpr double kClimbWindowS = 60;
constexpr int kTraceTop = 20; // the text line above, the trace below

// The GNSS altitude where the recorder has one (0 means none), else the
// pressure altitude.
double altitude_of(const IgcFix &fix)
{
    if (std::isfinite(fix.gnss_altitude_m) && fix.gnss_altitude_m != 0)
        return fix.gnss_altitude_m;
    return fix.pressure_altitude_m;
}

} // namespace

std::vector<double> climb_starts(const IgcFlight &flight)
{
    std::vector<double> starts;
    const auto &f = flight.fixes;
    if (f.empty())
        return starts;
    const double t0 = f.front().time_s;
    bool climbing = false;
    double ended_s = -1e9; // when the last climb ended
    size_t ahead = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        ahead = std::max(ahead, i);
        while (ahead + 1 < f.size() && f[ahead].time_s - f[i].time_s < kClimbWindowS)
            ++ahead;
        const double gain = altitude_of(f[ahead]) - altitude_of(f[i]);
        const bool full_window = f[ahead].time_s - f[i].time_s >= kClimbWindowS * 0.9;
        if (!climbing && full_window && gain >= Timeline::kClimbGainM) {
            // A climb taken up again within a minute is the same climb.
            if (f[i].time_s - ended_s >= kClimbWindowS)
                starts.push_back(f[i].time_s - t0);
            climbing = true;
        } else if (climbing && !(gain >= Timeline::kClimbGainM / 5)) {
            climbing = false;
            ended_s = f[i].time_s;
        }
    }
    return starts;
}

Timeline::Timeline(const IgcFlight &flight)
{
    if (flight.fixes.empty())
        return;
    start_utc_s_ = flight.fixes.front().time_s;
    duration_s_ = flight.fixes.back().time_s - start_utc_s_;
    low_m_ = 1e9, high_m_ = -1e9;
    for (const IgcFix &fix : flight.fixes) {
        const double a = altitude_of(fix);
        if (!std::isfinite(a))
            continue;
        times_s_.push_back(fix.time_s - start_utc_s_);
        altitudes_m_.push_back(a);
        low_m_ = std::min(low_m_, a);
        high_m_ = std::max(high_m_, a);
    }
    if (!(high_m_ > low_m_))
        high_m_ = low_m_ + 1;
    climbs_ = climb_starts(flight);
}

double Timeline::time_at(int x) const
{
    const int width = std::max(2, strip_.width);
    return std::clamp(static_cast<double>(x) / (width - 1), 0.0, 1.0) * duration_s_;
}

const char *Timeline::keys_text()
{
    return "Space pause  +/- speed  Left/Right 1 min  PgUp/PgDn 10 min  Home/End  N/B next/previous  "
           "click: seek  Q quits at the end";
}

const Framebuffer &Timeline::draw(int width, const State &state, const std::vector<double> &moments)
{
    width = std::max(width, 2);
    if (strip_.width != width || strip_.height != kHeight)
        strip_.reset(width, kHeight);
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(strip_.pixels.data()), CAIRO_FORMAT_ARGB32, width, kHeight, width * 4);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);

    const double x_per_s = duration_s_ > 0 ? (width - 1) / duration_s_ : 0;
    const double trace_h = kHeight - kTraceTop - 2;
    const auto y_of = [&](double altitude) {
        return kHeight - 1 - (altitude - low_m_) / (high_m_ - low_m_) * trace_h;
    };
    // The altitude trace, filled.
    if (!times_s_.empty()) {
        cairo_move_to(cr, 0, kHeight);
        for (size_t i = 0; i < times_s_.size(); ++i)
            cairo_line_to(cr, times_s_[i] * x_per_s, y_of(altitudes_m_[i]));
        cairo_line_to(cr, times_s_.back() * x_per_s, kHeight);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.25, 0.42, 0.62);
        cairo_fill(cr);
    }
    // Climbs in green, telling moments in yellow.
    const auto ticks = [&](const std::vector<double> &at, double r, double g, double b, double top) {
        cairo_set_source_rgb(cr, r, g, b);
        cairo_set_line_width(cr, 1);
        for (double t : at) {
            const double x = std::floor(t * x_per_s) + 0.5;
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x, kHeight);
        }
        cairo_stroke(cr);
    };
    ticks(climbs_, 0.35, 0.85, 0.35, kTraceTop + trace_h / 2);
    ticks(moments, 0.95, 0.85, 0.25, kTraceTop);
    // Where the replay stands.
    const double now_x = std::floor(std::clamp(state.flight_time_s, 0.0, duration_s_) * x_per_s) + 0.5;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, now_x, kTraceTop - 2);
    cairo_line_to(cr, now_x, kHeight);
    cairo_stroke(cr);

    std::string text;
    if (state.show_keys) {
        text = keys_text();
    } else {
        text = clock_text(state.flight_time_s) + " / " + clock_text(duration_s_) + "   UTC " +
               time_of_day_text(start_utc_s_ + state.flight_time_s) + "   " + Pacer::speed_text(state.speed);
        if (state.seeking_to_s)
            text += "   seeking to " + clock_text(*state.seeking_to_s);
        if (state.ended)
            text += "   end of flight: Q quits";
        else if (state.paused)
            text += "   PAUSED";
        text += "   H: keys";
    }
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    cairo_move_to(cr, 6, 14);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return strip_;
}

} // namespace panelhost
