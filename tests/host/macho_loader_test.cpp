// The host's Mach-O loader on the Mac library itself (the mac preset): a
// load, an unload and a fresh load in one process, and a refusal with its
// reason for each thing the loader does not do, shown on a copy of the
// library with that one thing changed.
#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "emulated_host.h"
#include "probe_core.h"

using ::testing::HasSubstr;

namespace {

constexpr char kModuleName[] = "QuarvelindGlobalsVOK";
constexpr uint32_t kCpuX86_64 = 0x01000007;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

template <class T>
T Read(const std::string& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

template <class T>
void Write(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The x86_64 slice of the universal library: where it starts and how long it is.
struct Slice {
  size_t offset, size;
};
Slice X86Slice(const std::string& bytes) {
  for (uint32_t i = 0; i < BigEndian(bytes, 4); ++i) {
    const size_t entry = 8 + i * 20;
    if (BigEndian(bytes, entry) == kCpuX86_64) return {BigEndian(bytes, entry + 8), BigEndian(bytes, entry + 12)};
  }
  ADD_FAILURE() << "no x86_64 slice";
  return {0, 0};
}

// Calls visit(offset of the command, its number) for each load command of the slice.
void EachCommand(const std::string& bytes, Slice slice, const std::function<void(size_t, uint32_t)>& visit) {
  size_t at = slice.offset + 32;
  for (uint32_t i = 0; i < Read<uint32_t>(bytes, slice.offset + 16); ++i) {
    visit(at, Read<uint32_t>(bytes, at));
    at += Read<uint32_t>(bytes, at + 4);
  }
}

// The file offset of a section's header (in an LC_SEGMENT_64 command) by name.
size_t SectionHeader(const std::string& bytes, Slice slice, const char* name) {
  size_t found = 0;
  EachCommand(bytes, slice, [&](size_t at, uint32_t command) {
    if (command != 0x19) return;
    for (uint32_t s = 0; s < Read<uint32_t>(bytes, at + 64); ++s) {
      const size_t section = at + 72 + s * 80;
      if (std::strncmp(bytes.data() + section, name, 16) == 0) found = section;
    }
  });
  EXPECT_NE(found, 0u) << name;
  return found;
}

void ReplaceInSlice(std::string& bytes, Slice slice, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from, slice.offset);
  ASSERT_TRUE(at != std::string::npos && at < slice.offset + slice.size) << from;
  bytes.replace(at, to.size(), to);
}

class MachOLoaderTest : public ::testing::Test {
 protected:
  std::string Copy(const std::string& bytes, const char* name) {
    const std::string path = ::testing::TempDir() + "macho-" + name + ".dylib";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  const std::string library_ = FileBytes(QUARVELIND_PLUGIN_PATH);
};

TEST_F(MachOLoaderTest, LoadsUnloadsAndLoadsAFreshInstanceAgain) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    xhost::Host host(QUARVELIND_PLUGIN_PATH);
    ASSERT_EQ(host.classes().size(), 4u);
    // The switch is the image's own static state: off in every fresh image.
    EXPECT_FALSE(xhost::AsBool(host.getModuleProperty(kModuleName, "Debugging")));
    host.setModuleProperty(kModuleName, "Debugging", true);
    EXPECT_TRUE(xhost::AsBool(host.getModuleProperty(kModuleName, "Debugging")));
    xhost::ObjectRef rect = xhost::AsObject(host.callGlobal("CGMakeRectVOK", {0.0, 0.0, 4.0, 2.0}));
    EXPECT_EQ(xhost::AsDouble(host.call(rect.get(), "MidX")), 2.0);
    EXPECT_NE(host.symbol("REALPluginMain"), nullptr);
    EXPECT_EQ(host.symbol("LogMessageX"), nullptr);  // hidden
  }
}

TEST_F(MachOLoaderTest, UnloadRunsTheImagesExitTimeDestructors) {
  int unloaded = 0;
  {
    xhost::Host host(QUARVELIND_PROBE_PATH);
    auto watch = reinterpret_cast<ProbeWatchUnloadProc>(host.symbol("ProbeWatchUnload"));
    ASSERT_NE(watch, nullptr);
    watch(&unloaded);
    EXPECT_EQ(unloaded, 0);
  }
  EXPECT_EQ(unloaded, 1);
}

struct Refusal {
  const char* name;
  std::function<void(std::string&, Slice)> change;
  const char* reason;
};

const Refusal kRefusals[] = {
    {"chained_fixups",
     [](std::string& bytes, Slice slice) {
       EachCommand(bytes, slice, [&](size_t at, uint32_t command) {
         if (command == 0x80000022) Write<uint32_t>(bytes, at, 0x80000034);  // LC_DYLD_INFO_ONLY -> chained fixups
       });
     },
     "it uses chained fixups (LC_DYLD_CHAINED_FIXUPS), which this loader does not apply"},
    {"thread_local_variables",
     [](std::string& bytes, Slice slice) {
       const size_t data = SectionHeader(bytes, slice, "__data");
       Write<uint32_t>(bytes, data + 64, 0x13);  // S_THREAD_LOCAL_VARIABLES
     },
     "it has thread-local variables (section __data), which this loader does not set up"},
    {"dwarf_unwind_entry",
     [](std::string& bytes, Slice slice) {
       // Every common encoding that names a frame becomes DWARF mode.
       const size_t header = SectionHeader(bytes, slice, "__unwind_info");
       const size_t info = slice.offset + Read<uint32_t>(bytes, header + 48);
       const uint32_t common = Read<uint32_t>(bytes, info + 4), count = Read<uint32_t>(bytes, info + 8);
       for (uint32_t i = 0; i < count; ++i) {
         const size_t at = info + common + i * 4;
         const uint32_t encoding = Read<uint32_t>(bytes, at);
         if (encoding & 0x0f000000) Write<uint32_t>(bytes, at, (encoding & ~0x0f000000u) | 0x04000000);
       }
     },
     "has a DWARF-mode unwind entry, which this loader does not read"},
    {"unbound_import", [](std::string& bytes, Slice slice) { ReplaceInSlice(bytes, slice, "_strstr", "_strstX"); },
     "it imports _strstX from /usr/lib/libSystem.B.dylib, which nothing in this process provides"},
    {"unknown_library",
     [](std::string& bytes, Slice slice) { ReplaceInSlice(bytes, slice, "/usr/lib/libc++.1.dylib", "/usr/lib/libc++.9.dylib"); },
     "from /usr/lib/libc++.9.dylib, which this host does not have"},
    {"flat_namespace",
     [](std::string& bytes, Slice slice) {
       Write<uint32_t>(bytes, slice.offset + 24, Read<uint32_t>(bytes, slice.offset + 24) & ~0x80u);
     },
     "a flat-namespace library (no MH_TWOLEVEL)"},
    {"no_x86_64_slice",
     [](std::string& bytes, Slice) {
       for (uint32_t i = 0; i < BigEndian(bytes, 4); ++i)
         if (BigEndian(bytes, 8 + i * 20) == kCpuX86_64) bytes[8 + i * 20] = 0;  // now CPU type 7, 32-bit x86
     },
     "universal: x86, AArch64"},
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class MachORefusalTest : public MachOLoaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MachORefusalTest, SaysWhy) {
  std::string bytes = library_;
  GetParam().change(bytes, X86Slice(bytes));
  const std::string path = Copy(bytes, GetParam().name);
  try {
    xhost::Host host(path);
    ADD_FAILURE() << "loaded";
  } catch (const xhost::HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("cannot load " + path + ": "));
    EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
  }
  EXPECT_EQ(xhost::Host::current(), nullptr);
  // The unchanged library loads in the same process afterwards.
  xhost::Host host(QUARVELIND_PLUGIN_PATH);
  EXPECT_EQ(host.classes().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, MachORefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

}  // namespace
