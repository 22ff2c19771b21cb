// navigator_rig.h - the navigator gauge on a small in-process host (a fuzzing rig), in a
// work folder of its own, put back to its module-load state before every
// fuzz input so that each input runs alone.
#pragma once

#include <cstdint>
#include <string>

#include "fake_panel.h"

namespace fuzzsupport {

class NavigatorRig {
public:
    // Makes a fresh work folder the current directory and writes
    // `database` into it as "ROUTICA.dat" (read at every power-on).
    explicit NavigatorRig(const std::string &database);

    // The module-load state, the gauge installed, initialized, generated.
    void start();
    // The gauge killed; the host's call log emptied.
    void finish();

    // One panel frame at panel clock `clock_ms`.
    void frame(uint64_t clock_ms);

    FakePanel panel;
};

// The bytes of a file, or "" when it cannot be read.
std::string file_bytes(const std::string &path);

} // namespace fuzzsupport
