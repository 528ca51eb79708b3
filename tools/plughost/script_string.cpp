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
  Block* block = new (memory) Block{1, -1, text.size(), capacity, -1, 0, 0};
  if (!text.empty()) std::memcpy(block->data(), text.data(), text.size());
  return block;
}

void Str::Free(Block* block) {
  block->~Block();
  ::operator delete(block);
}

Str::Str(std::string_view text) : block_(text.empty() ? nullptr : Make(text, text.size())) {}

void Str::Append(std::string_view more) {
  if (more.empty()) return;
  const std::string_view now = view();
  if (!now.empty() && more.data() >= now.data() && more.data() < now.data() + now.size()) {
    // s = s + s: the text appended is this one's, which a new block would leave behind.
    const std::string copy(more);
    return Append(copy);
  }
  if (!block_ || block_->refs > 1 || block_->size + more.size() > block_->capacity) {
    // A new block with room to grow: appends one after another copy each
    // byte a constant number of times.
    const size_t needed = now.size() + more.size();
    const size_t capacity = block_ ? std::max(needed, block_->capacity * 2) : needed;
    Block* grown = Make(now, capacity);
    if (block_) {
      grown->ascii = block_->ascii;
      grown->length = block_->length;
      grown->markChar = block_->markChar;
      grown->markByte = block_->markByte;
    }
    { const Str old(std::move(*this)); }  // lets go of the old block
    block_ = grown;
  }
  std::memcpy(block_->data() + block_->size, more.data(), more.size());
  block_->size += more.size();
  if (block_->ascii == 1 && !IsAscii(more)) block_->ascii = 0;
  if (block_->length >= 0) block_->length += block_->ascii == 1 ? static_cast<int64_t>(more.size()) : Count(more);
}

bool Str::Ascii() const {
  if (block_->ascii < 0) block_->ascii = IsAscii(view()) ? 1 : 0;
  return block_->ascii == 1;
}

int64_t Str::Length() const {
  if (!block_) return 0;
  if (block_->length < 0) block_->length = Ascii() ? static_cast<int64_t>(block_->size) : Count(view());
  return block_->length;
}

size_t Str::ByteOf(int64_t index) const {
  if (!block_ || index <= 0) return 0;
  if (index >= Length()) return block_->size;
  if (Ascii()) return static_cast<size_t>(index);
  const char* data = block_->data();
  // From the nearer of the start and the last position looked up.
  int64_t at = 0;
  size_t byte = 0;
  if (index >= block_->markChar || block_->markChar - index < index) {
    at = block_->markChar;
    byte = block_->markByte;
  }
  for (; at < index; ++at)
    do ++byte;
    while (byte < block_->size && Continuation(static_cast<unsigned char>(data[byte])));
  for (; at > index; --at)
    do --byte;
    while (byte > 0 && Continuation(static_cast<unsigned char>(data[byte])));
  block_->markChar = index;
  block_->markByte = byte;
  return byte;
}

int64_t Str::CharOf(size_t byte) const {
  if (!block_ || byte == 0) return 0;
  if (byte >= block_->size) return Length();
  if (Ascii()) return static_cast<int64_t>(byte);
  const std::string_view text = view();
  int64_t index = 0;
  if (byte >= block_->markByte)
    index = block_->markChar + Count(text.substr(block_->markByte, byte - block_->markByte));
  else if (byte > block_->markByte / 2)
    index = block_->markChar - Count(text.substr(byte, block_->markByte - byte));
  else
    index = Count(text.substr(0, byte));
  block_->markChar = index;
  block_->markByte = byte;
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
