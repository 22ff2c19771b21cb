// nmea_sentences.h - the NMEA 0183 sentences the panel reads from GPS
// receivers, FLARMs and glide computers, each into the fields of an
// aircraft state it carries.
//
// Every reader first checks the sentence's frame and checksum ("$...*HH"),
// then its fields; it returns false, and changes nothing, on anything
// malformed or out of range. A well-formed sentence that reports no fix
// (RMC status V, GGA quality 0) is accepted and changes nothing.
#pragma once

#include <array>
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
// What a sender makes of the sentences it shares with others. Condor sends
// LXWP0 with the true airspeed where LX's instruments put the indicated one,
// and Condor 1 and 2 give the wind's direction 180 degrees off (the way it
// blows to); Condor 3 gives it right.
struct NmeaDialect {
    bool condor = false;
    int condor_version = 2;
};

// LXWP0's vario readings of the second before it was sent, in the order
// they were measured (the sentence's first is the oldest).
struct VarioSamples {
    static constexpr int kMax = 6;
    std::array<double, kMax> ms{};
    int count = 0;
};

// LXWP0: indicated (Condor: true) airspeed, pressure altitude, vario (the
// first of its readings), wind; `samples`, when given, gets every vario
// reading the sentence has.
bool read_lxwp0(std::string_view sentence, AircraftState &state, const NmeaDialect &dialect = {},
                VarioSamples *samples = nullptr);

enum class NmeaResult { kUsed, kIgnored, kRejected };
// Any of the above by its name. A sentence of another kind with a good
// checksum is ignored; a bad frame or checksum, or a bad sentence of a kind
// above, is rejected.
NmeaResult read_nmea_sentence(std::string_view sentence, AircraftState &state, const NmeaDialect &dialect = {},
                              VarioSamples *samples = nullptr);

} // namespace panelhost
