#include "text_encodings.h"

#include <cstring>

#include "text.h"
#include "utf8.h"

namespace plughost {

namespace {

using Encoding = Str::Encoding;

// Xojo's codes are the host's, so that a String handed to a plug-in
// carries the code it would in Xojo.
constexpr TextEncodingInfo kEncodings[] = {
    {Encoding::UTF8, "UTF8", 0x08000100, "UTF-8"},
    {Encoding::UTF16, "UTF16", 0x00000100, "UTF-16"},
    {Encoding::UTF16LE, "UTF16LE", 0x14000100, "UTF-16LE"},
    {Encoding::UTF16BE, "UTF16BE", 0x10000100, "UTF-16BE"},
    {Encoding::UTF32, "UTF32", 0x0C000100, "UTF-32"},
    {Encoding::UTF32LE, "UTF32LE", 0x1C000100, "UTF-32LE"},
    {Encoding::UTF32BE, "UTF32BE", 0x18000100, "UTF-32BE"},
    {Encoding::ASCII, "ASCII", 0x00000600, "US-ASCII"},
    {Encoding::ISOLatin1, "ISOLatin1", 0x00000201, "ISO-8859-1"},
    {Encoding::WindowsANSI, "WindowsANSI", 0x00000500, "windows-1252"},
    {Encoding::MacRoman, "MacRoman", 0x00000000, "macintosh"},
};

constexpr char32_t kReplacement = 0xFFFD;

// Bytes 0x80 to 0xFF of Mac Roman, as Apple's table maps them (0xDB is the
// euro sign, 0xF0 the Apple logo in the private use area).
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Bytes 0x80 to 0x9F of Windows-1252; from 0xA0 on it is Latin-1. The five
// bytes the code page leaves out (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the C1 controls of the same number, as Windows maps them.
constexpr char16_t kWindowsAnsi[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool SingleByte(Encoding e) {
  return e == Encoding::ASCII || e == Encoding::ISOLatin1 || e == Encoding::WindowsANSI || e == Encoding::MacRoman;
}
bool Utf16(Encoding e) { return e == Encoding::UTF16 || e == Encoding::UTF16LE || e == Encoding::UTF16BE; }
bool Utf32(Encoding e) { return e == Encoding::UTF32 || e == Encoding::UTF32LE || e == Encoding::UTF32BE; }
// UTF16 and UTF32 are in the machine's order, which is little-endian
// wherever plughost runs (script_string.h checks it).
bool BigEndian(Encoding e) { return e == Encoding::UTF16BE || e == Encoding::UTF32BE; }

bool AllAscii(std::string_view bytes) {
  for (const char b : bytes)
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  return true;
}

// The character a byte of a single-byte encoding stands for.
char32_t FromByte(unsigned char byte, Encoding e) {
  if (byte < 0x80) return byte;
  switch (e) {
    case Encoding::ISOLatin1:
      return byte;
    case Encoding::WindowsANSI:
      return byte < 0xA0 ? kWindowsAnsi[byte - 0x80] : byte;
    case Encoding::MacRoman:
      return kMacRoman[byte - 0x80];
    default:
      return kReplacement;
  }
}

// The byte that stands for c in a single-byte encoding, "?" where none does.
char ToByte(char32_t c, Encoding e) {
  if (c < 0x80) return static_cast<char>(c);
  if (e == Encoding::ISOLatin1) return c <= 0xFF ? static_cast<char>(c) : '?';
  if (e == Encoding::WindowsANSI && c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
  if (e == Encoding::ASCII) return '?';
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
    if (FromByte(static_cast<unsigned char>(byte), e) == c) return static_cast<char>(byte);
  return '?';
}

uint32_t Unit(std::string_view bytes, size_t at, size_t size, bool big) {
  uint32_t unit = 0;
  for (size_t i = 0; i < size; ++i)
    unit |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << 8 * (big ? size - 1 - i : i);
  return unit;
}

void PutUnit(std::string& out, uint32_t unit, size_t size, bool big) {
  for (size_t i = 0; i < size; ++i) out += static_cast<char>(unit >> 8 * (big ? size - 1 - i : i) & 0xFF);
}

bool Surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Each character of the text in its encoding, in order; what is no
// character of it (a bad UTF-8 byte, a lone surrogate, a unit cut short)
// is U+FFFD.
template <typename Each>
void ForEachChar(std::string_view bytes, Encoding e, Each each) {
  if (SingleByte(e)) {
    for (const char b : bytes) each(FromByte(static_cast<unsigned char>(b), e));
  } else if (Utf16(e) || Utf32(e)) {
    const size_t size = Utf16(e) ? 2 : 4;
    const bool big = BigEndian(e);
    for (size_t at = 0; at < bytes.size(); at += size) {
      if (at + size > bytes.size()) {
        each(kReplacement);
        break;
      }
      char32_t c = Unit(bytes, at, size, big);
      if (size == 2 && c >= 0xD800 && c <= 0xDBFF && at + 4 <= bytes.size()) {
        const char32_t low = Unit(bytes, at + 2, 2, big);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          at += 2;
        }
      }
      each(Surrogate(c) || c > 0x10FFFF ? kReplacement : c);
    }
  } else {
    for (size_t at = 0; at < bytes.size();) {
      const size_t n = xhost::Utf8SequenceLength(bytes, at);
      if (n == 0) {
        each(kReplacement);
        ++at;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[at]);
      char32_t c = n == 1 ? lead : lead & (0x7F >> n);
      for (size_t i = 1; i < n; ++i) c = c << 6 | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
      each(c);
      at += n;
    }
  }
}

void AppendChar(std::string& out, char32_t c, Encoding e) {
  if (SingleByte(e)) {
    out += ToByte(c, e);
  } else if (Utf32(e)) {
    PutUnit(out, c, 4, BigEndian(e));
  } else if (Utf16(e)) {
    if (c < 0x10000) {
      PutUnit(out, c, 2, BigEndian(e));
    } else {
      PutUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, BigEndian(e));
      PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, BigEndian(e));
    }
  } else {
    xhost::AppendUtf8(out, c);
  }
}

}  // namespace

