#include "platform_riff.h"

#include <cstdio>
#include <string>

struct PlatformRiffFile {
    std::FILE *stream;
};

namespace {

constexpr uint32_t kRiffId = PLATFORM_RIFF_FOURCC('R', 'I', 'F', 'F');
constexpr uint32_t kListId = PLATFORM_RIFF_FOURCC('L', 'I', 'S', 'T');

uint32_t little_endian_32(const unsigned char *bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Offsets are kept in 64 bits: a chunk's end may lie past 4 GB even though
// every offset inside a RIFF file fits 32 bits.
bool seek_to(std::FILE *stream, uint64_t offset)
{
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t padded_end(uint64_t data_offset, uint32_t size)
{
    return data_offset + size + (size & 1u);
}

} // namespace

extern "C" PlatformRiffFile *platform_riff_open(const char *path, uint32_t flags)
{
    if (path == nullptr || (flags & ~PLATFORM_RIFF_ALLOCBUF) != 0)
        return nullptr;
    std::string native(path);
    for (char &c : native)
        if (c == '\\')
            c = '/';
    std::FILE *stream = std::fopen(native.c_str(), "rb");
    if (stream == nullptr)
        return nullptr;
    return new PlatformRiffFile{stream};
}

extern "C" int platform_riff_descend(PlatformRiffFile *file, PlatformRiffChunk *chunk,
                                     const PlatformRiffChunk *parent, uint32_t flags)
{
    if (file == nullptr || chunk == nullptr)
        return PLATFORM_RIFF_INVALID;
    const uint32_t find = flags & (PLATFORM_RIFF_FIND_CHUNK | PLATFORM_RIFF_FIND_RIFF |
                                   PLATFORM_RIFF_FIND_LIST);
    if (find != 0 && find != PLATFORM_RIFF_FIND_CHUNK && find != PLATFORM_RIFF_FIND_RIFF &&
        find != PLATFORM_RIFF_FIND_LIST)
        return PLATFORM_RIFF_INVALID;
    const bool bounded = parent != nullptr;
    const uint64_t limit = bounded ? static_cast<uint64_t>(parent->data_offset) + parent->size : 0;

    for (;;) {
        const off_t here = ftello(file->stream);
        if (here < 0)
            return PLATFORM_RIFF_CANNOT_SEEK;
        const uint64_t start = static_cast<uint64_t>(here);
        if (bounded && start + 8 > limit)
            return PLATFORM_RIFF_CHUNK_NOT_FOUND;
        unsigned char header[12];
        if (std::fread(header, 1, 8, file->stream) != 8)
            return PLATFORM_RIFF_CHUNK_NOT_FOUND;
        const uint32_t id = little_endian_32(header);
        const uint32_t size = little_endian_32(header + 4);
        const bool is_form = id == kRiffId || id == kListId;
        uint32_t form_type = 0;
        if (is_form) {
            if ((bounded && start + 12 > limit) || std::fread(header + 8, 1, 4, file->stream) != 4)
                return PLATFORM_RIFF_CHUNK_NOT_FOUND;
            form_type = little_endian_32(header + 8);
        }
        bool match = false;
        switch (find) {
        case 0:
            match = true;
            break;
        case PLATFORM_RIFF_FIND_CHUNK:
            match = id == chunk->id;
            break;
        case PLATFORM_RIFF_FIND_RIFF:
            match = id == kRiffId && form_type == chunk->form_type;
            break;
        default:
            match = id == kListId && form_type == chunk->form_type;
            break;
        }
        if (match) {
            if (start + 8 > UINT32_MAX)
                return PLATFORM_RIFF_CHUNK_NOT_FOUND;
            chunk->id = id;
            chunk->size = size;
            chunk->form_type = form_type;
            chunk->data_offset = static_cast<uint32_t>(start + 8);
            chunk->flags = 0;
            return PLATFORM_RIFF_OK;
        }
        if (!seek_to(file->stream, padded_end(start + 8, size)))
            return PLATFORM_RIFF_CANNOT_SEEK;
    }
}

extern "C" int32_t platform_riff_read(PlatformRiffFile *file, void *data, int32_t bytes)
{
    if (file == nullptr || data == nullptr || bytes < 0)
        return -1;
    const size_t count = std::fread(data, 1, static_cast<size_t>(bytes), file->stream);
    if (std::ferror(file->stream))
        return -1;
    return static_cast<int32_t>(count);
}

extern "C" int platform_riff_ascend(PlatformRiffFile *file, const PlatformRiffChunk *chunk,
                                    uint32_t flags)
{
    (void)flags;
    if (file == nullptr || chunk == nullptr)
        return PLATFORM_RIFF_INVALID;
    if (!seek_to(file->stream, padded_end(chunk->data_offset, chunk->size)))
        return PLATFORM_RIFF_CANNOT_SEEK;
    return PLATFORM_RIFF_OK;
}

extern "C" int platform_riff_close(PlatformRiffFile *file, uint32_t flags)
{
    (void)flags;
    if (file == nullptr)
        return PLATFORM_RIFF_INVALID;
    const int status = std::fclose(file->stream) == 0 ? PLATFORM_RIFF_OK : PLATFORM_RIFF_CANNOT_CLOSE;
    delete file;
    return status;
}
