// Fuzz target: NMEA 0183 sentences, one a line, read into one aircraft
// state as a live link does.
#include <cstddef>
#include <cstdint>

#include "line_splitter.h"
#include "nmea_sentences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    panelhost::AircraftState state{};
    fuzzsupport::for_each_line(data, size, [&](std::string_view line) {
        panelhost::read_nmea_sentence(line, state);
    });
    return 0;
}
