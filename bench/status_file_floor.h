// status_file_floor.h - the floor every frame benchmark is measured beside:
// the navigator's two status files rewritten with the same bytes through
// the same write path (the platform layer's whole-file replace), and
// nothing else.
#pragma once

#include <string>

namespace benchsupport {

// The whole content of a file (empty when it cannot be read).
std::string file_bytes(const char *name);

// Replaces `name` with `bytes` as the navigator does: written beside it,
// then renamed into place (platform_file_replace).
void rewrite_plain(const char *name, const std::string &bytes);

// The cheaper in-place rewrite readers could see torn (open, one pwrite
// from offset 0, ftruncate, close): what the whole-file replace costs is
// measured against it.
void rewrite_in_place(const char *name, const std::string &bytes);

} // namespace benchsupport
