// Fuzz target: the pilot's waypoint file made the navigator's ROUTICA.dat
// (SeeYou CUP read and converted, or a ROUTICA.dat taken as it is, or a
// file refused). What a CUP file becomes must be what the navigator's
// tables hold: at most 355 records of at most 7 fields, point codes without
// the task mark A, every task line naming a point written before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "routica_writer.h"
#include "waypoint_file.h"

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void check_routica(const std::string &text)
{
    std::istringstream in(text);
    std::string line;
    std::set<std::string> codes;
    int records = 0;
    while (std::getline(in, line)) {
        ++records;
        std::string code = line.substr(0, line.find(','));
        size_t commas = 0;
        for (char c : line)
            commas += c == ',';
        if (code.find('A') == std::string::npos) {
            require(commas == 6);
            codes.insert(code);
        } else {
            require(commas == 2);
            const std::string rest = line.substr(line.find(',') + 1);
            require(codes.count(rest.substr(0, rest.find(','))) == 1);
        }
    }
    require(records <= panelhost::RouticaLimits::kRecords);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::ostringstream warnings;
    try {
        const std::string routica = panelhost::routica_text(text, "fuzz.cup", "", warnings);
        if (panelhost::waypoint_file_kind(text, "fuzz.cup") == panelhost::WaypointFileKind::kCup)
            check_routica(routica);
    } catch (const panelhost::WaypointFileError &) {
    }
    return 0;
}
