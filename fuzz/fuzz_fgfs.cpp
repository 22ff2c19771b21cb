// Fuzz target: FlightGear generic-protocol packets, one a line. A packet
// either reads or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fgfs_packet.h"
#include "line_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzsupport::for_each_line(data, size, [](std::string_view line) {
        panelhost::AircraftState state{};
        double sim_time_s = 0;
        std::string reason;
        if (!panelhost::parse_fgfs_packet(line, state, sim_time_s, reason) && reason.empty())
            __builtin_trap(); // a refusal always says why
    });
    return 0;
}
