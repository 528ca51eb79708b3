// The Mach-O backend of the host's loader: the x86_64 slice of a macOS
// library mapped into this process and made runnable as dyld would make it,
// as far as a plug-in library needs: its segments, the classic rebase and
// bind opcodes of LC_DYLD_INFO(_ONLY), the export trie, the initialisers,
// and its compact unwind table turned into DWARF frame descriptions for the
// process's unwinder. The file is read with every offset checked: a wrong
// file is refused with a reason, never run.
#include "macho_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "emulated_host.h"
#include "macho_imports.h"

// libgcc's registry of frame descriptions: a table of CIEs and FDEs ending
// in a zero length word.
extern "C" void __register_frame(void* begin);
extern "C" void __deregister_frame(void* begin);

namespace xhost::macho {

namespace {

// <mach-o/loader.h> and <mach-o/fat.h>, as Apple's documentation of the
// format gives them.
constexpr uint32_t kFatMagic = 0xcafebabe;  // big-endian on disk
constexpr uint32_t kMagic64 = 0xfeedfacf;
constexpr uint32_t kCpuX86_64 = 0x01000007;
constexpr uint32_t kCpuArm64 = 0x0100000c;
constexpr uint32_t kFileDylib = 6;
constexpr uint32_t kFlagTwoLevel = 0x80;

constexpr uint32_t kSegment64 = 0x19;
constexpr uint32_t kLoadDylib = 0xc;
constexpr uint32_t kLoadWeakDylib = 0x80000018;
constexpr uint32_t kReexportDylib = 0x8000001f;
constexpr uint32_t kLazyLoadDylib = 0x20;
constexpr uint32_t kLoadUpwardDylib = 0x80000023;
constexpr uint32_t kDyldInfo = 0x22;
constexpr uint32_t kDyldInfoOnly = 0x80000022;
constexpr uint32_t kExportsTrie = 0x80000033;
constexpr uint32_t kChainedFixups = 0x80000034;

constexpr uint32_t kSectionTypeMask = 0xff;
constexpr uint32_t kModInitFuncPointers = 0x9;
constexpr uint32_t kModTermFuncPointers = 0xa;
constexpr uint32_t kThreadLocalRegular = 0x11;
constexpr uint32_t kThreadLocalInitFunctionPointers = 0x15;
constexpr uint32_t kInitFuncOffsets = 0x16;

constexpr int kProtRead = 1, kProtWrite = 2, kProtExecute = 4;

// The refusal of a file, in the loader's words.
[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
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

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::string_view FixedName(const char (&name)[16]) { return {name, strnlen(name, sizeof name)}; }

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

}  // namespace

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
  std::vector<unsigned char> linkedit;  // the slice's bytes, for the opcode tables and the trie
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

namespace {

// ---- The slice ------------------------------------------------------------

std::span<const unsigned char> X86Slice(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (bytes.size() >= 8 && BigEndian32(bytes.data()) == kFatMagic) {
    const uint32_t count = BigEndian32(bytes.data() + 4);
    if (count > 16 || 8 + uint64_t{count} * 20 > bytes.size()) Refuse(path, "its universal header runs past its end");
    std::string held;
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned char* arch = bytes.data() + 8 + i * 20;
      const uint32_t cpu = BigEndian32(arch);
      const uint64_t offset = BigEndian32(arch + 8), size = BigEndian32(arch + 12);
      if (cpu == kCpuX86_64) {
        if (offset > bytes.size() || size > bytes.size() - offset)
          Refuse(path, "its x86_64 slice runs past the end of the file");
        return {bytes.data() + offset, static_cast<size_t>(size)};
      }
      held += held.empty() ? "" : ", ";
      held += cpu == kCpuArm64 ? "arm64" : "CPU type " + std::to_string(cpu);
    }
    Refuse(path, "a universal Mach-O file without an x86_64 slice (it holds " + (held.empty() ? "none" : held) +
                     "); this host runs only x86_64 Mach-O code");
  }
  uint32_t cpu = 0;
  if (bytes.size() >= 8) std::memcpy(&cpu, bytes.data() + 4, 4);
  if (cpu != kCpuX86_64)
    Refuse(path, std::string("a Mach-O file for ") + (cpu == kCpuArm64 ? "arm64" : "CPU type " + std::to_string(cpu)) +
                     "; this host runs only x86_64 Mach-O code");
  return {bytes.data(), bytes.size()};
}

// ---- Load commands ----------------------------------------------------------

void ReadCommands(Image& image, std::span<const unsigned char> slice) {
  const std::string& path = image.path;
  Reader file(slice, path, "Mach-O header");
  const uint32_t magic = file.read<uint32_t>();
  file.read<uint32_t>();  // CPU type, checked with the slice
  file.read<uint32_t>();  // subtype
  const uint32_t type = file.read<uint32_t>();
  const uint32_t count = file.read<uint32_t>();
  const uint32_t size = file.read<uint32_t>();
  const uint32_t flags = file.read<uint32_t>();
  file.read<uint32_t>();  // reserved
  if (magic != kMagic64) Refuse(path, "not a 64-bit little-endian Mach-O file");
  if (type != kFileDylib) Refuse(path, "a Mach-O file of type " + std::to_string(type) + ", not a library (MH_DYLIB)");
  if ((flags & kFlagTwoLevel) == 0)
    Refuse(path, "a flat-namespace library (no MH_TWOLEVEL): its imports do not say which library provides them");
  if (size > slice.size() - file.at()) file.Broken();
  Reader commands(slice.subspan(file.at(), size), path, "load commands");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t start = commands.at();
    const uint32_t cmd = commands.read<uint32_t>();
    const uint32_t cmdsize = commands.read<uint32_t>();
    if (cmdsize < 8 || cmdsize % 8 != 0 || cmdsize > commands.size() - start) commands.Broken();
    Reader body(slice.subspan(file.at() + start, cmdsize), path, "load commands");
    body.seek(8);
    switch (cmd) {
      case kSegment64: {
        if (cmdsize < 72) body.Broken();
        Segment segment;
        std::memcpy(segment.name, slice.data() + file.at() + start + 8, sizeof segment.name);
        body.seek(24);
        segment.vmaddr = body.read<uint64_t>();
        segment.vmsize = body.read<uint64_t>();
        segment.fileoff = body.read<uint64_t>();
        segment.filesize = body.read<uint64_t>();
        segment.maxprot = body.read<uint32_t>();
        segment.initprot = body.read<uint32_t>();
        segment.nsects = body.read<uint32_t>();
        segment.flags = body.read<uint32_t>();
        if (uint64_t{segment.nsects} * sizeof(Section) > cmdsize - 72) body.Broken();
        for (uint32_t s = 0; s < segment.nsects; ++s) {
          Section section;
          std::memcpy(&section, slice.data() + file.at() + start + 72 + s * sizeof(Section), sizeof section);
          image.sections.push_back(section);
        }
        image.segments.push_back(segment);
        break;
      }
      case kLoadDylib:
      case kLoadWeakDylib: {
        const uint32_t nameOffset = body.read<uint32_t>();
        body.seek(nameOffset);
        const std::string name(body.cstring());
        image.dylibs.push_back({name, LibraryNamed(name), cmd == kLoadWeakDylib});
        break;
      }
      case kReexportDylib:
      case kLazyLoadDylib:
      case kLoadUpwardDylib:
        Refuse(path, "it re-exports or lazily loads a library, which a plug-in has no need of and this loader does not do");
      case kDyldInfo:
      case kDyldInfoOnly: {
        auto range = [&body] {
          Range r;
          r.offset = body.read<uint32_t>();
          r.size = body.read<uint32_t>();
          return r;
        };
        image.rebases = range();
        image.binds = range();
        image.weakBinds = range();
        image.lazyBinds = range();
        image.exports = range();
        break;
      }
      case kExportsTrie:
        image.exports.offset = body.read<uint32_t>();
        image.exports.size = body.read<uint32_t>();
        break;
      case kChainedFixups:
        Refuse(path, "it uses chained fixups (LC_DYLD_CHAINED_FIXUPS), which this loader does not apply; "
                     "link for macOS 11 with classic LC_DYLD_INFO opcodes");
      default:
        break;  // UUID, versions, symbol tables, code signature: nothing to do
    }
    commands.seek(start + cmdsize);
  }
  for (const Range* r : {&image.rebases, &image.binds, &image.weakBinds, &image.lazyBinds, &image.exports})
    if (r->offset > slice.size() || r->size > slice.size() - r->offset)
      Refuse(path, "its dyld information runs past the end of the file");
  image.linkedit.assign(slice.begin(), slice.end());
}

// ---- Mapping ----------------------------------------------------------------

int Protection(uint32_t machProtection) {
  int result = PROT_NONE;
  if (machProtection & kProtRead) result |= PROT_READ;
  if (machProtection & kProtWrite) result |= PROT_WRITE;
  if (machProtection & kProtExecute) result |= PROT_EXEC;
  return result;
}

void Map(Image& image, std::span<const unsigned char> slice) {
  const std::string& path = image.path;
  uint64_t lowest = UINT64_MAX, highest = 0;
  for (const Segment& s : image.segments) {
    if (s.vmsize == 0) continue;
    if (s.vmaddr > UINT64_MAX - s.vmsize) Refuse(path, "a segment ends past the address space");
    if (s.filesize > s.vmsize || s.fileoff > slice.size() || s.filesize > slice.size() - s.fileoff)
      Refuse(path, "segment " + std::string(FixedName(s.name)) + " runs past the end of the file");
    lowest = std::min(lowest, s.vmaddr);
    highest = std::max(highest, s.vmaddr + s.vmsize);
  }
  if (lowest == UINT64_MAX) Refuse(path, "it has no segments");
  if (highest - lowest > (uint64_t{1} << 32)) Refuse(path, "its segments span more than 4 GB");
  image.lowest = lowest;
  image.span = static_cast<size_t>(highest - lowest);
  void* memory = ::mmap(nullptr, image.span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) Refuse(path, "no memory for its " + std::to_string(image.span) + " bytes");
  image.base = static_cast<unsigned char*>(memory);
  for (const Segment& s : image.segments) {
    if (s.filesize > 0) std::memcpy(image.At(s.vmaddr), slice.data() + s.fileoff, s.filesize);
    if (s.fileoff == 0 && s.filesize > 0) image.header = image.At(s.vmaddr);
  }
  // Export, unwind and initialiser offsets count from the header.
  if (image.header != image.base) Refuse(path, "its Mach-O header is not at the start of its lowest segment");
  for (const Section& section : image.sections) {
    const uint32_t type = section.flags & kSectionTypeMask;
    if (type >= kThreadLocalRegular && type <= kThreadLocalInitFunctionPointers)
      Refuse(path, "it has thread-local variables (section " + std::string(FixedName(section.sectname)) +
                       "), which this loader does not set up");
    if (!image.Holds(section.addr, section.size))
      Refuse(path, "section " + std::string(FixedName(section.sectname)) + " lies outside its segments");
  }
}

// The address a rebase or bind opcode's segment and offset name.
uint64_t SegmentAddress(const Image& image, uint64_t segment, uint64_t offset, Reader& opcodes) {
  if (segment >= image.segments.size()) opcodes.Broken();
  const Segment& s = image.segments[segment];
  if (offset > s.vmsize) opcodes.Broken();
  return s.vmaddr + offset;
}

// An opcode's loop: times writes, each followed by a step of the address,
// no more of them than the image has pointers.
template <class WriteOne>
void Repeat(const Image& image, Reader& op, uint64_t times, uint64_t& address, uint64_t step, WriteOne writeOne) {
  if (times > image.span / 8) op.Broken();
  for (uint64_t i = 0; i < times; ++i) {
    writeOne();
    address += step;
  }
}

void WritePointer(const Image& image, uint64_t vmaddr, uint64_t value, const char* what) {
  if (!image.Holds(vmaddr, 8)) Refuse(image.path, std::string("a ") + what + " writes outside its segments");
  std::memcpy(image.At(vmaddr), &value, 8);
}

void Rebase(Image& image) {
  Reader op({image.linkedit.data() + image.rebases.offset, image.rebases.size}, image.path, "rebase opcodes");
  const uint64_t slide = reinterpret_cast<uint64_t>(image.base) - image.lowest;
  uint64_t segment = 0, address = 0;
  auto rebaseOne = [&] {
    uint64_t value;
    if (!image.Holds(address, 8)) Refuse(image.path, "a rebase writes outside its segments");
    std::memcpy(&value, image.At(address), 8);
    WritePointer(image, address, value + slide, "rebase");
    address += 8;
  };
  while (!op.done()) {
    const uint8_t b = op.byte();
    const uint8_t immediate = b & 0x0f;
    switch (b & 0xf0) {
      case 0x00:  // DONE
        return;
      case 0x10:  // SET_TYPE_IMM
        if (immediate != 1) Refuse(image.path, "a rebase of type " + std::to_string(immediate) + ", not a pointer");
        break;
      case 0x20:  // SET_SEGMENT_AND_OFFSET_ULEB
        segment = immediate;
        address = SegmentAddress(image, segment, op.uleb(), op);
        break;
      case 0x30:  // ADD_ADDR_ULEB
        address += op.uleb();
        break;
      case 0x40:  // ADD_ADDR_IMM_SCALED
        address += uint64_t{immediate} * 8;
        break;
      case 0x50:  // DO_REBASE_IMM_TIMES
        Repeat(image, op, immediate, address, 0, rebaseOne);
        break;
      case 0x60:  // DO_REBASE_ULEB_TIMES
        Repeat(image, op, op.uleb(), address, 0, rebaseOne);
        break;
      case 0x70:  // DO_REBASE_ADD_ADDR_ULEB
        rebaseOne();
        address += op.uleb();
        break;
      case 0x80: {  // DO_REBASE_ULEB_TIMES_SKIPPING_ULEB
        const uint64_t times = op.uleb();
        Repeat(image, op, times, address, op.uleb(), rebaseOne);
        break;
      }
      default:
        Refuse(image.path, "an unknown rebase opcode " + std::to_string(b));
    }
  }
}

// ---- Exports ----------------------------------------------------------------

// The export trie's offset of a Mach-O name, from the image header; nullopt
// when not exported.
std::optional<uint64_t> Export(const Image& image, std::string_view name) {
  if (image.exports.size == 0) return std::nullopt;
  Reader trie({image.linkedit.data() + image.exports.offset, image.exports.size}, image.path, "export trie");
  size_t matched = 0;
  for (int depth = 0; depth < 4096; ++depth) {
    const uint64_t terminal = trie.uleb();
    const size_t children = trie.at() + terminal;
    if (matched == name.size()) {
      if (terminal == 0) return std::nullopt;
      const uint64_t flags = trie.uleb();
      if ((flags & 0x3) != 0 || (flags & 0x18) != 0) return std::nullopt;  // not a plain function or datum
      return trie.uleb();
    }
    trie.seek(children);
    const uint8_t count = trie.byte();
    bool followed = false;
    for (uint8_t i = 0; i < count && !followed; ++i) {
      const std::string_view edge = trie.cstring();
      const uint64_t child = trie.uleb();
      if (name.substr(matched, edge.size()) == edge && !edge.empty()) {
        matched += edge.size();
        trie.seek(child);
        followed = true;
      }
    }
    if (!followed) return std::nullopt;
  }
  return std::nullopt;
}

// ---- Binding ----------------------------------------------------------------

constexpr int64_t kOrdinalSelf = 0, kOrdinalMainExecutable = -1, kOrdinalFlatLookup = -2, kOrdinalWeakLookup = -3;

void* ResolveImport(const Image& image, int64_t ordinal, std::string_view name, bool weakImport) {
  const std::string symbol(name);
  if (ordinal == kOrdinalSelf) {
    if (auto offset = Export(image, symbol)) return image.header + *offset;
    Refuse(image.path, "it binds " + symbol + " to itself, but does not export it");
  }
  if (ordinal == kOrdinalMainExecutable || ordinal == kOrdinalFlatLookup || ordinal == kOrdinalWeakLookup)
    Refuse(image.path, "it imports " + symbol + " by " +
                           (ordinal == kOrdinalMainExecutable ? "the main executable's exports"
                                                              : "flat-namespace lookup") +
                           ", not from a named library");
  if (ordinal < 1 || static_cast<uint64_t>(ordinal) > image.dylibs.size())
    Refuse(image.path, "it imports " + symbol + " from library #" + std::to_string(ordinal) + ", which it does not load");
  const Dylib& dylib = image.dylibs[static_cast<size_t>(ordinal - 1)];
  void* address = dylib.library ? Resolve(*dylib.library, symbol.c_str()) : nullptr;
  if (!address && !weakImport && !dylib.weak)
    Refuse(image.path, "it imports " + symbol + " from " + dylib.installName +
                           (dylib.library ? ", which nothing in this process provides" : ", which this host does not have"));
  return address;
}

// Runs a table of bind opcodes. lazy: each entry ends in DONE and the table
// goes on; weak: entries name no library and bind only what is provided here.
void Bind(Image& image, const Range& table, const char* what, bool lazy, bool weak) {
  Reader op({image.linkedit.data() + table.offset, table.size}, image.path, what);
  int64_t ordinal = 0, addend = 0;
  uint64_t segment = 0, address = 0;
  std::string_view name;
  bool weakImport = false;
  auto bindOne = [&] {
    void* target = nullptr;
    if (weak) {
      for (Library library : {Library::CxxLibrary, Library::System})
        if (!target) target = Resolve(library, std::string(name).c_str());
      if (!target) {
        address += 8;
        return;  // the image's own definition stands
      }
    } else {
      target = ResolveImport(image, ordinal, name, weakImport);
    }
    WritePointer(image, address, reinterpret_cast<uint64_t>(target) + static_cast<uint64_t>(addend), what);
    address += 8;
  };
  while (!op.done()) {
    const uint8_t b = op.byte();
    const uint8_t immediate = b & 0x0f;
    switch (b & 0xf0) {
      case 0x00:  // DONE
        if (!lazy) return;
        break;
      case 0x10:  // SET_DYLIB_ORDINAL_IMM
        ordinal = immediate;
        break;
      case 0x20:  // SET_DYLIB_ORDINAL_ULEB
        ordinal = static_cast<int64_t>(op.uleb());
        break;
      case 0x30:  // SET_DYLIB_SPECIAL_IMM
        ordinal = immediate == 0 ? 0 : static_cast<int8_t>(0xf0 | immediate);
        break;
      case 0x40:  // SET_SYMBOL_TRAILING_FLAGS_IMM
        weakImport = (immediate & 0x1) != 0;
        name = op.cstring();
        break;
      case 0x50:  // SET_TYPE_IMM
        if (immediate != 1) Refuse(image.path, "a binding of type " + std::to_string(immediate) + ", not a pointer");
        break;
      case 0x60:  // SET_ADDEND_SLEB
        addend = op.sleb();
        break;
      case 0x70:  // SET_SEGMENT_AND_OFFSET_ULEB
        segment = immediate;
        address = SegmentAddress(image, segment, op.uleb(), op);
        break;
      case 0x80:  // ADD_ADDR_ULEB
        address += op.uleb();
        break;
      case 0x90:  // DO_BIND
        bindOne();
        break;
      case 0xa0:  // DO_BIND_ADD_ADDR_ULEB
        bindOne();
        address += op.uleb();
        break;
      case 0xb0:  // DO_BIND_ADD_ADDR_IMM_SCALED
        bindOne();
        address += uint64_t{immediate} * 8;
        break;
      case 0xc0: {  // DO_BIND_ULEB_TIMES_SKIPPING_ULEB
        const uint64_t times = op.uleb();
        Repeat(image, op, times, address, op.uleb(), bindOne);
        break;
      }
      default:
        Refuse(image.path, std::string("an unknown opcode in its ") + what);
    }
  }
}

// ---- Unwind tables ----------------------------------------------------------

// x86_64 compact unwind encodings (<mach-o/compact_unwind_encoding.h>).
constexpr uint32_t kModeMask = 0x0f000000;
constexpr uint32_t kModeRbpFrame = 0x01000000;
constexpr uint32_t kModeStackImmediate = 0x02000000;
constexpr uint32_t kModeStackIndirect = 0x03000000;
constexpr uint32_t kModeDwarf = 0x04000000;
constexpr uint32_t kHasLsda = 0x40000000;
constexpr uint32_t kPersonalityMask = 0x30000000;

// Compact unwind's register numbers (1 rbx, 2 r12 ... 5 r15, 6 rbp) as DWARF's.
constexpr uint8_t kDwarfRegister[7] = {0, 3, 12, 13, 14, 15, 6};
constexpr uint8_t kDwarfRsp = 7, kDwarfRbp = 6, kDwarfReturnAddress = 16;

class FrameWriter {
 public:
  explicit FrameWriter(std::vector<unsigned char>& out) : out_(out) {}
  void u8(uint8_t v) { out_.push_back(v); }
  void u32(uint32_t v) { Append(&v, 4); }
  void u64(uint64_t v) { Append(&v, 8); }
  void uleb(uint64_t v) {
    do {
      uint8_t b = v & 0x7f;
      v >>= 7;
      u8(v ? (b | 0x80) : b);
    } while (v);
  }
  void offsetRule(uint8_t reg, uint64_t cfaMinusEights) {  // DW_CFA_offset: reg at CFA - 8n
    u8(static_cast<uint8_t>(0x80 | reg));
    uleb(cfaMinusEights);
  }
  size_t begin() {  // an entry's length word, filled by end()
    const size_t at = out_.size();
    u32(0);
    return at;
  }
  void end(size_t at) {
    while ((out_.size() - at) % 8 != 0) u8(0);  // DW_CFA_nop
    const uint32_t length = static_cast<uint32_t>(out_.size() - at - 4);
    std::memcpy(out_.data() + at, &length, 4);
  }
  size_t size() const { return out_.size(); }

