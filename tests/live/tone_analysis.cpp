/*
 * Measures beeps in 16-bit recordings by peak level, start spacing, spectrum and sample
 * differences. The spans that sounding_spans finds are what beep_period_s takes, and any one of
 * them can bound the stretch given to pitch_hz or largest_step. Positions are sample indexes
 * throughout, turned into seconds or hertz only by the rate argument. The functions share no
 * state.
 */
#include "tone_analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace livetest {

std::vector<Span> sounding_spans(const std::vector<int16_t> &samples, double fraction, size_t block)
{
    std::vector<int> level;
    for (size_t at = 0; at < samples.size(); at += block) {
        int peak = 0;
        for (size_t i = at; i < std::min(samples.size(), at + block); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        level.push_back(peak);
    }
    const int loudest = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
    std::vector<Span> spans;
    if (loudest == 0)
        return spans;
    bool on = false;
    // Runs one step past the last block, which counts as quiet, so a span still open at the end
    // gets closed.
    for (size_t b = 0; b <= level.size(); ++b) {
        const bool loud = b < level.size() && level[b] > fraction * loudest;
        if (loud && !on)
            spans.push_back({b * block, 0});
        if (!loud && on)
            spans.back().end = std::min(samples.size(), b * block);
        on = loud;
    }
    return spans;
}

double beep_period_s(const std::vector<Span> &spans, size_t total, int rate)
{
    std::vector<size_t> starts;
    for (const Span &s : spans)
        if (s.begin > 0 && s.end < total)
            starts.push_back(s.begin);
    if (starts.size() < 3)
        return 0;
    // N starts enclose N - 1 periods: starts 4800, 14400 and 24000 at 48000 Hz give 19200 / 2 /
    // 48000 = 0.2 s.
    return static_cast<double>(starts.back() - starts.front()) / static_cast<double>(starts.size() - 1) / rate;
}

double pitch_hz(const std::vector<int16_t> &samples, Span span, int rate)
{
    const size_t n = span.end - span.begin;
    const size_t padded = 16384 > 4 * n ? 16384 : 4 * n;
    double *in = fftw_alloc_real(padded);
    fftw_complex *out = fftw_alloc_complex(padded / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(padded), in, out, FFTW_ESTIMATE);
    for (size_t i = 0; i < padded; ++i) {
        // The taper divides by n - 1, so the span must hold at least two samples.
        const double hann = i < n ? 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)) : 0;
        in[i] = i < n ? samples[span.begin + i] * hann : 0;
    }
    fftw_execute(plan);
    std::vector<double> power(padded / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::hypot(out[k][0], out[k][1]);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    // Leaves out the first and last bins, so the peak has a neighbour on both sides.
    const size_t peak = std::max_element(power.begin() + 1, power.end() - 1) - power.begin();
    // A parabola through the peak bin and its neighbours (log magnitudes).
    const double a = std::log(power[peak - 1]), b = std::log(power[peak]), c = std::log(power[peak + 1]);
    // The offset leans towards the stronger neighbour: logs 1, 3, 2 give 0.5 * -1 / -3, about 0.17
    // bin up.
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (static_cast<double>(peak) + offset) * rate / static_cast<double>(padded);
}

int largest_step(const std::vector<int16_t> &samples, Span span)
{
    int step = 0;
    // Starts at the second sample so no difference reaches outside the span; a shorter span gives
    // 0.
    for (size_t i = span.begin + 1; i < span.end; ++i)
        step = std::max(step, std::abs(samples[i] - samples[i - 1]));
    return step;
}

} // namespace livetest
