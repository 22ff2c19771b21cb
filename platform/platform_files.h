/*
 * platform_files.h - files other programs read while we write them.
 *
 * Any thread; the caller names the file relative to the current folder or
 * by path.
 */
#ifndef PLATFORM_FILES_H
#define PLATFORM_FILES_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Replaces the file `name` by one holding the `length` bytes at `bytes`.
 * The bytes are written to a new file beside it, which is then renamed
 * over `name`: a reader opening `name` finds the earlier content or the new
 * one, whole, never a mixture, an empty file or padding, and a process
 * killed at any point leaves one of the two. A link, a folder, a pipe or a
 * device at `name` is left alone and never written through, so the write
 * stays inside the folder that holds `name`. A reader that keeps the
 * earlier file open goes on reading the earlier content.
 * Returns 0, or an errno value when nothing was replaced (the new file is
 * then removed): EEXIST when `name` is not a regular file.
 */
int platform_file_replace(const char *name, const void *bytes, size_t length);

#ifdef __cplusplus
}
#endif

#endif
