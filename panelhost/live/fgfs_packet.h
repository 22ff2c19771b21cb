// fgfs_packet.h - one line of the glider-panel FlightGear protocol
// (examples/fgfs/Protocol/glider-panel.xml) read into an aircraft state.
#pragma once

#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

// The fields of one packet, in order, as the protocol file sends them; a
// packet of the protocol file's later form adds the panel switch (0 or 1)
// as one more field, and a packet without it still reads.
constexpr int kFgfsFieldCount = 14;
constexpr int kFgfsFieldCountWithSwitch = 15;

// Reads one packet (a trailing CR/LF is ignored). On success fills `state`
// (fields the packet does not carry are NaN) and `sim_time_s` with
// FlightGear's elapsed time, and returns true; otherwise returns false with
// `reason` saying what is wrong (wrong field count, text where a number
// belongs, a NaN or infinity, a latitude, longitude or wind out of range).
bool parse_fgfs_packet(std::string_view line, AircraftState &state, double &sim_time_s, std::string &reason);

} // namespace panelhost
