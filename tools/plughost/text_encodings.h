// The text encodings a String can carry, with Xojo's codes and Internet
// names, and text converted between them. The single-byte encodings are
// tables of their own and UTF-16 and UTF-32 plain code, so that every
// platform converts alike (the system's converters differ on the edges).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script_string.h"

namespace plughost {

struct TextEncodingInfo {
  Str::Encoding encoding;
  const char* member;        // the Encodings member that gives it
  int64_t code;              // TextEncoding.Code, Xojo's number for it (the host's too)
  const char* internetName;  // TextEncoding.InternetName
};

// Every encoding but None, in the order Encodings lists them.
std::span<const TextEncodingInfo> Encodings();
// An encoding's facts; nullptr for None (no encoding) and for a code or a
// name Xojo has not. Names are compared without regard to letter case.
const TextEncodingInfo* EncodingInfo(Str::Encoding encoding);
const TextEncodingInfo* EncodingWithCode(int64_t code);
const TextEncodingInfo* EncodingWithMember(std::string_view member);
const TextEncodingInfo* EncodingWithInternetName(std::string_view name);

// Whether the text's bytes are its UTF-8 reading as they are: UTF-8, no
// encoding (bytes are read as UTF-8 is), or ASCII bytes in a single-byte
// encoding.
bool ReadsAsUtf8(const Str& text);
// The text read as UTF-8; a byte or unit that is no character of its
// encoding becomes U+FFFD.
std::string Utf8Of(const Str& text);
// The text's UTF-8 reading: its own bytes where they are that, else
// written into scratch.
std::string_view Utf8View(const Str& text, std::string& scratch);
// The text in another encoding; a character the target lacks becomes "?".
// Text without an encoding, or converted to none, keeps its bytes.
Str ConvertedTo(const Str& text, Str::Encoding to);
// a + b: their bytes joined where both have one encoding, in it; otherwise
// their UTF-8 readings joined, as UTF-8.
Str Joined(const Str& a, const Str& b);

}  // namespace plughost
