/*
 * Builds indented JSON in one string as the calls arrive. Values, keys and opening brackets first
 * pass through element(), which works out comma, line break and indentation from a stack of the
 * open objects and arrays. The caller must pair opens with closes and give each object member its
 * key first.
 */
#include "json.h"

#include <cmath>

#include "text.h"
#include "utf8.h"

namespace plughost {

std::string JsonQuote(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0x80) {
      // UTF-8 passes through; each byte that is not part of it is U+FFFD.
      const size_t n = xhost::Utf8SequenceLength(text, at);
      quoted += n ? text.substr(at, n) : std::string_view("\xEF\xBF\xBD");
      // The loop's own step takes the sequence's last byte: three bytes add 2 here.
      if (n) at += n - 1;
      continue;
    }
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
          quoted += static_cast<char>(c);
        }
    }
  }
  return quoted + "\"";
}

void JsonWriter::element() {
  // The key already wrote the separator, so its value stays on the same line.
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
  element();
  out_ += bracket;
  levels_.push_back(Level{});
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  // Read before the pop: an empty container closes on its own line as {} or [], any other at its
  // parent's indentation.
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
  lastKey_ = name;
  out_ += JsonQuote(name) + ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  // Read first, because raw() clears the flag through element(). Array items have no key and get
  // no sibling.
  const bool named = afterKey_;
  raw(JsonQuote(text));
  // What was replaced is kept: the bytes themselves, beside the field.
  if (named && !xhost::IsUtf8(text)) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
      hex += digits[c >> 4];
      hex += digits[c & 0xF];
    }
    const std::string name = lastKey_ + "Hex";
    // Hex digits are valid UTF-8, so this nested call ends there: byte FF under "name" adds
    // "nameHex": "ff".
    key(name).value(hex);
  }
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
  // JSON has no number for NaN or infinity.
  raw(std::isfinite(number) ? FormatDouble(number) : "null");
  return *this;
}

JsonWriter& JsonWriter::null() {
  raw("null");
  return *this;
}

}  // namespace plughost
