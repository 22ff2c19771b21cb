#include "igc_reader.h"

#include "../clock_text.h"
#include "airspeed_plausibility.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <tuple>

namespace panelhost {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDayS = 86400.0;
// A time this far before the previous one is the next day, not a fault.
constexpr double kMidnightJumpS = kDayS / 2;
// B, time 6, latitude 8, longitude 9, validity 1, two altitudes of 5.
constexpr size_t kFixBytes = 35;
constexpr size_t kFirstExtensionColumn = 36; // 1-based, as the I record counts
// A signed field of at most this many characters can never overflow an int.
constexpr size_t kMaxExtensionDigits = 9;
// A fix further than this after the one before it is kept only when the
// next fix follows it; alone, it is a recorder's bad fix.
constexpr double kLoneJumpS = 3600.0;

bool digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The digits as a number; a field too long for an int (an extension given
// more columns than any value needs) stays at the largest int.
int number(std::string_view s)
{
    constexpr int kLargest = std::numeric_limits<int>::max();
    int v = 0;
    for (char c : s) {
        if (v > (kLargest - 9) / 10)
            return kLargest;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A signed field: digits, or '-' followed by digits; at most nine digits,
// so that no field can overflow.
std::optional<int> signed_number(std::string_view s)
{
    if (s.size() > 9)
        return std::nullopt;
    if (!s.empty() && s[0] == '-' && digits(s.substr(1)))
        return -number(s.substr(1));
    if (digits(s))
        return number(s);
    return std::nullopt;
}


// DDMMmmm + hemisphere (or DDDMMmmm): degrees, or nullopt.
std::optional<double> coordinate(std::string_view s, size_t degree_digits, char positive, char negative,
                                 int max_degrees)
{
    const std::string_view deg = s.substr(0, degree_digits), min = s.substr(degree_digits, 5);
    const char hemisphere = s[degree_digits + 5];
    if (!digits(deg) || !digits(min) || (hemisphere != positive && hemisphere != negative))
        return std::nullopt;
    const double minutes = number(min) / 1000.0;
    const double degrees = number(deg) + minutes / 60.0;
    if (minutes >= 60.0 || degrees > max_degrees)
        return std::nullopt;
    return hemisphere == negative ? -degrees : degrees;
}

} // namespace

IgcParser::IgcParser(std::string file_name, std::ostream &warnings)
    : file_(std::move(file_name)), warnings_(warnings)
{
}

void IgcParser::warn(const std::string &message)
{
    warn_at(line_, message);
}

// The log's own bytes are quoted in messages: control bytes are written as
// \xNN, so that an ESC or BEL in a log never reaches the terminal.
void IgcParser::warn_at(int line, const std::string &message)
{
    if (++warned_ > kMaxWarnings)
        return;
    std::string text;
    for (const char byte : message) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            text += code;
        } else {
            text += byte;
        }
    }
    warnings_ << file_ << ':' << line << ": " << text << '\n';
}

void IgcParser::line(std::string_view text)
{
    ++line_;
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.size() >= kMaxLineBytes) {
        warn("line longer than " + std::to_string(kMaxLineBytes) + " bytes; skipped");
        return;
    }
    if (text.empty())
        return;
    switch (text[0]) {
    case 'B': fix(text); break;
    case 'H': header(text); break;
    case 'I': extensions(text); break;
    default: break; // other records carry nothing the panel shows
    }
}

// HFDTEDDMMYY, or the newer HFDTEDATE:DDMMYY,NN.
void IgcParser::header(std::string_view text)
{
    if (text.size() < 5 || text.substr(2, 3) != "DTE")
        return;
    std::string_view date = text.substr(5);
    if (date.starts_with("DATE:"))
        date.remove_prefix(5);
    date = date.substr(0, 6);
    if (!digits(date) || date.size() != 6) {
        warn("header date '" + std::string(text) + "' is not DDMMYY; ignored");
        return;
    }
    const IgcDate d{number(date.substr(0, 2)), number(date.substr(2, 2)), 2000 + number(date.substr(4, 2))};
    if (d.day < 1 || d.day > 31 || d.month < 1 || d.month > 12) {
        warn("header date '" + std::string(date) + "' is no day of the year; ignored");
        return;
    }
    flight_.date = d;
}

