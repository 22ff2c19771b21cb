/*
 * Keeps a CSV file and, under kept_for_cuts, the text of its rows in memory, so that the file can
 * be cut back or filled up again. The header and row() walk the same sim_variables() list, so
 * their columns must change together. rows_ ties the two copies together: row() appends at it, and
 * cut_to moves it.
 */
#include "flight_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "element_state.h"
#include "sim_variables.h"
#include "units.h"

namespace panelhost {

namespace {

const char *const kNavigator = "routica_nav";

// Quotes every text, so a comma in it stays inside one field; an inner quote is doubled, 5"
// becoming "5""".
std::string csv_text(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::string utc_text(double epoch_s)
{
    // Floor rather than a bare cast, which would round -0.5 up to 0 instead of down to -1.
    const std::time_t t = static_cast<std::time_t>(std::floor(epoch_s));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

double utc_midnight_epoch_s(int year, int month, int day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    return static_cast<double>(timegm(&tm));
}

FlightCsv::FlightCsv(Host &host, std::filesystem::path path, Rows rows)
    : host_(host), path_(std::move(path)), keep_(rows)
{
    csv_.open(path_);
    if (!csv_)
        throw std::runtime_error(path_.string() + ": cannot write");
    csv_ << "flight_time_s";
    for (const SimVariable *v : sim_variables())
        csv_ << ',' << v->name;
    csv_ << ",utc_time,ground_speed_kt,track_deg,title,second_line\n";
    header_bytes_ = csv_.tellp();
}

const std::string &FlightCsv::screen_line(size_t which) const
{
    static const std::string none;
    Gauge *nav = host_.find(kNavigator);
    if (nav == nullptr || !nav->installed)
        return none;
    // The navigator's first two string elements are its screen lines.
    const std::string *found = &none;
    size_t seen = 0;
    walk_elements(nav->root(), [&](ELEMENT_HEADER *e) {
        // Only string elements with host state advance seen, so others never use up an index.
        if (e->kind == ELEMENT_KIND_STRING && e->host_state != nullptr && seen++ == which)
            found = &e->host_state->text;
    });
    return *found;
}

void FlightCsv::row(long second, const FlightMoment &moment)
{
    const HostVariables &vars = host_.variables();
    std::string row = std::to_string(second);
    char number[32];
    for (const SimVariable *v : sim_variables()) {
        std::snprintf(number, sizeof number, ",%.9g", get_variable(vars, *v));
        row += number;
    }
    row += ',' + moment.utc;
    for (double value : {moment.ground_speed_kt, moment.track_deg}) {
        if (known(value))
            std::snprintf(number, sizeof number, ",%.2f", value);
        else
            std::snprintf(number, sizeof number, ",");
        row += number;
    }
    row += ',' + csv_text(screen_line(0)) + ',' + csv_text(screen_line(1)) + '\n';
    csv_ << row;
    ++rows_;
    if (keep_ == Rows::written_only)
        return;
    // After a cut from 10 rows to 4, the next row replaces index 4, while 5 to 9 stay as they
    // were.
    const auto index = static_cast<size_t>(rows_ - 1);
    if (row_texts_.size() <= index)
        row_texts_.resize(index + 1);
    row_texts_[index] = std::move(row);
}

void FlightCsv::cut_to(long rows, std::string &error)
{
    if (keep_ == Rows::written_only) {
        if (error.empty())
            error = path_.string() + ": rows not kept, cannot cut back";
        return;
    }
    // Buffered rows must reach the file before it is resized, or they would land after the cut.
    csv_.flush();
    std::streamoff bytes_kept = header_bytes_;
    // With 4 rows in the file and 7 wanted, this sums 4 and the loop below writes rows 4 to 6.
    for (long r = 0; r < std::min(rows, rows_); ++r)
        bytes_kept += static_cast<std::streamoff>(row_texts_[static_cast<size_t>(r)].size());
    std::error_code ec;
    std::filesystem::resize_file(path_, static_cast<uintmax_t>(bytes_kept), ec);
    if (ec && error.empty())
        error = path_.string() + ": cannot cut back: " + ec.message();
    // Resizing does not move the stream's own write position.
    csv_.seekp(bytes_kept);
    for (long r = rows_; r < rows && r < static_cast<long>(row_texts_.size()); ++r)
        csv_ << row_texts_[static_cast<size_t>(r)];
    rows_ = rows;
}

size_t FlightCsv::memory_bytes() const
{
    size_t bytes = sizeof *this;
    for (const std::string &row : row_texts_)
        bytes += sizeof row + row.capacity();
    return bytes;
}

bool FlightCsv::flush()
{
    // The stream's error state persists, so an earlier failed write shows here too.
    csv_.flush();
    return static_cast<bool>(csv_);
}

FlightMoment flight_moment(const AircraftState &s, std::string utc)
{
    FlightMoment m;
    m.utc = std::move(utc);
    // Converted only when known, so that the kUnknown marker is never scaled.
    m.ground_speed_kt = known(s.ground_speed_ms) ? s.ground_speed_ms * kKtPerMs : kUnknown;
    m.track_deg = s.track_deg;
    return m;
}

} // namespace panelhost