const TextEncodingInfo* EncodingInfo(Str::Encoding encoding) {
  for (const TextEncodingInfo& info : kEncodings)
    if (info.encoding == encoding) return &info;
  return nullptr;
}

const TextEncodingInfo* EncodingWithCode(int64_t code) {
  for (const TextEncodingInfo& info : kEncodings)
    if (info.code == code) return &info;
  return nullptr;
}

const TextEncodingInfo* EncodingWithMember(std::string_view member) {
  for (const TextEncodingInfo& info : kEncodings)
    if (EqualsNoCase(info.member, member)) return &info;
  return nullptr;
}

const TextEncodingInfo* EncodingWithInternetName(std::string_view name) {
  for (const TextEncodingInfo& info : kEncodings)
    if (EqualsNoCase(info.internetName, name)) return &info;
  return nullptr;
}

std::span<const TextEncodingInfo> Encodings() { return kEncodings; }

bool ReadsAsUtf8(const Str& text) {
  const Encoding e = text.encoding();
  if (e == Encoding::UTF8 || e == Encoding::None) return true;
  return SingleByte(e) && AllAscii(text.view());
}

std::string Utf8Of(const Str& text) {
  if (ReadsAsUtf8(text)) return text.str();
  std::string out;
  ForEachChar(text.view(), text.encoding(), [&](char32_t c) { xhost::AppendUtf8(out, c); });
  return out;
}

std::string_view Utf8View(const Str& text, std::string& scratch) {
  if (ReadsAsUtf8(text)) return text.view();
  scratch = Utf8Of(text);
  return scratch;
}

Str ConvertedTo(const Str& text, Str::Encoding to) {
  const Encoding from = text.encoding();
  if (from == to) return text;
  if (from == Encoding::None || to == Encoding::None) return text.WithEncoding(to);
  // ASCII is the same bytes in UTF-8 and the single-byte encodings.
  if ((from == Encoding::UTF8 || SingleByte(from)) && (to == Encoding::UTF8 || SingleByte(to)) && AllAscii(text.view()))
    return text.WithEncoding(to);
  std::string out;
  ForEachChar(text.view(), from, [&](char32_t c) { AppendChar(out, c, to); });
  return Str(out, to);
}

Str Joined(const Str& a, const Str& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  const bool same = a.encoding() == b.encoding();
  std::string left, right;
  const std::string_view first = same ? a.view() : Utf8View(a, left);
  const std::string_view second = same ? b.view() : Utf8View(b, right);
  std::string out;
  out.reserve(first.size() + second.size());
  out.append(first);
  out.append(second);
  return Str(out, same ? a.encoding() : Encoding::UTF8);
}

}  // namespace plughost
