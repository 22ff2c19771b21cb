// value_format.h - how the host prints numbers and texts.
#pragma once

#include <cstddef>
#include <string>

namespace panelhost {

// "%.12g", except that a negative zero prints as "0" and any NaN as "nan".
std::string format_value(double v);

// A text in double quotes, with backslash and double quote escaped by a
// backslash.
std::string quote_text(const std::string &text);

// A text for a message: control bytes (NUL, line feed, ...) and DEL as
// \xNN, and a text longer than `max_chars` cut there, with a note of how
// much was left out.
std::string printable_text(const std::string &text, size_t max_chars = 400);

} // namespace panelhost