 private:
  void Append(const void* p, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    out_.insert(out_.end(), bytes, bytes + n);
  }
  std::vector<unsigned char>& out_;
};

// The saved registers of a frameless function, in the order pushed: the
// permutation encoding of compact unwind, decoded.
std::vector<uint8_t> FramelessRegisters(uint32_t count, uint32_t permutation) {
  static constexpr uint32_t kPlaces[7][6] = {
      {}, {1}, {5, 1}, {20, 4, 1}, {60, 12, 3, 1}, {120, 24, 6, 2, 1}, {120, 24, 6, 2, 1, 1}};
  uint32_t digits[6] = {};
  for (uint32_t i = 0; i < count; ++i) {
    digits[i] = permutation / kPlaces[count][i];
    permutation -= digits[i] * kPlaces[count][i];
  }
  std::vector<uint8_t> registers;
  bool used[7] = {};
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t rank = 0;
    for (uint8_t reg = 1; reg < 7; ++reg) {
      if (used[reg]) continue;
      if (rank++ == digits[i]) {
        used[reg] = true;
        registers.push_back(reg);
        break;
      }
    }
  }
  return registers;
}

struct UnwindEntry {
  uint64_t start;  // offset from the header
  uint32_t encoding;
};

// One FDE per function from the compact unwind table, so that the process's
// unwinder (and a host exception) can pass through the image's frames.
// ld64.lld's __eh_frame is not used: its FDE ranges are not relocated.
void MakeFrames(Image& image) {
  const Section* section = image.FindSection("__TEXT", "__unwind_info");
  const Section* text = image.FindSection("__TEXT", "__text");
  if (!section || !text) return;
  const std::span<const unsigned char> info(image.At(section->addr), section->size);
  Reader top(info, image.path, "unwind table");
  if (top.read<uint32_t>() != 1) Refuse(image.path, "its compact unwind table is not version 1");
  const uint32_t commonOffset = top.read<uint32_t>(), commonCount = top.read<uint32_t>();
  const uint32_t personalityOffset = top.read<uint32_t>(), personalityCount = top.read<uint32_t>();
  const uint32_t indexOffset = top.read<uint32_t>(), indexCount = top.read<uint32_t>();
  auto u32At = [&](uint64_t offset) {
    Reader r(info, image.path, "unwind table");
    r.seek(offset);
    return r.read<uint32_t>();
  };
  auto commonEncoding = [&](uint32_t i) { return u32At(commonOffset + uint64_t{i} * 4); };

  std::vector<UnwindEntry> entries;
  std::vector<std::pair<uint64_t, uint64_t>> lsdas;  // function, LSDA (offsets from the header)
  uint64_t end = 0;
  for (uint32_t i = 0; i < indexCount; ++i) {
    const uint64_t at = indexOffset + uint64_t{i} * 12;
    const uint32_t function = u32At(at), page = u32At(at + 4), lsdaStart = u32At(at + 8);
    if (i + 1 == indexCount) {
      end = function;  // the sentinel: where the last function ends
      break;
    }
    const uint32_t lsdaEnd = u32At(at + 12 + 8);
    for (uint64_t l = lsdaStart; l + 8 <= lsdaEnd; l += 8) lsdas.emplace_back(u32At(l), u32At(l + 4));
    const uint32_t kind = u32At(page);
    Reader pageHeader(info, image.path, "unwind table");
    pageHeader.seek(page + 4);
    const uint16_t entryOffset = pageHeader.read<uint16_t>(), entryCount = pageHeader.read<uint16_t>();
    if (kind == 2) {  // regular: function offset and encoding
      for (uint32_t e = 0; e < entryCount; ++e) {
        const uint64_t at2 = page + entryOffset + uint64_t{e} * 8;
        entries.push_back({u32At(at2), u32At(at2 + 4)});
      }
    } else if (kind == 3) {  // compressed: 24-bit offset from the page's function, 8-bit encoding index
      const uint16_t pageEncodingOffset = pageHeader.read<uint16_t>();
      pageHeader.read<uint16_t>();
      for (uint32_t e = 0; e < entryCount; ++e) {
        const uint32_t word = u32At(page + entryOffset + uint64_t{e} * 4);
        const uint32_t index = word >> 24;
        const uint32_t encoding = index < commonCount
                                      ? commonEncoding(index)
                                      : u32At(page + pageEncodingOffset + uint64_t{index - commonCount} * 4);
        entries.push_back({function + (word & 0xffffff), encoding});
      }
    } else {
      Refuse(image.path, "its compact unwind table has a page of kind " + std::to_string(kind));
    }
  }
  std::sort(entries.begin(), entries.end(), [](const UnwindEntry& a, const UnwindEntry& b) { return a.start < b.start; });
  std::sort(lsdas.begin(), lsdas.end());

  std::vector<unsigned char>& out = image.frames;
  FrameWriter w(out);
  // One CIE per personality (index 0: none); each FDE names its LSDA.
  std::vector<size_t> cies(personalityCount + 1);
  for (uint32_t p = 0; p <= personalityCount; ++p) {
    const size_t at = w.begin();
    cies[p] = at;
    w.u32(0);  // CIE id
    w.u8(1);   // version
    for (char c : std::string_view(p ? "zPLR" : "zR")) w.u8(static_cast<uint8_t>(c));
    w.u8(0);
    w.uleb(1);     // code alignment
    w.u8(0x78);    // data alignment -8
    w.u8(kDwarfReturnAddress);
    if (p) {
      const uint32_t slot = u32At(personalityOffset + uint64_t{p - 1} * 4);  // a GOT entry, bound by now
      if (!image.Holds(image.lowest + slot, 8)) Refuse(image.path, "its unwind table names a personality outside it");
      uint64_t personality;
      std::memcpy(&personality, image.header + slot, 8);
      w.uleb(11);  // augmentation data
      w.u8(0x00);  // personality: absolute pointer
      w.u64(personality);
      w.u8(0x00);  // LSDA: absolute pointer
      w.u8(0x00);  // FDE addresses: absolute pointers
    } else {
      w.uleb(1);
      w.u8(0x00);
    }
    w.u8(0x0c);  // DW_CFA_def_cfa rsp 8: at entry the return address is on top
    w.uleb(kDwarfRsp);
    w.uleb(8);
    w.offsetRule(kDwarfReturnAddress, 1);
    w.end(at);
  }
  const uint64_t header = reinterpret_cast<uint64_t>(image.header);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t encoding = entries[i].encoding;
    const uint32_t mode = encoding & kModeMask;
    if (mode == 0) continue;  // no unwind information: a leaf
    const uint64_t start = entries[i].start;
    const uint64_t stop = i + 1 < entries.size() ? entries[i + 1].start : end;
    if (mode == kModeDwarf)
      Refuse(image.path, "a function at offset " + std::to_string(start) +
                             " has a DWARF-mode unwind entry, which this loader does not read");
    if (stop <= start || !image.Holds(image.lowest + start, stop - start))
      Refuse(image.path, "its unwind table names a function outside it");
    const uint32_t personality = (encoding & kPersonalityMask) >> 28;
    if (personality > personalityCount) Refuse(image.path, "its unwind table names a personality it lacks");
    uint64_t lsda = 0;
    if (encoding & kHasLsda) {
      auto found = std::lower_bound(lsdas.begin(), lsdas.end(), std::make_pair(start, uint64_t{0}));
      if (found == lsdas.end() || found->first != start) Refuse(image.path, "a function's LSDA is missing");
      lsda = header + found->second;
    }
    const size_t at = w.begin();
    w.u32(static_cast<uint32_t>(at + 4 - cies[personality]));  // CIE pointer: back to it
    w.u64(header + start);
    w.u64(stop - start);
    if (personality) {
      w.uleb(8);
      w.u64(lsda);
    } else {
      w.uleb(0);
    }
    if (mode == kModeRbpFrame) {
      // push rbp; mov rbp, rsp; the saved registers from rbp - 8 * offset up.
      const uint32_t offset = (encoding >> 16) & 0xff;
      uint32_t registers = encoding & 0x7fff;
      w.u8(0x0c);  // DW_CFA_def_cfa rbp 16
      w.uleb(kDwarfRbp);
      w.uleb(16);
      w.offsetRule(kDwarfRbp, 2);
      for (uint32_t r = 0; r < 5; ++r, registers >>= 3) {
        const uint32_t reg = registers & 0x7;
        if (reg == 0) continue;
        if (reg > 6) Refuse(image.path, "its unwind table names an unknown register");
        w.offsetRule(kDwarfRegister[reg], 2 + offset - r);
      }
    } else if (mode == kModeStackImmediate || mode == kModeStackIndirect) {
      // No frame pointer: the CFA is rsp plus the frame's size; the saved
      // registers lie just below the return address.
      uint64_t size = 8 * uint64_t{(encoding >> 16) & 0xff};
      if (mode == kModeStackIndirect) {
        const uint64_t immediate = start + ((encoding >> 16) & 0xff);
        if (!image.Holds(image.lowest + immediate, 4)) Refuse(image.path, "its unwind table reads outside it");
        uint32_t subtracted;
        std::memcpy(&subtracted, image.header + immediate, 4);
        size = subtracted + 8 * uint64_t{(encoding >> 13) & 0x7};
      }
      const uint32_t count = (encoding >> 10) & 0x7;
      if (count > 6) Refuse(image.path, "its unwind table saves more registers than there are");
      const std::vector<uint8_t> saved = FramelessRegisters(count, encoding & 0x3ff);
      w.u8(0x0e);  // DW_CFA_def_cfa_offset
      w.uleb(size);
      for (uint32_t r = 0; r < saved.size(); ++r) w.offsetRule(kDwarfRegister[saved[r]], 1 + count - r);
    } else {
      Refuse(image.path, "an unknown compact unwind mode " + std::to_string(mode >> 24));
    }
    w.end(at);
  }
  w.u32(0);  // the end of the table
}

