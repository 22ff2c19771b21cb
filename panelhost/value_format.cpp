/*
 * Turns numbers and texts into strings fit for output, either quoted or with unprintable bytes
 * made visible.
 */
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

std::string printable_text(const std::string &text, size_t max_chars)
{
    std::string out;
    size_t i = 0;
    // The limit counts characters written, not bytes read. An escape takes four, so the text can
    // pass the limit by three before the note: with a limit of 5, "abcd" and a line feed give 8
    // characters.
    for (; i < text.size() && out.size() < max_chars; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size())
        out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

} // namespace panelhost
