// text_field.h - bounded text and number helpers for the navigator's fixed
// buffers. Every text the navigator writes goes through these, so that no
// value from the host or from "ROUTICA.dat" can write past a buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies `src` into `dst` of `capacity` bytes, cutting it to capacity - 1
// characters; always NUL-terminates (nothing is written when capacity is 0).
void copy_text(char *dst, size_t capacity, const char *src);

template <size_t N>
void copy_text(char (&dst)[N], const char *src)
{
    copy_text(dst, N, src);
}

// printf into a fixed buffer, cut to the buffer; always NUL-terminates.
void format_text(char *dst, size_t capacity, const char *format, ...) __attribute__((format(printf, 3, 4)));

// printf of one double with a format of the form "%[0][width][.precision]f",
// byte for byte as printf writes it, cut to the buffer; always
// NUL-terminates. Finite values of such formats take a fast exact path
// (the status files are written every frame); any other format or value is
// handed to printf itself.
void format_number(char *dst, size_t capacity, const char *format, double value);

// The number at the start of `text`, read from at most `length` characters
// and never past a NUL: leading blanks skipped, then an optional sign,
// decimal digits with an optional fraction and an optional exponent. 0 when
// there is no number. A number too large for a double reads as infinity.
// The decimal point is always ".", whatever the process locale says.
double leading_number(const char *text, size_t length);

// Whether `text` contains `part` (a byte-wise substring search).
bool contains_text(const char *text, const char *part);

// `value` truncated toward zero as a 32-bit integer, without undefined
// behaviour: NaN gives 0, values beyond the range give its nearest end.
int32_t truncate_to_int32(double value);

// Sorts the first `count` rows of a table of NUL-terminated texts in
// ascending byte order (a plain C-string comparison, bytes unsigned). Rows
// beyond the table's size are never touched; nothing is allocated.
template <size_t MaxRows, size_t RowSize>
void sort_text_rows(char (&rows)[MaxRows][RowSize], int count)
{
    static_assert(MaxRows <= 65535, "row numbers are kept in 16 bits");
    static uint16_t order[MaxRows];
    static char sorted[MaxRows][RowSize];
    if (count > static_cast<int>(MaxRows))
        count = static_cast<int>(MaxRows);
    if (count < 2)
        return;
    for (int i = 0; i < count; ++i)
        order[i] = static_cast<uint16_t>(i);
    std::sort(order, order + count,
              [&rows](uint16_t a, uint16_t b) { return strcmp(rows[a], rows[b]) < 0; });
    for (int i = 0; i < count; ++i)
        memcpy(sorted[i], rows[order[i]], RowSize);
    memcpy(rows, sorted, static_cast<size_t>(count) * RowSize);
}
