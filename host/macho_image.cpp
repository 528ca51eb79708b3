// The Mach-O backend of the host's loader: the x86_64 slice of a macOS
// library mapped into this process and made runnable as dyld would make it,
// as far as a plug-in library needs: its segments, the classic rebase and
// bind opcodes of LC_DYLD_INFO(_ONLY), the export trie, the initialisers,
// and its compact unwind table turned into DWARF frame descriptions for the
// process's unwinder (macho_unwind.cpp). The file is read with every offset
// checked: a wrong file is refused with a reason, never run.
#include "macho_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "macho_format.h"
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
constexpr uint32_t kSegmentReadOnlyAfterFixups = 0x10;  // SG_READ_ONLY: __DATA_CONST

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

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
  image.bytes.assign(slice.begin(), slice.end());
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
  Reader op({image.bytes.data() + image.rebases.offset, image.rebases.size}, image.path, "rebase opcodes");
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
  Reader trie({image.bytes.data() + image.exports.offset, image.exports.size}, image.path, "export trie");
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
  Reader op({image.bytes.data() + table.offset, table.size}, image.path, what);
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

void Protect(const Image& image) {
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  for (const Segment& s : image.segments) {
    if (s.vmsize == 0 || (s.vmaddr - image.lowest) % page != 0) continue;
    const uint64_t length = (s.vmsize + page - 1) / page * page;
    int protection = Protection(s.initprot);
    if (s.flags & kSegmentReadOnlyAfterFixups) protection &= ~PROT_WRITE;
    ::mprotect(image.At(s.vmaddr), std::min<uint64_t>(length, image.span - (s.vmaddr - image.lowest)), protection);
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

// Also for a load that failed: an initialiser that threw may have registered
// destructors of the statics it made.
void Release(Image* image) {
  if (image->header) RunExitTimeDestructors(image->header);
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
  image->frames = FramesFromCompactUnwind(*image);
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
