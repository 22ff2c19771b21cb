// tone_analysis.h - measuring a recorded beeping tone: where it sounds,
// its beep period and its pitch (by FFT).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace livetest {

struct Span {
    size_t begin, end; // samples [begin, end)
};

// The stretches where the sound is louder than `fraction` of its loudest,
// judged over blocks of `block` samples.
std::vector<Span> sounding_spans(const std::vector<int16_t> &samples, double fraction = 0.3, size_t block = 64);

// The mean time between the starts of whole beeps (spans that neither touch
// the recording's ends), in seconds; 0 with fewer than three.
double beep_period_s(const std::vector<Span> &spans, size_t total, int rate);

// The strongest frequency in samples [begin, end), Hann-windowed, zero
// padded and refined between FFT bins.
double pitch_hz(const std::vector<int16_t> &samples, Span span, int rate);

// The largest step between neighbouring samples: a click shows as a step far
// larger than the tone's own slope.
int largest_step(const std::vector<int16_t> &samples, Span span);

} // namespace livetest