// INN followed by NN entries of SSFFCCC: first and last byte (1-based) of
// each extension in a B record and its three-letter code.
void IgcParser::extensions(std::string_view text)
{
    if (text.size() < 3 || !digits(text.substr(1, 2))) {
        warn("I record without its count of extensions; ignored");
        return;
    }
    const size_t count = number(text.substr(1, 2));
    if (text.size() < 3 + 7 * count) {
        warn("I record declares " + std::to_string(count) + " extensions but is cut short; ignored");
        return;
    }
    std::optional<Extension> ias, tas, vat, fxa;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view entry = text.substr(3 + 7 * i, 7);
        if (!digits(entry.substr(0, 4))) {
            warn("I record entry '" + std::string(entry) + "' has no byte columns; ignored");
            return;
        }
        const size_t first = number(entry.substr(0, 2)), last = number(entry.substr(2, 2));
        if (first < kFirstExtensionColumn || last < first) {
            warn("I record entry '" + std::string(entry) + "' has columns out of order; ignored");
            return;
        }
        const std::string_view code = entry.substr(4, 3);
        if ((code == "IAS" || code == "TAS" || code == "VAT" || code == "FXA") && last - first + 1 > kMaxExtensionDigits) {
            // Wider than any value needs: the extension is dropped, the fixes kept.
            warn("I record gives " + std::string(code) + " " + std::to_string(last - first + 1) +
                 " columns, more than any value needs; " + std::string(code) + " ignored");
            continue;
        }
        if (code == "IAS")
            ias = Extension{first - 1, last - 1};
        else if (code == "TAS")
            tas = Extension{first - 1, last - 1};
        else if (code == "VAT")
            vat = Extension{first - 1, last - 1};
        else if (code == "FXA")
            fxa = Extension{first - 1, last - 1};
    }
    have_i_record_ = true;
    if (ias)
        ias_columns_ = ias;
    if (tas)
        tas_columns_ = tas;
    ias_ = ias;
    tas_ = tas;
    vat_ = vat;
    fxa_ = fxa;
}

