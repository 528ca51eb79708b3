// Start-up through the shipped library: versions, the debug switch, the load
// line, what a nil resolver leaves, and the one export.
#if __has_include(<elf.h>)
#include <elf.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core_test.h"

namespace {

using xhost::Host;
using xhost::Settings;

// Loads the plug-in into an emulated host under varied settings and compares what the host
// recorded: versions, classes, modules, resolved names and log lines. Settings are chained
// together before the load whose effects a test checks. Most tests see the plug-in only from the
// host's side, while those on the probe fixture also read its internal state through State(). The
// last part needs no host: it reads the library file as bytes, chooses a PE or ELF reader by its
// first two bytes and compares the exported names.
constexpr const char kModuleName[] = "QuarvelindGlobalsVOK";

// Reads the switch through the getter registered for the module's Debugging property. The record
// holds the getter as an untyped entry, so it is cast to the signature it is called with.
RBBoolean SwitchOf(const Host& host) {
  const REALproperty* debugging = host.findModuleProperty(kModuleName, "Debugging");
  if (!debugging) {
    ADD_FAILURE() << "no Debugging property";
    // ADD_FAILURE does not stop the test, so a value is still needed; 0xEE equals neither 0 nor 1,
    // the two values callers compare with.
    return 0xEE;
  }
  return reinterpret_cast<RBBoolean (*)()>(debugging->getter)();
}

Lines ClassNames(const Host& host) {
  Lines names;
  for (const REALclassDefinition* record : host.classes())
    names.emplace_back(record->name ? record->name : "(nil)");
  return names;
}

// ---------------------------------------------------------------------------
// The definition version, at, below and above every threshold.

struct VersionCase {
  const char* label;
  std::optional<double> host;  // nullopt: no "REALGetRBVersion"
  uint32_t definition;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.label; }

class DefinitionVersion : public PluginTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DefinitionVersion, IsToldToTheHostAndStampedIntoEveryRecord) {
  const VersionCase& c = GetParam();
  Host& host = Load(At(c.host));
  EXPECT_EQ(host.registeredPluginVersion(), c.definition);
  // Checked first and fatally, so the loop over the records cannot pass by having nothing to
  // visit.
  ASSERT_EQ(host.classes().size(), 4u);
  for (const REALclassDefinition* record : host.classes())
    EXPECT_EQ(record->version, c.definition) << record->name;
  for (const REALmoduleDefinition* module : host.modules()) EXPECT_EQ(module->version, c.definition);
  EXPECT_TRUE(host.logLines().empty());
}

// The expected version goes up by one at 2012.0, 2013.0, 2013.03 and 2013.04: 2013.0299 still
// gives 11, 2013.03 gives 12. A host without the version entry gets 9, the same as one that
// reports 0.0.
INSTANTIATE_TEST_SUITE_P(
    Hosts, DefinitionVersion,
    ::testing::Values(VersionCase{"NoVersionEntry", std::nullopt, 9}, VersionCase{"Zero", 0.0, 9},
                      VersionCase{"Below2012_0", 2011.9999, 9}, VersionCase{"At2012_0", 2012.0, 10},
                      VersionCase{"Above2012_0", 2012.0001, 10}, VersionCase{"Below2013_0", 2012.9999, 10},
                      VersionCase{"At2013_0", 2013.0, 11}, VersionCase{"Above2013_0", 2013.0001, 11},
                      VersionCase{"Below2013_03", 2013.0299, 11}, VersionCase{"At2013_03", 2013.03, 12},
                      VersionCase{"Above2013_03", 2013.0301, 12}, VersionCase{"Below2013_04", 2013.0399, 12},
                      VersionCase{"At2013_04", 2013.04, 13}, VersionCase{"Above2013_04", 2013.0401, 13},
                      VersionCase{"Later", 2024.0, 13}, VersionCase{"At3000_0", 3000.0, 13}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.label); });

class Startup : public PluginTest {};

TEST_F(Startup, AsksForBothVersionEntriesOnceEachAndFirst) {
  Host& host = Load(At(2013.04));
  const Lines names = host.resolvedNames();
  // Fatal, because the next two checks index the list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "REALGetRBVersion");
  EXPECT_EQ(names[1], "RegisterPluginVersion");
  // The checks above fix only the first two places; counting over the whole list also catches a
  // repeated lookup later in the load.
  EXPECT_EQ(std::count(names.begin(), names.end(), "REALGetRBVersion"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "RegisterPluginVersion"), 1);
}

