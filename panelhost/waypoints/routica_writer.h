// routica_writer.h - a CUP file (cup_reader.h) as the navigator's own
// waypoint file, "ROUTICA.dat": one record a line,
//   CODE,DD:MM.mmmN,DDD:MM.mmmE,ELEVM,ATTRIBUTES,NAME,COMMENT
// with the navigator's field widths. Codes are numbers (0001, 0002, ...):
// an upper-case A in a code would mark a task line. Names are cut to 12
// characters (commas, which would split the record, become spaces; accented
// letters their plain ones) and made unique with a ~2, ~3 ending. Every
// point is a turn point (T) but outlandings; airfields (by style, or any
// point with a runway length or a frequency) are landable (A),
// outlandings too (L); the home point (H) is the one named by `home` (a
// CUP name or code, any case), else the first airfield. The comment holds
// the frequency, the description (else the code) and the runway length, as
// far as its 12 characters allow.
//
// The CUP tasks become tasks A to J: a task line "A<letter><n>" per point,
// naming the point's code and the leg's distance in km from the point
// before. The navigator's tables bound what fits: 355 records, of which at
// most 100 task lines, 256 turn points and tasks of at most 10 points;
// what is left out is said on the warnings stream.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "cup_reader.h"

namespace panelhost {

struct RouticaLimits {
    static constexpr int kRecords = 355;
    static constexpr int kTaskLines = 100;
    static constexpr int kTurnPoints = 256;
    static constexpr int kTasks = 10;
    static constexpr int kTaskPoints = 10;
    static constexpr int kNameWidth = 12;
    static constexpr int kCommentWidth = 12;
};

// A --home that names no point of the file.
class HomeNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ROUTICA.dat text. `file_name` names the CUP file in the warnings;
// `task_names`, when given, gets the descriptions of the tasks written, in
// the order of their letters.
std::string write_routica(const CupFile &cup, const std::string &home, const std::string &file_name,
                          std::ostream &warnings, std::vector<std::string> *task_names = nullptr);

// The great-circle distance in km on the FAI sphere (6371 km).
double distance_km(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg);

} // namespace panelhost
