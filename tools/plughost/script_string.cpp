#include "script_string.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace plughost {

namespace {

using Encoding = Str::Encoding;

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Text without an encoding is counted as UTF-8 is.
bool Utf8Counted(Encoding e) { return e == Encoding::UTF8 || e == Encoding::None; }

// The size of the encoding's code unit: a character starts only at a
// multiple of it.
size_t UnitOf(Encoding e) {
  switch (e) {
    case Encoding::UTF16:
    case Encoding::UTF16LE:
    case Encoding::UTF16BE:
      return 2;
    case Encoding::UTF32:
    case Encoding::UTF32LE:
    case Encoding::UTF32BE:
      return 4;
    default:
      return 1;
  }
}

// Whether the code unit at byte goes on with the character before it: a
// UTF-8 continuation byte, or the low half of a UTF-16 surrogate pair.
bool ContinuesAt(std::string_view text, size_t byte, Encoding e) {
  if (Utf8Counted(e)) return Continuation(static_cast<unsigned char>(text[byte]));
  if (UnitOf(e) != 2 || byte + 1 >= text.size()) return false;
  const auto high = static_cast<unsigned char>(text[e == Encoding::UTF16BE ? byte : byte + 1]);
  return (high & 0xFC) == 0xDC;
}

// Characters in text of the encoding; a code unit cut short at the end is
// one.
int64_t Count(std::string_view text, Encoding e) {
  int64_t n = 0;
  if (Utf8Counted(e)) {
    for (char c : text) n += Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return n;
  }
  const size_t unit = UnitOf(e);
  n = static_cast<int64_t>((text.size() + unit - 1) / unit);
  if (unit == 2)
    for (size_t byte = 0; byte + 1 < text.size(); byte += 2) n -= ContinuesAt(text, byte, e) ? 1 : 0;
  return n;
}

}  // namespace

Str::Block* Str::Make(std::string_view text, size_t capacity) {
  void* memory = ::operator new(sizeof(Block) + capacity);
  Block* block = new (memory) Block{1, -1, Encoding::UTF8, text.size(), capacity, -1, 0, 0};
  if (!text.empty()) std::memcpy(block->data(), text.data(), text.size());
  return block;
}

void Str::Free(Block* block) {
  block->~Block();
  ::operator delete(block);
}

Str::Str(std::string_view text) {
  if (text.size() <= kShortMost)
    SetShort(text);
  else
    bits_ = reinterpret_cast<uintptr_t>(Make(text, text.size()));
}

Str::Str(std::string_view text, Encoding encoding) {
  if (text.size() <= kShortMost) {
    SetShort(text, encoding);
  } else {
    Block* b = Make(text, text.size());
    b->encoding = encoding;
    bits_ = reinterpret_cast<uintptr_t>(b);
  }
}

void Str::SetShort(std::string_view text, Encoding encoding) {
  if (text.empty() && encoding == Encoding::UTF8) {
    bits_ = 0;
    return;
  }
  uintptr_t bits = static_cast<uintptr_t>(encoding) << kShortEncodingShift | text.size() << 1 | kShort;
  if (!text.empty()) std::memcpy(reinterpret_cast<char*>(&bits) + 1, text.data(), text.size());
  bits_ = bits;
}

Str Str::WithEncoding(Encoding encoding) const { return Str(view(), encoding); }

