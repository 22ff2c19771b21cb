// text_fields.h - splitting comma-separated records and reading their
// numbers strictly, for the live packet and sentence readers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace panelhost {

// The fields between `separator`s, as views into `text`.
std::vector<std::string_view> split_fields(std::string_view text, char separator);

// A finite decimal number taking up the whole field (no blanks, no "nan",
// no "inf"); nullopt otherwise.
std::optional<double> read_number(std::string_view field);

// The text without a trailing CR and LF.
std::string_view strip_line_end(std::string_view text);

} // namespace panelhost
