// The debug heap's bookkeeping: headers, guards, poison and quarantine, the
// fault records and the ledger built from them.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#define XHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested instead of joined to the test above with &&, because a preprocessor without __has_feature
// could not parse the call.
#define XHOST_ASAN 1
#endif
#endif
#ifdef XHOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace xhost {

using detail::Object;
using detail::String;

namespace detail {

void PoisonRegion(const void* address, size_t size) {
#ifdef XHOST_ASAN
  // From here on the host's own reads and writes of the region are reported as well, so it has to
  // unpoison before it touches the memory.
  ASAN_POISON_MEMORY_REGION(address, size);
#else
  (void)address;
  (void)size;
#endif
}

void UnpoisonRegion(const void* address, size_t size) {
#ifdef XHOST_ASAN
  ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
  (void)address;
  (void)size;
#endif
}

std::string Hex(uintptr_t value) {
  // Two digits for each byte hold the largest value, so to_chars cannot run out of room. The
  // prefix is added afterwards, and there are no leading zeros: 255 gives "0xff".
  char buffer[2 + 2 * sizeof value];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)ec;
  return "0x" + std::string(buffer, end);
}

std::string Quote(std::string_view bytes, size_t shown) {
  std::string text = "\"";
  // The byte must be unsigned. 0xe9 is then 233 and its high digit is 14; as a negative char it
  // would index in front of the digits array.
  for (unsigned char c : bytes.substr(0, shown)) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      static constexpr char digits[] = "0123456789abcdef";
      text += "\\x";
      text += digits[c >> 4];
      text += digits[c & 0xf];
    } else {
      text += static_cast<char>(c);
    }
  }
  text += '"';
  // The limit counts source bytes, not characters written. An escaped byte takes up to four, so 48
  // bytes can grow to 192 characters between the quotes.
  if (bytes.size() > shown) text += "...";
  return text;
}

}  // namespace detail

namespace {

// The first byte in [p, p + n) that is not `expected`, or n. A word at a
// time: every retain, release and eviction checks a guard or a freed region.
size_t FirstOther(const unsigned char* p, size_t n, unsigned char expected) {
  // The multiplication copies the byte into all eight places: 0xFD becomes 0xFDFDFDFDFDFDFDFD.
  const uint64_t pattern = 0x0101010101010101ull * expected;
  size_t i = 0;
  for (; i + sizeof pattern <= n; i += sizeof pattern) {
    uint64_t word;
    // Copied instead of read through a cast pointer, because a guard starts wherever the data ends
    // and need not be aligned.
    std::memcpy(&word, p + i, sizeof word);
    if (word != pattern) break;
  }
  // Finds the exact byte in the word that differed, and also covers a tail shorter than a word.
  // With n = 20 and byte 10 wrong, the word loop stops at 8 and this one returns 10.
  for (; i < n; ++i)
    if (p[i] != expected) return i;
  return n;
}

// 3 references with 1 held give "2 references (and 1 of the host's own)": the first number is what
// the plug-in still owes.
std::string References(int64_t references, int64_t held) {
  std::string text = std::to_string(references - held) + (references - held == 1 ? " reference" : " references");
  if (held > 0) text += " (and " + std::to_string(held) + " of the host's own)";
  return text;
}

}  // namespace

std::string Host::Impl::describe(const Object& object) const {
  return "object #" + std::to_string(object.serial) + " " + object.className;
}

std::string Host::Impl::describe(const String& string) const {
  return "string #" + std::to_string(string.serial) + " " + detail::Quote(string.bytes, detail::kQuotedBytes);
}

std::string Host::Impl::describe(const detail::Freed& freed) const {
  const std::string serial = std::to_string(freed.serial);
  switch (freed.kind) {
    case detail::FreedKind::Object:
      return "object #" + serial + " " + freed.label;
    case detail::FreedKind::ObjectBytes:
      return "the bytes of object #" + serial + " " + freed.label;
    case detail::FreedKind::FormerObjectBytes:
      return "the former bytes of object #" + serial + " " + freed.label;
    // Leaves the switch for the return below, because a string's label is raw bytes that need
    // quoting, not a class name.
    case detail::FreedKind::String:
      break;
  }
  return "string #" + serial + " " + detail::Quote(freed.label, detail::kQuotedBytes);
}