void Str::Append(std::string_view more) {
  if (more.empty()) return;
  const std::string_view now = view();
  const char* self = reinterpret_cast<const char*>(&bits_);
  if ((!now.empty() && more.data() >= now.data() && more.data() < now.data() + now.size()) ||
      (more.data() >= self && more.data() < self + sizeof bits_)) {
    // s = s + s: the text appended is this one's, which growing it moves.
    const std::string copy(more);
    return Append(copy);
  }
  const size_t needed = now.size() + more.size();
  Block* b = block();
  if (!b && needed <= kShortMost) {
    char joined[kShortMost];
    if (!now.empty()) std::memcpy(joined, now.data(), now.size());
    std::memcpy(joined + now.size(), more.data(), more.size());
    return SetShort(std::string_view(joined, needed), encoding());
  }
  if (!b || b->refs > 1 || needed > b->capacity) {
    // A new block with room to grow: appends one after another copy each
    // byte a constant number of times.
    const size_t capacity = b ? std::max(needed, b->capacity * 2) : std::max(needed, 2 * kShortMost + 2);
    Block* grown = Make(now, capacity);
    grown->encoding = encoding();
    if (b) {
      grown->ascii = b->ascii;
      grown->length = b->length;
      grown->markChar = b->markChar;
      grown->markByte = b->markByte;
    }
    { const Str old(std::move(*this)); }  // lets go of the old block
    bits_ = reinterpret_cast<uintptr_t>(grown);
    b = grown;
  }
  std::memcpy(b->data() + b->size, more.data(), more.size());
  b->size += more.size();
  if (b->ascii == 1 && !IsAscii(more)) b->ascii = 0;
  // A UTF-16 text may have been cut inside a unit: its count starts again.
  if (b->length >= 0)
    b->length = !Utf8Counted(b->encoding) ? -1
                : b->ascii == 1          ? b->length + static_cast<int64_t>(more.size())
                                         : b->length + Count(more, b->encoding);
}

bool Str::Ascii() const {
  Block* b = block();
  if (b->ascii < 0) b->ascii = IsAscii(view()) ? 1 : 0;
  return b->ascii == 1;
}

bool Str::FixedWidth() const {
  const Encoding e = encoding();
  if (Utf8Counted(e)) return block() && Ascii();
  return UnitOf(e) != 2;
}

int64_t Str::Length() const {
  Block* b = block();
  if (!b) return Count(view(), encoding());
  if (b->length < 0) b->length = Utf8Counted(b->encoding) && Ascii() ? static_cast<int64_t>(b->size) : Count(view(), b->encoding);
  return b->length;
}

size_t Str::ByteOf(int64_t index) const {
  const std::string_view text = view();
  if (index <= 0) return 0;
  if (index >= Length()) return text.size();
  const Encoding e = encoding();
  const size_t unit = UnitOf(e);
  if (FixedWidth()) return std::min(static_cast<size_t>(index) * unit, text.size());
  // From the nearer of the start and the last position looked up.
  Block* b = block();
  int64_t at = 0;
  size_t byte = 0;
  if (b && (index >= b->markChar || b->markChar - index < index)) {
    at = b->markChar;
    byte = b->markByte;
  }
  for (; at < index; ++at)
    do byte += unit;
    while (byte < text.size() && ContinuesAt(text, byte, e));
  for (; at > index; --at)
    do byte -= unit;
    while (byte > 0 && ContinuesAt(text, byte, e));
  if (b) {
    b->markChar = index;
    b->markByte = byte;
  }
  return byte;
}

int64_t Str::CharOf(size_t byte) const {
  const std::string_view text = view();
  if (byte == 0) return 0;
  if (byte >= text.size()) return Length();
  const Encoding e = encoding();
  if (FixedWidth()) return static_cast<int64_t>(byte / UnitOf(e));
  Block* b = block();
  if (!b) return Count(text.substr(0, byte), e);
  int64_t index = 0;
  if (byte >= b->markByte)
    index = b->markChar + Count(text.substr(b->markByte, byte - b->markByte), e);
  else if (byte > b->markByte / 2)
    index = b->markChar - Count(text.substr(byte, b->markByte - byte), e);
  else
    index = Count(text.substr(0, byte), e);
  b->markChar = index;
  b->markByte = byte;
  return index;
}

Str Str::Slice(int64_t start, int64_t count) const {
  if (start < 0) start = 0;
  const size_t from = ByteOf(start);
  if (count < 0) return Str(view().substr(from), encoding());
  const int64_t end = count > std::numeric_limits<int64_t>::max() - start ? std::numeric_limits<int64_t>::max() : start + count;
  const size_t to = ByteOf(end);
  return Str(view().substr(from, to - from), encoding());
}

}  // namespace plughost
