// A small pretty-printing JSON writer: enough for describe --json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plughost {

class JsonWriter {
 public:
  JsonWriter& beginObject() { return open('{'); }
  JsonWriter& endObject() { return close('}'); }
  JsonWriter& beginArray() { return open('['); }
  JsonWriter& endArray() { return close(']'); }
  JsonWriter& key(std::string_view name);
  // Text that is not valid UTF-8 is written with U+FFFD for each stray byte;
  // as an object's member it gets a sibling "<key>Hex" with its bytes in hex.
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return text ? value(std::string_view(text)) : null(); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(uint64_t number);
  JsonWriter& value(bool flag);
  JsonWriter& value(double number);  // shortest form that reads back; null when not finite
  JsonWriter& null();

  // The document, with a final line end.
  std::string text() const { return out_ + "\n"; }

 private:
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  void element();  // the separator and indentation before a value
  void raw(std::string_view text);

  std::string out_;
  struct Level {
    bool empty = true;
  };
  std::vector<Level> levels_;
  bool afterKey_ = false;
  std::string lastKey_;
};

// A JSON string: always valid UTF-8, U+FFFD for each byte that is not.
std::string JsonQuote(std::string_view text);

}  // namespace plughost
