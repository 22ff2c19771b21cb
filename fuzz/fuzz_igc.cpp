// Fuzz target: the IGC flight log reader. A log either reads, with its
// fixes, or is refused with a message; warnings go nowhere.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "igc_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::ostringstream warnings;
    try {
        panelhost::parse_igc(std::string_view(reinterpret_cast<const char *>(data), size), "fuzz.igc", warnings);
    } catch (const panelhost::IgcError &) {
    }
    return 0;
}
