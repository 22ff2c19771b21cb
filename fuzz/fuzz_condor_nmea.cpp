// Fuzz target: Condor's NMEA, one sentence a line, read in the dialect of
// the version the first byte picks (1 to 3), as the Condor link does.
#include <cstddef>
#include <cstdint>

#include "line_splitter.h"
#include "nmea_sentences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    panelhost::NmeaDialect dialect;
    dialect.condor = true;
    dialect.condor_version = 1 + data[0] % 3;
    panelhost::AircraftState state;
    panelhost::VarioSamples samples;
    fuzzsupport::for_each_line(data + 1, size - 1, [&](std::string_view line) {
        panelhost::read_nmea_sentence(line, state, dialect, &samples);
    });
    return 0;
}
