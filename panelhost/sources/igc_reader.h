// igc_reader.h - flight logs in the IGC format of glider flight recorders:
// the header date (HFDTE, both forms), the I record's B-record extensions
// (IAS indicated and TAS true airspeed, VAT total-energy vario, FXA fix
// accuracy, found by their three-letter
// codes and byte columns; others ignored; an airspeed no flying glider shows
// is reported and dropped, airspeed_plausibility.h) and the B records (time, latitude
// DDMMmmmN, longitude DDDMMmmmE, validity A/V, pressure and GNSS altitude).
//
// A malformed line is skipped with "FILE:LINE: message" on the warnings
// stream (the log's control bytes escaped as \xNN), and so is a lone fix
// whose time jumps more than an hour ahead when the next one does not
// follow it; a log with no usable fix, or whose times run backwards by more
// than kBackwardsToleranceS, is an IgcError. The parser takes bytes and
// keeps bounded memory: lines are cut at kMaxLineBytes and a log holds at
// most kMaxFixes fixes.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace panelhost {

// "FILE:LINE: message" or "FILE: message".
class IgcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IgcFix {
    double time_s;          // UTC seconds from midnight of the log's first day; past midnight it goes on counting
    double latitude_deg;    // north positive
    double longitude_deg;   // east positive
    bool valid;             // 'A': a 3D fix; 'V' keeps its position but has no altitudes
    double pressure_altitude_m; // NaN for a V fix
    double gnss_altitude_m;     // NaN for a V fix; 0 where the recorder had no GNSS altitude
    double ias_kmh;         // NaN when the log has no IAS extension
    double tas_kmh;         // NaN when the log has no TAS extension
    double vat_ms;          // NaN when the log has no VAT extension
    double accuracy_m;      // FXA, the fix's estimated error; NaN when the log has none
    int line;               // line in the file
};

struct IgcDate {
    int day, month, year; // year in full (2000 + YY)
};

struct IgcFlight {
    std::optional<IgcDate> date;
    std::vector<IgcFix> fixes; // times strictly increasing
};

// A streaming reader: feed it lines, then finish().
class IgcParser {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxFixes = 1000000;
    // A million fixes of real lines fit many times over.
    static constexpr size_t kMaxFileBytes = size_t{256} << 20;
    static constexpr double kBackwardsToleranceS = 5.0;
    // Malformed lines reported one by one; the rest are counted.
    static constexpr int kMaxWarnings = 20;

    IgcParser(std::string file_name, std::ostream &warnings);
    // One line, without its line end (a trailing CR is dropped here).
    void line(std::string_view text);
    // The flight; throws IgcError when it has no usable fix.
    IgcFlight finish();

private:
    void warn(const std::string &message);
    void warn_at(int line, const std::string &message);
    static double time_after(double previous, double time_of_day);
    void append(const IgcFix &f);
    void drop_lone_jump(const char *why);
    void header(std::string_view text);
    void extensions(std::string_view text);
    void fix(std::string_view text);
    void drop_implausible_airspeeds();

    struct Extension {
        size_t first, last; // 0-based byte offsets, inclusive
    };
    std::string file_;
    std::ostream &warnings_;
    int line_ = 0;
    int warned_ = 0;
    IgcFlight flight_;
    std::optional<Extension> ias_, tas_, vat_, fxa_;
    std::optional<Extension> ias_columns_, tas_columns_; // the last declared, for messages
    bool have_i_record_ = false;
    bool warned_undeclared_ = false;
    // A fix far after the one before it, kept until the next fix shows
    // whether the recorder paused or wrote one bad time.
    std::optional<IgcFix> pending_;
};

// The whole log in `text`.
IgcFlight parse_igc(std::string_view text, const std::string &file_name, std::ostream &warnings);
// The log at `path` (a file or a pipe), read in pieces of at most
// kMaxFileBytes in all; IgcError also when it cannot be read, and as soon as
// `stop_requested` (asked between pieces) says so.
IgcFlight read_igc(const std::string &path, std::ostream &warnings,
                   const std::function<bool()> &stop_requested = {});

} // namespace panelhost
