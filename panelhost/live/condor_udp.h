// condor_udp.h - Condor 3's UDP output: one datagram of "key=value" pairs,
// one a line (a ';' separates pairs too), numbers with a '.' decimal point,
// in SI units and radians. No position: that comes from Condor's NMEA port.
// Keys the panel reads:
//   time        hours of the day in the sim      -> sim_time_s
//   airspeed    true airspeed, m/s               -> true_airspeed_kt (the dial
//               shows it through the density at the altitude, as any TAS)
//   altitude    the altimeter, m                 -> pressure_altitude_m
//   vario       the variometer, m/s              -> vertical_speed_ms
//   turnrate    the turn indicator, rad/s        -> turn_rate_degps
//   slipball    the slip ball's deflection, rad  -> slip (-1..1)
// and, known but not shown, evario (the electronic vario's needle, which
// shows the speed command when the pilot switches that instrument to SC,
// so never the vario), nettovario, integrator, compass, yawstringangle,
// radiofrequency, yaw, pitch, bank, the quaternion, accelerations, speeds,
// rates, gforce, height, wheelheight, turbulencestrength, surfaceroughness,
// MC and water. An unknown key is skipped (a newer Condor may add some).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

// The longest datagram read; Condor's is about 900 bytes.
constexpr size_t kMaxCondorDatagram = 4096;

struct CondorUdpFields {
    int known = 0;   // pairs of keys in the table
    int unknown = 0; // pairs of other keys
    bool vario = false; // the datagram carried `vario`
    double bank_deg = kUnknown;
};

// Reads one datagram into `state` (only the fields it carries). False, with
// `state` unchanged and `reason` set, for a pair without '=', a value the
// panel reads that is not a finite number or out of its key's range, or a
// datagram with no pair of a known key. The values of the table's other keys
// are not read, so not checked.
bool read_condor_udp(std::string_view datagram, AircraftState &state, CondorUdpFields &fields, std::string &reason);

} // namespace panelhost
