// flarm_writer.h - traffic sentences as a FLARM sends them to a glide
// computer: PFLAU (status, the most urgent alarm) and PFLAA (one target),
// framed with their checksums. Distances go in whole metres, the track in
// whole degrees (0 to 359), the speed in whole m/s, the climb to 0.1 m/s; a
// value the source does not know leaves its field empty.
#pragma once

#include <string>

#include "sources/flarm_traffic.h"

namespace panelhost {

std::string format_pflau(const FlarmStatus &status);
std::string format_pflaa(const FlarmTarget &target);

} // namespace panelhost
