#include "pacer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace panelhost {

namespace {

// A clock that jumps further ahead than this (a seek, `clock`) is paired
// anew instead of waited for.
constexpr uint64_t kMaxLeadMs = 5000;

} // namespace

Pacer::Pacer(double speed)
    : speed_(speed > 0 ? speed : 1.0),
      refresh_period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60)))
{
}

double Pacer::faster(double speed)
{
    // The power of two above; a speed on a step goes to the next.
    const double step = std::exp2(std::floor(std::log2(speed) + 1e-9) + 1);
    return std::clamp(step, kMinSpeed, kMaxSpeed);
}

double Pacer::slower(double speed)
{
    const double step = std::exp2(std::ceil(std::log2(speed) - 1e-9) - 1);
    return std::clamp(step, kMinSpeed, kMaxSpeed);
}

std::string Pacer::speed_text(double speed)
{
    char text[32];
    if (speed >= 1 || speed <= 0)
        std::snprintf(text, sizeof text, "%gx", speed);
    else
        std::snprintf(text, sizeof text, "1/%gx", 1 / speed);
    return text;
}

void Pacer::set_speed(double speed)
{
    if (!(speed > 0))
        return;
    speed_ = std::clamp(speed, kMinSpeed, kMaxSpeed);
    paired_ = false;
}

void Pacer::set_paused(bool paused)
{
    paused_ = paused;
    paired_ = false;
}

void Pacer::pair(uint64_t clock_ms, Clock::time_point now)
{
    paired_ = true;
    origin_ms_ = clock_ms;
    origin_ = now;
    last_ms_ = clock_ms;
}

Pacer::Clock::time_point Pacer::due(uint64_t clock_ms)
{
    const auto now = Clock::now();
    if (!paired_ || clock_ms < last_ms_)
        pair(clock_ms, now);
    const auto at = origin_ + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double, std::milli>((clock_ms - origin_ms_) / speed_));
    // Far ahead of the wall: the clock jumped; it starts from now.
    if (at > now + std::chrono::milliseconds(kMaxLeadMs)) {
        pair(clock_ms, now);
        return now;
    }
    last_ms_ = clock_ms;
    return at;
}

uint64_t Pacer::clock_now(uint64_t clock_ms)
{
    const auto now = Clock::now();
    if (!paired_ || clock_ms < last_ms_) {
        pair(clock_ms, now);
        return clock_ms;
    }
    const double elapsed_ms = std::chrono::duration<double, std::milli>(now - origin_).count() * speed_;
    last_ms_ = std::max(clock_ms, origin_ms_ + static_cast<uint64_t>(elapsed_ms));
    return last_ms_;
}

bool Pacer::should_show(Clock::time_point due, Clock::time_point now)
{
    if (due + refresh_period_ >= now || now - last_shown_ >= refresh_period_) {
        last_shown_ = now;
        return true;
    }
    return false;
}

} // namespace panelhost