void IgcParser::fix(std::string_view text)
{
    if (text.size() < kFixBytes) {
        warn("B record cut short (" + std::to_string(text.size()) + " of " + std::to_string(kFixBytes) +
             " bytes); skipped");
        return;
    }
    const std::string_view hhmmss = text.substr(1, 6);
    if (!digits(hhmmss) || number(hhmmss.substr(0, 2)) > 23 || number(hhmmss.substr(2, 2)) > 59 ||
        number(hhmmss.substr(4, 2)) > 59) {
        warn("B record time '" + std::string(hhmmss) + "' is not HHMMSS; skipped");
        return;
    }
    const auto latitude = coordinate(text.substr(7, 8), 2, 'N', 'S', 90);
    if (!latitude) {
        warn("B record latitude '" + std::string(text.substr(7, 8)) + "' is not DDMMmmmN/S; skipped");
        return;
    }
    const auto longitude = coordinate(text.substr(15, 9), 3, 'E', 'W', 180);
    if (!longitude) {
        warn("B record longitude '" + std::string(text.substr(15, 9)) + "' is not DDDMMmmmE/W; skipped");
        return;
    }
    const char validity = text[24];
    if (validity != 'A' && validity != 'V') {
        warn(std::string("B record validity '") + validity + "' is neither A nor V; skipped");
        return;
    }
    IgcFix f{};
    f.latitude_deg = *latitude;
    f.longitude_deg = *longitude;
    f.valid = validity == 'A';
    f.pressure_altitude_m = f.gnss_altitude_m = kNaN;
    f.ias_kmh = f.tas_kmh = f.vat_ms = f.accuracy_m = kNaN;
    f.line = line_;
    if (f.valid) {
        const auto pressure = signed_number(text.substr(25, 5)), gnss = signed_number(text.substr(30, 5));
        if (!pressure || !gnss) {
            warn("B record altitudes '" + std::string(text.substr(25, 10)) + "' are not numbers; skipped");
            return;
        }
        f.pressure_altitude_m = *pressure;
        f.gnss_altitude_m = *gnss;
    }
    if (!have_i_record_ && text.size() > kFixBytes && !warned_undeclared_) {
        warned_undeclared_ = true;
        warn("B record carries bytes past its altitudes but no I record declares them; extensions ignored");
    }
    // The fix accuracy is whole metres; a field that is no number leaves the
    // fix without one (it only weighs the fix).
    if (fxa_ && fxa_->last < text.size()) {
        if (const auto v = signed_number(text.substr(fxa_->first, fxa_->last - fxa_->first + 1)); v && *v > 0)
            f.accuracy_m = *v;
    }
    // IAS and TAS carry whole km/h in their first three digits and
    // decimals in any further ones (a five-digit 12045 is 120.45 km/h, a
    // three-digit 120 is 120 km/h); VAT is written in cm/s.
    for (auto [ext, value, name] : {std::tuple{&ias_, &f.ias_kmh, "IAS"}, std::tuple{&tas_, &f.tas_kmh, "TAS"},
                                    std::tuple{&vat_, &f.vat_ms, "VAT"}}) {
        if (!*ext)
            continue;
        if ((*ext)->last >= text.size()) {
            warn(std::string("B record cut short before its ") + name + " extension; skipped");
            return;
        }
        const auto v = signed_number(text.substr((*ext)->first, (*ext)->last - (*ext)->first + 1));
        if (!v) {
            warn(std::string("B record ") + name + " extension is not a number; skipped");
            return;
        }
        const size_t width = (*ext)->last - (*ext)->first + 1;
        *value = ext == &vat_ ? *v / 100.0 : *v / std::pow(10.0, width > 3 ? static_cast<double>(width - 3) : 0.0);
    }

    const double time_of_day =
        number(hhmmss.substr(0, 2)) * 3600.0 + number(hhmmss.substr(2, 2)) * 60.0 + number(hhmmss.substr(4, 2));
    if (pending_) {
        // The fix after a jump decides: one that follows it makes the jump
        // real (a recorder that paused); one that does not leaves it a lone
        // bad fix, skipped.
        const double after_jump = time_after(pending_->time_s, time_of_day);
        if (after_jump > pending_->time_s && after_jump - pending_->time_s <= kLoneJumpS) {
            append(*pending_);
            pending_.reset();
        } else {
            drop_lone_jump("the next fix does not follow it");
        }
    }
    if (flight_.fixes.empty()) {
        f.time_s = time_of_day;
        append(f);
        return;
    }
    const double previous = flight_.fixes.back().time_s;
    f.time_s = time_after(previous, time_of_day);
    if (f.time_s < previous - kBackwardsToleranceS)
        throw IgcError(file_ + ':' + std::to_string(line_) + ": time " + time_of_day_text(f.time_s) +
                       " runs back from " + time_of_day_text(previous) + " of line " +
                       std::to_string(flight_.fixes.back().line));
    if (f.time_s <= previous) {
        warn("B record time " + time_of_day_text(f.time_s) + " does not follow " + time_of_day_text(previous) + "; skipped");
        return;
    }
    if (f.time_s - previous > kLoneJumpS) {
        pending_ = f;
        return;
    }
    append(f);
}

// The time of day `time_of_day` placed after the fix at `previous`: on the
// same day, or on the next when it falls back across midnight (more than
// half a day back: 23:59:58 then 00:00:01).
double IgcParser::time_after(double previous, double time_of_day)
{
    const double day_start = std::floor(previous / kDayS) * kDayS;
    const double same_day = day_start + time_of_day;
    return same_day < previous - kMidnightJumpS ? same_day + kDayS : same_day;
}

