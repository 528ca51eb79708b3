// REALBuildMemoryblock through the emulated host.
#include <array>

#include "runtime_test.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Each;
using ::testing::IsEmpty;
using xhost::ObjectRef;
using xhost::Settings;

namespace {

constexpr const char kGuard[] = "PluginCallFunctionWithExceptionHandler";

// A rectangle record: 48 bytes, each one different.
std::array<uint8_t, 48> Bytes48() {
  std::array<uint8_t, 48> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x30 + i);
  return bytes;
}

std::string Message(long long length) {
  return "Failed to allocate a memoryblock with " + std::to_string(length) + " bytes in size.";
}

class MemoryBlockTest : public RuntimeTest {
 protected:
  ObjectRef Build(const void* data, int64_t length) {
    return ObjectRef::adopt(Probe<ProbeBuildMemoryblockProc>("ProbeBuildMemoryblock")(data, length));
  }
  std::vector<uint8_t> BytesOf(const ObjectRef& block) {
    std::span<uint8_t> bytes = host().memoryBlockBytes(block.get());
    return {bytes.begin(), bytes.end()};
  }
};

TEST_F(MemoryBlockTest, PointRecordBecomesSixteenBytes) {
  Start({}, true);
  const double point[] = {1.5, -2.25};
  Probe<ProbeFailNewAtProc>("ProbeFailNewAt")(0);
  ObjectRef block = Build(point, sizeof point);
  ASSERT_TRUE(block);
  EXPECT_EQ(Probe<ProbeNewCallsProc>("ProbeNewCalls")(), 0) << "the plug-in allocated";
  EXPECT_EQ(host().className(block.get()), "MemoryBlock");
  const auto* raw = reinterpret_cast<const uint8_t*>(point);
  EXPECT_THAT(BytesOf(block), ElementsAreArray(raw, sizeof point));
  EXPECT_FALSE(host().exceptionPending());
  EXPECT_THAT(host().logLines(), IsEmpty());
}

// The block as the host made it: larger blocks are accepted and only the
// requested bytes are written; without the guard the creation is called
// directly; a block of no bytes is a block.
TEST_F(MemoryBlockTest, BlocksTheHostMakes) {
  struct Case {
    const char* name;
    Settings settings;
    int64_t length;
    size_t size;
  };
  const Case cases[] = {
      {"as asked", HostSetup(), 48, 48},
      {"larger than asked", HostSetup().sizeDelta(8), 48, 56},
      {"without the guard", HostSetup().missing(kGuard), 48, 48},
      {"no bytes", HostSetup(), 0, 0},
      {"no bytes, without the size entry", HostSetup().missing("memoryBlockGetSize"), 0, 0},
  };
  const std::array<uint8_t, 48> data = Bytes48();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.settings, true);
    ObjectRef block = Build(data.data(), c.length);
    ASSERT_TRUE(block);
    const std::vector<uint8_t> bytes = BytesOf(block);
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.length, bytes.begin()));
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin() + c.length, bytes.end()), Each(0));
    EXPECT_FALSE(host().exceptionPending());
    EXPECT_THAT(host().logLines(), IsEmpty());
  }
}

TEST_F(MemoryBlockTest, NilDataIsNilWithoutAnExceptionOrARequest) {
  for (const int64_t length : {int64_t{0}, int64_t{16}, int64_t{-1}}) {
    SCOPED_TRACE(length);
    Start({}, true);
    EXPECT_FALSE(Build(nullptr, length));
    EXPECT_FALSE(host().exceptionPending());
    EXPECT_EQ(host().newInstanceRequests(), 0);
    EXPECT_THAT(host().logLines(), IsEmpty());
  }
}

struct FailureCase {
  const char* name;
  Settings settings;
  int64_t length;
  // The misuse the plug-in is documented to make on this path, if any.
  const char* misuse = nullptr;
};

