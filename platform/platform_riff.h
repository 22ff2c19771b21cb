/*
 * platform_riff.h - reading RIFF files with the multimedia file meaning.
 *
 * A RIFF file is a tree of chunks: a 4-byte id, a 32-bit little-endian data
 * size, the data, and a pad byte when the size is odd. A "RIFF" (or "LIST")
 * chunk's data starts with a 4-byte form type and holds further chunks.
 *
 * The calls: open a file for buffered reading; descend into the next chunk,
 * or search for a RIFF form of a type or a chunk of an id, within a parent
 * chunk or to the end of the file; read bytes from the current position
 * (reads are not limited to the chunk); ascend to the end of a chunk; close.
 *
 * Paths: a backslash is a folder separator, like a slash ("C:\FS\Sound\a"
 * names C:/FS/Sound/a), so Windows-style paths from the settings work.
 *
 * Any thread, one file per thread at a time. The file handle belongs to the
 * caller until closed.
 */
#ifndef PLATFORM_RIFF_H
#define PLATFORM_RIFF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatformRiffFile PlatformRiffFile;

/* A chunk's description, filled by descend. */
typedef struct PlatformRiffChunk {
    uint32_t id;          /* chunk id; searched for with FIND_CHUNK          */
    uint32_t size;        /* bytes of data (a form's size includes its type) */
    uint32_t form_type;   /* form type of a RIFF or LIST chunk; searched for
                             with FIND_RIFF / FIND_LIST                       */
    uint32_t data_offset; /* file offset of the data                          */
    uint32_t flags;       /* 0                                                */
} PlatformRiffChunk;

/* A four-character code as it sits in the file: first character lowest. */
#define PLATFORM_RIFF_FOURCC(a, b, c, d)                                        \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) |                   \
     ((uint32_t)(uint8_t)(c) << 16) | ((uint32_t)(uint8_t)(d) << 24))

/* Open flags: reading is the only mode; buffering is always on. */
#define PLATFORM_RIFF_READ 0x00000u
#define PLATFORM_RIFF_ALLOCBUF 0x10000u

/* Descend flags; 0 enters whatever chunk comes next. */
#define PLATFORM_RIFF_FIND_CHUNK 0x10u
#define PLATFORM_RIFF_FIND_RIFF 0x20u
#define PLATFORM_RIFF_FIND_LIST 0x40u

/* Statuses (0 is success). */
#define PLATFORM_RIFF_OK 0
#define PLATFORM_RIFF_CANNOT_CLOSE 260
#define PLATFORM_RIFF_CANNOT_READ 261
#define PLATFORM_RIFF_CANNOT_SEEK 263
#define PLATFORM_RIFF_CHUNK_NOT_FOUND 265
#define PLATFORM_RIFF_INVALID 266

/* Opens `path` for reading; NULL when it cannot be opened or `flags` asks
 * for anything but reading. */
PlatformRiffFile *platform_riff_open(const char *path, uint32_t flags);

/*
 * From the current position, enters the next chunk (flags 0), or searches
 * for the first chunk with id chunk->id (FIND_CHUNK), for a "RIFF" or
 * "LIST" chunk of form type chunk->form_type (FIND_RIFF, FIND_LIST),
 * passing over the other chunks. The search ends at the end of `parent`'s
 * data, or at the end of the file when parent is NULL. On success fills
 * *chunk and leaves the position at the start of the chunk's data, after
 * the form type of a RIFF or LIST chunk. Returns OK, CHUNK_NOT_FOUND (the
 * end came first, or a chunk header was cut short), CANNOT_SEEK or INVALID.
 */
int platform_riff_descend(PlatformRiffFile *file, PlatformRiffChunk *chunk,
                          const PlatformRiffChunk *parent, uint32_t flags);

/* Reads up to `bytes` bytes from the current position. Returns the count
 * read (less at the end of the file), or -1 on an error or a negative or
 * NULL argument. */
int32_t platform_riff_read(PlatformRiffFile *file, void *data, int32_t bytes);

/* Moves to the end of `chunk` (after its pad byte), as entered by descend.
 * Returns OK, CANNOT_SEEK or INVALID. */
int platform_riff_ascend(PlatformRiffFile *file, const PlatformRiffChunk *chunk,
                         uint32_t flags);

/* Closes the file and frees the handle. Returns OK, CANNOT_CLOSE or INVALID
 * (NULL). */
int platform_riff_close(PlatformRiffFile *file, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
