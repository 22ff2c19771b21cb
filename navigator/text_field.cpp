// text_field.cpp - bounded copies, bounded printf, and reading the number at
// the start of a text.
#include "text_field.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Bounded text output and number reading for fixed buffers, with no state kept between calls. The
// writers take the whole buffer size, keep one byte of it for the NUL, cut what does not fit and
// touch nothing when the capacity is 0. format_number builds its digits in a local buffer and
// falls back to snprintf for what its own format parser or std::to_chars does not take.
// leading_number scans the text itself and hands std::from_chars only the span it has checked.
void copy_text(char *dst, size_t capacity, const char *src)
{
    if (capacity == 0)
        return;
    const size_t length = strnlen(src, capacity - 1);
    memcpy(dst, src, length);
    dst[length] = '\0';
}

void format_text(char *dst, size_t capacity, const char *format, ...)
{
    if (capacity == 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(dst, capacity, format, args);
    va_end(args);
}

namespace {

// The parts of a "%[0][width][.precision]f" format.
struct FixedFormat {
    bool zero_pad;
    size_t width;
    int precision;
};

// False for other flags, length modifiers or text after the "f"; `out` may then be half filled.
// "%06.1f" gives zero_pad, width 6, precision 1.
bool parse_fixed_format(const char *format, FixedFormat &out)
{
    const char *p = format;
    if (*p++ != '%')
        return false;
    out.zero_pad = *p == '0';
    if (out.zero_pad)
        ++p;
    out.width = 0;
    // Stops growing at 100, so a long digit run cannot overflow; the final test rejects such
    // widths.
    while (*p >= '0' && *p <= '9' && out.width < 100)
        out.width = out.width * 10 + static_cast<size_t>(*p++ - '0');
    out.precision = 6;
    if (*p == '.') {
        ++p;
        out.precision = 0;
        while (*p >= '0' && *p <= '9' && out.precision < 100)
            out.precision = out.precision * 10 + (*p++ - '0');
    }
    return p[0] == 'f' && p[1] == '\0' && out.width < 100 && out.precision <= 20;
}

// Plain comparisons stay defined for negative char values and ignore the locale, unlike isspace.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

double leading_number(const char *text, size_t length)
{
    const size_t end = strnlen(text, length);
    size_t i = 0;
    while (i < end && is_blank(text[i]))
        ++i;

    // The sign is taken here because std::from_chars refuses a leading "+".
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t mantissa_start = i;

    // Integer digits, leading zeros apart, and fraction zeros before the
    // first significant digit: together with the exponent they give the
    // number's order of magnitude, needed only when it leaves double range.
    size_t mantissa_digits = 0;
    // "00120.5" counts 3 here; "0.0012" counts 2 fraction_leading_zeros.
    size_t integer_significant = 0;
    bool seen_significant = false;
    size_t fraction_leading_zeros = 0;
    while (i < end && is_digit(text[i])) {
        if (text[i] != '0')
            seen_significant = true;
        if (seen_significant)
            ++integer_significant;
        ++mantissa_digits;
        ++i;
    }
    if (i < end && text[i] == '.') {
        ++i;
        while (i < end && is_digit(text[i])) {
            if (text[i] != '0')
                seen_significant = true;
            else if (!seen_significant)
                ++fraction_leading_zeros;
            ++mantissa_digits;
            ++i;
        }
    }
    // Also keeps "inf" and "nan", which std::from_chars would accept, reading as 0.
    if (mantissa_digits == 0)
        return 0.0;

    long exponent = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        // `k` looks ahead; `i` moves only once an exponent digit is found, so "12E" reads as 12.
        size_t k = i + 1;
        bool exponent_negative = false;
        if (k < end && (text[k] == '+' || text[k] == '-')) {
            exponent_negative = text[k] == '-';
            ++k;
        }
        if (k < end && is_digit(text[k])) {
            while (k < end && is_digit(text[k])) {
                // The cap prevents overflow while the remaining digits are still consumed.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[k] - '0');
                ++k;
            }
            if (exponent_negative)
                exponent = -exponent;
            i = k;
        }
    }

    double value = 0.0;
    const std::from_chars_result result =
        std::from_chars(text + mantissa_start, text + i, value, std::chars_format::general);
    // The error covers both too large and too small, and leaves `value` unset: "1e400" has
    // magnitude 401 and gives infinity, "0.001e-400" has -402 and gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        const long magnitude = integer_significant > 0
                                   ? exponent + static_cast<long>(integer_significant)
                                   : exponent - static_cast<long>(fraction_leading_zeros);
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

void format_number(char *dst, size_t capacity, const char *format, double value)
{
    if (capacity == 0)
        return;
    FixedFormat fixed;
    // Room for the longest fixed form of a double (309 digits, the point,
    // 20 decimals and a sign).
    char digits[352];
    std::to_chars_result result{};
    const bool fast = parse_fixed_format(format, fixed) && std::isfinite(value) &&
                      (result = std::to_chars(digits, digits + sizeof digits, value,
                                              std::chars_format::fixed, fixed.precision))
                              .ec == std::errc();
    if (!fast) {
        snprintf(dst, capacity, format, value);
        return;
    }
    const size_t length = static_cast<size_t>(result.ptr - digits);
    // -3.5 with "%06.1f": length 4, padding 2, sign 1, giving "-003.5".
    const size_t padding = fixed.width > length ? fixed.width - length : 0;
    // Zeros go after the sign, spaces before it.
    const size_t sign = fixed.zero_pad && digits[0] == '-' ? 1 : 0;
    size_t out = 0;
    // Drops characters once capacity - 1 are stored, so the final NUL fits.
    auto put = [&](char c) {
        if (out + 1 < capacity)
            dst[out++] = c;
    };
    for (size_t i = 0; i < sign; ++i)
        put(digits[i]);
    for (size_t i = 0; i < padding; ++i)
        put(fixed.zero_pad ? '0' : ' ');
    for (size_t i = sign; i < length; ++i)
        put(digits[i]);
    dst[out] = '\0';
}

bool contains_text(const char *text, const char *part)
{
    return strstr(text, part) != nullptr;
}

int32_t truncate_to_int32(double value)
{
    // Tested first, since NaN fails both range comparisons and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