void Protect(const Image& image) {
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  for (const Segment& s : image.segments) {
    if (s.vmsize == 0 || (s.vmaddr - image.lowest) % page != 0) continue;
    const uint64_t length = (s.vmsize + page - 1) / page * page;
    ::mprotect(image.At(s.vmaddr), std::min<uint64_t>(length, image.span - (s.vmaddr - image.lowest)),
               Protection(s.initprot));
  }
}

using Initialiser = void (*)();

void RunInitialisers(const Image& image) {
  for (const Section& section : image.sections) {
    const uint32_t type = section.flags & kSectionTypeMask;
    if (type == kModInitFuncPointers) {
      for (uint64_t at = 0; at + 8 <= section.size; at += 8) {
        Initialiser run;
        std::memcpy(&run, image.At(section.addr + at), 8);
        run();
      }
    } else if (type == kInitFuncOffsets) {
      for (uint64_t at = 0; at + 4 <= section.size; at += 4) {
        uint32_t offset;
        std::memcpy(&offset, image.At(section.addr + at), 4);
        reinterpret_cast<Initialiser>(image.header + offset)();
      }
    }
  }
}

void Release(Image* image) {
  if (image->framesRegistered) __deregister_frame(image->frames.data());
  if (image->base) ::munmap(image->base, image->span);
  delete image;
}

}  // namespace