// Must run after each change to a field that the header repeats, the reference count above all.
// checkObject builds the same header from the map's entry and compares the two, so a stale one
// would be reported as overwritten.
void Host::Impl::writeHeader(const Object& object) {
  const detail::ObjectHeader header{detail::kObjectMagic,       object.record,
                                    object.references,          object.serial,
                                    static_cast<int64_t>(object.dataSize), detail::kObjectMagic ^ object.serial};
  std::memcpy(object.base, &header, sizeof header);
}

void Host::Impl::checkObject(Object& object) {
  // The header and the guard share one flag but are tested in the same pass, so a single pass can
  // record both. After that the object is not reported again for either.
  if (!object.damageReported) {
    const detail::ObjectHeader expected{detail::kObjectMagic,       object.record,
                                        object.references,          object.serial,
                                        static_cast<int64_t>(object.dataSize), detail::kObjectMagic ^ object.serial};
    if (std::memcmp(object.base, &expected, sizeof expected) != 0) {
      corruptions.push_back("the header in front of " + describe(object) + " was overwritten");
      object.damageReported = true;
    }
    const unsigned char* guard = object.base + kREALObjectHeaderSize + object.dataSize;
    // The offset counts from the guard's start, so the report adds the data size. With 24 data
    // bytes, a write to the first guard byte is reported at byte 24, the first one past 0 to 23.
    size_t at = FirstOther(guard, detail::kGuardSize, detail::kGuardByte);
    if (at < detail::kGuardSize) {
      corruptions.push_back("a write past the " + std::to_string(object.dataSize) + " data bytes of " +
                            describe(object) + " (at byte " + std::to_string(object.dataSize + at) + ")");
      object.damageReported = true;
    }
  }
  // A memory block's bytes are an allocation of their own with their own guard and flag, so damage
  // to the object itself does not hide damage here.
  if (object.bytes && !object.bytesDamageReported) {
    const size_t size = static_cast<size_t>(object.size);
    size_t at = FirstOther(object.bytes + size, detail::kGuardSize, detail::kGuardByte);
    if (at < detail::kGuardSize) {
      corruptions.push_back("a write past the " + std::to_string(size) + " bytes of " + describe(object) +
                            " (at byte " + std::to_string(size + at) + ")");
      object.bytesDamageReported = true;
    }
  }
}

void Host::Impl::checkString(String& string) {
  if (string.damageReported) return;
  // The magic fills the first eight bytes of the handle's block and the serial the next eight.
  // Together they are the whole of kStringBlockSize, so a change anywhere in the block shows.
  if (std::memcmp(string.base, &detail::kStringMagic, 8) != 0 || std::memcmp(string.base + 8, &string.serial, 8) != 0) {
    corruptions.push_back("a write into the handle of " + describe(string));
    string.damageReported = true;
  }
}

void Host::Impl::noteBadHandle(uintptr_t key, const char* use, bool releasing, const char* kind) {
  const std::string prefix = std::string(use) + ": ";
  // Asked first, since a handle found here had been released: releasing it again is a double
  // release, and any other use counts as corruption.
  if (const detail::Freed* gone = findReleased(key)) {
    if (releasing)
      doubleReleases.push_back(prefix + "double release of " + describe(*gone));
    else
      corruptions.push_back(prefix + "use after release of " + describe(*gone));
    return;
  }
  // A handle that is still live gets here because it was passed as the wrong kind, for instance an
  // object given where a string belongs. The message then names what it really is.
  const bool isObject = objects.contains(key);
  const bool isString = strings.contains(key);
  std::string what = releasing ? "release of " : "use of ";
  if (isObject)
    unknownReleases.push_back(prefix + what + describe(objects.at(key)) + " as " + kind);
  else if (isString)
    unknownReleases.push_back(prefix + what + describe(strings.at(key)) + " as " + kind);
  else
    unknownReleases.push_back(prefix + what + "a handle the host never made, " + detail::Hex(key));
}

void Host::Impl::quarantineRegion(detail::Freed freed) {
  // The fill has to come before the poisoning, since writing to a poisoned region would itself be
  // reported.
  std::memset(freed.base, detail::kFreedByte, freed.size);
  detail::PoisonRegion(freed.base, freed.size);
  quarantine.push_back(std::move(freed));
  ++freedSinceCheck;
  while (quarantine.size() > detail::kQuarantineLimit) {
    detail::Freed& oldest = quarantine.front();
    // The last chance to see a write after release: once the region is freed its bytes prove
    // nothing. With the limit at 4096, the 4097th region pushes out the first.
    checkFreed(oldest);
    detail::UnpoisonRegion(oldest.base, oldest.size);
    std::free(oldest.base);
    quarantine.pop_front();
  }
}

