// Fuzz target: gpsd's JSON reports, one a line, read into one state as the
// gpsd link does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gpsd_json.h"
#include "line_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::AircraftState state;
    std::string reason;
    fuzzsupport::for_each_line(data, size, [&](std::string_view line) {
        panelhost::read_gpsd_report(line, state, reason);
    });
    return 0;
}
