// RaiseException and RaiseRuntimeException through the emulated host.
#include "runtime_test.h"

using ::testing::ElementsAre;
using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::StartsWith;
using xhost::ObjectRef;
using xhost::StringRef;

namespace {

// Raises exceptions from the plug-in through probe functions and compares what the host is left
// holding: class, message and error number. The cases are mostly table rows; a loop starts a host
// with the row's settings, raises, and takes the pending exception back before checking it. Start
// has to come first, because the probe functions are called in the plug-in it loads. The last two
// tests take host entries away and read the host's ledger after dropping their own reference,
// which shows what the plug-in still holds.
class ExceptionTest : public RuntimeTest {
 protected:
  void RaiseException(const char* className, const char* message) {
    Probe<ProbeRaiseExceptionProc>("ProbeRaiseException")(className, message);
  }
  void Raise(ProbeThrown kind, const char* what) { Probe<ProbeRaiseProc>("ProbeRaise")(kind, what); }
};

struct KindCase {
  const char* name;
  ProbeThrown kind;
  // nullptr where the row does not choose the text, as for bad_alloc; an empty string gives an
  // exception whose description is empty.
  const char* what;
  const char* hostClass;
  const char* message;
};

// The kind picks the class and the opening text; a description follows after a colon, and without
// one the text ends in a full stop. So range_error with "r is 9" gives "C++ reports range error: r
// is 9", and out_of_range with "" gives "C++ reports range error.". A class derived from
// out_of_range is treated as its base, while length_error gets the general RuntimeException. The
// literals are split before "e" because a hex escape would take that letter as another digit.
const KindCase kKindCases[] = {
    {"bad_alloc", kThrowBadAlloc, nullptr, "OutOfMemoryException", "Failed to allocate memory: std::bad_alloc"},
    {"range_error", kThrowRangeError, "r is 9", "OutOfBoundsException", "C++ reports range error: r is 9"},
    {"out_of_range", kThrowOutOfRange, "index 7", "OutOfBoundsException", "C++ reports range error: index 7"},
    {"out_of_range without description", kThrowOutOfRange, "", "OutOfBoundsException", "C++ reports range error."},
    {"overflow_error", kThrowOverflowError, "too big", "OutOfBoundsException", "C++ reports overflow error: too big"},
    {"underflow_error", kThrowUnderflowError, "too small", "OutOfBoundsException",
     "C++ reports underflow error: too small"},
    {"length_error", kThrowLengthError, "too long", "RuntimeException", "C++ Exception: too long"},
    {"derived from out_of_range", kThrowDerivedOutOfRange, "past the end", "OutOfBoundsException",
     "C++ reports range error: past the end"},
    {"plain std::exception", kThrowPlainException, nullptr, "RuntimeException", "C++ Exception: std::exception"},
    {"nil description", kThrowNoDescription, nullptr, "RuntimeException", "C++ Exception."},
    {"runtime_error without description", kThrowRuntimeError, "", "RuntimeException", "C++ Exception."},
    {"UTF-8 description", kThrowRangeError, "Gr\xC3\xB6\xC3\x9F" "e", "OutOfBoundsException",
     "C++ reports range error: Gr\xC3\xB6\xC3\x9F" "e"},
};

TEST_F(ExceptionTest, EachKindBecomesItsHostClassAndMessage) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    Start();
    Raise(c.kind, c.what);
    ExpectRaised(TakeRaised(), c.hostClass, c.message);
    // Taking the exception must have emptied the host's pending slot.
    EXPECT_FALSE(host().exceptionPending());
  }
}

// Composing the message is the one allocation; without it the exception is
// still raised, with the text of its kind alone.
TEST_F(ExceptionTest, KindWithoutMemoryToComposeIsRaisedWithItsBareText) {
  Start();
  if (!Probe<ProbeSeesStringAllocationsProc>("ProbeSeesStringAllocations")())
    GTEST_SKIP() << "the message is composed inside the system's C++ library (libc++ on macOS), whose "
                    "allocations the probe cannot make fail";
  Probe<ProbeRaiseFailingNewAtProc>("ProbeRaiseFailingNewAt")(kThrowOverflowError,
                                                               "a description long enough to need the heap", 1);
  EXPECT_EQ(Probe<ProbeNewCallsProc>("ProbeNewCalls")(), 1);
  ExpectRaised(TakeRaised(), "OutOfBoundsException", "C++ reports overflow error.");
}

struct RaiseCase {
  const char* name;
  const char* className;
  const char* message;
  // Classes the host refuses to make an instance of.
  std::vector<std::string> refused;
  std::optional<std::string> raisedClass;  // nullopt: nothing pending
  // nullopt means the message was left unset, which is expected for an empty text as well as for a
  // nil one.
  std::optional<std::string> raisedMessage;
};

