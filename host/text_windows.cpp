// The text backend on Windows: a host string's bytes to UTF-8 through the
// system's code pages (10000 Mac Roman, 1252 Windows Latin 1, 65001 UTF-8);
// Latin-1, ASCII, UTF-16 and UTF-32 by hand. ICU is not there for MinGW; where
// the code pages answer differently from ICU docs/platforms.md says so.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "host_internal.h"
#include "utf8.h"

namespace xhost::detail {

namespace {

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Units in the machine's order, as the host's UTF-16 and UTF-32 strings hold them.
std::optional<std::string> FromUtf16(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  const size_t count = bytes.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    char16_t unit;
    std::memcpy(&unit, bytes.data() + 2 * i, 2);
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == count) return std::nullopt;
      char16_t low;
      std::memcpy(&low, bytes.data() + 2 * (i + 1), 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (IsSurrogate(c)) {
      return std::nullopt;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> FromUtf32(std::string_view bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    char32_t c;
    std::memcpy(&c, bytes.data() + at, 4);
    if (c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    AppendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> FromLatin1(std::string_view bytes, bool asciiOnly) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (asciiOnly && byte >= 0x80) return std::nullopt;
    AppendUtf8(out, byte);
  }
  return out;
}

// Through UTF-16 with the code page's table; bytes the table does not map make
// the conversion fail rather than turn into replacement characters.
std::optional<std::string> FromCodePage(std::string_view bytes, UINT codePage) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  const int length = static_cast<int>(bytes.size());
  int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::u16string utf16(static_cast<size_t>(units), u'\0');
  units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length,
                              reinterpret_cast<wchar_t*>(utf16.data()), units);
  if (units <= 0) return std::nullopt;
  utf16.resize(static_cast<size_t>(units));
  return FromUtf16(std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, uint32_t encoding) {
  switch (encoding) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingUTF16:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8:
    case kREALTextEncodingUTF32:
      break;
    default:
      return std::nullopt;
  }
  if (bytes.empty()) return std::string();
  switch (encoding) {
    case kREALTextEncodingMacRoman:
      return FromCodePage(bytes, 10000);
    case kREALTextEncodingUTF16:
      return FromUtf16(bytes);
    case kREALTextEncodingISOLatin1:
      return FromLatin1(bytes, false);
    case kREALTextEncodingWindowsLatin1:
      return FromCodePage(bytes, 1252);
    case kREALTextEncodingASCII:
      return FromLatin1(bytes, true);
    case kREALTextEncodingUTF8:
      return FromCodePage(bytes, CP_UTF8);
    default:
      return FromUtf32(bytes);
  }
}

}  // namespace xhost::detail
