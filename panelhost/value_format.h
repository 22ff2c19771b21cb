// value_format.h - how the host prints numbers and texts.
#pragma once

#include <string>

namespace panelhost {

// "%.12g", except that a negative zero prints as "0" and any NaN as "nan".
std::string format_value(double v);

// A text in double quotes, with backslash and double quote escaped by a
// backslash.
std::string quote_text(const std::string &text);

} // namespace panelhost
