#include "library_file.h"

namespace xhost::platform {

namespace {

enum class Format { Elf, Pe, MachO };

// The one format and architecture this build of the host loads.
#if defined(__APPLE__)
constexpr Format kNativeFormat = Format::MachO;
#elif defined(_WIN32)
constexpr Format kNativeFormat = Format::Pe;
#else
constexpr Format kNativeFormat = Format::Elf;
#endif
// Besides, on x86-64 Linux, the host's own loader runs a Mac library's x86-64
// code (macho_image.h).
#ifdef QUARVELIND_HOST_MACHO
constexpr bool kRunsMachO = true;
#else
constexpr bool kRunsMachO = kNativeFormat == Format::MachO;
#endif
#if defined(__x86_64__) || defined(_M_X64)
constexpr const char* kNativeMachine = "x86-64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr const char* kNativeMachine = "AArch64";
#else
constexpr const char* kNativeMachine = "";  // none named: the loader has the last word
#endif

const char* FormatName(Format format) {
  return format == Format::Elf ? "ELF" : format == Format::Pe ? "PE" : "Mach-O";
}

// "x86-64 ELF", or "x86-64 ELF and Mach-O" where both run.
std::string NativeLibraries() {
  std::string kinds = std::string(kNativeMachine) + " " + FormatName(kNativeFormat);
  if (kRunsMachO && kNativeFormat != Format::MachO) kinds += " and Mach-O";
  return kinds;
}

// Each format's machine numbers, by the one name used for the architecture
// whatever the format.
struct Machine {
  Format format;
  uint32_t number;
  const char* name;
};
constexpr Machine kMachines[] = {
    {Format::Elf, 0x3E, "x86-64"},        {Format::Elf, 0xB7, "AArch64"},      {Format::Elf, 0x03, "x86"},
    {Format::Elf, 0x28, "ARM"},           {Format::Elf, 0xF3, "RISC-V"},       {Format::Elf, 0x08, "MIPS"},
    {Format::Elf, 0x14, "PowerPC"},       {Format::Elf, 0x15, "PowerPC64"},    {Format::Elf, 0x16, "IBM Z"},
    {Format::Elf, 0x2B, "SPARC V9"},      {Format::Elf, 0x102, "LoongArch"},   {Format::Pe, 0x8664, "x86-64"},
    {Format::Pe, 0xAA64, "AArch64"},      {Format::Pe, 0x14C, "x86"},          {Format::Pe, 0x1C4, "ARM"},
    {Format::MachO, 0x01000007, "x86-64"}, {Format::MachO, 0x0100000C, "AArch64"}, {Format::MachO, 0x7, "x86"},
    {Format::MachO, 0xC, "ARM"},          {Format::MachO, 0x12, "PowerPC"},
};

std::string MachineName(Format format, uint32_t number) {
  for (const Machine& machine : kMachines)
    if (machine.format == format && machine.number == number) return machine.name;
  return "machine " + std::to_string(number);
}

std::string Foreign(Format format, const std::string& machine) {
  return std::string("built for ") + machine + " (" + FormatName(format) + "); this host loads " +
         NativeLibraries() + " libraries";
}

// The file's bytes, read as the headers are little- or big-endian.
class Bytes {
 public:
  Bytes(const ReadAt& read, uint64_t size) : read_(read), size_(size) {}
  uint64_t size() const { return size_; }
  bool little = true;

  bool has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
  // An unsigned number of width bytes at offset; false past the end.
  bool number(uint64_t offset, unsigned width, uint64_t& value) const {
    unsigned char raw[8];
    if (!has(offset, width) || !read_(offset, raw, width)) return false;
    value = 0;
    for (unsigned i = 0; i < width; ++i) value |= uint64_t{raw[little ? i : width - 1 - i]} << (8 * i);
    return true;
  }

