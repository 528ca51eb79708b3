// Reads a fuzz input front to back; past its end every read gives zeros, so
// any input is valid.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>

namespace fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint64_t Bits64() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= uint64_t{Byte()} << (8 * i);
    return value;
  }
  uint32_t Bits32() { return static_cast<uint32_t>(Bits64() & 0xFFFFFFFF); }
  // A tag byte first: with its top bit set, the next eight bytes are the
  // double's bits; otherwise one of the values geometry code breaks on.
  double Double();
  bool Empty() const { return at_ >= size_; }
  const uint8_t* Rest() const { return data_ + (at_ < size_ ? at_ : size_); }
  size_t RestSize() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

inline double Input::Double() {
  static const double kEdgeValues[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.5,
      2.0,
      3.0,
      -7.25,
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::signaling_NaN(),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::max() / 2,
      -std::numeric_limits<double>::max() / 2,
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::epsilon(),
      1e300,
      -1e300,
      1e-300,
      9007199254740992.0,  // 2^53: from here on not every integer is a double
      0.1,
      0.2,
      std::numbers::pi,
      std::numbers::pi / 2,
      4294967296.0,
      -2147483648.0,
  };
  const uint8_t tag = Byte();
  if (tag & 0x80) return std::bit_cast<double>(Bits64());
  return kEdgeValues[tag % std::size(kEdgeValues)];
}

}  // namespace fuzz
