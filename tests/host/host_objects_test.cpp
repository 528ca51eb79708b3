// Objects and the ledger: fresh data, guards, releases of every wrong kind,
// fault switches, exceptions and the guard entry, memory blocks.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <functional>

#include <gmock/gmock.h>

#include "host_test_support.h"

#ifdef HOST_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using xhost::FailAt;
using xhost::HostError;
using xhost::LedgerReport;
using xhost::ObjectRef;
using xhost::Settings;

namespace {

// Each test starts with the sample loaded under default settings; a test that needs others calls
// Load again, which replaces the host. The helpers are public because the lambdas without captures
// further down reach them through a reference or pointer to the fixture.
class ObjectsTest : public SampleHostTest {
 public:
  void SetUp() override { Load(); }

  // The length comes from strlen, so `text` must not be null. The caller owns the reference it
  // gets and has to give it back with UnlockString.
  REALstring Utf8(const char* text) {
    return Entry<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding")(
        text, static_cast<int32_t>(std::strlen(text)), kREALTextEncodingUTF8);
  }
  // An exception made the plug-in's way; the plug-in's references released.
  void RaiseNew(const char* className, const char* message) {
    // The ASSERT leaves just this helper when no object is made; the calling test goes on.
    REALobject exception = NewInstance(className);
    ASSERT_NE(exception, nullptr);
    // A null `message` is passed on as a nil string, which sets the property to "no message".
    REALstring text = message ? Utf8(message) : nullptr;
    EXPECT_TRUE(Entry<REALSetPropValueStringProc>("REALSetPropValueString")(exception, "Message", text));
    EXPECT_TRUE(Entry<REALSetPropValueIntegerProc>("REALSetPropValueInteger")(exception, "ErrorNumber", 0));
    // The host takes a reference of its own when the exception is raised. That is why both
    // references held here can be released right after, while the exception stays pending.
    Entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(exception);
    Unlock(exception);
    if (text) UnlockString(text);
  }
  // "Clean" does not mean that nothing is alive: a pending exception, which the host itself holds,
  // is no leak. The report is returned for further checks.
  LedgerReport ExpectCleanLedger() {
    LedgerReport report = host().ledger();
    EXPECT_TRUE(report.clean()) << report.describe();
    return report;
  }
};

TEST_F(ObjectsTest, FreshDataIsAPatternAndNoConstructorRuns) {
  REALobject object = NewInstance("SampleVOK");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(host().instanceData(object), Data(object));
  // The sample's record asks for 16 data bytes. Finding 0xA5 in each of them shows that the host
  // neither zeroes fresh data nor runs the constructor, so a plug-in that counts on zeroes is
  // noticed.
  const std::vector<unsigned char> data(Data(object), Data(object) + 16);
  EXPECT_THAT(data, ::testing::Each(0xA5));
  EXPECT_EQ(host().className(object), "SampleVOK");
  EXPECT_TRUE(host().isA(object, "SampleVOK"));
  EXPECT_FALSE(host().isA(object, "RuntimeException"));
  Unlock(object);
  ExpectCleanLedger();
}

TEST_F(ObjectsTest, DataSizeIsTheRecordsWhenTheInstanceIsMade) {
  REALclassDefinition* record = host().findClass("SampleVOK");
  // The record is widened for the creation of one instance and put back at once. The host must
  // remember 40 for this instance, although the record says 16 again when it is checked and
  // released.
  record->dataSize = 40;
  REALobject wide = NewInstance("SampleVOK");
  record->dataSize = 16;
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(Data(wide)[39], 0xA5);
  Data(wide)[39] = 0;  // inside
  // ledger() examines objects that are still alive, so this check would already report a guard
  // that began too early. Index 39 is the last byte inside and 40 the first one outside.
  EXPECT_THAT(host().ledger().corruptions, IsEmpty());
  Data(wide)[40] = 0;  // one past
  Unlock(wide);
  EXPECT_THAT(host().ledger().corruptions, ElementsAre(HasSubstr("past the 40 data bytes of object #1 SampleVOK")));
}

