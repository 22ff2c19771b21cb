#include "gpsd_json.h"

#include <charconv>
#include <cmath>

#include "text_fields.h"

namespace panelhost {

namespace {

// Reports nest objects in arrays in objects (SKY's satellites); nothing
// deeper.
constexpr int kMaxDepth = 4;

// A strict reader of one JSON text: it checks every value's syntax and
// hands the top-level object's members with string or number values to
// `member`; nested values are checked and skipped.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    struct Member {
        std::string_view key;
        std::string_view raw; // a string's contents (escapes kept) or a number's text
        bool is_string = false, is_number = false;
    };

    template <typename Fn> bool read_object(Fn &&member)
    {
        skip_blanks();
        if (!take('{'))
            return false;
        skip_blanks();
        if (take('}'))
            return at_end();
        for (;;) {
            Member m;
            skip_blanks();
            if (!read_string(m.key))
                return false;
            skip_blanks();
            if (!take(':'))
                return false;
            skip_blanks();
            if (peek() == '"') {
                if (!read_string(m.raw))
                    return false;
                m.is_string = true;
            } else if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                if (!read_number_text(m.raw))
                    return false;
                m.is_number = true;
            } else if (!skip_value(1)) {
                return false;
            }
            if (!member(m))
                return false;
            skip_blanks();
            if (take('}'))
                return at_end();
            if (!take(','))
                return false;
        }
    }

private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }
    void skip_blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool at_end()
    {
        skip_blanks();
        return at_ == text_.size();
    }
    bool read_string(std::string_view &out)
    {
        if (!take('"'))
            return false;
        const size_t start = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                out = text_.substr(start, at_ - start);
                ++at_;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                ++at_;
                if (at_ >= text_.size() || std::string_view("\"\\/bfnrtu").find(text_[at_]) == std::string_view::npos)
                    return false;
            }
            ++at_;
        }
        return false;
    }
    bool read_number_text(std::string_view &out)
    {
        const size_t start = at_;
        while (at_ < text_.size() && std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos)
            ++at_;
        out = text_.substr(start, at_ - start);
        return !out.empty();
    }
    bool skip_literal(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    bool skip_value(int depth)
    {
        if (depth > kMaxDepth)
            return false;
        skip_blanks();
        std::string_view ignored;
        const char c = peek();
        if (c == '"')
            return read_string(ignored);
        if (c == '-' || (c >= '0' && c <= '9'))
            return read_number_text(ignored) && read_number(ignored).has_value();
        if (c == 't')
            return skip_literal("true");
        if (c == 'f')
            return skip_literal("false");
        if (c == 'n')
            return skip_literal("null");
        const bool object = c == '{';
        if (!object && c != '[')
            return false;
        ++at_;
        skip_blanks();
        if (take(object ? '}' : ']'))
            return true;
        for (;;) {
            skip_blanks();
            if (object) {
                if (!read_string(ignored))
                    return false;
                skip_blanks();
                if (!take(':'))
                    return false;
            }
            if (!skip_value(depth + 1))
                return false;
            skip_blanks();
            if (take(object ? '}' : ']'))
                return true;
            if (!take(','))
                return false;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

struct Tpv {
    double mode = kUnknown, lat = kUnknown, lon = kUnknown, alt_msl = kUnknown, alt = kUnknown;
    double speed = kUnknown, track = kUnknown, climb = kUnknown;
};

struct Field {
    std::string_view key;
    double Tpv::*member;
    double min, max;
};

constexpr Field kTpvFields[] = {
    {"mode", &Tpv::mode, 0, 3},
    {"lat", &Tpv::lat, -90, 90},
    {"lon", &Tpv::lon, -180, 180},
    {"altMSL", &Tpv::alt_msl, -1000, 100000},
    {"alt", &Tpv::alt, -1000, 100000},
    {"speed", &Tpv::speed, 0, 1000},
    {"track", &Tpv::track, 0, 360},
    {"climb", &Tpv::climb, -200, 200},
};

} // namespace

GpsdResult read_gpsd_report(std::string_view line, AircraftState &state, std::string &reason)
{
    line = strip_line_end(line);
    if (line.size() > kMaxGpsdLine) {
        reason = "report longer than " + std::to_string(kMaxGpsdLine) + " bytes";
        return GpsdResult::kRejected;
    }
    std::string_view report_class;
    Tpv tpv;
    JsonReader reader(line);
    const bool well_formed = reader.read_object([&](const JsonReader::Member &m) {
        if (m.key == "class") {
            if (!m.is_string)
                return false;
            report_class = m.raw;
            return true;
        }
        for (const Field &f : kTpvFields) {
            if (m.key != f.key)
                continue;
            // Checked only for TPV, once the class is known (gpsd sends it first).
            if (report_class != "TPV")
                return true;
            if (!m.is_number)
                return false;
            const auto v = read_number(m.raw);
            if (!v || *v < f.min || *v > f.max)
                return false;
            tpv.*f.member = *v;
            return true;
        }
        return true;
    });
    if (!well_formed) {
        reason = "not a well-formed report";
        return GpsdResult::kRejected;
    }
    if (report_class.empty()) {
        reason = "report without a class";
        return GpsdResult::kRejected;
    }
    if (report_class != "TPV")
        return GpsdResult::kIgnored;
    if (!(tpv.mode >= 2) || !known(tpv.lat) || !known(tpv.lon))
        return GpsdResult::kUsed; // no fix yet: nothing changes
    state.latitude_deg = tpv.lat;
    state.longitude_deg = tpv.lon;
    const double altitude = known(tpv.alt_msl) ? tpv.alt_msl : tpv.alt;
    if (tpv.mode >= 3 && known(altitude))
        state.altitude_m = altitude;
    if (known(tpv.speed))
        state.ground_speed_ms = tpv.speed;
    if (known(tpv.track))
        state.track_deg = tpv.track;
    if (tpv.mode >= 3 && known(tpv.climb))
        state.vertical_speed_ms = tpv.climb;
    return GpsdResult::kUsed;
}

} // namespace panelhost
