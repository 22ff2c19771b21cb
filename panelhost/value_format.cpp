#include "value_format.h"

#include <cmath>
#include <cstdio>

namespace panelhost {

std::string format_value(double v)
{
    if (std::isnan(v))
        return "nan";
    if (v == 0.0)
        return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12g", v);
    return buf;
}

std::string quote_text(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace panelhost
