// flarm_sentences.h - a FLARM's traffic sentences as it sends them on its
// NMEA port: PFLAU (status and the most urgent alarm) and PFLAA (one
// target). Each reader checks the frame and checksum, then every field's
// form and range, and returns false, changing nothing, on anything bad.
// Fields past the last one the panel reads (later FLARMs add some) are let be.
#pragma once

#include <string_view>

#include "sources/flarm_traffic.h"

namespace panelhost {

bool read_pflau(std::string_view sentence, FlarmStatus &status);
bool read_pflaa(std::string_view sentence, FlarmTarget &target);

} // namespace panelhost
