// demo_cut.h - a short flight log for the run tests: the demo flight's
// header and its first fixes, as a log of their own.
#pragma once

#include <fstream>
#include <string>

// The first `fixes` B records of the demo flight (PANEL_DEMO_DIR), with
// the header before them.
inline std::string demo_cut(int fixes)
{
    std::ifstream demo(std::string(PANEL_DEMO_DIR) + "/demo.igc");
    std::string line, cut;
    while (std::getline(demo, line) && fixes > 0) {
        cut += line + "\n";
        fixes -= line.starts_with("B");
    }
    return cut;
}
