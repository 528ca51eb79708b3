// A String as scripts hold it: shared and immutable, so that handing one on
// (an assignment, an argument, an array element) copies a pointer. The one
// holder of a text may append to it in place, so s = s + x costs the bytes
// appended. A text knows whether it is ASCII and its length in characters,
// and remembers the last character position looked up in it, so that a walk
// over a String's positions (Mid at 1, 2, 3 ..., InStr from each match on)
// is linear also on UTF-8 text. A text of up to seven bytes is held in the
// pointer's place, with no allocation. A text carries its encoding, as
// Xojo's Strings do: UTF-8 unless DefineEncoding or ConvertEncoding gave it
// another, or none; its characters are that encoding's (a UTF-16 surrogate
// pair is one, a Latin-1 byte is one).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plughost {

class Str {
 public:
  // The encodings a text can carry; None is Xojo's Nil encoding (bytes,
  // counted as UTF-8 is). UTF16 and UTF32 are in the machine's byte order.
  enum class Encoding : uint8_t {
    UTF8, None, ASCII, UTF16, UTF16LE, UTF16BE, UTF32, UTF32LE, UTF32BE, ISOLatin1, WindowsANSI, MacRoman,
  };

  Str() = default;  // the empty String
  Str(std::string_view text);
  Str(const std::string& text) : Str(std::string_view(text)) {}
  Str(const char* text) : Str(std::string_view(text)) {}
  Str(std::string_view text, Encoding encoding);
  Str(const Str& other) : bits_(other.bits_) {
    if (Block* b = block()) ++b->refs;
  }
  Str(Str&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  Str& operator=(const Str& other) {
    Str(other).swap(*this);
    return *this;
  }
  Str& operator=(Str&& other) noexcept {
    Str(std::move(other)).swap(*this);
    return *this;
  }
  ~Str() {
    if (Block* b = block(); b && --b->refs == 0) Free(b);
  }
  void swap(Str& other) noexcept { std::swap(bits_, other.bits_); }

  std::string_view view() const {
    if (bits_ & kShort) return std::string_view(ShortBytes(), (bits_ >> 1) & kShortSizeMask);
    const Block* b = block();
    return b ? std::string_view(b->data(), b->size) : std::string_view();
  }
  std::string str() const { return std::string(view()); }
  size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }

  Encoding encoding() const {
    if (bits_ & kShort) return static_cast<Encoding>(bits_ >> kShortEncodingShift & 0xF);
    const Block* b = block();
    return b ? b->encoding : Encoding::UTF8;
  }
  // The same bytes, carrying another encoding.
  Str WithEncoding(Encoding encoding) const;

  // Adds text at the end: in place when this is the text's only holder.
  void Append(std::string_view more);

  // Characters in the text's encoding, as Xojo counts them.
  int64_t Length() const;
  // The byte where the character at index starts (0-based; the size for an
  // index at or past the end).
  size_t ByteOf(int64_t index) const;
  // The index of the character at a byte (a character's first byte).
  int64_t CharOf(size_t byte) const;
  // count characters from start (0-based); count < 0: to the end. The
  // slice keeps the encoding.
  Str Slice(int64_t start, int64_t count) const;

  friend bool operator==(const Str& a, const Str& b) { return a.view() == b.view(); }

 private:
  // The bytes follow the block in the same allocation.
  struct Block {
    uint32_t refs;
    mutable int8_t ascii;     // 1 all ASCII, 0 not, -1 not looked at yet
    Encoding encoding;
    size_t size, capacity;
    mutable int64_t length;   // in characters; -1 until counted
    mutable int64_t markChar;  // the last position looked up: a character's index
    mutable size_t markByte;   // and its first byte
    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  };
  // bits_ is 0 (the empty UTF-8 text), a Block's address, or a short text:
  // the low byte holds 1, its size times two and its encoding times 16, the
  // next seven bytes the text. A Block's address is even, so the low bit
  // tells the two apart.
  static constexpr uintptr_t kShort = 1;
  static constexpr uintptr_t kShortSizeMask = 7;
  static constexpr int kShortEncodingShift = 4;
  static constexpr size_t kShortMost = sizeof(uintptr_t) - 1;
  static_assert(std::endian::native == std::endian::little, "a short text's bytes follow its size in memory");

  static Block* Make(std::string_view text, size_t capacity);
  static void Free(Block* block);
  Block* block() const { return bits_ & kShort ? nullptr : reinterpret_cast<Block*>(bits_); }
  const char* ShortBytes() const { return reinterpret_cast<const char*>(&bits_) + 1; }
  void SetShort(std::string_view text, Encoding encoding = Encoding::UTF8);
  bool Ascii() const;
  // Whether each character is as long as a code unit (ASCII UTF-8 text,
  // a single-byte encoding, UTF-32).
  bool FixedWidth() const;

  uintptr_t bits_ = 0;
};

}  // namespace plughost
