// A String as scripts hold it: shared and immutable, so that handing one on
// (an assignment, an argument, an array element) copies a pointer. The one
// holder of a text may append to it in place, so s = s + x costs the bytes
// appended. A text knows whether it is ASCII and its length in characters,
// and remembers the last character position looked up in it, so that a walk
// over a String's positions (Mid at 1, 2, 3 ..., InStr from each match on)
// is linear also on UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plughost {

class Str {
 public:
  Str() = default;  // the empty String
  Str(std::string_view text);
  Str(const std::string& text) : Str(std::string_view(text)) {}
  Str(const char* text) : Str(std::string_view(text)) {}
  Str(const Str& other) : block_(other.block_) {
    if (block_) ++block_->refs;
  }
  Str(Str&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  Str& operator=(const Str& other) {
    Str(other).swap(*this);
    return *this;
  }
  Str& operator=(Str&& other) noexcept {
    Str(std::move(other)).swap(*this);
    return *this;
  }
  ~Str() {
    if (block_ && --block_->refs == 0) Free(block_);
  }
  void swap(Str& other) noexcept { std::swap(block_, other.block_); }

  std::string_view view() const { return block_ ? std::string_view(block_->data(), block_->size) : std::string_view(); }
  std::string str() const { return std::string(view()); }
  size_t size() const { return block_ ? block_->size : 0; }
  bool empty() const { return size() == 0; }

  // Adds text at the end: in place when this is the text's only holder.
  void Append(std::string_view more);

  // Characters (UTF-8 code points), as Xojo counts them.
  int64_t Length() const;
  // The byte where the character at index starts (0-based; the size for an
  // index at or past the end).
  size_t ByteOf(int64_t index) const;
  // The index of the character at a byte (a character's first byte).
  int64_t CharOf(size_t byte) const;
  // count characters from start (0-based); count < 0: to the end.
  Str Slice(int64_t start, int64_t count) const;

  friend bool operator==(const Str& a, const Str& b) { return a.view() == b.view(); }

 private:
  // The bytes follow the block in the same allocation.
  struct Block {
    uint32_t refs;
    mutable int8_t ascii;     // 1 all ASCII, 0 not, -1 not looked at yet
    size_t size, capacity;
    mutable int64_t length;   // in characters; -1 until counted
    mutable int64_t markChar;  // the last position looked up: a character's index
    mutable size_t markByte;   // and its first byte
    char* data() { return reinterpret_cast<char*>(this + 1); }
    const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  };
  static Block* Make(std::string_view text, size_t capacity);
  static void Free(Block* block);
  bool Ascii() const;

  Block* block_ = nullptr;
};

}  // namespace plughost
