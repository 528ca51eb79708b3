#include "geometry/fixed_format.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

char* WriteFixed6(char* first, double value) {
  // to_chars is defined as printf in the C locale and never looks at the
  // process's locale; the buffer is large enough for every double.
  const std::to_chars_result result =
      std::to_chars(first, first + kFixedMaxChars, value, std::chars_format::fixed, 6);
  return result.ec == std::errc{} ? result.ptr : first;
}

namespace {

// Appends while room is left; the last byte stays for the terminating zero.
struct BoundedText {
  char* buffer;
  size_t capacity;  // characters that fit before the zero
  size_t length = 0;

  void Append(std::string_view text) {
    const size_t room = capacity - length;
    const size_t count = text.size() < room ? text.size() : room;
    std::memcpy(buffer + length, text.data(), count);
    length += count;
  }
};

}  // namespace

size_t FormatFixedList(char* buffer, size_t size, std::span<const double> values) {
  if (size == 0) return 0;
  BoundedText text{buffer, size - 1};
  text.Append("[");
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text.Append(" ");
    char number[kFixedMaxChars];
    text.Append({number, WriteFixed6(number, values[i])});
  }
  text.Append("]");
  buffer[text.length] = '\0';
  return text.length;
}
