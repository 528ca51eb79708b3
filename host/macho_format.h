// The Mach-O backend's own records: the parts of an image the loader reads
// (segments, sections, libraries, dyld information) and a reader of its bytes
// that checks every offset, shared by macho_image.cpp and macho_unwind.cpp.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulated_host.h"
#include "macho_image.h"
#include "macho_imports.h"

namespace xhost::macho {

// The refusal of a file, in the loader's words.
[[noreturn]] inline void Refuse(const std::string& path, const std::string& reason) {
  throw HostError("cannot load " + path + ": " + reason);
}

// Bounds-checked reads of little-endian numbers and LEB128 from a span.
class Reader {
 public:
  Reader(std::span<const unsigned char> bytes, const std::string& path, const char* what)
      : bytes_(bytes), path_(path), what_(what) {}

  size_t size() const { return bytes_.size(); }
  size_t at() const { return at_; }
  bool done() const { return at_ >= bytes_.size(); }
  void seek(uint64_t offset) {
    if (offset > bytes_.size()) Broken();
    at_ = static_cast<size_t>(offset);
  }
  template <class T>
  T read() {
    if (bytes_.size() - at_ < sizeof(T)) Broken();
    T value;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  uint8_t byte() { return read<uint8_t>(); }
  uint64_t uleb() {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = byte();
      if (shift > 63) Broken();
      value |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return value;
    }
  }
  int64_t sleb() {
    int64_t value = 0;
    int shift = 0;
    uint8_t b;
    do {
      b = byte();
      if (shift > 63) Broken();
      value |= static_cast<int64_t>(b & 0x7f) << shift;
      shift += 7;
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40)) value |= -(static_cast<int64_t>(1) << shift);
    return value;
  }
  std::string_view cstring() {
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + at_);
    const size_t room = bytes_.size() - at_;
    const size_t length = strnlen(start, room);
    if (length == room) Broken();
    at_ += length + 1;
    return {start, length};
  }
  [[noreturn]] void Broken() const { Refuse(path_, std::string("its ") + what_ + " runs past its end"); }

 private:
  std::span<const unsigned char> bytes_;
  const std::string& path_;
  const char* what_;
  size_t at_ = 0;
};

inline std::string_view FixedName(const char (&name)[16]) { return {name, strnlen(name, sizeof name)}; }

struct Segment {
  char name[16];
  uint64_t vmaddr, vmsize, fileoff, filesize;
  uint32_t maxprot, initprot, nsects, flags;
};
struct Section {
  char sectname[16];
  char segname[16];
  uint64_t addr, size;
  uint32_t offset, align, reloff, nreloc, flags, reserved1, reserved2, reserved3;
};
static_assert(sizeof(Segment) == 64 && sizeof(Section) == 80);

struct Dylib {
  std::string installName;
  std::optional<Library> library;
  bool weak;
};

struct Range {
  uint64_t offset = 0, size = 0;
};

struct Image {
  std::string path;
  unsigned char* base = nullptr;  // where the lowest segment is mapped
  size_t span = 0;
  uint64_t lowest = 0;            // that segment's vmaddr
  unsigned char* header = nullptr;  // the Mach-O header: exports and __dso_handle count from it
  std::vector<Segment> segments;
  std::vector<Section> sections;
  std::vector<Dylib> dylibs;
  Range rebases, binds, weakBinds, lazyBinds, exports;
  std::vector<unsigned char> bytes;  // the slice, for the opcode tables and the export trie
  std::vector<unsigned char> frames;    // the FDEs made from the compact unwind table
  bool framesRegistered = false;

  unsigned char* At(uint64_t vmaddr) const { return base + (vmaddr - lowest); }
  bool Holds(uint64_t vmaddr, uint64_t size) const {
    return vmaddr >= lowest && size <= span && vmaddr - lowest <= span - size;
  }
  const Section* FindSection(std::string_view segment, std::string_view name) const {
    for (const Section& s : sections)
      if (FixedName(s.segname) == segment && FixedName(s.sectname) == name) return &s;
    return nullptr;
  }
};

// One FDE per function of the image's compact unwind table (__unwind_info),
// after a CIE per personality, ending in a zero length word: what the
// process's unwinder takes to pass through the image's frames. Empty
// without a table.
std::vector<unsigned char> FramesFromCompactUnwind(const Image& image);

}  // namespace xhost::macho