 private:
  const ReadAt& read_;
  uint64_t size_;
};

std::string Truncated(const Bytes& file, uint64_t reach, const char* what) {
  return "truncated: " + std::to_string(file.size()) + " bytes, but its " + what + " reach byte " +
         std::to_string(reach);
}

// A table of count entries of entrySize bytes at offset, inside the file.
std::string CheckTable(const Bytes& file, uint64_t offset, uint64_t count, uint64_t entrySize, const char* what) {
  if (count == 0) return {};
  if (!file.has(offset, count * entrySize)) return Truncated(file, offset + count * entrySize, what);
  return {};
}

std::string CheckElf(Bytes& file, unsigned char wordClass, unsigned char order) {
  if ((wordClass != 1 && wordClass != 2) || (order != 1 && order != 2)) return "not a library: a damaged ELF header";
  file.little = order == 1;
  const bool wide = wordClass == 2;
  uint64_t type = 0, machine = 0;
  if (!file.number(16, 2, type) || !file.number(18, 2, machine) || !file.has(0, wide ? 64 : 52))
    return Truncated(file, wide ? 64 : 52, "ELF header would");
  const std::string name = MachineName(Format::Elf, static_cast<uint32_t>(machine));
  if (kNativeFormat != Format::Elf || name != kNativeMachine || !wide || !file.little)
    return Foreign(Format::Elf, wide ? name : "32-bit " + name);
  if (type != 3) return "not a shared library (ELF type " + std::to_string(type) + ")";
  uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
  file.number(32, 8, phoff);
  file.number(40, 8, shoff);
  file.number(54, 2, phentsize);
  file.number(56, 2, phnum);
  file.number(58, 2, shentsize);
  file.number(60, 2, shnum);
  if (phnum == 0 || phentsize < 56) return "not a library: an ELF file without program headers";
  if (std::string problem = CheckTable(file, phoff, phnum, phentsize, "program headers"); !problem.empty())
    return problem;
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint64_t at = phoff + i * phentsize;
    uint64_t segmentType = 0, offset = 0, fileSize = 0;
    file.number(at, 4, segmentType);
    file.number(at + 8, 8, offset);
    file.number(at + 32, 8, fileSize);
    // Every segment the loader maps or reads (PT_LOAD, PT_DYNAMIC, PT_INTERP,
    // PT_NOTE, PT_TLS and the rest) lies in the file.
    if (segmentType != 0 && !file.has(offset, fileSize))
      return Truncated(file, offset + fileSize, "segments");
  }
  return CheckTable(file, shoff, shnum, shentsize, "section headers");
}

std::string CheckPe(Bytes& file) {
  uint64_t header = 0, signature = 0, machine = 0, sections = 0, optional = 0, traits = 0, symbols = 0, symbolCount = 0;
  if (!file.number(0x3C, 4, header)) return Truncated(file, 0x40, "DOS header would");
  if (!file.number(header, 4, signature) || signature != 0x4550) return "not a library: an MS-DOS program, not PE";
  if (!file.number(header + 4, 2, machine) || !file.number(header + 6, 2, sections) ||
      !file.number(header + 12, 4, symbols) || !file.number(header + 16, 4, symbolCount) ||
      !file.number(header + 20, 2, optional) || !file.number(header + 22, 2, traits))
    return Truncated(file, header + 24, "PE header would");
  const std::string name = MachineName(Format::Pe, static_cast<uint32_t>(machine));
  if (kNativeFormat != Format::Pe || name != kNativeMachine) return Foreign(Format::Pe, name);
  if (!(traits & 0x2000)) return "not a library: a PE program, not a DLL";
  const uint64_t table = header + 24 + optional;
  if (std::string problem = CheckTable(file, table, sections, 40, "section headers"); !problem.empty())
    return problem;
  for (uint64_t i = 0; i < sections; ++i) {
    uint64_t rawSize = 0, rawOffset = 0;
    file.number(table + i * 40 + 16, 4, rawSize);
    file.number(table + i * 40 + 20, 4, rawOffset);
    if (rawSize != 0 && !file.has(rawOffset, rawSize)) return Truncated(file, rawOffset + rawSize, "sections");
  }
  // A COFF symbol table (MinGW leaves one in an unstripped DLL), then its
  // string table, which starts with its own size.
  if (symbols == 0) return {};
  const uint64_t strings = symbols + symbolCount * 18;
  uint64_t stringBytes = 0;
  if (!file.number(strings, 4, stringBytes)) return Truncated(file, strings + 4, "symbol table");
  if (!file.has(strings, stringBytes)) return Truncated(file, strings + stringBytes, "symbol names");
  return {};
}

// One Mach-O image at base (a whole file, or a slice of a universal one).
std::string CheckMachO(Bytes& file, uint64_t base, bool wide, bool little) {
  file.little = little;
  uint64_t cpu = 0, commands = 0, commandBytes = 0;
  if (!file.number(base + 4, 4, cpu) || !file.number(base + 16, 4, commands) ||
      !file.number(base + 20, 4, commandBytes))
    return Truncated(file, base + 28, "Mach-O header would");
  const std::string name = MachineName(Format::MachO, static_cast<uint32_t>(cpu));
  if (!kRunsMachO || name != kNativeMachine || !wide) return Foreign(Format::MachO, name);
  const uint64_t first = base + 32;
  if (!file.has(first, commandBytes)) return Truncated(file, first + commandBytes, "load commands");
  uint64_t at = first;
  for (uint64_t i = 0; i < commands; ++i) {
    uint64_t command = 0, size = 0;
    if (!file.number(at, 4, command) || !file.number(at + 4, 4, size) || size < 8 || at + size > first + commandBytes)
      return "not a library: a damaged Mach-O load command";
    if (command == 0x19) {  // LC_SEGMENT_64
      uint64_t offset = 0, fileSize = 0;
      file.number(at + 40, 8, offset);
      file.number(at + 48, 8, fileSize);
      if (!file.has(base + offset, fileSize)) return Truncated(file, base + offset + fileSize, "segments");
    }
    at += size;
  }
  return {};
}

// A universal (fat) file: the slice of this host's architecture, or which
// architectures it holds.
std::string CheckUniversal(Bytes& file, bool wideEntries) {
  file.little = false;
  uint64_t count = 0;
  file.number(4, 4, count);
  // A Java class file starts with the same magic number, then its version.
  if (count == 0 || count > 16) return "not a library: no ELF, PE or Mach-O header";
  const uint64_t entry = wideEntries ? 32 : 20;
  if (std::string problem = CheckTable(file, 8, count, entry, "architecture table"); !problem.empty())
    return problem;
  std::string held;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t cpu = 0, offset = 0, size = 0;
    const uint64_t at = 8 + i * entry;
    file.number(at, 4, cpu);
    file.number(at + 8, wideEntries ? 8 : 4, offset);
    file.number(at + (wideEntries ? 16 : 12), wideEntries ? 8 : 4, size);
    const std::string name = MachineName(Format::MachO, static_cast<uint32_t>(cpu));
    held += (held.empty() ? "" : ", ") + name;
    if (!kRunsMachO || name != kNativeMachine) continue;
    if (!file.has(offset, size)) return Truncated(file, offset + size, "architectures");
    uint64_t magic = 0;
    file.little = true;
    if (!file.number(offset, 4, magic) || magic != 0xFEEDFACF) return "not a library: a damaged universal file";
    return CheckMachO(file, offset, true, true);
  }
  return Foreign(Format::MachO, "universal: " + held);
}

}  // namespace

std::string LibraryFileProblem(const ReadAt& read, uint64_t fileSize) {
  Bytes file(read, fileSize);
  unsigned char head[6] = {};
  if (fileSize < 4 || !read(0, head, fileSize < sizeof head ? 4 : sizeof head))
    return "not a library: " + std::to_string(fileSize) + " bytes, too short for any library header";
  const uint32_t big = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
  if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return CheckElf(file, head[4], head[5]);
  if (head[0] == 'M' && head[1] == 'Z') return CheckPe(file);
  if (big == 0xCFFAEDFE || big == 0xCEFAEDFE) return CheckMachO(file, 0, big == 0xCFFAEDFE, true);
  if (big == 0xFEEDFACF || big == 0xFEEDFACE) return CheckMachO(file, 0, big == 0xFEEDFACF, false);
  if (big == 0xCAFEBABE || big == 0xCAFEBABF) return CheckUniversal(file, big == 0xCAFEBABF);
  if (head[0] == '#' && head[1] == '!') return "not a library: a script (it starts with #!)";
  return std::string("not a library: no ELF, PE or Mach-O header (this host loads ") + NativeLibraries() +
         " libraries)";
}

}  // namespace xhost::platform