TEST_F(ObjectsTest, OverrunsAndHeaderDamageAreRecordedOnce) {
  REALobject live = NewInstance("SampleVOK");
  REALobject released = NewInstance("SampleVOK");
  REALobject header = NewInstance("SampleVOK");
  // With 16 data bytes, index 16 is the first byte of the guard and 31 its last, so the two writes
  // test both ends of a 16-byte guard.
  Data(live)[16] = 1;
  Data(released)[31] = 1;  // the guard's last byte
  // An XOR with 0xFF changes the byte whatever its value was, so the damage cannot go unnoticed by
  // chance.
  reinterpret_cast<unsigned char*>(header)[8] ^= 0xFF;
  // One damaged object is released before the report and two are still alive, so damage must be
  // found both on release and by ledger() itself.
  Unlock(released);
  const LedgerReport report = host().ledger();
  EXPECT_THAT(report.corruptions,
              ::testing::UnorderedElementsAre(HasSubstr("write past the 16 data bytes of object #1"),
                                              HasSubstr("write past the 16 data bytes of object #2"),
                                              HasSubstr("header in front of object #3")));
  EXPECT_THAT(report.leaks, SizeIs(2));
  Unlock(live);
  Unlock(header);
  // The two damaged objects are examined again when they are released, yet the count stays at 3:
  // each damage is entered once.
  EXPECT_THAT(host().ledger().corruptions, SizeIs(3));
  EXPECT_THAT(host().ledger().leaks, IsEmpty());
}

TEST_F(ObjectsTest, UseAfterReleaseIsCaught) {
  REALobject object = NewInstance("SampleVOK");
  unsigned char* data = Data(object);
  Unlock(object);
#ifdef HOST_TEST_ASAN
  EXPECT_TRUE(__asan_address_is_poisoned(data)) << "a freed object is poisoned under AddressSanitizer";
  EXPECT_TRUE(__asan_address_is_poisoned(reinterpret_cast<unsigned char*>(object)));
#else
  EXPECT_EQ(data[0], 0xDD) << "freed memory is poisoned";
  // The write is legal for the process because the host holds on to released blocks for a while.
  // The report counts from the handle: the data begins at byte 48, so data[3] is byte 51.
  data[3] = 0;
  EXPECT_THAT(host().ledger().corruptions,
              ElementsAre(HasSubstr("write after release into object #1 SampleVOK (at byte 51)")));
#endif
  // The host's own functions throw on a released object, while an entry called by the plug-in
  // answers with a harmless value and records the use.
  EXPECT_THROW(host().className(object), HostError);
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(object), 0);
  EXPECT_THAT(host().ledger().corruptions, testing::Contains(HasSubstr("memoryBlockGetSize: use after release")));
}

#ifndef HOST_TEST_ASAN
TEST_F(ObjectsTest, WriteAfterReleaseIsCaughtWhenTheBlockLeavesQuarantine) {
  REALobject victim = NewInstance("SampleVOK");
  Unlock(victim);
  Data(victim)[0] = 0;
  // These releases push the victim out of quarantine, so its damage has to be found when its block
  // leaves and not just by a later look at the blocks still held. The number must stay above what
  // the quarantine can hold.
  for (int i = 0; i < 5000; ++i) Unlock(NewInstance("SampleVOK"));
  const LedgerReport report = host().ledger();
  EXPECT_THAT(report.corruptions, ElementsAre(HasSubstr("write after release into object #1 SampleVOK")));
  EXPECT_THAT(report.leaks, IsEmpty());
}
#endif

TEST_F(ObjectsTest, DoubleReleaseIsRecordedWithoutHarm) {
  REALobject object = NewInstance("SampleVOK");
  Unlock(object);
  // The first release is the valid one, so three calls give two records.
  Unlock(object);
  Unlock(object);
  EXPECT_THAT(host().ledger().doubleReleases,
              ElementsAre(HasSubstr("double release of object #1 SampleVOK"),
                          HasSubstr("double release of object #1 SampleVOK")));
  REALstring string = Entry<REALBuildStringProc>("REALBuildString")("abc", 3);
  UnlockString(string);
  UnlockString(string);
  EXPECT_THAT(host().ledger().doubleReleases, SizeIs(3));
  // Objects and strings share one numbering: the object was #1, so the string is #2. Its record is
  // the third, at index 2, after the two for the object.
  EXPECT_THAT(host().ledger().doubleReleases[2], HasSubstr("string #2 \"abc\""));
}

