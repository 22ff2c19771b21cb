/*
 * Builds RIFF/WAV images out of little-endian pieces and checks WAV output by reading it back. The
 * builders nest: pcm_format and samples16 make chunk bodies, chunk puts a header on a body, and
 * riff wraps joined chunks behind a form type. In the other direction, read_wave walks a file's
 * chunks into a Wave, and count_copies takes a known sound out of such samples, copy by copy.
 */
#include "wave_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>


namespace wavetest {

std::string le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

std::string chunk(const std::string &id, const std::string &body)
{
    // The size field leaves out the pad byte: a 3-byte body stores 3 but takes 8 + 3 + 1 = 12
    // bytes.
    std::string out = id + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

std::string riff(const std::string &form, const std::string &chunks)
{
    // The form type is part of the body, so 24 bytes of chunks give a RIFF size of 28.
    return chunk("RIFF", form + chunks);
}

std::string pcm_format(uint16_t channels, uint32_t rate, uint16_t bits, bool with_extra_size)
{
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, and at 22050 Hz a byte rate
    // of 88200.
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    std::string body = le16(1) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
    if (with_extra_size)
        body += le16(0);
    return body;
}

std::string samples16(const std::vector<int16_t> &samples)
{
    std::string out;
    for (int16_t s : samples)
        out += le16(static_cast<uint16_t>(s));
    return out;
}

void write_file(const std::filesystem::path &path, const std::string &bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

uint32_t get32(const std::string &s, size_t at)
{
    // Each byte goes through unsigned char first; a signed char of 0x80 or more would spread its
    // sign over the higher bytes.
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

uint16_t get16(const std::string &s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                                 static_cast<unsigned char>(s[at + 1]) << 8);
}

} // namespace

Wave read_wave(const std::filesystem::path &path)
{
    Wave wave;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        wave.error = path.string() + ": not a RIFF WAVE file";
        return wave;
    }
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = get32(bytes, at + 4);
        const size_t body = at + 8;
        // Clipped to what the file holds, so a data chunk cut short still yields the samples that
        // are there.
        const size_t available = std::min<size_t>(size, bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            wave.channels = get16(bytes, body + 2);
            wave.rate = get32(bytes, body + 4);
            wave.bits = get16(bytes, body + 14);
            have_format = true;
        } else if (id == "data" && have_format && wave.bits == 16) {
            // An odd last byte is left out, as it makes no whole sample.
            for (size_t i = 0; i + 1 < available; i += 2)
                wave.samples.push_back(static_cast<int16_t>(get16(bytes, body + i)));
            return wave;
        }
        // Steps over the pad byte too: a size of 5 moves 6 bytes past the body's start.
        at = body + size + (size & 1u);
    }
    wave.error = path.string() + ": no 16-bit \"data\" chunk after \"fmt \"";
    return wave;
}

// Works from left to right: the first loud sample left must be the first loud sample of the
// earliest copy left, which fixes where that copy starts. With sound {0, 8, 4} and mix {0, 8, 12,
// 4}, the first copy starts at 0 and leaves {0, 0, 8, 4}; the second starts at 1 and leaves zeros,
// so the result is 2.
int count_copies(const std::vector<int16_t> &mix, const std::vector<int16_t> &sound, int tolerance,
                 std::string *why)
{
    int loudest = 0;
    for (int16_t s : sound)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    if (loudest == 0) {
        *why = "the sound is silent";
        return -1;
    }
    // A quarter of the peak, and always below it, so the search for first_loud finds a sample.
    const int threshold = loudest / 4;
    const auto loud = [threshold](int v) { return std::abs(v) > threshold; };
    const auto first_loud = static_cast<size_t>(
        std::find_if(sound.begin(), sound.end(), [&](int16_t s) { return loud(s); }) - sound.begin());

    // Held as int because subtracting copies can leave the 16-bit range.
    std::vector<int> residual(mix.begin(), mix.end());
    int copies = 0;
    for (;;) {
        const auto hit = std::find_if(residual.begin(), residual.end(), loud);
        if (hit == residual.end())
            break;
        const auto at = static_cast<size_t>(hit - residual.begin());
        if (at < first_loud || at - first_loud + sound.size() > residual.size()) {
            *why = "a loud sample at " + std::to_string(at) + " is not the start of a whole copy";
            return -1;
        }
        const size_t start = at - first_loud;
        for (size_t i = 0; i < sound.size(); ++i)
            residual[start + i] -= sound[i];
        // On a mix that is no sum of copies, subtracting can keep making new loud samples; this
        // bound ends the loop.
        if (++copies > 1000) {
            *why = "no end of copies";
            return -1;
        }
    }
    // Nothing loud is left here, but quieter leftovers may still exceed the tolerance.
    for (size_t i = 0; i < residual.size(); ++i) {
        if (std::abs(residual[i]) > tolerance) {
            *why = "after " + std::to_string(copies) + " copies, sample " + std::to_string(i) + " is left at " +
                   std::to_string(residual[i]);
            return -1;
        }
    }
    return copies;
}

} // namespace wavetest
