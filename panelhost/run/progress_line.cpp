#include "progress_line.h"

#include <algorithm>
#include <cmath>

namespace panelhost {

namespace {

constexpr int kLineWidth = 78;
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

} // namespace


ProgressLine::ProgressLine(std::FILE *stream, bool to_terminal, double total_s)
    : stream_(stream), active_(to_terminal), total_s_(total_s), started_(std::chrono::steady_clock::now()),
      last_drawn_(started_ - kRedrawEvery)
{
}

ProgressLine::~ProgressLine() { finish(); }

std::string ProgressLine::text(double flight_time_s, double total_s, double wall_s, int width)
{
    const double rate = wall_s > 0 ? flight_time_s / wall_s : 0;
    char figures[96];
    if (total_s > 0) {
        const double left = rate > 0 ? (total_s - flight_time_s) / rate : 0;
        std::snprintf(figures, sizeof figures, " %s/%s  %.0fx  %s left", clock_text(flight_time_s).c_str(),
                      clock_text(total_s).c_str(), rate, clock_text(left).c_str());
    } else {
        std::snprintf(figures, sizeof figures, " %s  %.0fx", clock_text(flight_time_s).c_str(), rate);
    }
    const int bar = std::max(10, width - static_cast<int>(std::string(figures).size()) - 2);
    const double done = total_s > 0 ? std::clamp(flight_time_s / total_s, 0.0, 1.0) : 0;
    const int filled = static_cast<int>(done * bar);
    return "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(bar - filled), '-') +
           "]" + figures;
}

void ProgressLine::update(double flight_time_s)
{
    if (!active_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_drawn_ < kRedrawEvery)
        return;
    last_drawn_ = now;
    const double wall_s = std::chrono::duration<double>(now - started_).count();
    std::fprintf(stream_, "\r%s\033[K", text(flight_time_s, total_s_, wall_s, kLineWidth).c_str());
    std::fflush(stream_);
}

void ProgressLine::finish()
{
    if (!active_)
        return;
    std::fprintf(stream_, "\r\033[K");
    std::fflush(stream_);
    active_ = false;
}

} // namespace panelhost
