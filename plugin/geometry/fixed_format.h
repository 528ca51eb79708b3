// Numbers in fixed notation with six decimals, exactly as printf's "%f" writes
// them in the C locale, whatever locale the application has set: host code
// compares and parses these texts, so a decimal comma must never leak in.
#pragma once

#include <cstddef>
#include <span>

// The longest text of one double: a sign, 309 integer digits (DBL_MAX), the
// point and six decimals.
inline constexpr size_t kFixedMaxChars = 1 + 309 + 1 + 6;

// Writes value into [first, first + kFixedMaxChars) and returns the end of the
// text; no terminating zero. Infinities and NaN read "inf", "-inf", "nan" and
// "-nan", and a negative zero keeps its sign, as glibc writes them.
char* WriteFixed6(char* first, double value);

// What snprintf(buffer, size, "[%f %f ... %f]", values...) writes in the C
// locale: the values separated by single blanks inside square brackets, cut
// after size - 1 characters and always zero-terminated (size 0 writes
// nothing). Returns the number of characters kept. Allocates nothing.
size_t FormatFixedList(char* buffer, size_t size, std::span<const double> values);
