// status_file_floor.h - the floors the frame benchmarks are measured
// beside: the system calls the navigator's two status files cost a frame,
// made by a plain loop with the same bytes through the same write path (the
// platform layer's whole-file replace), and nothing else.
#pragma once

#include <string>

namespace benchsupport {

// The whole content of a file (empty when it cannot be read).
std::string file_bytes(const char *name);

// Replaces `name` with `bytes` as the navigator does: written beside it,
// then renamed into place (platform_file_replace).
void rewrite_plain(const char *name, const std::string &bytes);

// What a frame whose record is the one the file holds must still do: one
// lstat, to see that the file is still the very one written (which also
// refuses a link, a pipe or a device put in its place). False when the
// file is not there.
bool check_held(const char *name);

// What a frame whose record changed does: the check above, the whole-file
// replace, and the lstat that notes the file just put in place.
void replace_checked(const char *name, const std::string &bytes);

// The cheaper in-place rewrite readers could see torn (open, one pwrite
// from offset 0, ftruncate, close): what the whole-file replace costs is
// measured against it.
void rewrite_in_place(const char *name, const std::string &bytes);

} // namespace benchsupport