TEST_F(ObjectsTest, HandlesTheHostNeverMadeAreRecordedNeverFollowed) {
  unsigned char stack[64];
  // A known pattern fills the false object, so that any write through the handle shows in the
  // check after the loop.
  std::memset(stack, 0x5A, sizeof stack);
  REALobject object = NewInstance("SampleVOK");
  REALstring string = Entry<REALBuildStringProc>("REALBuildString")("s", 1);
  // `act` is a plain function pointer, so its lambdas capture nothing and get the fixture and the
  // handle as arguments. The handles are of three kinds: readable memory the host did not make, an
  // address close to zero that would crash if it were read, and live handles of the wrong type.
  struct Case {
    const char* name;
    std::string (*act)(ObjectsTest&, void*);
    void* handle;
  };
  // Each returns what the entry answered, for the check that it failed.
  const Case cases[] = {
      {"unlock object", [](ObjectsTest& t, void* h) {
         t.Entry<REALUnlockObjectProc>("REALUnlockObject")(static_cast<REALobject>(h));
         return std::string("done");
       }, stack},
      {"unlock string", [](ObjectsTest& t, void* h) {
         t.Entry<REALUnlockStringProc>("REALUnlockString")(static_cast<REALstring>(h));
         return std::string("done");
       }, reinterpret_cast<void*>(uintptr_t{0x10})},
      {"a string released as an object", [](ObjectsTest& t, void* h) {
         t.Entry<REALUnlockObjectProc>("REALUnlockObject")(static_cast<REALobject>(h));
         return std::string("done");
       }, string},
      {"an object released as a string", [](ObjectsTest& t, void* h) {
         t.Entry<REALUnlockStringProc>("REALUnlockString")(static_cast<REALstring>(h));
         return std::string("done");
       }, object},
      {"raise", [](ObjectsTest& t, void* h) {
         t.Entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(static_cast<REALobject>(h));
         return std::string(t.host().exceptionPending() ? "pending" : "done");
       }, stack},
      {"set message", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<REALSetPropValueStringProc>("REALSetPropValueString")(
             static_cast<REALobject>(h), "Message", nullptr));
       }, stack},
      {"set error number", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<REALSetPropValueIntegerProc>("REALSetPropValueInteger")(
             static_cast<REALobject>(h), "ErrorNumber", 1));
       }, stack},
      {"load method", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod")(
                                   static_cast<REALobject>(h), "Constructor(bytes as Integer)") != nullptr);
       }, stack},
      {"block size", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(static_cast<REALobject>(h)));
       }, stack},
      {"block pointer", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(static_cast<REALobject>(h)) !=
                               nullptr);
       }, stack},
      {"set encoding", [](ObjectsTest& t, void* h) {
         t.Entry<REALSetStringEncodingProc>("REALSetStringEncoding")(static_cast<REALstring>(h), 0);
         return std::string("done");
       }, stack},
      {"convert", [](ObjectsTest& t, void* h) {
         return std::to_string(t.Entry<REALConvertStringProc>("REALConvertString")(static_cast<REALstring>(h),
                                                                                   kREALTextEncodingUTF8) != nullptr);
       }, stack},
  };
  size_t recorded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = c.act(*this, c.handle);
    // "done" stands for entries without a result; "0" is a false, a nil or a size of zero. A raise
    // that was accepted would give "pending" and fail.
    EXPECT_THAT(answer, ::testing::AnyOf("done", "0"));
    const LedgerReport report = host().ledger();
    // The ledger runs on across the cases, so each must add exactly one record: one after the
    // first case, two after the second. A case that recorded nothing, or two things, fails at its
    // own name.
    EXPECT_THAT(report.unknownReleases, SizeIs(++recorded)) << report.describe();
  }
  EXPECT_THAT(std::vector<unsigned char>(stack, stack + sizeof stack), ::testing::Each(0x5A));
  // The object and the string were also passed to the wrong release entry above. Both must still
  // have their reference, or these releases would be one too many.
  Unlock(object);
  UnlockString(string);
  EXPECT_THAT(host().ledger().leaks, IsEmpty());
}

// A real host dereferences every handle it is given: nil is the plug-in's
// fault, recorded as a misuse of the entry, and answered as a no-op here.
TEST_F(ObjectsTest, NilHandlesAreMisusesOfTheEntry) {
  // `what` is the word the misuse uses for the argument: REALUnlockObject with "object" expects
  // "REALUnlockObject: given a nil object".
  struct NilCall {
    const char* entry;
    const char* what;  // as the misuse names it
    std::function<void()> call;
  };
  const NilCall calls[] = {
      {"REALUnlockObject", "object", [&] { Unlock(nullptr); }},
      {"REALUnlockString", "string", [&] { UnlockString(nullptr); }},
      {"RuntimeRaiseException", "exception", [&] { Entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(nullptr); }},
      {"REALSetPropValueString", "object",
       [&] { EXPECT_FALSE(Entry<REALSetPropValueStringProc>("REALSetPropValueString")(nullptr, "Message", nullptr)); }},
      {"REALSetPropValueInteger", "object",
       [&] { EXPECT_FALSE(Entry<REALSetPropValueIntegerProc>("REALSetPropValueInteger")(nullptr, "ErrorNumber", 1)); }},
      {"memoryBlockGetSize", "MemoryBlock", [&] { EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(nullptr), 0); }},
      {"memoryBlockGetPtr", "MemoryBlock", [&] { EXPECT_EQ(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(nullptr), nullptr); }},
      {"REALSetStringEncoding", "string",
       [&] { Entry<REALSetStringEncodingProc>("REALSetStringEncoding")(nullptr, kREALTextEncodingUTF8); }},
      {"REALLoadObjectMethod", "object", [&] {
         EXPECT_EQ(Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod")(nullptr, "Constructor(bytes as Integer)"),
                   nullptr);
       }},
  };
  for (const NilCall& c : calls) {
    SCOPED_TRACE(c.entry);
    // A new host for each call keeps the list of misuses at one element. The lambdas look up their
    // entry when they run, so they use the host loaded here and not the one that was live when the
    // table was built.
    Load();
    c.call();
    // This matters most for RuntimeRaiseException: raising nil must not leave anything pending.
    EXPECT_FALSE(host().exceptionPending());
    const LedgerReport report = host().ledger();
    EXPECT_THAT(report.misuses, ElementsAre(std::string(c.entry) + ": given a nil " + c.what));
    EXPECT_FALSE(report.clean());
  }
}