bool IsMachO(const unsigned char* head, size_t size) {
  if (size < 4) return false;
  uint32_t little;
  std::memcpy(&little, head, 4);
  return little == kMagic64 || BigEndian32(head) == kFatMagic;
}

Image* Load(const std::string& path, const std::vector<unsigned char>& bytes) {
#if !defined(__x86_64__) || !defined(__linux__)
  Refuse(path, "a Mach-O library, which this host runs only on x86-64 Linux");
#endif
  const std::span<const unsigned char> slice = X86Slice(path, bytes);
  auto image = std::unique_ptr<Image, void (*)(Image*)>(new Image{}, Release);
  image->path = path;
  ReadCommands(*image, slice);
  Map(*image, slice);
  Rebase(*image);
  Bind(*image, image->binds, "bind opcodes", false, false);
  Bind(*image, image->lazyBinds, "lazy bind opcodes", true, false);  // all at once: no stub binder here
  Bind(*image, image->weakBinds, "weak bind opcodes", false, true);
  MakeFrames(*image);
  if (image->frames.size() > 4) {
    __register_frame(image->frames.data());
    image->framesRegistered = true;
  }
  Protect(*image);
  RunInitialisers(*image);
  return image.release();
}

void* Symbol(const Image* image, const char* name) {
  if (!image || !name) return nullptr;
  const auto offset = Export(*image, std::string("_") + name);
  return offset ? image->header + *offset : nullptr;
}

void Unload(Image* image) {
  if (!image) return;
  RunExitTimeDestructors(image->header);
  for (const Section& section : image->sections) {
    if ((section.flags & kSectionTypeMask) != kModTermFuncPointers) continue;
    for (uint64_t at = section.size; at >= 8; at -= 8) {
      Initialiser run;
      std::memcpy(&run, image->At(section.addr + at - 8), 8);
      run();
    }
  }
  Release(image);
}

}  // namespace xhost::macho
