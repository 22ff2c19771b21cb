/*
 * Cuts text records into fields and reads numbers from them without copying: the pieces are views,
 * so the caller's text must outlive them.
 */
#include "text_fields.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace panelhost {

// Empty fields are kept, so positions hold: "a,,b" gives three fields, and an empty text gives one
// empty field.
std::vector<std::string_view> split_fields(std::string_view text, char separator)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

std::optional<double> read_number(std::string_view field)
{
    if (field.empty())
        return std::nullopt;
    // from_chars takes no leading '+' and reads "nan" and "inf"; neither
    // belongs in a packet's number.
    if (field.front() == '+')
        field.remove_prefix(1);
    for (char c : field)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+')
            return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    // Leftover text fails the field: "1-2" passes the character check, but from_chars stops at its
    // second '-'.
    if (ec != std::errc() || ptr != field.data() + field.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string_view strip_line_end(std::string_view text)
{
    // Takes off a whole run of CRs and LFs, in whatever order.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace panelhost
