// text_field.h - bounded text helpers for the navigator's fixed buffers.
#pragma once

#include <cstddef>

// Copies `src` into `dst` of `capacity` bytes, cutting it to capacity - 1
// characters; always NUL-terminates.
void copy_text(char *dst, size_t capacity, const char *src);

template <size_t N>
void copy_text(char (&dst)[N], const char *src)
{
    copy_text(dst, N, src);
}

// printf into a fixed buffer, cut to the buffer; always NUL-terminates.
void format_text(char *dst, size_t capacity, const char *format, ...) __attribute__((format(printf, 3, 4)));

// The number at the start of `text` (leading blanks skipped; 0 when there is
// none), read from at most `length` characters.
double leading_number(const char *text, size_t length);

// Whether `text` contains `part` (a byte-wise substring search).
bool contains_text(const char *text, const char *part);