// Without the guard the host's own exception is still pending when the
// plug-in raises its OutOfMemoryException: the plug-in raises over it, as
// documented, and the host reports that.
constexpr const char kRaisedOverTheHosts[] =
    "OutOfMemoryException raised while object #2 OutOfMemoryException was pending";

const std::vector<FailureCase>& FailureCases() {
  static const std::vector<FailureCase> cases = {
      {"no MemoryBlock made", HostSetup().refuse("MemoryBlock"), 48},
      {"no constructor", HostSetup().noConstructor(), 48},
      {"no method lookup", HostSetup().missing("REALLoadObjectMethod"), 48},
      {"smaller block", HostSetup().sizeDelta(-1), 48},
      {"constructor raises, under the guard", HostSetup().constructorRaises(), 48},
      {"constructor raises, without the guard", HostSetup().missing(kGuard).constructorRaises(), 48,
       kRaisedOverTheHosts},
      {"no size entry", HostSetup().missing("memoryBlockGetSize"), 16},
      {"no byte address", HostSetup().noPointer(), 32},
      {"no byte address entry", HostSetup().missing("memoryBlockGetPtr"), 48},
      {"no bytes and no byte address", HostSetup().noPointer(), 0},
      {"negative length", HostSetup(), -5},
  };
  return cases;
}

// Every failure ends in one OutOfMemoryException of the plug-in's own; what
// the host made or raised on the way is released.
TEST_F(MemoryBlockTest, FailureRaisesOutOfMemory) {
  const std::array<uint8_t, 48> data = Bytes48();
  for (const bool debugging : {true, false}) {
    for (const FailureCase& c : FailureCases()) {
      SCOPED_TRACE(std::string(c.name) + (debugging ? ", switch on" : ", switch off"));
      Start(c.settings, debugging);
      EXPECT_FALSE(Build(data.data(), c.length));
      ExpectRaised(TakeRaised(), "OutOfMemoryException", Message(c.length));
      const Lines expected = {Debug("Error: Failed to allocate memoryblock " + std::to_string(c.length))};
      EXPECT_EQ(host().logLines(), debugging ? expected : Lines{});
      if (c.misuse) {
        EXPECT_THAT(host().takeMisuses(), ElementsAre(::testing::HasSubstr(c.misuse)));
      }
    }
  }
}

// The host is not asked for a block of a negative size; the one instance
// requested is the exception.
TEST_F(MemoryBlockTest, NegativeLengthAsksTheHostForNoBlock) {
  Start();
  const std::array<uint8_t, 48> data = Bytes48();
  EXPECT_FALSE(Build(data.data(), -1));
  EXPECT_EQ(host().newInstanceRequests(), 1);
  EXPECT_FALSE(Asked("REALLoadObjectMethod"));
  EXPECT_FALSE(Asked(kGuard));
  ExpectRaised(TakeRaised(), "OutOfMemoryException", Message(-1));
}

// Without "PluginNewInstance" neither the block nor the exception can be made.
TEST_F(MemoryBlockTest, WithoutInstancesNothingIsRaised) {
  Start(HostSetup().missing("PluginNewInstance"), true);
  const std::array<uint8_t, 48> data = Bytes48();
  EXPECT_FALSE(Build(data.data(), 48));
  EXPECT_FALSE(host().exceptionPending());
  EXPECT_THAT(host().logLines(), ElementsAre(Debug("Error: Failed to allocate memoryblock 48")));
}

// A host entry that throws: a std::bad_alloc is logged as such and raised as
// the out-of-memory failure, anything else takes the failure path; the block
// is released and nothing reaches the host's guard or the host.
struct ThrowCase {
  const char* name;
  Settings settings;
  const char* entry;
  ProbeThrown thrown;
  long nth;
  Lines lines;
};

