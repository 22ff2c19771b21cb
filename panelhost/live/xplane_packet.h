// xplane_packet.h - X-Plane's UDP packets as its "Exchanging data with
// X-Plane" document lays them out (packed C structs, little-endian, a
// five-byte label first), and the datarefs the panel subscribes to:
//   RREF request  "RREF\0", int32 frequency (per second, 0 stops), int32
//                 index (ours; X-Plane answers with it), char path[400]
//                 NUL-padded: 413 bytes;
//   RREF answer   "RREF" and one byte (',' from X-Plane 11, NUL from some
//                 builds of 12), then (int32 index, float value) pairs;
//   DREF          "DREF\0", float value, char path[500] NUL-padded: 509
//                 bytes; X-Plane sets the dataref to the value;
//   BECN beacon   "BECN\0", uint8 major (1), uint8 minor (1 in X-Plane 10
//                 and early 11, 2 from 11.30 and in 12), int32 host id
//                 (1 X-Plane, 2 Plane Maker), int32 version (e.g. 115501,
//                 120100), uint32 role (1 master, 2 external visual, 3
//                 IOS), uint16 port it receives on, the computer's name
//                 NUL-terminated, and from minor 2 on a uint16 RakNet port.
// Parsers take the bytes as received and return false on anything short,
// mislabelled or out of range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sources/aircraft_state.h"

namespace panelhost::xplane {

// Where X-Plane receives commands unless its settings say otherwise.
constexpr int kDefaultPort = 49000;
// Where every running X-Plane multicasts its beacon, once a second.
constexpr const char *kBeaconGroup = "239.255.1.1";
constexpr int kBeaconPort = 49707;

constexpr size_t kRrefPathSize = 400;
constexpr size_t kRrefRequestSize = 5 + 4 + 4 + kRrefPathSize;
// One pair of an RREF answer.
constexpr size_t kRrefPairSize = 8;
// An answer X-Plane sends fits one Ethernet frame; anything longer is not one.
constexpr size_t kMaxRrefPacket = 1500;

using RrefRequest = std::array<uint8_t, kRrefRequestSize>;

constexpr size_t kDrefPathSize = 500;
constexpr size_t kDrefSize = 5 + 4 + kDrefPathSize;
using DrefPacket = std::array<uint8_t, kDrefSize>;
// Sets `dataref` (cut to 499 characters) to `value`.
DrefPacket dref_packet(float value, std::string_view dataref);
// A subscription (frequency_hz > 0) or its end (0) for `dataref` (cut to
// 399 characters) under `index`.
RrefRequest rref_request(int32_t frequency_hz, int32_t index, std::string_view dataref);

// The datarefs the panel reads, by the index it subscribes them under.
enum Dataref : int32_t {
    kLatitude,        // sim/flightmodel/position/latitude, degrees
    kLongitude,       // sim/flightmodel/position/longitude, degrees
    kElevation,       // sim/flightmodel/position/elevation, metres above sea level
    kIndicatedKt,     // sim/flightmodel/position/indicated_airspeed, knots
    kTrueMs,          // sim/flightmodel/position/true_airspeed, m/s
    kVerticalMs,      // sim/flightmodel/position/vh_ind, m/s
    kTurnDegps,       // sim/cockpit2/gauges/indicators/turn_rate_heading_deg_pilot
    kSlipDeg,         // sim/cockpit2/gauges/indicators/slip_deg, ball deflection
    kGroundSpeedMs,   // sim/flightmodel/position/groundspeed, m/s
    kTrackDeg,        // sim/flightmodel/position/hpath, degrees true
    kHeadingDeg,      // sim/flightmodel/position/psi, degrees true
    kRunningTimeS,    // sim/time/total_running_time_sec
    kPanelSwitch,     // sim/cockpit2/switches/avionics_power_on, 0 or 1: the lamp's switch (364)
    kDatarefCount
};

struct DatarefInfo {
    const char *path;
    int frequency_hz; // the rate the panel asks for
    double min, max;  // the range a sane value lies in
};
const DatarefInfo &dataref_info(int32_t index);

// The latest value of each dataref; NaN until it came.
struct Values {
    std::array<double, kDatarefCount> v;
    Values() { v.fill(kUnknown); }
};

// Reads an RREF answer into `values`: pairs of the panel's indexes are
// taken, pairs of other indexes skipped. False (and `values` unchanged) for
// a packet that is not an RREF answer, has a partial pair, a value that is
// not finite or a value of the panel's out of its dataref's range.
bool read_rref(const uint8_t *data, size_t size, Values &values);

// The aircraft state the values describe, once the position has come
// (false before). The wind is the difference between the ground and the air
// velocity (track and ground speed, heading and true airspeed): X-Plane 11
// and 12 name the wind at the aircraft differently, these six are the same
// in both.
bool state_from_values(const Values &values, AircraftState &state);

struct Beacon {
    int major = 0, minor = 0;
    int host_id = 0;
    int version = 0; // 115501 for 11.55r1, 120100 for 12.1.0
    int role = 0;
    int port = 0;
    std::string computer_name;
    int raknet_port = 0; // minor 2 on; 0 before
};
bool read_beacon(const uint8_t *data, size_t size, Beacon &beacon);
// A beacon's bytes, for tests and emulators.
std::string beacon_bytes(const Beacon &beacon);

} // namespace panelhost::xplane
