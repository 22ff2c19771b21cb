// Fuzz target: one Condor 3 UDP datagram of key=value pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "condor_udp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::AircraftState state;
    panelhost::CondorUdpFields fields;
    std::string reason;
    panelhost::read_condor_udp(std::string_view(reinterpret_cast<const char *>(data), size), state, fields, reason);
    return 0;
}