TEST_F(Startup, WithoutRegisterPluginVersionStillRegistersEverything) {
  Host& host = Load(At(2013.04).Missing("RegisterPluginVersion"));
  // With the entry missing the host is never told a version, yet registration must go on.
  EXPECT_EQ(host.registeredPluginVersion(), std::nullopt);
  EXPECT_EQ(host.classes().size(), 4u);
  EXPECT_EQ(host.modules().size(), 1u);
}

TEST_F(Startup, RegistersTheClassesPointSizeTransformRectInThatOrder) {
  Host& host = Load();
  // Whole lists are compared, so an extra, missing or moved class fails.
  EXPECT_EQ(ClassNames(host), (Lines{"CGPointVOK", "CGSizeVOK", "CGAffineTransformVOK", "CGRectVOK"}));
}

// The plug-in's own records pass every check: with the switch off, loading
// writes nothing on any host.
TEST_F(Startup, WritesNoLineWithTheSwitchOff) {
  for (std::optional<double> version :
       {std::optional<double>{}, std::optional{2009.0}, std::optional{2012.99}, std::optional{2013.0},
        std::optional{2013.04}, std::optional{2024.0}, std::optional{3000.0}}) {
    SCOPED_TRACE(version ? std::to_string(*version) : "no version");
    Host& host = Load(At(version));
    EXPECT_EQ(host.logLines(), Lines{});
    // Shows that loading really took place; an empty log alone would also come from a plug-in that
    // did nothing.
    EXPECT_EQ(host.classes().size(), 4u);
  }
}

// ---------------------------------------------------------------------------
// VOKDEBUG and the load line.

struct DebugCase {
  const char* label;
  // Unset and set to an empty string are separate cases, and both must leave the switch off.
  std::optional<std::string> value;
  bool on;
};
void PrintTo(const DebugCase& c, std::ostream* os) { *os << c.label; }

class VokDebug : public PluginTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(VokDebug, SetsTheSwitchAndTheLoadLine) {
  const DebugCase& c = GetParam();
  Host& host = Load(At(2013.04).VokDebug(c.value));
  EXPECT_EQ(SwitchOf(host), c.on ? 1 : 0);
  // The line carries the host version with six decimals and the definition version derived from
  // it, here 13 for 2013.04.
  const Lines expected =
      c.on ? Lines{"Loading Quarvelind in Xojo 2013.040000 and plugin SDK version 13..."} : Lines{};
  EXPECT_EQ(host.logLines(), expected);
}

// Only the whole value counts, in any letter case: "yEs" turns the switch on, while "yes " with a
// trailing space and the prefix "tru" do not.
INSTANTIATE_TEST_SUITE_P(
    Values, VokDebug,
    ::testing::Values(DebugCase{"TRUE", "TRUE", true}, DebugCase{"Yes", "Yes", true},
                      DebugCase{"One", "1", true}, DebugCase{"true", "true", true},
                      DebugCase{"yEs", "yEs", true}, DebugCase{"on", "on", false},
                      DebugCase{"Two", "2", false}, DebugCase{"LeadingSpace", " yes", false},
                      DebugCase{"TrailingSpace", "yes ", false}, DebugCase{"Prefix", "tru", false},
                      DebugCase{"Empty", "", false}, DebugCase{"Unset", std::nullopt, false}),
    [](const ::testing::TestParamInfo<DebugCase>& info) { return std::string(info.param.label); });

TEST_F(Startup, LoadLinePrintsAMissingVersionAsZero) {
  Host& host = Load(At(std::nullopt).VokDebug("1"));
  EXPECT_EQ(host.logLines(), Lines{"Loading Quarvelind in Xojo 0.000000 and plugin SDK version 9..."});
}

TEST_F(Startup, NoLoadLineInsideABuiltApplication) {
  // Running inside a built application suppresses only the line; the switch itself must still be
  // on.
  Host& host = Load(At(2013.04).InRuntime(true).VokDebug("1"));
  EXPECT_EQ(host.logLines(), Lines{});
  EXPECT_EQ(SwitchOf(host), 1);
}

TEST_F(Startup, LoadLineWhenTheHostCannotTellWhetherItIsBuilt) {
  // An unknown answer is treated like "not built", so the line is written.
  Host& host = Load(At(2013.04).InRuntime(std::nullopt).VokDebug("1"));
  EXPECT_EQ(host.logLines(), Lines{"Loading Quarvelind in Xojo 2013.040000 and plugin SDK version 13..."});
}

