// igc_writer.h - a flight as an IGC file any flight log viewer opens: the A
// record, the H records with the date, and one B record per second.
#pragma once

#include <iosfwd>
#include <string>

#include "demo_pilot.h"

namespace demoflight {

struct IgcHeader {
    int day = 13, month = 7, year = 2026; // the flight's UTC date
    int start_s = 11 * 3600;              // UTC second of the first fix
    std::string pilot = "Demo Pilot";
    std::string glider_type = "Standard class, 40:1";
    std::string glider_id = "D-DEMO";
    double pressure_offset_m = -35; // pressure altitude minus GNSS altitude (QNH above standard)
};

void write_igc(std::ostream &out, const IgcHeader &header, const DemoFlight &flight);

} // namespace demoflight
