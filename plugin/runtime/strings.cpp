#include "runtime/host_strings.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "runtime/exceptions.h"
#include "core/host_entries.h"
#include "runtime/log.h"
#include "core/plugin_state.h"

namespace {

constexpr uint64_t kLengthLimit = uint64_t{1} << 31;  // the host takes lengths as int32_t
constexpr size_t kLocalUTF32Bytes = 800;              // shorter UTF-32 text is converted on the stack

struct StringUnlock {
  void operator()(REALstring string) const { REALUnlockString(string); }
};
using HeldString = std::unique_ptr<REALstringStruct, StringUnlock>;

// A word at a time: the relabelling scan runs over every byte of the text.
bool HasHighByte(const char* text, uint64_t length) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t i = 0;
  for (; i + 32 <= length; i += 32) {
    uint64_t words[4];
    std::memcpy(words, text + i, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) return true;
  }
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (word & kHighBits) return true;
  }
  for (; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}

uint32_t UnitAt(const char* text, size_t index) {
  uint32_t value;
  std::memcpy(&value, text + 4 * index, sizeof value);  // the text need not be aligned
  return value;
}

// UTF-16 units that UTF32ToUTF16 writes for these units, without the terminator.
size_t UTF16Units(const char* text, size_t units) {
  size_t needed = 0;
  for (size_t i = 0; i < units; ++i) {
    const uint32_t value = UnitAt(text, i);
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    needed += (value >= 0x10000 && value < 0x110000) ? 2 : 1;
  }
  return needed;
}

// Whole 32-bit units in machine order to UTF-16; surrogates are dropped and
// values past U+10FFFF become U+FFFD. Writes a terminating zero unit that is
// not counted.
size_t UTF32ToUTF16(const char* text, size_t units, char16_t* out) {
  size_t written = 0;
  for (size_t i = 0; i < units; ++i) {
    uint32_t value = UnitAt(text, i);
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    if (value >= 0x110000) value = 0xFFFD;
    if (value < 0x10000) {
      out[written++] = static_cast<char16_t>(value);
    } else {
      value -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (value >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    }
  }
  out[written] = 0;
  return written;
}

REALstring BuildUTF32(const char* text, uint64_t length) {
  if (rbversion >= 2013.0) {
    HeldString built(REALBuildStringWithEncoding(text, static_cast<int32_t>(length), kREALTextEncodingUTF32));
    return REALConvertString(built.get(), kREALTextEncodingUTF8);
  }
  const size_t units = static_cast<size_t>(length / 4);
  // Text measured up to its zero has no unit below 0x01010101, so each unit
  // gives one U+FFFD; the local room for pairs only matters for a caller
  // that passes zero bytes inside the length.
  char16_t local[2 * (kLocalUTF32Bytes / 4)];
  std::unique_ptr<char16_t[]> heap;
  char16_t* buffer = local;
  if (length >= kLocalUTF32Bytes) {
    heap.reset(new (std::nothrow) char16_t[UTF16Units(text, units) + 1]());
    if (!heap) {
      if (DebuggingEnabled) LogMessageX("%s%s", kLogPrefix, "Out of memory in REALBuildUnicodeStringUTF32.");
      return nullptr;
    }
    buffer = heap.get();
  }
  const size_t written = UTF32ToUTF16(text, units, buffer);
  return REALBuildUnicodeStringUTF16(buffer, static_cast<int64_t>(written * sizeof(char16_t)));
}

REALstring Build(const char* text, uint64_t length, uint32_t encoding) {
  const auto count = static_cast<int32_t>(length);
  if (rbversion >= 2012.0) return REALBuildStringWithEncoding(text, count, encoding);
  REALstring built = originalREALBuildString(text, count);
  if (!built) return nullptr;
  REALSetStringEncoding(built, encoding);
  return built;
}

// Set while a failure inside the guard is being raised: raising builds a
// message string, and a host that keeps failing must not send us round again.
bool gRaisingGuardFailure = false;

// Raising calls the host again; whatever it throws then stays here, so no
// exception leaves CString2RB for the host.
template <class Raise>
void RaiseGuardFailure(Raise raise) noexcept {
  if (gRaisingGuardFailure) return;
  gRaisingGuardFailure = true;
  try {
    raise();
  } catch (...) {
  }
  gRaisingGuardFailure = false;
}

}  // namespace

REALstring CString2RB(const char* text, uint32_t encoding) {
  return CString2RBWithLength(text, text ? std::strlen(text) : 0, encoding);
}

REALstring CString2RBWithLength(const char* text, uint64_t length, uint32_t encoding) {
  if (DebuggingEnabled) {
    if (encoding == kREALTextEncodingUTF16) {
      LogMessageX("%s%s", kLogPrefix, "Error: kREALTextEncodingUTF16 not useful for CString2RB!");
    } else if (encoding == kREALTextEncodingUTF32) {
      LogMessageX("%s%s", kLogPrefix, "Error: kREALTextEncodingUTF32 not useful for CString2RB!");
    }
  }
  if (!text) return nullptr;
  if (DebuggingEnabled && encoding == kREALTextEncodingASCII && HasHighByte(text, length)) {
    LogMessageX("%s%s %s", kLogPrefix, "Error: text is not ascii", text);
  }
  if (length == 0) return nullptr;

  try {
    if (length >= kLengthLimit) {
      if (DebuggingEnabled) LogMessageX("%s%s", kLogPrefix, "Count too big for REALBuildUnicodeString.");
      return nullptr;
    }
    switch (encoding) {
      case kREALTextEncodingUTF16:
        return REALBuildUnicodeStringUTF16(text, static_cast<int64_t>(length));
      case kREALTextEncodingUTF32:
        return BuildUTF32(text, length);
      case kREALTextEncodingMacRoman:
      case kREALTextEncodingISOLatin1:
      case kREALTextEncodingWindowsLatin1:
      case kREALTextEncodingUnknown:
        if (!HasHighByte(text, length)) encoding = kREALTextEncodingASCII;
        break;
      case kREALTextEncodingASCII:
      case kREALTextEncodingUTF8:
        break;
      default:
        if (DebuggingEnabled) LogMessageX("%s%s %u", kLogPrefix, "Unknown encoding in REALBuildUnicodeString", encoding);
        break;
    }
    return Build(text, length, encoding);
  } catch (const std::exception& exception) {
    RaiseGuardFailure([&exception] { RaiseRuntimeException(exception); });
  } catch (...) {
    if (DebuggingEnabled) LogMessageX("%s%s", kLogPrefix, "Unnamed C++ Exception.");
    RaiseGuardFailure([] { RaiseException("RuntimeException", "Sorry, but there was an unnamed C++ Exception."); });
  }
  return nullptr;
}

REALstring REALBuildUnicodeStringUTF16(const void* data, int64_t count) {
  // The host reads the length as int32_t; a count it cannot hold is refused
  // rather than cut.
  if (count < 0 || count > INT32_MAX) return nullptr;
  const auto length = static_cast<int32_t>(count);
  if (rbversion >= 2012.0) {
    HeldString built(REALBuildStringWithEncoding(data, length, kREALTextEncodingUTF16));
    return REALConvertString(built.get(), kREALTextEncodingUTF8);
  }
  HeldString built(originalREALBuildString(data, length));
  if (!built) {
    if (DebuggingEnabled) LogMessageX("%s%s", kLogPrefix, "Out of memory in REALBuildUnicodeStringUTF16.");
    return nullptr;
  }
  REALSetStringEncoding(built.get(), kREALTextEncodingUTF16);
  return REALConvertString(built.get(), kREALTextEncodingUTF8);
}
