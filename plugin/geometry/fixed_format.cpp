#include "geometry/fixed_format.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// A nonnegative integer in base 10^9, least significant limb first: 36 limbs
// hold 2^1024 * 10^6, the largest value written.
struct Decimal {
  static constexpr uint32_t kBase = 1000000000;
  uint32_t limbs[36];
  int count = 0;

  explicit Decimal(uint64_t value) {
    do {
      limbs[count++] = static_cast<uint32_t>(value % kBase);
      value /= kBase;
    } while (value != 0);
  }
  // A number below 2^96, read without a 128-bit division (which would need
  // the compiler's support library).
  static Decimal Of(unsigned __int128 value) {
    Decimal number(static_cast<uint64_t>(value >> 32));
    number.MultiplyBy(uint64_t{1} << 32);
    number.Add(static_cast<uint32_t>(value));
    return number;
  }

  // Times factor, at most 2^32: each limb's product and carry fit in 64 bits.
  void MultiplyBy(uint64_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < count; ++i) {
      const uint64_t product = limbs[i] * factor + carry;
      limbs[i] = static_cast<uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }
  void Add(uint32_t value) {
    uint64_t carry = value;
    for (int i = 0; carry != 0; ++i) {
      if (i == count) limbs[count++] = 0;
      const uint64_t sum = limbs[i] + carry;
      limbs[i] = static_cast<uint32_t>(sum % kBase);
      carry = sum / kBase;
    }
  }
  void ShiftLeft(int shift) {
    for (; shift >= 32; shift -= 32) MultiplyBy(uint64_t{1} << 32);
    if (shift > 0) MultiplyBy(uint64_t{1} << shift);
  }

  // The number as millionths: its digits with a point before the last six
  // and at least one digit before the point.
  char* WriteMillionths(char* out) const {
    char digits[36 * 9];
    char* const end = digits + sizeof digits;
    char* first = end;
    for (int i = 0; i < count; ++i) {
      uint32_t limb = limbs[i];
      for (int d = 0; d < 9; ++d, limb /= 10) *--first = static_cast<char>('0' + limb % 10);
    }
    while (first < end - 7 && *first == '0') ++first;
    const size_t whole = static_cast<size_t>(end - first) - 6;
    std::memcpy(out, first, whole);
    out[whole] = '.';
    std::memcpy(out + whole + 1, first + whole, 6);
    return out + whole + 7;
  }
};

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

char* WriteFixed6(char* first, double value) {
  // Worked out from the double's bits, exactly, rounding as printf's "%f"
  // does: no locale is read and no library asked (the C library's printf
  // reads the locale; libc++ has no floating-point to_chars before macOS 13.3).
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  char* out = first;
  if ((bits >> 63) != 0) *out++ = '-';
  if (biased == 0x7ff) {
    const std::string_view word = fraction == 0 ? "inf" : "nan";
    std::memcpy(out, word.data(), word.size());
    return out + word.size();
  }
  // value = mantissa * 2^exponent
  const uint64_t mantissa = biased == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  constexpr uint64_t kMillion = 1000000;
  if (exponent >= 0) {
    Decimal millionths(mantissa);
    millionths.ShiftLeft(exponent);
    millionths.MultiplyBy(kMillion);
    return millionths.WriteMillionths(out);
  }
  // The millionths are mantissa * 10^6 (below 2^73) over 2^-exponent, rounded
  // half to even; from 2^75 on both the quotient and its rounding are 0.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kMillion;
  const int shift = -exponent;
  unsigned __int128 rounded = 0;
  if (shift < 75) {
    rounded = scaled >> shift;
    const unsigned __int128 rest = scaled - (rounded << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }
  return Decimal::Of(rounded).WriteMillionths(out);
}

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