// Nil is what a build may give, and the plug-in hands it on for conversion:
// that entry and a nil class name are answered with nil, and no fault.
TEST_F(ObjectsTest, NilToConversionAndClassNameIsNoFault) {
  EXPECT_EQ(Entry<REALConvertStringProc>("REALConvertString")(nullptr, kREALTextEncodingUTF8), nullptr);
  EXPECT_EQ(NewInstance(nullptr), nullptr);
  ExpectCleanLedger();
}

TEST_F(ObjectsTest, LeaksNameWhatTheyHold) {
  REALobject object = NewInstance("SampleVOK");
  REALstring string = Utf8("kept");
  {
    // retain adds a reference that ends with the scope, so the count falls from 2 back to 1. The
    // texts are compared whole, including the plural "references".
    ObjectRef second = ObjectRef::retain(object);
    EXPECT_THAT(host().ledger().leaks,
                ElementsAre("object #1 SampleVOK, 2 references", "string #2 \"kept\", 1 reference"));
  }
  EXPECT_THAT(host().ledger().describe(), HasSubstr("leak: object #1 SampleVOK, 1 reference\n"));
  Unlock(object);
  UnlockString(string);
  ExpectCleanLedger();
}

TEST_F(ObjectsTest, ObjectRefCountsItsReferences) {
  // The count goes 1, then 2 with the copy; the move leaves it at 2 and empties `copy`; clearing
  // `first` brings it to 1.
  ObjectRef first = host().newInstance("SampleVOK");
  ObjectRef copy = first;
  ObjectRef moved = std::move(copy);
  EXPECT_FALSE(copy);
  EXPECT_EQ(moved.get(), first.get());
  first = ObjectRef();
  EXPECT_THAT(host().ledger().leaks, ElementsAre("object #1 SampleVOK, 1 reference"));
  // release() gives up the handle without dropping its reference, and adopt() takes it over
  // without adding one. The single reference therefore ends when `adopted` is cleared, and the
  // ledger is clean.
  REALobject raw = moved.release();
  EXPECT_FALSE(moved);
  ObjectRef adopted = ObjectRef::adopt(raw);
  adopted = ObjectRef();
  ExpectCleanLedger();
  // An unknown class makes the host's own function throw, whereas the plug-in's entry answers nil
  // for it.
  EXPECT_THROW(host().newInstance("NoSuchClass"), HostError);
}

// The length of `made` is also the number of requests; element i says whether request i + 1 gives
// an object.
struct NewInstanceCase {
  const char* name;
  Settings settings;
  std::vector<bool> made;  // request by request
};

// Starts from the default settings and applies one change, so that a fault switch can be written
// inside a table row or a call to Load.
Settings With(auto change) {
  Settings settings;
  change(settings);
  return settings;
}

// GoogleTest finds this overload through the argument's namespace and prints the case by name
// instead of dumping its bytes.
void PrintTo(const NewInstanceCase& c, std::ostream* os) { *os << c.name; }

class NewInstanceSwitches : public ObjectsTest, public ::testing::WithParamInterface<NewInstanceCase> {
  // The settings come with the parameter and the test body loads the host itself, so the default
  // load of ObjectsTest is switched off.
  void SetUp() override {}
};

TEST_P(NewInstanceSwitches, ApplyToEveryRequest) {
  Load(GetParam().settings);
  std::vector<bool> made;
  for (size_t i = 0; i < GetParam().made.size(); ++i) {
    // Alternate the plug-in's entry and the host's own path: one count for both.
    REALobject object = i % 2 ? NewInstance("SampleVOK") : host().newInstance("SampleVOK").release();
    made.push_back(object != nullptr);
    // Objects are released at once, so the final ledger check also shows that a refused request
    // left nothing behind.
    if (object) Unlock(object);
  }
  EXPECT_EQ(made, GetParam().made);
  // Refused requests count as well: "refused" makes no object, yet counts 2.
  EXPECT_EQ(host().newInstanceRequests(), static_cast<long>(GetParam().made.size()));
  ExpectCleanLedger();
}

