// nmea_sentences.h - the NMEA 0183 sentences the panel reads from GPS
// receivers, FLARMs and glide computers, each into the fields of an
// aircraft state it carries.
//
// Every reader first checks the sentence's frame and checksum ("$...*HH"),
// then its fields; it returns false, and changes nothing, on anything
// malformed or out of range. A well-formed sentence that reports no fix
// (RMC status V, GGA quality 0) is accepted and changes nothing.
#pragma once

#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost {

// The text between '$' and '*' when the sentence has both and the two hex
// digits after '*' are the XOR of that text; empty otherwise. A trailing
// CR/LF is ignored.
std::string_view nmea_checked_body(std::string_view sentence);

// GPRMC/GNRMC: position, ground speed, track.
bool read_rmc(std::string_view sentence, AircraftState &state);
// GPGGA/GNGGA: position and altitude above mean sea level.
bool read_gga(std::string_view sentence, AircraftState &state);
// PGRMZ: pressure altitude (feet or metres).
bool read_pgrmz(std::string_view sentence, AircraftState &state);
// LXWP0: indicated airspeed, vario, wind.
bool read_lxwp0(std::string_view sentence, AircraftState &state);

enum class NmeaResult { kUsed, kIgnored, kRejected };
// Any of the above by its name. A sentence of another kind with a good
// checksum is ignored; a bad frame or checksum, or a bad sentence of a kind
// above, is rejected.
NmeaResult read_nmea_sentence(std::string_view sentence, AircraftState &state);

} // namespace panelhost
