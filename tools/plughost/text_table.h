// The names and literal texts of one script, each held once. A script of
// declarations names a new variable on every line, so each text costs its
// string and an entry of a flat table: no allocator header, list link or
// stored hash per text, as a node-based set would take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plughost {

class TextTable {
 public:
  // The one copy of text, made the first time it is asked for; it stays
  // where it is for as long as the table (or the table moved from it) lives.
  const std::string& Hold(std::string_view text) {
    if (2 * (held_.size() + 1) > entries_.size()) Grow();
    size_t i = Find(text);
    if (!entries_[i]) entries_[i] = &held_.emplace_back(text);
    return *entries_[i];
  }

 private:
  static size_t Hash(std::string_view text) {
    size_t h = 14695981039346656037u;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return h;
  }

  // The entry that holds text, or the empty one where it goes.
  size_t Find(std::string_view text) const {
    const size_t mask = entries_.size() - 1;
    for (size_t i = Hash(text) & mask;; i = (i + 1) & mask)
      if (!entries_[i] || *entries_[i] == text) return i;
  }

  // Twice the entries, so that at most half are used.
  void Grow() {
    std::vector<const std::string*> old =
        std::exchange(entries_, std::vector<const std::string*>(entries_.empty() ? 64 : 2 * entries_.size()));
    for (const std::string* text : old)
      if (text) entries_[Find(*text)] = text;
  }

  std::deque<std::string> held_;                // never moves a string it holds
  std::vector<const std::string*> entries_;     // a power of two long, or empty
};

}  // namespace plughost
