// CString2RB over arbitrary bytes, with every encoding code the plug-in knows
// and any other, on host versions either side of 2012.0 (one call or build
// and label) and of 2013.0 (UTF-32 by the host or converted here), with the
// debug switch on and off. Each string is checked against what the host makes
// of the same bytes.
//
// Input: a control byte (low four bits pick the code, 8 and above: the code
// is the next four bytes; bits 4-6 the host version; bit 7 the debug switch),
// then the text, read by the plug-in up to its first zero byte.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_session.h"
#include "probe_runtime.h"

namespace {

constexpr uint32_t kCodes[] = {
    kREALTextEncodingMacRoman,      kREALTextEncodingUTF16, kREALTextEncodingISOLatin1,
    kREALTextEncodingWindowsLatin1, kREALTextEncodingASCII, kREALTextEncodingUnknown,
    kREALTextEncodingUTF8,          kREALTextEncodingUTF32,
};
constexpr double kVersions[] = {0.0, 2011.99, 2012.0, 2012.5, 2013.0, 2024.0};

bool MayBecomeASCII(uint32_t code) {
  return code == kREALTextEncodingMacRoman || code == kREALTextEncodingISOLatin1 ||
         code == kREALTextEncodingWindowsLatin1 || code == kREALTextEncodingUnknown;
}

bool HasHighByte(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

// What the host's conversion makes of the bytes, or nullopt when they are not
// text in that encoding.
std::optional<std::string> HostUTF8(xhost::Host& host, std::string_view bytes, uint32_t encoding) {
  try {
    return host.newString(bytes, encoding).utf8();
  } catch (const xhost::HostError&) {
    return std::nullopt;
  }
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

void Expect(fuzz::Session& session, bool holds, const std::string& what, uint32_t code, double version) {
  if (!holds)
    session.Fail("CString2RB with code " + Hex(code) + " on host " + std::to_string(version) + ": " + what);
}

void ExpectString(fuzz::Session& session, const xhost::StringRef& built, std::string_view bytes,
                  uint32_t encoding, uint32_t code, double version) {
  Expect(session, static_cast<bool>(built), "no string", code, version);
  Expect(session, built.bytes() == bytes, "the bytes differ", code, version);
  Expect(session, built.encoding() == encoding,
         "labelled " + Hex(built.encoding()) + ", not " + Hex(encoding), code, version);
}

void Check(fuzz::Session& session, const xhost::StringRef& built, std::string_view text, uint32_t code,
           double version) {
  xhost::Host& host = session.host();
  Expect(session, !host.exceptionPending(), "an exception is pending", code, version);
  if (text.empty()) return Expect(session, !built, "a string for empty text", code, version);

  if (code == kREALTextEncodingUTF16 || (code == kREALTextEncodingUTF32 && version >= 2013.0)) {
    const std::optional<std::string> utf8 = HostUTF8(host, text, code);
    if (!utf8) return Expect(session, !built, "a string from bytes the host cannot convert", code, version);
    return ExpectString(session, built, *utf8, kREALTextEncodingUTF8, code, version);
  }
  if (code == kREALTextEncodingUTF32) {
    // Text measured up to its zero has only units of four non-zero bytes,
    // all beyond U+10FFFF: one replacement character each.
    std::string replacements;
    for (size_t i = 0; i < text.size() / 4; ++i) replacements += "\xEF\xBF\xBD";
    return ExpectString(session, built, replacements, kREALTextEncodingUTF8, code, version);
  }
  const uint32_t label = MayBecomeASCII(code) && !HasHighByte(text) ? kREALTextEncodingASCII : code;
  ExpectString(session, built, text, label, code, version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session& session = fuzz::Session::Get();
  static const auto build = session.Symbol<ProbeCString2RBProc>("ProbeCString2RB");

  fuzz::Input input(data, size);
  const uint8_t control = input.Byte();
  const size_t pick = control & 0x0F;
  const uint32_t code = pick < std::size(kCodes) ? kCodes[pick] : input.Bits32();
  const double version = kVersions[((control >> 4) & 0x7) % std::size(kVersions)];
  const bool debugging = (control & 0x80) != 0;
  // c_str() ends the text with the zero the plug-in reads up to.
  const std::string text(reinterpret_cast<const char*>(input.Rest()), input.RestSize());

  session.Reset(version, debugging);
  {
    const xhost::StringRef built =
        xhost::StringRef::adopt(session.Quiet([&] { return build(text.c_str(), code); }));
    Check(session, built, std::string_view(text.c_str()), code, version);
  }
  session.EndInput();
  return 0;
}