// ---------------------------------------------------------------------------
// A nil resolver.

TEST_F(Startup, NilResolverRegistersAndWritesNothing) {
  // VOKDEBUG is set on purpose: with the switch off an empty log would be expected anyway.
  Host& host = Load(HostSettings{}.NilResolver().VokDebug("1"));
  EXPECT_TRUE(host.classes().empty());
  EXPECT_TRUE(host.modules().empty());
  EXPECT_TRUE(host.globalMethods().empty());
  EXPECT_TRUE(host.resolvedNames().empty());
  EXPECT_EQ(host.registeredPluginVersion(), std::nullopt);
  EXPECT_EQ(host.logLines(), Lines{});
}

class StartupProbe : public CoreProbeTest {};

TEST_F(StartupProbe, NilResolverStillSetsTheDefinitionVersion) {
  LoadProbe(HostSettings{}.NilResolver().VokDebug("1"));
  const ProbeCoreState state = State();
  EXPECT_EQ(state.currentControlVersion, 9u);
  EXPECT_EQ(state.rbversion, 0.0);
  EXPECT_EQ(state.partName, nullptr);
  EXPECT_EQ(state.resolver, nullptr);
  EXPECT_EQ(state.debuggingEnabled, 0);  // VOKDEBUG is read only after binding
}

TEST_F(StartupProbe, BindsPartNameAndVersions) {
  LoadProbe(At(2013.03));
  const ProbeCoreState state = State();
  // Compared exactly, since the host's number should be kept as given, without rounding.
  EXPECT_EQ(state.rbversion, 2013.03);
  EXPECT_EQ(state.currentControlVersion, 12u);
  ASSERT_NE(state.partName, nullptr);
  EXPECT_STREQ(state.partName, "Quarvelind");
}

// The host calls the entry once; a further call leaves everything as it is.
TEST_F(StartupProbe, ASecondEntryCallChangesNothing) {
  Host& host = LoadProbe(At(2013.04));
  // Drops what the load wrote, so the check at the end sees only the second call's lines.
  host.clearLog();
  auto entry = Probe<REALPluginMainProc>("REALPluginMain");
  // The second call passes a nil resolver. If the entry started over, the resolver would become
  // null and the version 9, as after a load with a nil resolver; registering again would raise the
  // class and module counts.
  entry(nullptr);
  const ProbeCoreState state = State();
  EXPECT_EQ(state.currentControlVersion, 13u);
  EXPECT_EQ(state.rbversion, 2013.04);
  EXPECT_EQ(host.classes().size(), 4u);
  EXPECT_EQ(host.modules().size(), 1u);
  EXPECT_EQ(host.logLines(), Lines{});
  EXPECT_NE(state.resolver, nullptr);
}

// ---------------------------------------------------------------------------
// The shipped library's exports: the dynamic symbol table of an ELF file, the
// export table of a PE file (a Windows DLL).