// FailAt{3, false} fails the third request alone, so the fourth succeeds again; FailAt{2, true}
// fails the second and those after it. The rows hold enough requests to show the difference. Their
// names use underscores because GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Host, NewInstanceSwitches,
    ::testing::Values(
        NewInstanceCase{"none", {}, {true, true, true, true}},
        NewInstanceCase{"third_once", With([](Settings& s) { s.failNewInstance = FailAt{3, false}; }),
                        {true, true, false, true, true}},
        NewInstanceCase{"second_on", With([](Settings& s) { s.failNewInstance = FailAt{2, true}; }),
                        {true, false, false, false}},
        NewInstanceCase{"refused", With([](Settings& s) { s.refuseClasses = {"SampleVOK"}; }), {false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, RefusedBuiltinsGiveNil) {
  Load(With([](Settings& s) { s.refuseClasses = {"MemoryBlock", "RuntimeException"}; }));
  EXPECT_EQ(NewInstance("MemoryBlock"), nullptr);
  // A refused class gives an empty ObjectRef and no exception, unlike an unknown class.
  EXPECT_FALSE(host().newInstance("RuntimeException"));
  REALobject other = NewInstance("NilObjectException");
  EXPECT_NE(other, nullptr);
  Unlock(other);
  EXPECT_EQ(NewInstance("NoSuchClass"), nullptr);
  // Two refused classes, one object that was made and one unknown name: the counter takes in all
  // four requests, whatever their outcome.
  EXPECT_EQ(host().newInstanceRequests(), 4);
}

// Exceptions.

TEST_F(ObjectsTest, ARaisedExceptionIsHeldByTheHostUntilTaken) {
  RaiseNew("OutOfBoundsException", "C++ reports range error.");
  EXPECT_TRUE(host().exceptionPending());
  ExpectCleanLedger();  // the host's own references are no leaks
  // takeException hands the host's reference to the caller. From here on the object counts as held
  // by the plug-in's side and is listed as a leak until it is dropped.
  ObjectRef exception = host().takeException();
  EXPECT_FALSE(host().exceptionPending());
  ASSERT_TRUE(exception);
  const xhost::ExceptionInfo info = host().exceptionInfo(exception.get());
  EXPECT_EQ(info.className, "OutOfBoundsException");
  EXPECT_EQ(info.message, "C++ reports range error.");
  EXPECT_EQ(info.errorNumber, 0);
  // The number was set to 0, which looks the same as a default; the flag tells the two apart.
  EXPECT_TRUE(info.errorNumberSet);
  EXPECT_TRUE(host().isA(exception.get(), "RuntimeException"));
  // The message string is alive too, but it is held by the exception and not by the plug-in, so it
  // is not listed.
  EXPECT_THAT(host().ledger().leaks, ElementsAre("object #1 OutOfBoundsException, 1 reference"));
  exception = ObjectRef();
  ExpectCleanLedger();
  EXPECT_FALSE(host().takeException());
}

// The first exception would be lost without a word: a misuse, and the
// pending one is replaced and released.
TEST_F(ObjectsTest, ARaiseOverAPendingExceptionIsAMisuse) {
  RaiseNew("RuntimeException", "first");
  RaiseNew("NilObjectException", "pointer is nil");
  ObjectRef exception = host().takeException();
  EXPECT_EQ(host().exceptionInfo(exception.get()).message, "pointer is nil");
  exception = ObjectRef();
  const LedgerReport report = host().ledger();
  // The second exception is #3 because the message "first" took number 2 in between.
  EXPECT_THAT(report.misuses, ElementsAre("RuntimeRaiseException: object #3 NilObjectException raised while "
                                          "object #1 RuntimeException was pending"));
  EXPECT_THAT(report.leaks, IsEmpty()) << "the first exception and its message were freed";
}

TEST_F(ObjectsTest, OverReleasingARaisedExceptionLeavesTheHostsReference) {
  REALobject exception = NewInstance("RuntimeException");
  // The object has two references after the raise, the plug-in's and the host's. The first Unlock
  // drops the plug-in's; the second has nothing of its own to drop, so it is recorded and the
  // host's reference stays.
  Entry<RuntimeRaiseExceptionProc>("RuntimeRaiseException")(exception);
  Unlock(exception);
  Unlock(exception);
  EXPECT_THAT(host().ledger().doubleReleases, ElementsAre(HasSubstr("released more often than referenced")));
  ObjectRef taken = host().takeException();
  EXPECT_EQ(host().className(taken.get()), "RuntimeException");
  // The message was not set, which reads as nullopt and not as an empty string.
  EXPECT_EQ(host().exceptionInfo(taken.get()).message, std::nullopt);
  EXPECT_FALSE(host().exceptionInfo(taken.get()).errorNumberSet);
}

TEST_F(ObjectsTest, ExceptionProperties) {
  auto setString = Entry<REALSetPropValueStringProc>("REALSetPropValueString");
  auto setInteger = Entry<REALSetPropValueIntegerProc>("REALSetPropValueInteger");
  REALobject exception = NewInstance("OutOfMemoryException");
  REALobject sample = NewInstance("SampleVOK");
  REALstring first = Utf8("first");
  REALstring second = Utf8("second");
  EXPECT_TRUE(setString(exception, "Message", first));
  // Setting the property again releases the first string and keeps the second, so after both
  // unlocks `second` lives on through the exception alone. Neither string appears among the leaks.
  EXPECT_TRUE(setString(exception, "Message", second));
  EXPECT_EQ(host().exceptionInfo(exception).message, "second");
  UnlockString(first);  // freed now: the exception gave its reference up
  UnlockString(second);
  EXPECT_THAT(host().ledger().leaks, ElementsAre("object #1 OutOfMemoryException, 1 reference",
                                                 "object #2 SampleVOK, 1 reference"));
  EXPECT_TRUE(setString(exception, "Message", nullptr));
  EXPECT_EQ(host().exceptionInfo(exception).message, std::nullopt);
  // The entry answers false for a name in another case, for a nil name and for an object that is
  // no exception. The message stays as it was.
  EXPECT_FALSE(setString(exception, "message", nullptr));
  EXPECT_FALSE(setString(exception, nullptr, nullptr));
  EXPECT_FALSE(setString(sample, "Message", nullptr));
  EXPECT_TRUE(setInteger(exception, "ErrorNumber", -7));
  // "Message" exists but is no integer property, so the type has to fit as well as the name.
  EXPECT_FALSE(setInteger(exception, "Message", 1));
  EXPECT_FALSE(setInteger(sample, "ErrorNumber", 1));
  EXPECT_EQ(host().exceptionInfo(exception).errorNumber, -7);
  EXPECT_THROW(host().exceptionInfo(sample), HostError);
  Unlock(exception);
  Unlock(sample);
  ExpectCleanLedger();
}

TEST_F(ObjectsTest, ExceptionClassesDeriveFromRuntimeException) {
  struct Case {
    const char* cls;
    const char* ancestor;
    bool is;
  };
  // isA includes the class itself and goes upwards: the false rows cover a base asked about its
  // descendant, two sibling exceptions and a class outside the family.
  const Case cases[] = {
      {"NilObjectException", "RuntimeException", true},
      {"OutOfMemoryException", "RuntimeException", true},
      {"OutOfBoundsException", "RuntimeException", true},
      {"OutOfBoundsException", "OutOfBoundsException", true},
      {"RuntimeException", "NilObjectException", false},
      {"OutOfBoundsException", "NilObjectException", false},
      {"MemoryBlock", "RuntimeException", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " isA " + c.ancestor);
    ObjectRef object = host().newInstance(c.cls);
    EXPECT_EQ(host().className(object.get()), c.cls);
    EXPECT_EQ(host().isA(object.get(), c.ancestor), c.is);
  }
}

TEST_F(ObjectsTest, TheGuardCatchesWhatIsRaisedInsideAndRestoresWhatWasPending) {
  auto guard = Entry<PluginCallFunctionWithExceptionHandlerProc>("PluginCallFunctionWithExceptionHandler");
  RaiseNew("RuntimeException", "outside");

  // The guard takes a plain function and a data pointer, so the lambda cannot capture `this`. The
  // static pointer brings the fixture in, and it is set on each run so that it does not point to a
  // fixture from before.
  static ObjectsTest* self;
  self = this;
  // The outer exception is set aside while the function runs. Otherwise the inner raise would be
  // recorded as one over a pending exception, and the clean ledger expected at the end would fail.
  REALobject caught = guard([](void*) { self->RaiseNew("NilObjectException", "inside"); }, nullptr);
  ASSERT_NE(caught, nullptr);
  EXPECT_EQ(host().exceptionInfo(caught).message, "inside");
  EXPECT_THAT(host().ledger().leaks, ElementsAre(HasSubstr("NilObjectException, 1 reference")))
      << "the caught exception's reference is the plug-in's";
  Unlock(caught);

  int ran = 0;
  // Nothing is raised here, so the answer is nil although "outside" is pending: the guard reports
  // what its own call raised. The data pointer reaches the function unchanged.
  EXPECT_EQ(guard([](void* data) { ++*static_cast<int*>(data); }, &ran), nullptr);
  EXPECT_EQ(ran, 1);
  // A nil function is answered with nil and costs no fault in the ledger.
  EXPECT_EQ(guard(nullptr, nullptr), nullptr);

  ObjectRef outside = host().takeException();
  ASSERT_TRUE(outside);
  EXPECT_EQ(host().exceptionInfo(outside.get()).message, "outside");
  outside = ObjectRef();
  ExpectCleanLedger();
}

// Memory blocks.

struct BlockCase {
  const char* name;
  int64_t delta;
  int64_t requested;
  // The result is requested + delta, but not below zero: 16 + 8 = 24 and 48 - 4 = 44, while 16 -
  // 20 and -5 + 0 both give 0.
  int64_t size;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class MemoryBlockSizes : public ObjectsTest, public ::testing::WithParamInterface<BlockCase> {
  void SetUp() override {}
};

TEST_P(MemoryBlockSizes, ConstructorGivesZeroBytes) {
  Settings settings;
  settings.memoryBlockSizeDelta = GetParam().delta;
  Load(settings);
  REALobject block = NewInstance("MemoryBlock");
  ASSERT_NE(block, nullptr);
  // Making the object does not build the block. Until its constructor is called, the size is 0 and
  // the pointer nil.
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(block), 0);
  EXPECT_EQ(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(block), nullptr) << "not constructed yet";
  auto load = Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod");
  // The constructor is found by its full declaration and returned as an untyped function, so the
  // cast must match its real parameters: the block and the number of bytes.
  auto constructor = reinterpret_cast<MemoryBlockConstructorProc>(load(block, "Constructor(bytes as Integer)"));
  ASSERT_NE(constructor, nullptr);
  constructor(block, GetParam().requested);
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(block), GetParam().size);
  auto* bytes = static_cast<unsigned char*>(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(block));
  // This also holds for the rows of size 0: a constructed empty block has a pointer, and that
  // tells it from one not yet constructed.
  ASSERT_NE(bytes, nullptr);
  const std::span<uint8_t> seen = host().memoryBlockBytes(block);
  EXPECT_EQ(seen.data(), bytes);
  EXPECT_EQ(static_cast<int64_t>(seen.size()), GetParam().size);
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](uint8_t b) { return b == 0; }));
  // Filling exactly `size` bytes must leave the guard behind them untouched, which the clean
  // ledger confirms after the release.
  std::memset(bytes, 0x11, static_cast<size_t>(GetParam().size));
  EXPECT_FALSE(host().exceptionPending());
  Unlock(block);
  ExpectCleanLedger();
}

