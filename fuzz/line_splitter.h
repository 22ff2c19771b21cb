// line_splitter.h - the lines of a fuzz input, for targets whose reader
// takes one line (a packet, a sentence) at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzsupport {

// Calls `each` with every line of the bytes, without its line feed.
template <typename Each>
void for_each_line(const uint8_t *data, size_t size, Each &&each)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        each(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

} // namespace fuzzsupport
