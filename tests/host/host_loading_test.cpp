// Loading: fresh private instances that leave no file, what the loader refuses, the one live host, the loader's
// reasons, the resolver and its settings, registration, VOKDEBUG and the log.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <gmock/gmock.h>

#include "host_system.h"
#include "host_test_support.h"
#include "platform.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using xhost::Host;
using xhost::HostError;
using xhost::Settings;

namespace {

using LoadsProc = int (*)();
using VersionProc = double (*)();

// Tests here load a plug-in library into a Host, mostly through the fixture's Load(), then call
// the functions the plug-in exports and compare its notes with what the host recorded. The sample
// counts its starts in a static, so a count of 1 shows a fresh instance. Bad libraries take
// another path: tables of LoadFailure rows go through ExpectRefused, which wants a HostError and
// no host left behind. One host may live at a time, so a test that builds a Host itself has to
// drop host_ first. TMPDIR and VOKDEBUG are process-wide, so tests that change them undo the
// change.
class LoadingTest : public SampleHostTest {};

using host_system::LibraryFileOf;
using xhost::platform::SetEnvironment;

// One load that must fail. The reason is matched as a part of the message, so a row can give
// "truncated: " and leave the byte counts that follow open.
struct LoadFailure {
  const char* name;
  std::string path;
  const char* reason;
};

// Loads what the row names, which must be refused with a message naming the
// path as the user gave it and the reason, and leave no host behind; returns
// the message.
std::string ExpectRefused(const LoadFailure& failure) {
  SCOPED_TRACE(failure.name);
  std::string message;
  try {
    // The constructor does the loading, so a refusal arrives as an exception and the line after it
    // is reached only when a bad file was accepted.
    Host host(failure.path);
    ADD_FAILURE() << "loaded";
  } catch (const HostError& error) {
    message = error.what();
    EXPECT_THAT(message, HasSubstr("cannot load " + failure.path + ": "));
    EXPECT_THAT(message, HasSubstr(failure.reason));
    EXPECT_THAT(message, Not(HasSubstr(host_system::kPrivateName))) << "names the private instance";
  }
  // No destructor runs for an object whose constructor threw, so the failed load itself must leave
  // current() nil. A stale pointer here would make the next load look like a second host.
  EXPECT_EQ(Host::current(), nullptr);
  return message;
}

// TMPDIR pointed at an empty directory of the test's own for its scope.
class PrivateTempDir {
 public:
  // The old value is saved in the initializer, before the body overwrites the variable.
  PrivateTempDir() : previous_(xhost::platform::GetEnvironment("TMPDIR")) {
    // The random number keeps test processes that run side by side apart; the counter keeps apart
    // the directories made within one process.
    static std::atomic<unsigned> serial{0};
    path_ = ::testing::TempDir() + "xhost-tmpdir-" + std::to_string(std::random_device()()) + "-" +
            std::to_string(++serial);
    std::error_code error;
    // create_directory also returns false, without an error, for a directory that already exists.
    // That counts as a failure too, since its contents would spoil the empty() checks. ASSERT_
    // macros cannot be used in a constructor, hence ADD_FAILURE.
    if (!std::filesystem::create_directory(path_, error)) ADD_FAILURE() << "no temporary directory " << path_;
    SetEnvironment("TMPDIR", path_);
  }
  ~PrivateTempDir() {
    // The variable goes back first, so TMPDIR does not name a directory that is already gone.
    // Removal is recursive because tests put files of their own in it.
    SetEnvironment("TMPDIR", previous_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  bool empty() const { return std::filesystem::is_empty(path_); }

 private:
  // Empty when TMPDIR was not set; handing that back to SetEnvironment unsets it again.
  std::optional<std::string> previous_;
  std::string path_;
};

TEST_F(LoadingTest, EachLoadIsAFreshInstanceThatLeavesNoFile) {
  // Must exist before Load(), or the loader would still see the old TMPDIR.
  PrivateTempDir tmp;
  Load();
  EXPECT_EQ(Exported<LoadsProc>("SampleLoads")(), 1);
  const std::string first = LibraryFileOf(host().symbol("SampleLoads"));
  EXPECT_NE(first, HOST_SAMPLE_PLUGIN_PATH) << "the user's file itself was loaded, not a private instance";
  // Where the system needs the private copy on disk, it may stay only as long as the host.
  // Elsewhere the directory must be empty even during the load.
  if (host_system::kCopyOnDiskWhileLoaded) {
    EXPECT_FALSE(tmp.empty()) << "the private copy is not in TMPDIR";
  } else {
    EXPECT_TRUE(tmp.empty()) << "a load wrote a file into TMPDIR";
  }

  Load();  // the previous host goes first
  // Had the first instance been reused, its counter would already stand at 1 and this would read
  // 2.
  EXPECT_EQ(Exported<LoadsProc>("SampleLoads")(), 1) << "static state carried over from the first load";
  // The host goes before the last check, because a copy that lives as long as the library is
  // allowed until then.
  host_.reset();
  EXPECT_TRUE(tmp.empty()) << "an unload left a file in TMPDIR";
}

// A library the system will not unload stays mapped after its host goes; the
// next load must still get an instance of its own, not that one again.
TEST_F(LoadingTest, ALibraryThatCannotBeUnloadedStillLoadsFresh) {
  // The second and third rounds are the ones that meet instances left mapped by earlier rounds; a
  // reused one would answer 2 or 3.
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE(load);
    // Needed before the assignment below: make_unique builds the new Host before the old one is
    // destroyed, and a second live host is refused.
    host_.reset();
    host_ = std::make_unique<Host>(HOST_NODELETE_PLUGIN_PATH);
    EXPECT_EQ(Exported<LoadsProc>("SampleLoads")(), 1) << "an earlier instance was loaded again";
  }
}

// Only a regular file of a plausible size is read: a device would be copied
// without end, a FIFO would block the open, a directory is no library.
TEST_F(LoadingTest, OnlyRegularFilesOfAPlausibleSizeAreLoaded) {
  PrivateTempDir tmp;
  const std::string fifo = tmp.path() + "/plugin.fifo";
  if (host_system::kHasFifosAndDevices) {
    ASSERT_TRUE(host_system::MakeFifo(fifo));
  }
  const std::string huge = tmp.path() + "/huge.so";
  {
    // The unnamed stream creates an empty file and closes it at the semicolon; resize_file needs a
    // file that exists.
    std::ofstream{huge};
    // 4 GiB. The ull suffix matters, as shifting a 32-bit 1 by 32 is undefined.
    std::filesystem::resize_file(huge, 1ull << 32);  // sparse: no disk used
  }
  const LoadFailure cases[] = {
      {"FIFO", fifo, "not a regular file"},
      {"device", "/dev/zero", "not a regular file"},
      {"directory", tmp.path(), "a directory"},
      {"oversized file", huge, "larger than any plug-in"},
  };
  for (const LoadFailure& failure : cases) {
    // Windows has neither FIFOs nor devices with a path in the file system.
    if (!host_system::kHasFifosAndDevices && (failure.path == fifo || failure.path == "/dev/zero")) continue;
    ExpectRefused(failure);
  }
}

// The library's own headers are read before the system's loader sees the
// file: a truncated file would be mapped past its end (SIGBUS), a foreign one
// reported as missing. Each is refused with what it is.
TEST_F(LoadingTest, TruncatedAndForeignLibrariesAreRefusedByWhatTheyAre) {
  PrivateTempDir tmp;
  std::ifstream in(HOST_SAMPLE_PLUGIN_PATH, std::ios::binary);
  // The extra parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::string library((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure that the 4096-byte head used below is really a cut library, and that the patched
  // header bytes lie inside the copy.
  ASSERT_GT(library.size(), 8192u);
  // The stream is a temporary, so the bytes are flushed and the file closed before its path is
  // returned to the table.
  const auto file = [&](const std::string& name, const std::string& bytes) {
    const std::string path = tmp.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  // Overwrites consecutive bytes in a copy and leaves the library as read. For example,
  // patched(18, {0xB7, 0x00}) changes bytes 18 and 19.
  [[maybe_unused]] const auto patched = [&](size_t at, std::initializer_list<unsigned char> bytes) {
    std::string copy = library;
    for (unsigned char b : bytes) copy[at++] = static_cast<char>(b);
    return copy;
  };
  // The library made for another machine: its machine number patched (an
  // ELF or PE library; a Mac's Mach-O one is left alone).
#if defined(__aarch64__)
  [[maybe_unused]] const unsigned char other[2] = {0x3E, 0x00};
  [[maybe_unused]] const char* otherName = "built for x86-64";
  const std::string nativeMachine = "AArch64";
#elif defined(_WIN32)
  // Low byte first, as the header stores it: the number is 0xAA64.
  [[maybe_unused]] const unsigned char other[2] = {0x64, 0xAA};
  [[maybe_unused]] const char* otherName = "built for AArch64";
  const std::string nativeMachine = "x86-64";
#else
  [[maybe_unused]] const unsigned char other[2] = {0xB7, 0x00};
  [[maybe_unused]] const char* otherName = "built for AArch64";
  const std::string nativeMachine = "x86-64";
#endif
#if defined(__APPLE__)
  const std::string native = nativeMachine + " Mach-O";
#elif defined(_WIN32)
  const std::string native = nativeMachine + " PE";
  // A PE file keeps the position of its PE header at 0x3C, and the machine number follows the
  // 4-byte signature there. With 0x80 at 0x3C the patch lands at 132. One byte of the position is
  // read, so the header must start below 256; the cast keeps values from 0x80 up from turning
  // negative.
  const std::string otherMachine = patched(static_cast<unsigned char>(library[0x3C]) + 4u, {other[0], other[1]});
#elif defined(__linux__) && defined(__x86_64__)
  // The host's own loader runs the x86-64 code of a Mac library here.
  const std::string native = nativeMachine + " ELF and Mach-O";
  // An ELF header has 16 identification bytes and a 2-byte type before its machine number, which
  // puts that at 18.
  const std::string otherMachine = patched(18, {other[0], other[1]});
#else
  const std::string native = nativeMachine + " ELF";
  const std::string otherMachine = patched(18, {other[0], other[1]});
#endif
  // Mach-O files of machines no host here loads (32-bit x86, PowerPC), so
  // that they are foreign on a Mac too.
  const std::string machO = std::string("\xCE\xFA\xED\xFE\x07\x00\x00\x00", 8) + std::string(20, '\0');
  // A big-endian header that announces two entries, then two 20-byte entries of which only the
  // machine type is filled in: 8 + 2 * 20 = 48 bytes. The lengths are spelled out because a string
  // built from the bare literal would end at its first zero byte.
  const std::string universal = std::string("\xCA\xFE\xBA\xBE\0\0\0\x02\0\0\0\x07", 12) + std::string(16, '\0') +
                                std::string("\0\0\0\x12", 4) + std::string(16, '\0');
  // The files are written while the table is built. Dropping just the last byte must be noticed as
  // well, so the size the headers call for has to be compared with the exact file size.
  const LoadFailure cases[] = {
      {"empty", file("empty.so", ""), "too short for any library header"},
      {"the first 4 KB", file("head4k.so", library.substr(0, 4096)), "truncated: 4096 bytes, but its"},
      {"all but the last byte", file("short.so", library.substr(0, library.size() - 1)), "truncated: "},
#if !defined(__APPLE__)
      {"another machine", file("other.so", otherMachine), otherName},
#endif
      {"a thin Mach-O", file("thin.dylib", machO), "built for x86 (Mach-O)"},
      {"a universal Mach-O", file("fat.dylib", universal), "universal: x86, PowerPC"},
      {"a shell script", file("script.so", "#!/bin/sh\necho hello\n"), "a script"},
  };
  for (const LoadFailure& failure : cases) {
    const std::string message = ExpectRefused(failure);
    // rfind with position 0 tests for a prefix. Rows refused for a single wrong machine must also
    // say what this host does load; the universal file, whose reason starts with "universal:", is
    // not held to that.
    if (std::string(failure.reason).rfind("built for", 0) == 0) {
      EXPECT_THAT(message, HasSubstr("this host loads " + native + " libraries")) << failure.name;
    }
  }
}

TEST_F(LoadingTest, OnlyOneHostLivesAtATime) {
  EXPECT_EQ(Host::current(), nullptr);
  Host& first = Load();
  EXPECT_EQ(Host::current(), &first);
  // The refused constructor must not touch the first host's registration, which the next line
  // checks.
  EXPECT_THROW(Host second(HOST_SAMPLE_PLUGIN_PATH), HostError);
  EXPECT_EQ(Host::current(), &first);
  host_.reset();
  EXPECT_EQ(Host::current(), nullptr);
}

TEST_F(LoadingTest, LoaderFailuresGiveTheLoadersReason) {
  const std::string notElf = ::testing::TempDir() + "host_not_a_library.so";
  {
    // The inner block closes the file before anything tries to load it. Eight lines give at least
    // 280 bytes, so the refusal is for the missing header and not for a file too short to hold
    // one.
    std::ofstream text(notElf);
    for (int i = 0; i < 8; ++i) text << "this is text, not a shared library\n";
  }
  // The rows fail at successive stages: finding the file, recognising its header, and finding the
  // entry point in a library that is otherwise loadable.
  const LoadFailure cases[] = {
      {"no such file", "/nonexistent/plugin.so", "No such file"},
      {"not a library", notElf, "not a library: no ELF, PE or Mach-O header"},
      {"no entry", HOST_NO_ENTRY_PLUGIN_PATH, "has no REALPluginMain"},
  };
  for (const LoadFailure& failure : cases) ExpectRefused(failure);
  std::remove(notElf.c_str());
  Load();  // a failed load leaves nothing that stops the next
  EXPECT_EQ(Exported<LoadsProc>("SampleLoads")(), 1);
}

TEST_F(LoadingTest, ResolverAnswersEveryEntryOfTheTable) {
  Load();
  // This is the very pointer REALPluginMain received, so the lookups take the same way as a
  // plug-in's own.
  REALResolver resolve = Exported<REALResolver (*)()>("SampleResolver")();
  ASSERT_NE(resolve, nullptr);
  for (const char* name : kHostEntryNames) EXPECT_NE(resolve(name), nullptr) << name;
  // Names must match exactly: one letter more or another case gives nil, and so do an empty and a
  // nil name.
  EXPECT_EQ(resolve("REALGetRBVersionX"), nullptr);
  EXPECT_EQ(resolve("realgetrbversion"), nullptr);
  EXPECT_EQ(resolve(""), nullptr);
  EXPECT_EQ(resolve(nullptr), nullptr);
}

TEST_F(LoadingTest, ResolverRecordsNamesAndHostAnswers) {
  Settings settings;
  // Differs from the default 2024.0 that the next test expects, so the answer can only come from
  // the settings.
  settings.version = 2019.03;
  settings.inRuntime = true;
  Load(settings);
  // The order is that of the lookups in the sample's REALPluginMain; ElementsAre checks it along
  // with the names.
  EXPECT_THAT(host().resolvedNames(),
              ElementsAre("REALGetRBVersion", "RegisterPluginVersion", "REALinRuntime", "PluginRegisterClass",
                          "PluginRegisterModule", "PluginRegisterMethod"));
  EXPECT_DOUBLE_EQ(Exported<VersionProc>("SampleHostVersion")(), 2019.03);
  EXPECT_EQ(Exported<LoadsProc>("SampleInRuntime")(), 1);
  EXPECT_EQ(host().registeredPluginVersion(), kCurrentREALControlVersion);
}

// The sample starts both notes at -1 and overwrites them only when the resolver gives it an entry,
// so a -1 that survives shows a nil answer.
struct Absence {
  const char* name;
  Settings settings;
  double version;  // what the sample saw; -1: no entry
  int inRuntime;   // -1: no entry
  bool classRegistered;
  bool versionRegistered;
};

// Returns default settings with one change applied, so that a table row can be written as a single
// expression.
Settings With(auto change) {
  Settings settings;
  change(settings);
  return settings;
}

TEST_F(LoadingTest, AbsentEntriesAnswerNil) {
  // An entry can be taken away in two ways: by emptying the optional that holds its answer, or by
  // listing its name in missing.
  const Absence cases[] = {
      {"defaults", {}, 2024.0, 0, true, true},
      {"no version", With([](Settings& s) { s.version.reset(); }), -1, 0, true, true},
      {"no runtime flag", With([](Settings& s) { s.inRuntime.reset(); }), 2024.0, -1, true, true},
      {"missing class registration", With([](Settings& s) { s.missing = {"PluginRegisterClass"}; }), 2024.0, 0,
       false, true},
      {"missing version registration and version",
       With([](Settings& s) { s.missing = {"RegisterPluginVersion", "REALGetRBVersion"}; }), -1, 0, true, false},
  };
  for (const Absence& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.settings);
    EXPECT_DOUBLE_EQ(Exported<VersionProc>("SampleHostVersion")(), c.version);
    EXPECT_EQ(Exported<LoadsProc>("SampleInRuntime")(), c.inRuntime);
    EXPECT_EQ(host().findClass("SampleVOK") != nullptr, c.classRegistered);
    EXPECT_EQ(host().registeredPluginVersion().has_value(), c.versionRegistered);
    EXPECT_EQ(host().resolvedNames().size(), 6u) << "a nil answer is still a name asked for";
  }
}

TEST_F(LoadingTest, NilResolver) {
  Settings settings;
  settings.nilResolver = true;
  Load(settings);
  // The sample counts the load before it returns early on a nil resolver, so REALPluginMain was
  // called even though nothing was looked up or registered.
  EXPECT_EQ(Exported<LoadsProc>("SampleLoads")(), 1);
  EXPECT_EQ(Exported<REALResolver (*)()>("SampleResolver")(), nullptr);
  EXPECT_TRUE(host().resolvedNames().empty());
  EXPECT_TRUE(host().classes().empty());
}

TEST_F(LoadingTest, RegistrationIsKeptAndLookedUp) {
  REALclassDefinition* record = nullptr;
  Load();
  record = Exported<REALclassDefinition* (*)()>("SampleClass")();
  ASSERT_NE(record, nullptr);
  // The sample's definition gives no value for this field. After registration it must hold the
  // header size, the same distance the sample adds to an object's address to reach its data.
  EXPECT_EQ(record->forSystemUse, kREALObjectHeaderSize);
  ASSERT_EQ(host().classes().size(), 1u);
  // Pointers are compared here and below: the host hands out the plug-in's own records, not
  // copies.
  EXPECT_EQ(host().classes()[0], record);
  EXPECT_EQ(host().findClass("SampleVOK"), record);
  EXPECT_EQ(host().findClass("samplevok"), nullptr);
  EXPECT_EQ(host().findClass("Other"), nullptr);

  // A bare name is enough while one method bears it. Overloads need the declared parameter list,
  // and parameter names count: "Scale(y as double)" misses because the declaration says factor.
  EXPECT_EQ(host().findMethod("SampleVOK", "SetValue"), &record->methods[0]);
  EXPECT_EQ(host().findMethod("SampleVOK", "Scale(x as double, y as double)"), &record->methods[2]);
  EXPECT_EQ(host().findMethod("SampleVOK", "Scale"), nullptr) << "a name that fits two overloads";
  EXPECT_EQ(host().findMethod("SampleVOK", "Scale(y as double)"), nullptr);
  EXPECT_EQ(host().findMethod("Other", "SetValue"), nullptr);
  EXPECT_EQ(host().findSharedMethod("SampleVOK", "Make"), &record->sharedMethods[0]);
  EXPECT_EQ(host().findSharedMethod("SampleVOK", "SetValue"), nullptr);
  EXPECT_EQ(host().findProperty("SampleVOK", "Value"), &record->properties[0]);
  EXPECT_EQ(host().findProperty("SampleVOK", "Count"), &record->properties[1]);
  EXPECT_EQ(host().findProperty("SampleVOK", "Make"), nullptr);

  ASSERT_NE(host().findModule("SampleGlobals"), nullptr);
  // A module's method is found as a global method too, yet globalMethods() lists just the one
  // registered by itself.
  EXPECT_EQ(host().findGlobalMethod("SampleTwice"), &host().findModule("SampleGlobals")->methods[0]);
  ASSERT_EQ(host().globalMethods().size(), 1u);
  EXPECT_EQ(host().findGlobalMethod("SampleHalf(v as double) as double"), host().globalMethods()[0]);
  EXPECT_EQ(host().findGlobalMethod("SampleThird"), nullptr);

  // Registering the same record again is not merged with the first; the host keeps both entries in
  // order.
  Exported<void (*)()>("SampleRegisterAgain")();
  EXPECT_THAT(host().classes(), ElementsAre(record, record));
}

// What the variable is before the load, what the settings make it during the load, and what the
// sample then logs. An empty during means unset, which must hide an outer value.
struct VokdebugCase {
  const char* name;
  const char* outside;  // nullptr: unset
  std::optional<std::string> during;
  const char* seen;
};

TEST_F(LoadingTest, VokdebugIsSetOnlyDuringTheLoad) {
  const VokdebugCase cases[] = {
      {"set over unset", nullptr, "1", "1"},
      {"unset over set", "outer", std::nullopt, "unset"},
      {"set over set", "outer", "yes", "yes"},
      {"empty", nullptr, "", ""},
  };
  for (const VokdebugCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Windows's C runtime cannot hold an empty variable: "" removes it.
    if (!host_system::kEmptyVariables && c.during && c.during->empty()) continue;
    if (c.outside)
      SetEnvironment("VOKDEBUG", std::string(c.outside));
    else
      SetEnvironment("VOKDEBUG", std::nullopt);
    Settings settings;
    settings.vokdebug = c.during;
    Load(settings);
    EXPECT_THAT(host().logLines(), Contains(std::string("sample: load 1, VOKDEBUG ") + c.seen));
    // Read while the host is still alive: the outer value has to be back when the load ends, not
    // only after the unload.
    const char* after = std::getenv("VOKDEBUG");
    if (c.outside)
      EXPECT_STREQ(after, c.outside);
    else
      EXPECT_EQ(after, nullptr);
  }
  // Leaves the variable unset for later tests; the next one expects the sample to log it as unset.
  SetEnvironment("VOKDEBUG", std::nullopt);
}

TEST_F(LoadingTest, StandardErrorIsCapturedWhileTheHostLives) {
  // Taken before the load as the reference for both comparisons: different while the host lives,
  // equal again once it is gone.
  const auto before = host_system::StandardError();
  Load();
  EXPECT_FALSE(host_system::StandardError() == before);
  EXPECT_THAT(host().logLines(), ElementsAre("sample: load 1, VOKDEBUG unset"));

  host().clearLog();
  EXPECT_TRUE(host().logLines().empty());
  std::fprintf(stderr, "through stdio %d\n", 7);
  // One write goes through stdio and one past it, and both must be captured. sizeof raw - 1 leaves
  // out the terminating zero, and the last piece, which has no newline, still counts as a line.
  const char raw[] = "raw line\nunfinished";
  ASSERT_TRUE(host_system::WriteRaw(raw, sizeof raw - 1));
  EXPECT_THAT(host().logLines(), ElementsAre("through stdio 7", "raw line", "unfinished"));

  host_.reset();
  EXPECT_TRUE(host_system::StandardError() == before);
}

TEST_F(LoadingTest, TheLedgerOfAPlainLoadIsClean) {
  Load();
  // The sample makes no objects or strings at start-up, so registration alone must not show up as
  // something left unreleased.
  const xhost::LedgerReport report = host().ledger();
  EXPECT_TRUE(report.clean()) << report.describe();
  EXPECT_THAT(report.describe(), Not(HasSubstr("leak")));
}

}  // namespace

#ifdef HOST_TEST_ASAN
// A sanitizer report written while standard error is captured must still
// reach the real standard error, where the death test reads it.
TEST(HostSanitizerReports, ReachTheRealStandardError) {
  // The threadsafe style runs the test program anew for the dying child instead of continuing in a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The only reference is given back, then the first data byte behind the header is written. The
  // host must have poisoned the freed object for the sanitizer to stop there; volatile keeps the
  // compiler from dropping the write.
  EXPECT_DEATH(
      {
        Host host(HOST_SAMPLE_PLUGIN_PATH);
        auto resolve = reinterpret_cast<REALResolver (*)()>(host.symbol("SampleResolver"))();
        REALobject object = reinterpret_cast<PluginNewInstanceProc>(resolve("PluginNewInstance"))("SampleVOK");
        reinterpret_cast<REALUnlockObjectProc>(resolve("REALUnlockObject"))(object);
        *(reinterpret_cast<volatile unsigned char*>(object) + kREALObjectHeaderSize) = 1;
      },
      "use-after-poison");
}
#endif
