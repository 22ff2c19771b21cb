// Fuzz target: FLARM's traffic sentences (PFLAU, PFLAA), one a line, read
// as an NMEA feed from a FLARM would be.
#include <cstddef>
#include <cstdint>

#include "flarm_sentences.h"
#include "line_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::FlarmStatus status;
    panelhost::FlarmTarget target;
    fuzzsupport::for_each_line(data, size, [&](std::string_view line) {
        panelhost::read_pflau(line, status);
        panelhost::read_pflaa(line, target);
    });
    return 0;
}
