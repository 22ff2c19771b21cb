// status_file_floor.h - the floor every frame benchmark is measured beside:
// the navigator's two status files rewritten with the same bytes and the
// same system calls, and nothing else.
#pragma once

#include <string>

namespace benchsupport {

// The whole content of a file (empty when it cannot be read).
std::string file_bytes(const char *name);

// Rewrites `name` in place with `bytes`: open, one pwrite from offset 0,
// ftruncate to the length, close.
void rewrite_plain(const char *name, const std::string &bytes);

} // namespace benchsupport