// The named class is tried first, then RuntimeException with the same message. With both refused
// there is no object to raise, so nothing is pending.
const RaiseCase kRaiseCases[] = {
    {"named class", "NilObjectException", "pointer is nil", {}, "NilObjectException", "pointer is nil"},
    {"UTF-8 message", "OutOfBoundsException", "\xE2\x82\xAC 5", {}, "OutOfBoundsException", "\xE2\x82\xAC 5"},
    {"unknown class", "NoSuchException", "it broke", {}, "RuntimeException", "it broke"},
    {"nil class name", nullptr, "it broke", {}, "RuntimeException", "it broke"},
    {"refused class", "OutOfBoundsException", "it broke", {"OutOfBoundsException"}, "RuntimeException", "it broke"},
    {"nothing can be made", "OutOfBoundsException", "it broke", {"OutOfBoundsException", "RuntimeException"},
     std::nullopt, std::nullopt},
    {"empty message", "OutOfMemoryException", "", {}, "OutOfMemoryException", std::nullopt},
    {"nil message", "OutOfMemoryException", nullptr, {}, "OutOfMemoryException", std::nullopt},
};

TEST_F(ExceptionTest, RaisesTheNamedClassOrRuntimeException) {
  for (const RaiseCase& c : kRaiseCases) {
    SCOPED_TRACE(c.name);
    HostSetup setup;
    for (const std::string& cls : c.refused) setup.refuse(cls);
    Start(setup);
    RaiseException(c.className, c.message);
    const std::optional<xhost::ExceptionInfo> raised = TakeRaised();
    // ExpectRaised fails when nothing is pending, so the row that expects nothing has to leave
    // before it.
    if (!c.raisedClass) {
      EXPECT_FALSE(raised.has_value());
      continue;
    }
    ExpectRaised(raised, *c.raisedClass, c.raisedMessage);
  }
}

// Each missing entry leaves out its own step; the others still run.
struct MissingCase {
  const char* entry;
  bool raised;
  std::optional<std::string> message;
  bool errorNumberSet;
};

// Without PluginNewInstance there is no object, and without RuntimeRaiseException it does not
// become pending. The two property entries cost just their own field: the message or the error
// number.
const MissingCase kMissingCases[] = {
    {"PluginNewInstance", false, std::nullopt, false},
    {"REALSetPropValueString", true, std::nullopt, true},
    {"REALSetPropValueInteger", true, "it broke", false},
    {"RuntimeRaiseException", false, std::nullopt, false},
    {"REALUnlockString", true, "it broke", true},
};

TEST_F(ExceptionTest, MissingEntryLeavesOutItsStep) {
  for (const MissingCase& c : kMissingCases) {
    SCOPED_TRACE(c.entry);
    Start(HostSetup().missing(c.entry));
    // Set before the raise, so that the message string built during it can be fetched below.
    ASSERT_TRUE(Probe<ProbeWatchStringBuildsProc>("ProbeWatchStringBuilds")(false));
    RaiseException("OutOfBoundsException", "it broke");
    // Taken directly because ExpectRaised insists on a set error number, which one of these rows
    // does not have.
    ObjectRef exception = host().takeException();
    ASSERT_EQ(bool(exception), c.raised);
    if (exception) {
      const xhost::ExceptionInfo info = host().exceptionInfo(exception.get());
      EXPECT_EQ(info.className, "OutOfBoundsException");
      EXPECT_EQ(info.message, c.message);
      EXPECT_EQ(info.errorNumberSet, c.errorNumberSet);
      EXPECT_EQ(info.errorNumber, 0);
    }
    // The test's own reference has to go before the ledger is read, or the exception would be
    // listed too.
    exception = {};
    if (std::string_view(c.entry) != "REALUnlockString") continue;
    // Without the release entry the plug-in keeps its reference to the
    // message: exactly that string is left, and the test releases it.
    EXPECT_THAT(host().ledger().leaks, ElementsAre(AllOf(StartsWith("string #"), EndsWith(" \"it broke\", 1 reference"))));
    // The temporary takes over the plug-in's reference and gives it back at the end of the
    // statement.
    StringRef::adopt(Probe<ProbeLastBuiltStringProc>("ProbeLastBuiltString")());
  }
}

// Without "REALUnlockObject" the plug-in keeps its reference to the raised
// exception: exactly that object is left (its message is the exception's own
// and goes with it), and the test releases it.
TEST_F(ExceptionTest, WithoutUnlockObjectTheExceptionKeepsThePluginsReference) {
  Start(HostSetup().missing("REALUnlockObject"));
  RaiseException("OutOfBoundsException", "it broke");
  ObjectRef exception = host().takeException();
  ASSERT_TRUE(exception);
  ExpectRaised(host().exceptionInfo(exception.get()), "OutOfBoundsException", "it broke");
  // Kept as a plain handle, since the object outlives the test's reference through the one the
  // plug-in holds.
  REALobject handle = exception.get();
  exception = {};
  EXPECT_THAT(host().ledger().leaks, ElementsAre(AllOf(StartsWith("object #"), EndsWith(" OutOfBoundsException, 1 reference"))));
  ObjectRef::adopt(handle);
}

}  // namespace
