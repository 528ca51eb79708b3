// The text backend on ICU: a host string's bytes to UTF-8 through ICU's
// converters.
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>

#include "host_internal.h"

namespace xhost {

namespace detail {

namespace {


const char* ConverterName(uint32_t encoding) {
  constexpr bool little = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  switch (encoding) {
    case kREALTextEncodingMacRoman: return "macintosh";  // Apple's table: 0xF0 is U+F8FF
    case kREALTextEncodingUTF16: return little ? "UTF-16LE" : "UTF-16BE";
    case kREALTextEncodingISOLatin1: return "ISO-8859-1";
    // ICU's windows-1252 passes 0x81, 0x8D, 0x8F, 0x90 and 0x9D through as
    // C1 controls, as Windows does; ibm-1252 gets 0x80 wrong.
    case kREALTextEncodingWindowsLatin1: return "windows-1252";
    case kREALTextEncodingASCII: return "US-ASCII";
    case kREALTextEncodingUTF8: return "UTF-8";
    case kREALTextEncodingUTF32: return little ? "UTF-32LE" : "UTF-32BE";
    default: return nullptr;
  }
}

struct CloseConverter {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, uint32_t encoding) {
  const char* name = ConverterName(encoding);
  if (!name) return std::nullopt;
  if (bytes.empty()) return std::string();
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, CloseConverter> converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return std::nullopt;
  // Bytes that are not text in the encoding make the conversion fail rather
  // than turn into replacement characters a test would not notice.
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t units = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  status = U_ZERO_ERROR;
  std::u16string utf16(static_cast<size_t>(units) + 1, u'\0');
  units = ucnv_toUChars(converter.get(), utf16.data(), units + 1, bytes.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  int32_t size = 0;
  u_strToUTF8(nullptr, 0, &size, utf16.data(), units, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  status = U_ZERO_ERROR;
  std::string utf8(static_cast<size_t>(size) + 1, '\0');
  u_strToUTF8(utf8.data(), size + 1, &size, utf16.data(), units, &status);
  if (U_FAILURE(status)) return std::nullopt;
  utf8.resize(static_cast<size_t>(size));
  return utf8;
}

}  // namespace detail

}  // namespace xhost
