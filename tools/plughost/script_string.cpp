#include "script_string.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace plughost {

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

int64_t Count(std::string_view text) {
  int64_t n = 0;
  for (char c : text) n += Continuation(static_cast<unsigned char>(c)) ? 0 : 1;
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

void Str::SetShort(std::string_view text, Encoding encoding) {
  if (text.empty() && encoding == Encoding::UTF8) {
    bits_ = 0;
    return;
  }
  uintptr_t bits = static_cast<uintptr_t>(encoding) << kShortEncodingShift | text.size() << 1 | kShort;
  if (!text.empty()) std::memcpy(reinterpret_cast<char*>(&bits) + 1, text.data(), text.size());
  bits_ = bits;
}

Str Str::WithEncoding(Encoding encoding) const {
  Str out;
  const std::string_view text = view();
  if (text.size() <= kShortMost) {
    out.SetShort(text, encoding);
  } else {
    Block* b = Make(text, text.size());
    b->encoding = encoding;
    out.bits_ = reinterpret_cast<uintptr_t>(b);
  }
  return out;
}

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
  if (b->length >= 0) b->length += b->ascii == 1 ? static_cast<int64_t>(more.size()) : Count(more);
}

bool Str::Ascii() const {
  Block* b = block();
  if (b->ascii < 0) b->ascii = IsAscii(view()) ? 1 : 0;
  return b->ascii == 1;
}

int64_t Str::Length() const {
  Block* b = block();
  if (!b) return Count(view());
  if (b->length < 0) b->length = Ascii() ? static_cast<int64_t>(b->size) : Count(view());
  return b->length;
}

size_t Str::ByteOf(int64_t index) const {
  const std::string_view text = view();
  if (index <= 0) return 0;
  if (index >= Length()) return text.size();
  Block* b = block();
  if (b && Ascii()) return static_cast<size_t>(index);
  // From the nearer of the start and the last position looked up.
  int64_t at = 0;
  size_t byte = 0;
  if (b && (index >= b->markChar || b->markChar - index < index)) {
    at = b->markChar;
    byte = b->markByte;
  }
  for (; at < index; ++at)
    do ++byte;
    while (byte < text.size() && Continuation(static_cast<unsigned char>(text[byte])));
  for (; at > index; --at)
    do --byte;
    while (byte > 0 && Continuation(static_cast<unsigned char>(text[byte])));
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
  Block* b = block();
  if (!b) return Count(text.substr(0, byte));
  if (Ascii()) return static_cast<int64_t>(byte);
  int64_t index = 0;
  if (byte >= b->markByte)
    index = b->markChar + Count(text.substr(b->markByte, byte - b->markByte));
  else if (byte > b->markByte / 2)
    index = b->markChar - Count(text.substr(byte, b->markByte - byte));
  else
    index = Count(text.substr(0, byte));
  b->markChar = index;
  b->markByte = byte;
  return index;
}

Str Str::Slice(int64_t start, int64_t count) const {
  if (start < 0) start = 0;
  const size_t from = ByteOf(start);
  if (count < 0) return Str(view().substr(from));
  const int64_t end = count > std::numeric_limits<int64_t>::max() - start ? std::numeric_limits<int64_t>::max() : start + count;
  const size_t to = ByteOf(end);
  return Str(view().substr(from, to - from));
}

}  // namespace plughost
