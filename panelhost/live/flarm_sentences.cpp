#include "flarm_sentences.h"

#include <cmath>
#include <optional>
#include <vector>

#include "nmea_sentences.h"
#include "text_fields.h"

namespace panelhost {

namespace {

// A whole number within [min, max]; `empty_ok` takes an empty field as NaN.
std::optional<double> integer_field(std::string_view field, double min, double max, bool empty_ok = false)
{
    if (field.empty())
        return empty_ok ? std::optional<double>(kUnknown) : std::nullopt;
    const auto n = read_number(field);
    if (!n || *n != std::floor(*n) || *n < min || *n > max)
        return std::nullopt;
    return n;
}

std::optional<double> decimal_field(std::string_view field, double min, double max)
{
    if (field.empty())
        return kUnknown;
    const auto n = read_number(field);
    if (!n || *n < min || *n > max)
        return std::nullopt;
    return n;
}

// Up to `digits` hex digits.
std::optional<uint32_t> hex_field(std::string_view field, size_t digits)
{
    if (field.empty() || field.size() > digits)
        return std::nullopt;
    uint32_t v = 0;
    for (const char c : field) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return v;
}

// The fields after the sentence's name, when the name is `name`.
std::optional<std::vector<std::string_view>> fields_of(std::string_view sentence, std::string_view name)
{
    const std::string_view body = nmea_checked_body(sentence);
    auto fields = split_fields(body, ',');
    if (body.empty() || fields.empty() || fields[0] != name)
        return std::nullopt;
    fields.erase(fields.begin());
    return fields;
}

// The farthest a FLARM reports, in metres, wide of its radio's range.
constexpr double kMaxOffsetM = 100000;

} // namespace

bool read_pflau(std::string_view sentence, FlarmStatus &status)
{
    const auto f = fields_of(sentence, "PFLAU");
    if (!f || f->size() < 9)
        return false;
    const auto &v = *f;
    const auto received = integer_field(v[0], 0, 99);
    const auto transmit = integer_field(v[1], 0, 1);
    const auto gps = integer_field(v[2], 0, 2);
    const auto power = integer_field(v[3], 0, 1);
    const auto level = integer_field(v[4], 0, 3);
    const auto bearing = integer_field(v[5], -180, 180, true);
    const auto type = v[6].empty() ? std::optional<uint32_t>(0) : hex_field(v[6], 2);
    const auto vertical = integer_field(v[7], -kMaxOffsetM, kMaxOffsetM, true);
    const auto distance = integer_field(v[8], 0, kMaxOffsetM, true);
    std::optional<uint32_t> id = 0;
    if (v.size() > 9 && !v[9].empty())
        id = hex_field(v[9], 6);
    if (!received || !transmit || !gps || !power || !level || !bearing || !type || !vertical || !distance || !id)
        return false;
    FlarmStatus s;
    s.received = static_cast<int>(*received);
    s.transmit = static_cast<int>(*transmit);
    s.gps = static_cast<int>(*gps);
    s.power = static_cast<int>(*power);
    s.alarm_level = static_cast<int>(*level);
    s.relative_bearing_deg = *bearing;
    s.alarm_type = static_cast<int>(*type);
    s.relative_vertical_m = *vertical;
    s.relative_distance_m = *distance;
    s.id = *id;
    status = s;
    return true;
}

bool read_pflaa(std::string_view sentence, FlarmTarget &target)
{
    const auto f = fields_of(sentence, "PFLAA");
    if (!f || f->size() < 11)
        return false;
    const auto &v = *f;
    const auto level = integer_field(v[0], 0, 3);
    const auto north = integer_field(v[1], -kMaxOffsetM, kMaxOffsetM);
    const auto east = integer_field(v[2], -kMaxOffsetM, kMaxOffsetM);
    const auto vertical = integer_field(v[3], -kMaxOffsetM, kMaxOffsetM);
    const auto id_type = integer_field(v[4], 0, 3);
    const auto id = hex_field(v[5], 6);
    const auto track = integer_field(v[6], 0, 360, true);
    const auto turn = decimal_field(v[7], -360, 360);
    const auto speed = integer_field(v[8], 0, 1000, true);
    const auto climb = decimal_field(v[9], -100, 100);
    const auto type = hex_field(v[10], 1);
    if (!level || !north || !east || !vertical || !id_type || !id || !track || !turn || !speed || !climb || !type)
        return false;
    FlarmTarget t;
    t.alarm_level = static_cast<int>(*level);
    t.north_m = *north;
    t.east_m = *east;
    t.vertical_m = *vertical;
    t.id_type = static_cast<int>(*id_type);
    t.id = *id;
    t.track_deg = std::isnan(*track) ? kUnknown : std::fmod(*track, 360.0);
    t.turn_rate_degps = *turn;
    t.ground_speed_ms = *speed;
    t.climb_ms = *climb;
    t.aircraft_type = static_cast<int>(*type);
    target = t;
    return true;
}

} // namespace panelhost
