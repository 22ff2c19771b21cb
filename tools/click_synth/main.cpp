// click_synth - synthesizes the flashlight's click and writes it as a WAV
// file: 16-bit mono PCM at 22050 samples per second, 30 ms long.
//
//   click_synth OUTPUT.wav
//
// The click is a switch snapping over: a burst of noise that dies away in a
// few milliseconds, over a short ring of the housing near 1.9 kHz. The noise
// comes from a fixed-seed generator, so every build writes the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr double kLengthSeconds = 0.030;
constexpr double kAttackSeconds = 0.0004;
constexpr double kNoiseDecaySeconds = 0.004;
constexpr double kRingDecaySeconds = 0.006;
constexpr double kRingHz = 1900.0;
constexpr double kNoiseLevel = 0.85;
constexpr double kRingLevel = 0.15;
// Peak well under full scale, so that two clicks sounding together still
// add up without clipping.
constexpr double kPeak = 12000.0;

// xorshift32: small, fixed, good enough for a noise burst.
struct Noise {
    uint32_t state = 0x2545F491u;
    double next() // uniform in [-1, 1)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

std::vector<int16_t> synthesize()
{
    const auto count = static_cast<size_t>(kLengthSeconds * kSampleRate);
    std::vector<int16_t> samples(count);
    Noise noise;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double attack = t < kAttackSeconds ? t / kAttackSeconds : 1.0;
        const double burst = kNoiseLevel * noise.next() * std::exp(-t / kNoiseDecaySeconds);
        const double ring =
            kRingLevel * std::sin(2.0 * std::numbers::pi * kRingHz * t) * std::exp(-t / kRingDecaySeconds);
        samples[i] = static_cast<int16_t>(std::lround(kPeak * attack * (burst + ring)));
    }
    return samples;
}

void put16(std::vector<unsigned char> &out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_id(std::vector<unsigned char> &out, const char *id)
{
    out.insert(out.end(), id, id + 4);
}

// RIFF "WAVE" with an 18-byte "fmt " chunk (no extra format bytes) and the
// "data" chunk.
std::vector<unsigned char> wave_file(const std::vector<int16_t> &samples)
{
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    put_id(out, "RIFF");
    put32(out, 4 + (8 + 18) + (8 + data_bytes));
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, 18);
    put16(out, 1);               // PCM
    put16(out, 1);               // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2); // bytes per second
    put16(out, 2);               // bytes per frame
    put16(out, 16);              // bits per sample
    put16(out, 0);               // no extra format bytes
    put_id(out, "data");
    put32(out, data_bytes);
    for (int16_t s : samples)
        put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: click_synth OUTPUT.wav\n";
        return 2;
    }
    const auto bytes = wave_file(synthesize());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "click_synth: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