void IgcParser::drop_lone_jump(const char *why)
{
    const double previous = flight_.fixes.back().time_s;
    warn_at(pending_->line, "B record time " + time_of_day_text(pending_->time_s) + " jumps " +
                                std::to_string(static_cast<long>((pending_->time_s - previous) / 60)) + " min from " +
                                time_of_day_text(previous) + ", " + why + "; skipped");
    pending_.reset();
}

void IgcParser::append(const IgcFix &f)
{
    if (flight_.fixes.size() >= kMaxFixes)
        throw IgcError(file_ + ':' + std::to_string(f.line) + ": more than " + std::to_string(kMaxFixes) +
                       " fixes; not a flight the panel can replay");
    flight_.fixes.push_back(f);
}

IgcFlight IgcParser::finish()
{
    if (pending_)
        drop_lone_jump("the last fix of the log");
    if (warned_ > kMaxWarnings)
        warnings_ << file_ << ": " << (warned_ - kMaxWarnings) << " more malformed lines skipped\n";
    if (flight_.fixes.empty())
        throw IgcError(file_ + ": no usable fix (no well-formed B record)");
    drop_implausible_airspeeds();
    return std::move(flight_);
}

// An airspeed extension whose values no flying glider shows (a scale the
// reader does not know, a sensor not connected) would pin the airspeed
// dial and drive the total-energy vario: it is named and dropped, and the
// panel derives the airspeed from the positions as for a log without one.
void IgcParser::drop_implausible_airspeeds()
{
    for (auto [field, name, columns] : {std::tuple{&IgcFix::ias_kmh, "IAS", ias_columns_},
                                        std::tuple{&IgcFix::tas_kmh, "TAS", tas_columns_}}) {
        const auto implausible = implausible_airspeed(flight_.fixes, field);
        if (!implausible)
            continue;
        char figures[160];
        std::snprintf(figures, sizeof figures,
                      " reads a median of %.0f km/h while the ground speed says the glider flies (median %.0f km/h):"
                      " not an airspeed; the panel derives it from the positions",
                      implausible->median_airspeed_kmh, implausible->median_ground_speed_kmh);
        warnings_ << file_ << ": " << name << " extension";
        if (columns)
            warnings_ << " (bytes " << columns->first + 1 << '-' << columns->last + 1 << ')';
        warnings_ << figures << '\n';
        for (IgcFix &f : flight_.fixes)
            f.*field = kNaN;
    }
}

IgcFlight parse_igc(std::string_view text, const std::string &file_name, std::ostream &warnings)
{
    IgcParser parser(file_name, warnings);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        parser.line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return parser.finish();
}

IgcFlight read_igc(const std::string &path, std::ostream &warnings, const std::function<bool()> &stop_requested)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw IgcError(path + ": cannot open the flight log");
    IgcParser parser(path, warnings);
    // Read in pieces; a line is kept only up to the parser's limit, so a
    // file without line ends costs no more memory than a short line.
    std::string line;
    bool overlong = false;
    char buffer[65536];
    size_t total = 0;
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::string_view piece(buffer, static_cast<size_t>(in.gcount()));
        total += piece.size();
        if (total > IgcParser::kMaxFileBytes)
            throw IgcError(path + ": larger than " + std::to_string(IgcParser::kMaxFileBytes >> 20) +
                           " MB; not a flight the panel can replay");
        if (stop_requested && stop_requested())
            throw IgcError(path + ": reading stopped");
        size_t start = 0;
        while (start <= piece.size()) {
            const size_t end = piece.find('\n', start);
            const std::string_view part = piece.substr(start, end == std::string_view::npos ? piece.npos : end - start);
            if (line.size() + part.size() < IgcParser::kMaxLineBytes)
                line.append(part);
            else
                overlong = true;
            if (end == std::string_view::npos)
                break;
            parser.line(overlong ? std::string(IgcParser::kMaxLineBytes, ' ') : line);
            line.clear();
            overlong = false;
            start = end + 1;
        }
    }
    if (in.bad())
        throw IgcError(path + ": cannot read the flight log");
    if (!line.empty() || overlong)
        parser.line(overlong ? std::string(IgcParser::kMaxLineBytes, ' ') : line);
    return parser.finish();
}

} // namespace panelhost