// Only a fault asks after a released handle, so the quarantine is searched
// rather than indexed: a release then costs no map node. A handle's memory
// stays out of reuse while it is quarantined, so it is there at most once.
const detail::Freed* Host::Impl::findReleased(uintptr_t handle) const {
  // Block bytes are stored with handle 0, so a search for 0 would wrongly match one of them.
  if (!handle) return nullptr;
  for (auto freed = quarantine.rbegin(); freed != quarantine.rend(); ++freed)
    if (freed->handle == handle) return &*freed;
  return nullptr;
}

void Host::Impl::checkFreed(detail::Freed& freed) {
  if (freed.reported) return;
  // Opened only for the read and closed again right after, so that a late write by the plug-in is
  // still caught.
  detail::UnpoisonRegion(freed.base, freed.size);
  size_t at = FirstOther(freed.base, freed.size, detail::kFreedByte);
  detail::PoisonRegion(freed.base, freed.size);
  if (at < freed.size) {
    corruptions.push_back("a write after release into " + describe(freed) + " (at byte " + std::to_string(at) +
                          ")");
    // Set on the first finding, so that a later ledger or the eviction does not record the same
    // write again.
    freed.reported = true;
  }
}

// Under AddressSanitizer the quarantine is poisoned: a write into a region
// already checked is reported by the sanitizer as it happens, so only the
// regions freed since the last check are read. Without it every region is.
void Host::Impl::checkQuarantine() {
#ifdef XHOST_ASAN
  // The counter does not go down when old regions are evicted. After 5000 releases only 4096
  // regions are left, and without the minimum the start index below would wrap around.
  const size_t fresh = std::min(freedSinceCheck, quarantine.size());
#else
  const size_t fresh = quarantine.size();
#endif
  // New regions are added at the back. With 10 in the quarantine and 3 of them fresh, this reads
  // entries 7, 8 and 9.
  for (size_t i = quarantine.size() - fresh; i < quarantine.size(); ++i) checkFreed(quarantine[i]);
  freedSinceCheck = 0;
}

// Frees without checking or recording anything, so leaks have to be read from the ledger while the
// Host is still there. The quarantine is unpoisoned before it goes back to the allocator.
void Host::Impl::releaseEverything() {
  for (auto& [key, object] : objects) {
    std::free(object.bytes);
    std::free(object.base);
  }
  objects.clear();
  for (auto& [key, string] : strings) std::free(string.base);
  strings.clear();
  for (detail::Freed& freed : quarantine) {
    detail::UnpoisonRegion(freed.base, freed.size);
    std::free(freed.base);
  }
  quarantine.clear();
}

LedgerReport Host::Impl::report() {
  std::vector<std::pair<uint64_t, std::string>> leaks;
  for (auto& [key, object] : objects) {
    checkObject(object);
    // References the host holds itself are not leaks of the plug-in. An object with 1 reference,
    // held by the host, is left out.
    if (object.references > object.held)
      leaks.emplace_back(object.serial, describe(object) + ", " + References(object.references, object.held));
  }
  for (auto& [key, string] : strings) {
    checkString(string);
    if (string.references > string.held)
      leaks.emplace_back(string.serial, describe(string) + ", " + References(string.references, string.held));
  }
  // This and the checks in the loops above add to corruptions, so they must run before that list
  // is copied into the result.
  checkQuarantine();
  // The maps have no useful order. The serial comes first in each pair, so leaks are listed by
  // serial with objects and strings mixed, and reports of the same run can be compared.
  std::sort(leaks.begin(), leaks.end());
  LedgerReport result;
  for (auto& leak : leaks) result.leaks.push_back(std::move(leak.second));
  // The fault lists are copied, not moved, so a later ledger shows the same faults again along
  // with any new ones.
  result.doubleReleases = doubleReleases;
  result.unknownReleases = unknownReleases;
  result.corruptions = corruptions;
  result.misuses = misuses;
  return result;
}

bool LedgerReport::clean() const {
  return leaks.empty() && doubleReleases.empty() && unknownReleases.empty() && corruptions.empty() &&
         misuses.empty();
}

// Gives one line for each entry, such as "leak: object #3 Name, 1 reference", and an empty text
// when all five lists are empty.
std::string LedgerReport::describe() const {
  std::string text;
  auto add = [&text](const char* kind, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text += std::string(kind) + ": " + line + "\n";
  };
  add("leak", leaks);
  add("double release", doubleReleases);
  add("unknown release", unknownReleases);
  add("corruption", corruptions);
  add("misuse", misuses);
  return text;
}

}  // namespace xhost