INSTANTIATE_TEST_SUITE_P(Host, MemoryBlockSizes,
                         ::testing::Values(BlockCase{"exact", 0, 16, 16}, BlockCase{"larger", 8, 16, 24},
                                           BlockCase{"smaller", -4, 48, 44}, BlockCase{"clamped", -20, 16, 0},
                                           BlockCase{"empty", 0, 0, 0}, BlockCase{"negative", 0, -5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, AWritePastABlocksBytesIsRecorded) {
  ObjectRef block = host().newMemoryBlock(8);
  EXPECT_THAT(host().memoryBlockBytes(block.get()), SizeIs(8));
  auto* bytes = static_cast<unsigned char*>(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(block.get()));
  // Index 8 is the first byte after a block of 8. The bytes of a block are guarded as well as the
  // object that owns them.
  bytes[8] = 0;
  block = ObjectRef();
  EXPECT_THAT(host().ledger().corruptions, ElementsAre(HasSubstr("write past the 8 bytes of object #1 MemoryBlock")));
}

TEST_F(ObjectsTest, HostBlocksIgnoreTheFaultSwitches) {
  // Each of these switches would change or prevent a block the plug-in asks for. A block made
  // through newMemoryBlock still has all its 12 bytes, not 12 - 4 = 8, and raises nothing.
  Load(With([](Settings& s) {
    s.memoryBlockSizeDelta = -4;
    s.memoryBlockConstructorRaises = true;
    s.refuseClasses = {"MemoryBlock"};
  }));
  ObjectRef block = host().newMemoryBlock(12);
  const std::span<uint8_t> bytes = host().memoryBlockBytes(block.get());
  EXPECT_THAT(std::vector<uint8_t>(bytes.begin(), bytes.end()), ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(host().exceptionPending());
  // The host's own function refuses a negative size by throwing, whereas the constructor the
  // plug-in calls turns it into an empty block.
  EXPECT_THROW(host().newMemoryBlock(-1), HostError);
  ObjectRef sample = host().newInstance("SampleVOK");
  EXPECT_THROW(host().memoryBlockBytes(sample.get()), HostError);
}

TEST_F(ObjectsTest, BlockPointerAndConstructorSwitches) {
  Load(With([](Settings& s) { s.memoryBlockNoPointer = true; }));
  ObjectRef block = host().newMemoryBlock(4);
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(block.get()), 4);
  // This switch acts on the entry and not on the creation, so it reaches a block made by the host
  // too, while the size is still answered correctly.
  EXPECT_EQ(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(block.get()), nullptr);
  // The reference belongs to the current host and has to be dropped before the next Load replaces
  // that host.
  block = ObjectRef();

  Load(With([](Settings& s) { s.memoryBlockNoConstructor = true; }));
  REALobject unconstructed = NewInstance("MemoryBlock");
  auto load = Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod");
  // The object itself can still be made; just the lookup of its constructor fails, and the plug-in
  // has to release the object it cannot use.
  EXPECT_EQ(load(unconstructed, "Constructor(bytes as Integer)"), nullptr);
  Unlock(unconstructed);
  ExpectCleanLedger();
}

TEST_F(ObjectsTest, LoadObjectMethodFindsExactDeclarations) {
  auto load = Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod");
  ObjectRef block = host().newInstance("MemoryBlock");
  ObjectRef sample = host().newInstance("SampleVOK");
  const REALclassDefinition* record = host().findClass("SampleVOK");
  EXPECT_NE(load(block.get(), "Constructor(bytes as Integer)"), nullptr);
  // The comparison covers the whole declaration: another parameter name or the bare method name
  // finds nothing.
  EXPECT_EQ(load(block.get(), "Constructor(size as Integer)"), nullptr);
  EXPECT_EQ(load(block.get(), "Constructor"), nullptr);
  // For a class of the plug-in the answer is the function stored in its record, not the address of
  // the method's entry.
  EXPECT_EQ(load(sample.get(), "Scale(x as double, y as double)"), record->methods[2].function);
  EXPECT_EQ(load(sample.get(), "Scale"), nullptr);
  // The constructor belongs to MemoryBlock, so the same declaration finds nothing on a SampleVOK.
  EXPECT_EQ(load(sample.get(), "Constructor(bytes as Integer)"), nullptr);
  EXPECT_EQ(load(block.get(), nullptr), nullptr);
}

TEST_F(ObjectsTest, ARaisingConstructorOutsideTheGuardLeavesItsExceptionPending) {
  Load(With([](Settings& s) { s.memoryBlockConstructorRaises = true; }));
  REALobject block = NewInstance("MemoryBlock");
  auto constructor = reinterpret_cast<MemoryBlockConstructorProc>(
      Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod")(block, "Constructor(bytes as Integer)"));
  ASSERT_NE(constructor, nullptr);
  // The call returns normally: a raise marks the exception as pending and does not unwind the
  // caller. The plug-in has to notice it, and the block stays as it was before the constructor.
  constructor(block, 16);
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(block), 0);
  EXPECT_EQ(Entry<memoryBlockGetPtrProc>("memoryBlockGetPtr")(block), nullptr);
  // The failed block is still the plug-in's to release. The pending exception does not depend on
  // it and outlives it.
  Unlock(block);
  ASSERT_TRUE(host().exceptionPending());
  ObjectRef exception = host().takeException();
  const xhost::ExceptionInfo info = host().exceptionInfo(exception.get());
  EXPECT_EQ(info.className, "OutOfMemoryException");
  EXPECT_EQ(info.message, "host refused the block");
  exception = ObjectRef();
  ExpectCleanLedger();
}

// Carries the fixture into the guarded function and the block back out through the guard's single
// data pointer.
struct Work {
  ObjectsTest* test;
  REALobject block;
};

TEST_F(ObjectsTest, ARaisingConstructorInsideTheGuardIsCaught) {
  Load(With([](Settings& s) { s.memoryBlockConstructorRaises = true; }));
  Work work{this, nullptr};
  REALobject caught = Entry<PluginCallFunctionWithExceptionHandlerProc>("PluginCallFunctionWithExceptionHandler")(
      [](void* data) {
        auto* w = static_cast<Work*>(data);
        // The block is stored before its constructor can raise, so the test still has the handle
        // and can release it after the guard returns.
        w->block = w->test->NewInstance("MemoryBlock");
        auto constructor = reinterpret_cast<MemoryBlockConstructorProc>(
            w->test->Entry<REALLoadObjectMethodProc>("REALLoadObjectMethod")(w->block, "Constructor(bytes as Integer)"));
        constructor(w->block, 32);
      },
      &work);
  ASSERT_NE(caught, nullptr);
  // The guard hands the exception over as its result, so it must not be pending as well.
  EXPECT_FALSE(host().exceptionPending());
  EXPECT_EQ(host().exceptionInfo(caught).className, "OutOfMemoryException");
  EXPECT_EQ(Entry<memoryBlockGetSizeProc>("memoryBlockGetSize")(work.block), 0);
  Unlock(caught);
  // The guard releases nothing that the function made. The caught exception and the half-made
  // block are two separate references, and both must go for the ledger to be clean.
  Unlock(work.block);
  ExpectCleanLedger();
}

}  // namespace
