// Fuzz target: the RIFF reader on a real file. The bytes become a file;
// it is walked the way the click player reads a sound (the WAVE form, its
// "fmt " chunk, its "data" chunk read whole), then as a tree: every chunk,
// into every RIFF and LIST form, to a bounded depth and count.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform_riff.h"

namespace {

constexpr uint32_t kWave = PLATFORM_RIFF_FOURCC('W', 'A', 'V', 'E');
constexpr uint32_t kFormat = PLATFORM_RIFF_FOURCC('f', 'm', 't', ' ');
constexpr uint32_t kData = PLATFORM_RIFF_FOURCC('d', 'a', 't', 'a');
constexpr uint32_t kRiff = PLATFORM_RIFF_FOURCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = PLATFORM_RIFF_FOURCC('L', 'I', 'S', 'T');
// The sound data read at most; a chunk may claim up to 4 GB.
constexpr uint32_t kMaxSampleBytes = 1 << 20;

void read_like_the_click_player(PlatformRiffFile *file)
{
    PlatformRiffChunk form = {};
    form.form_type = kWave;
    if (platform_riff_descend(file, &form, nullptr, PLATFORM_RIFF_FIND_RIFF) != PLATFORM_RIFF_OK)
        return;
    PlatformRiffChunk chunk = {};
    chunk.id = kFormat;
    if (platform_riff_descend(file, &chunk, &form, PLATFORM_RIFF_FIND_CHUNK) != PLATFORM_RIFF_OK)
        return;
    unsigned char format[18];
    if (platform_riff_read(file, format, sizeof format) < 0)
        return;
    if (platform_riff_ascend(file, &chunk, 0) != PLATFORM_RIFF_OK)
        return;
    chunk.id = kData;
    if (platform_riff_descend(file, &chunk, &form, PLATFORM_RIFF_FIND_CHUNK) != PLATFORM_RIFF_OK)
        return;
    std::vector<unsigned char> samples(chunk.size < kMaxSampleBytes ? chunk.size : kMaxSampleBytes);
    platform_riff_read(file, samples.data(), static_cast<int32_t>(samples.size()));
}

void walk(PlatformRiffFile *file, const PlatformRiffChunk *parent, int depth, int &budget)
{
    PlatformRiffChunk chunk = {};
    while (budget-- > 0 && platform_riff_descend(file, &chunk, parent, 0) == PLATFORM_RIFF_OK) {
        if ((chunk.id == kRiff || chunk.id == kList) && depth < 8)
            walk(file, &chunk, depth + 1, budget);
        if (platform_riff_ascend(file, &chunk, 0) != PLATFORM_RIFF_OK)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int fd = memfd_create("riff-fuzz", MFD_CLOEXEC);
    static char path[64];
    if (fd < 0)
        __builtin_trap();
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        __builtin_trap();

    if (PlatformRiffFile *file = platform_riff_open(path, PLATFORM_RIFF_ALLOCBUF)) {
        read_like_the_click_player(file);
        platform_riff_close(file, 0);
    }
    if (PlatformRiffFile *file = platform_riff_open(path, PLATFORM_RIFF_ALLOCBUF)) {
        int budget = 256;
        walk(file, nullptr, 0, budget);
        platform_riff_close(file, 0);
    }
    return 0;
}
