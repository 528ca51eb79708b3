/*
 * Builds indented JSON by appending to one string, with a stack of open levels deciding commas and
 * indentation. Values, keys and opening brackets all go through element() first, so separators are
 * written in one place. The caller keeps the order right: a key before each value in an object,
 * and a close for each open.
 */
#include "json.h"

#include <cmath>

#include "text.h"

namespace plughost {

std::string JsonQuote(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (c < 0x20) {
          quoted += "\\u00";
          quoted += digits[c >> 4];
          quoted += digits[c & 0xF];
        } else {
          quoted += static_cast<char>(c);  // UTF-8 passes through
        }
    }
  }
  return quoted + "\"";
}

void JsonWriter::element() {
  // The key already wrote the comma and indentation, so its value stays on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().empty) out_ += ',';
  levels_.back().empty = false;
  out_ += '\n';
  out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::raw(std::string_view text) {
  element();
  out_ += text;
}

JsonWriter& JsonWriter::open(char bracket) {
  // Runs before the push, so the bracket is separated and indented as an item of the enclosing
  // level.
  element();
  out_ += bracket;
  levels_.push_back(Level{});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  // Read before the pop, which needs an open level; an empty container closes on the same line, as
  // [].
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) {
    out_ += '\n';
    out_.append(2 * levels_.size(), ' ');
  }
  out_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  element();
  out_ += JsonQuote(name) + ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  raw(JsonQuote(text));
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
  raw(std::to_string(number));
  return *this;
}

JsonWriter& JsonWriter::value(uint64_t number) {
  raw(std::to_string(number));
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  raw(flag ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  // JSON has no notation for NaN or infinity.
  raw(std::isfinite(number) ? FormatDouble(number) : "null");
  return *this;
}

JsonWriter& JsonWriter::null() {
  raw("null");
  return *this;
}

}  // namespace plughost