std::string FileBytes(const char* path) {
  // Binary mode stops Windows from translating line ends, which would shift the offsets read
  // later. A file that cannot be opened gives an empty string, which the readers reject.
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Copies a T out of the bytes at any offset; memcpy avoids the alignment that a pointer cast would
// need. Values are taken in the byte order of the machine running the test.
template <class T>
T ReadAt(const std::string& bytes, size_t offset) {
  T out;
  // The first test keeps the subtraction from wrapping, and subtracting avoids an overflowing
  // offset + size. With 10 bytes and offset 8, a four-byte read finds 2 left and throws.
  if (offset > bytes.size() || bytes.size() - offset < sizeof out) throw std::runtime_error("truncated file");
  std::memcpy(&out, bytes.data() + offset, sizeof out);
  return out;
}

// The names in the export directory of a PE32+ x86-64 image.
std::vector<std::string> PeExportedNames(const std::string& bytes) {
  // The field at 0x3C holds the file offset of the PE signature, from which the headers below are
  // located.
  const auto pe = ReadAt<uint32_t>(bytes, 0x3C);
  if (ReadAt<uint32_t>(bytes, pe) != 0x00004550) throw std::runtime_error("no PE signature");
  const size_t coff = pe + 4;
  if (ReadAt<uint16_t>(bytes, coff) != 0x8664) throw std::runtime_error("not an x86-64 image");
  const auto sectionCount = ReadAt<uint16_t>(bytes, coff + 2);
  const auto optionalSize = ReadAt<uint16_t>(bytes, coff + 16);
  const size_t optional = coff + 20;
  // The directory offset used next, 112, holds for PE32+ only; a 32-bit image has a shorter
  // optional header.
  if (ReadAt<uint16_t>(bytes, optional) != 0x20B) throw std::runtime_error("not PE32+");
  const auto exportRva = ReadAt<uint32_t>(bytes, optional + 112);
  // An image without an export directory is valid and simply exports nothing.
  if (exportRva == 0) return {};
  const size_t sections = optional + optionalSize;
  // Turns an address in the loaded image into a file offset through the section that holds it. If
  // a section is loaded at 0x1000 with its data at 0x400 in the file, 0x1010 becomes 0x410.
  auto offsetOf = [&](uint32_t rva) -> size_t {
    for (size_t i = 0; i < sectionCount; ++i) {
      const size_t header = sections + i * 40;
      const auto address = ReadAt<uint32_t>(bytes, header + 12);
      const auto rawSize = ReadAt<uint32_t>(bytes, header + 16);
      // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
      // rva.
      if (rva >= address && rva - address < rawSize) return ReadAt<uint32_t>(bytes, header + 20) + (rva - address);
    }
    throw std::runtime_error("an address outside every section");
  };
  const size_t directory = offsetOf(exportRva);
  const auto nameCount = ReadAt<uint32_t>(bytes, directory + 24);
  const size_t names = offsetOf(ReadAt<uint32_t>(bytes, directory + 32));
  std::vector<std::string> result;
  for (uint32_t i = 0; i < nameCount; ++i) {
    // The name table holds four-byte image addresses, not file offsets, so each entry needs its
    // own translation.
    const size_t name = offsetOf(ReadAt<uint32_t>(bytes, names + 4 * i));
    const size_t end = bytes.find('\0', name);
    if (end == std::string::npos) throw std::runtime_error("bad export name");
    result.emplace_back(bytes, name, end - name);
  }
  return result;
}

#if __has_include(<elf.h>)
std::vector<std::string> ElfDefinedDynamicSymbols(const std::string& bytes) {
  const auto header = ReadAt<Elf64_Ehdr>(bytes, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    throw std::runtime_error("not a 64-bit ELF file");
  }
  auto section = [&](size_t index) { return ReadAt<Elf64_Shdr>(bytes, header.e_shoff + index * header.e_shentsize); };
  std::vector<std::string> names;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    // Only the dynamic symbol table counts: it is what the loader sees, while a full symbol table
    // also lists local names.
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // sh_link gives the index of the string section that this table's name offsets refer to.
    const Elf64_Shdr strings = section(symbols.sh_link);
    // Stops before a partial last entry; with 24-byte symbols, a size of 48 gives offsets 0 and
    // 24.
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.sh_size; offset += sizeof(Elf64_Sym)) {
      const auto symbol = ReadAt<Elf64_Sym>(bytes, symbols.sh_offset + offset);
      // Undefined symbols are imports, and name offset 0 means no name, as in the table's reserved
      // first entry.
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      if (symbol.st_name >= strings.sh_size) throw std::runtime_error("bad symbol name");
      names.emplace_back(bytes.c_str() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}
#endif

std::vector<std::string> ExportedNames(const char* path) {
  const std::string bytes = FileBytes(path);
  // The file's content decides, not the platform of the build, so a DLL can also be read where
  // elf.h exists.
  if (bytes.compare(0, 2, "MZ") == 0) return PeExportedNames(bytes);
#if __has_include(<elf.h>)
  return ElfDefinedDynamicSymbols(bytes);
#else
  throw std::runtime_error("not a PE file");
#endif
}

TEST(SharedLibrary, ExportsOnlyTheEntry) {
  const std::string head = FileBytes(QUARVELIND_PLUGIN_PATH).substr(0, 4);
  if (head == "\xca\xfe\xba\xbe" || head == "\xcf\xfa\xed\xfe")
    GTEST_SKIP() << "a Mach-O library: tests/package/macho_check.py reads its export trie";
  EXPECT_EQ(ExportedNames(QUARVELIND_PLUGIN_PATH), std::vector<std::string>{"REALPluginMain"});
}

}  // namespace
