// Host strings: reference-counted bytes with an encoding label, converted to
// UTF-8 by the platform's text backend (text_icu.cpp, text_windows.cpp); StringRef.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "host_internal.h"

namespace xhost {

using detail::String;

namespace {
// Strings live in a table keyed by the address of a small malloc'd block, and that address is the
// handle callers pass around. The bytes, label and counts sit in the table entry, so a handle is
// looked up before anything is read through it, and an unknown one finds no entry. Retain and
// release move the reference count; at zero the entry leaves the table and its block goes to
// quarantine. StringRef reaches the same table through the current host and owns one reference per
// non-null handle.
uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }
}  // namespace

REALstring Host::Impl::newString(std::string_view bytes, uint32_t encoding) {
  auto* base = static_cast<unsigned char*>(std::malloc(detail::kStringBlockSize));
  if (!base) return nullptr;
  String string;
  string.serial = ++serial;
  string.bytes.assign(bytes);
  string.encoding = encoding;
  string.base = base;
  // The block starts with the magic in bytes 0 to 7 and the serial in bytes 8 to 15, so
  // kStringBlockSize must be at least 16.
  std::memcpy(base, &detail::kStringMagic, 8);
  std::memcpy(base + 8, &string.serial, 8);
  strings.emplace(Key(base), std::move(string));
  return reinterpret_cast<REALstring>(base);
}

String* Host::Impl::findString(REALstring handle, const char* use) {
  if (!handle) return nullptr;
  auto found = strings.find(Key(handle));
  if (found != strings.end()) return &found->second;
  noteBadHandle(Key(handle), use, false, "a string");
  return nullptr;
}

void Host::Impl::retainString(REALstring handle, const char* use) {
  if (String* string = findString(handle, use)) ++string->references;
}

void Host::Impl::releaseString(REALstring handle, const char* use) {
  if (!handle) return;
  auto found = strings.find(Key(handle));
  if (found == strings.end()) {
    noteBadHandle(Key(handle), use, true, "a string");
    return;
  }
  String& string = found->second;
  checkString(string);
  // References taken by holdString are not the caller's to release. With references 2 and held 1,
  // one release leaves 1; the next finds 1 <= 1, is recorded as a double release and changes
  // nothing.
  if (string.references <= string.held) {
    doubleReleases.push_back(std::string(use) + ": " + describe(string) + " released more often than referenced");
    return;
  }
  if (--string.references == 0) freeString(Key(handle));
}

void Host::Impl::holdString(REALstring handle) {
  if (String* string = findString(handle, "host")) {
    ++string->references;
    ++string->held;
  }
}

// Undoes one holdString, lowering both counts together: references 2 and held 1 become 1 and 0. An
// unknown handle is ignored without a note.
void Host::Impl::dropHeldString(REALstring handle) {
  auto found = strings.find(Key(handle));
  if (found == strings.end()) return;
  String& string = found->second;
  if (string.held > 0) --string.held;
  if (--string.references <= 0) freeString(Key(handle));
}

void Host::Impl::freeString(uintptr_t key) {
  // Extracting makes later lookups of this handle miss, while the node keeps the string alive
  // until this function returns.
  auto node = strings.extract(key);
  if (node.empty()) return;
  String& string = node.mapped();
  checkString(string);
  // A quote shows the first bytes and marks a cut: keep one byte more than it shows.
  constexpr size_t kept = detail::kQuotedBytes + 1;
  std::string label = string.bytes.size() <= kept ? std::move(string.bytes) : string.bytes.substr(0, kept);
  quarantineRegion({.base = string.base,
                    .size = detail::kStringBlockSize,
                    .kind = detail::FreedKind::String,
                    .serial = string.serial,
                    .label = std::move(label),
                    .handle = key});
}

// Success gives a new string, even from a UTF-8 source, and leaves the source's count alone.
REALstring Host::Impl::convertString(REALstring source, uint32_t target) {
  if (!source) return nullptr;
  String* string = findString(source, "REALConvertString");
  if (!string || target != kREALTextEncodingUTF8 || string->encoding == kREALTextEncodingUnknown) return nullptr;
  std::optional<std::string> text = detail::ToUtf8(string->bytes, string->encoding);
  if (!text) return nullptr;
  return newString(*text, kREALTextEncodingUTF8);
}

StringRef Host::newString(std::string_view bytes, uint32_t encoding) {
  return StringRef::adopt(impl_->newString(bytes, encoding));
}

// StringRef.

namespace {
// Unlike findString, a miss here leaves no note. The pointer is into the table and must not
// outlive the entry.
const String* Lookup(REALstring handle) {
  Host::Impl* host = detail::CurrentImpl();
  if (!host || !handle) return nullptr;
  auto found = host->strings.find(Key(handle));
  return found == host->strings.end() ? nullptr : &found->second;
}
}  // namespace

// Takes over a reference the caller already owns, so the count is not raised.
StringRef StringRef::adopt(REALstring handle) {
  StringRef ref;
  ref.handle_ = handle;
  return ref;
}

StringRef StringRef::retain(REALstring handle) {
  if (handle)
    if (Host::Impl* host = detail::CurrentImpl()) host->retainString(handle, "StringRef");
  return adopt(handle);
}

StringRef::StringRef(const StringRef& other) : handle_(other.handle_) {
  if (handle_)
    if (Host::Impl* host = detail::CurrentImpl()) host->retainString(handle_, "StringRef");
}

StringRef::StringRef(StringRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// The by-value parameter carries the old handle away after the swap, and its destructor releases
// it. Self-assignment by copy goes from 1 to 2 and back to 1.
StringRef& StringRef::operator=(StringRef other) {
  std::swap(handle_, other.handle_);
  return *this;
}

StringRef::~StringRef() {
  if (handle_)
    if (Host::Impl* host = detail::CurrentImpl()) host->releaseString(handle_, "StringRef");
}

// A dead handle and an empty string both give empty bytes; utf8() throws for the dead one.
std::string StringRef::bytes() const {
  const String* string = Lookup(handle_);
  return string ? string->bytes : std::string();
}

uint32_t StringRef::encoding() const {
  const String* string = Lookup(handle_);
  return string ? string->encoding : kREALTextEncodingUnknown;
}

std::string StringRef::utf8() const {
  if (!handle_) return {};
  const String* string = Lookup(handle_);
  if (!string) throw HostError("not a live string of this host: " + detail::Hex(Key(handle_)));
  if (string->encoding == kREALTextEncodingUnknown)
    throw HostError("string " + detail::Quote(string->bytes) + " has no encoding label");
  std::optional<std::string> text = detail::ToUtf8(string->bytes, string->encoding);
  if (!text)
    throw HostError("string " + detail::Quote(string->bytes) + " is not text in encoding " +
                    detail::Hex(string->encoding));
  return *text;
}

}  // namespace xhost