const std::vector<ThrowCase>& ThrowCases() {
  static const std::vector<ThrowCase> cases = {
      {"bad_alloc from the byte address", HostSetup(), "memoryBlockGetPtr", kThrowBadAlloc, 1,
       {Debug("Got C++ exception in REALBuildMemoryblock:  std::bad_alloc")}},
      {"bad_alloc under the guard", HostSetup(), "REALLoadObjectMethod", kThrowBadAlloc, 1,
       {Debug("Got C++ exception in REALBuildMemoryblock:  std::bad_alloc")}},
      {"bad_alloc without the guard", HostSetup().missing(kGuard), "REALLoadObjectMethod", kThrowBadAlloc, 1,
       {Debug("Got C++ exception in REALBuildMemoryblock:  std::bad_alloc")}},
      {"bad_alloc while the block is made", HostSetup(), "PluginNewInstance", kThrowBadAlloc, 1,
       {Debug("Got C++ exception in REALBuildMemoryblock:  std::bad_alloc")}},
      {"bad_alloc on the failure path", HostSetup().noPointer(), "PluginNewInstance", kThrowBadAlloc, 2,
       {Debug("Error: Failed to allocate memoryblock 48"),
        Debug("Got C++ exception in REALBuildMemoryblock:  std::bad_alloc")}},
      {"runtime_error from the byte address", HostSetup(), "memoryBlockGetPtr", kThrowRuntimeError, 1,
       {Debug("Error: Failed to allocate memoryblock 48")}},
      {"no standard exception under the guard", HostSetup(), "REALLoadObjectMethod", kThrowNotStd, 1,
       {Debug("Error: Failed to allocate memoryblock 48")}},
      // The raise on the failure path throws: the failure is still logged once.
      {"runtime_error on the failure path", HostSetup().noPointer(), "PluginNewInstance", kThrowRuntimeError, 2,
       {Debug("Error: Failed to allocate memoryblock 48")}},
      // The release of a block that came out too small throws after it has
      // released: the handler must not release that block a second time.
      {"release of a small block throws", HostSetup().sizeDelta(-1), "REALUnlockObject", kThrowRuntimeError, 1,
       {Debug("Error: Failed to allocate memoryblock 48")}},
      {"release of a small block throws, without the guard", HostSetup().sizeDelta(-1).missing(kGuard),
       "REALUnlockObject", kThrowRuntimeError, 1, {Debug("Error: Failed to allocate memoryblock 48")}},
  };
  return cases;
}

TEST_F(MemoryBlockTest, ThrowingHostEntryEndsInOutOfMemory) {
  const std::array<uint8_t, 48> data = Bytes48();
  for (const bool debugging : {true, false}) {
    for (const ThrowCase& c : ThrowCases()) {
      SCOPED_TRACE(std::string(c.name) + (debugging ? ", switch on" : ", switch off"));
      Start(c.settings, debugging);
      ThrowFromEntry(c.entry, c.thrown, c.nth);
      EXPECT_FALSE(Build(data.data(), 48));
      ExpectRaised(TakeRaised(), "OutOfMemoryException", Message(48));
      EXPECT_EQ(host().logLines(), debugging ? c.lines : Lines{});
      EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
    }
  }
}

}  // namespace

namespace {

// Entries are resolved on first use and kept: many blocks, strings and
// raises later, the host has been asked for each name once.
TEST_F(MemoryBlockTest, HostEntriesAreAskedForOnceEach) {
  Start(HostSetup().version(2011.9));  // the oldest paths use the most entries
  const std::array<uint8_t, 48> data = Bytes48();
  const char16_t text[] = u"abc";
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(Build(data.data(), 48));
    EXPECT_FALSE(Build(data.data(), -1));  // the failure path raises
    ExpectRaised(TakeRaised(), "OutOfMemoryException", Message(-1));
    xhost::StringRef string = xhost::StringRef::adopt(
        Probe<ProbeBuildUnicodeStringUTF16Proc>("ProbeBuildUnicodeStringUTF16")(text, 6));
    EXPECT_EQ(string.bytes(), "abc");
  }
  std::vector<std::string> names = host().resolvedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "an entry was asked for twice";
  EXPECT_TRUE(Asked("REALConvertString"));
  EXPECT_TRUE(Asked("memoryBlockGetPtr"));
}

}  // namespace
