// wave_bytes.h - building RIFF/WAV byte images for tests, and reading back
// what a WAV writer produced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace wavetest {

// A fresh folder under the system's temporary folder, removed with the
// object.
using ScratchFolder = testsupport::TempFolder;

std::string le16(uint16_t v);
std::string le32(uint32_t v);

// One chunk: id, size, body and a pad byte for an odd size.
std::string chunk(const std::string &id, const std::string &body);

// A "RIFF" form of type `form` around the given chunks.
std::string riff(const std::string &form, const std::string &chunks);

// The body of a PCM "fmt " chunk: 16 bytes, or 18 with an extra-size field
// of 0.
std::string pcm_format(uint16_t channels, uint32_t rate, uint16_t bits, bool with_extra_size);

// 16-bit little-endian sample bytes.
std::string samples16(const std::vector<int16_t> &samples);

void write_file(const std::filesystem::path &path, const std::string &bytes);

// A WAV file's format and 16-bit samples; `error` says what was wrong with
// the file, empty when it read.
struct Wave {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::vector<int16_t> samples;
    std::string error;
};
Wave read_wave(const std::filesystem::path &path);

// How many whole copies of `sound` the `mix` holds, each starting anywhere
// and adding up where they overlap, with nothing left over beyond
// `tolerance` per sample. -1 when the mix is not such a sum; `why` then
// says where it went wrong.
int count_copies(const std::vector<int16_t> &mix, const std::vector<int16_t> &sound, int tolerance,
                 std::string *why);

} // namespace wavetest
