// Fuzz target: a datagram on the X-Plane link, read as an RREF answer into
// the values and the state, and as a beacon, as the link does with either.
#include <cstddef>
#include <cstdint>

#include "xplane_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::xplane::Values values;
    if (panelhost::xplane::read_rref(data, size, values)) {
        panelhost::AircraftState state;
        panelhost::xplane::state_from_values(values, state);
    }
    panelhost::xplane::Beacon beacon;
    panelhost::xplane::read_beacon(data, size, beacon);
    return 0;
}
