// MyREALRegisterClass with records the tests build: the order of its steps,
// every class-level message, the offset check, rounding and the stamp.
#include <cstring>

#include "core_test.h"

namespace {

using xhost::Host;

// Fixture for the registration tests: each one loads the probe at a chosen host version, builds a
// record that is valid except for what it probes, and compares the host's whole log with the exact
// lines expected. RegisterClass takes the full path, which also rewrites the record in place
// (version, data size, flags), while CheckClass runs the checks alone. Loading comes first,
// because the host whose log is read comes from LoadProbeAt.
class ClassRegistration : public CoreProbeTest {
 protected:
  // The probe entry takes the record as const, so a case that only looks at messages can hand in a
  // local record and needs no cleanup of rewritten fields.
  void CheckClass(const REALclassDefinition* record) {
    Probe<ProbeCheckClassProc>("ProbeCheckClass")(record);
  }
};

// A method record with nothing to report: function and declaration are set and the flags are 0x4.
// Tests then spoil one field, or pass nil as the declaration, so that a log line can be traced to
// that one change.
REALmethodDefinition Method(const char* declaration, uint32_t flags = kREALConsoleSafe) {
  return {.function = kSomeFunction, .declaration = declaration, .mFlags = flags};
}

// Getter and setter are ordinary functions here, so the offset check stays out of play until a
// test swaps in kREALDirectAccess. The default flags 0x6 already hold the console-safe bit 0x4.
REALproperty Property(const char* name, uint32_t flags = 0x6) {
  return {.name = name, .type = "double", .flags = flags, .getter = kSomeFunction, .setter = kSomeFunction};
}

TEST_F(ClassRegistration, WithoutPartNameWritesOneLineAndLeavesTheRecord) {
  Host& host = LoadProbeAt(2013.04);
  // The nil name must be set before RegisterClass runs, since registration is what looks at it.
  Probe<ProbeSetPartNameProc>("ProbeSetPartName")(nullptr);
  // Each field would betray a step that ran too early: version 13 would log a mismatch with 15,
  // data size 24 would become 32, and both the alias bit and the method's 0x308 would be rewritten
  // to 0x4.
  REALclassDefinition* record = KeepOne(REALclassDefinition{.version = 13,
                                                            .name = "Lonely",
                                                            .dataSize = 24,
                                                            .methods = KeepOne(Method("M()", 0x308)),
                                                            .methodCount = 1,
                                                            .mFlags = kREALConsoleSafeAlias});
  // The snapshot has to be taken before the call, because registration works on the caller's own
  // record and not on a copy.
  const REALclassDefinition before = *record;
  RegisterClass(record);
  EXPECT_EQ(host.logLines(), Lines{"Error: gpartname is nil!? Lonely"});
  EXPECT_EQ(host.findClass("Lonely"), nullptr);
  EXPECT_EQ(host.classes().size(), 4u);
  EXPECT_EQ(std::memcmp(record, &before, sizeof before), 0);
  // memcmp above covers only the class record itself; the method array lies behind a pointer, so
  // its flags need a check of their own.
  EXPECT_EQ(record->methods[0].mFlags, 0x308u);
}

// Every class-level fault at once, in the order of the checks; the class is
// registered all the same.
TEST_F(ClassRegistration, WritesTheClassChecksInOrder) {
  Host& host = LoadProbeAt(2013.04);
  // Tables break the count rule in both directions: a nil array with a non-zero count, or an array
  // that is present with count 0. The two values above 32 bits show that messages print the low
  // half: 0x1'0000'0007 is reported as 7 and 0x1'0000'0002 as 2.
  REALclassDefinition* record = KeepOne(REALclassDefinition{
      .version = 13,
      .name = "Faulty",
      .superName = "CGRectVOK",
      .dataSize = 8,
      .forSystemUse = 0x1'0000'0007,
      .properties = nullptr,
      .propertyCount = 0x1'0000'0002,
      .methods = KeepOne(Method("M()")),
      .methodCount = 0,
      .events = nullptr,
      .eventCount = 1,
      .eventInstances = KeepOne(REALeventInstance{}),
      .eventInstanceCount = 0,
      .attributes = nullptr,
      .attributeCount = 2,
      .constants = nullptr,
      .constantCount = 2,
      .mFlags = kREALConsoleSafe,
      .sharedProperties = nullptr,
      .sharedPropertyCount = 1,
      .sharedMethods = KeepOne(Method("S()")),
      .sharedMethodCount = 0,
      .delegates = nullptr,
      .delegateCount = 1,
      .enums = KeepOne(REALenum{}),
      .enumCount = 0,
  });
  RegisterClass(record);
  // The order differs from the field order of the record: attributeCount comes after the shared
  // tables, and the superclass warning follows all the count lines. It prints 8, the size as
  // written, although the record ends at 16, so the checks must run before rounding. The nil
  // constants table is still walked by its count of 2, giving one line per index.
  EXPECT_EQ(host.logLines(),
            (Lines{
                "Error: The class Faulty has the wrong kCurrentREALControlVersion: 13 vs. 15",
                "Error: The class Faulty has the wrong forSystemUse value: 7",
                "Error: The class Faulty has the wrong propertyCount value: 2",
                "Error: The class Faulty has the wrong methodCount value: 0",
                "Error: The class Faulty has the wrong eventCount value: 1",
                "Error: The class Faulty has the wrong eventInstanceCount value: 0",
                "Error: The class Faulty has the wrong constantCount value: 2",
                "Error: The class Faulty has the wrong sharedPropertyCounttionCount value: 1",
                "Error: The class Faulty has the wrong sharedMethodCount value: 0",
                "Error: The class Faulty has the wrong attributeCount value: 2",
                "Error: The class Faulty has the wrong delegateCount value: 1",
                "Error: The class Faulty has the wrong enumCount value: 0",
                "Error: The class extension Faulty has wrong attributes: 2",
                "Warning: The subclass Faulty of CGRectVOK has data size: 8",
                "Error: Constant Faulty.0 is NULL.",
                "Error: Constant Faulty.1 is NULL.",
            }));
  // The host answers with the very pointer it was given, so a registered record has to outlive the
  // call; that is why it comes from KeepOne and is not a local.
  EXPECT_EQ(host.findClass("Faulty"), record);
  EXPECT_EQ(record->version, 13u);
  EXPECT_EQ(record->dataSize, 16);
}

// One fault per table, to show the order: class attributes, methods,
// properties, constants, events, shared methods, shared properties.
TEST_F(ClassRegistration, ChecksTheTablesInOrder) {
  Host& host = LoadProbeAt(2013.04);
  // This fault and the ones below sit in different tables, one fault each, so the position of a
  // line in the log shows when its table was visited.
  REALmethodDefinition noFunction = Method("M()");
  noFunction.function = nullptr;
  REALproperty noGetter = Property("P");
  noGetter.getter = nullptr;
  REALproperty noType = Property("S");
  noType.type = nullptr;
  REALclassDefinition* record = KeepOne(REALclassDefinition{
      .version = kCurrentREALControlVersion,
      .name = "Members",
      .dataSize = 16,
      .properties = KeepOne(noGetter),
      .propertyCount = 1,
      .methods = KeepOne(noFunction),
      .methodCount = 1,
      .events = KeepOne(REALevent{}),
      .eventCount = 1,
      .attributes = KeepOne(REALattribute{.name = nullptr, .value = "v"}),
      .attributeCount = 1,
      .constants = KeepOne(REALconstant{}),
      .constantCount = 1,
      .mFlags = kREALConsoleSafe,
      .sharedProperties = KeepOne(noType),
      .sharedPropertyCount = 1,
      .sharedMethods = KeepOne(Method(nullptr)),
      .sharedMethodCount = 1,
  });
  RegisterClass(record);
  // An entry is named by its own text where that is present (M(), P) and by its index where the
  // declaration is nil. A property with nil type is shown by index too, even though its name S is
  // set.
  EXPECT_EQ(host.logLines(), (Lines{
                                 "Error: .Members has an attribute without name! Index: 0",
                                 "Error: The method Members.M() has nil function.",
                                 "Error: The property Members.P has nil getter.",
                                 "Error: The constant Members.0 has nil declaration.",
                                 "Error: The event Members.0 has nil declaration.",
                                 "Error: The method Members.0 has nil declaration.",
                                 "Error: The property Members.0 has nil type.",
                             }));
}

TEST_F(ClassRegistration, ANamelessClassIsReportedOnce) {
  Host& host = LoadProbeAt(2013.04);
  // PlainClass supplies the rest of the record, so the missing name is the only fault, and the log
  // must hold that one line and no follow-up built from a nil name.
  CheckClass(KeepOne(PlainClass(nullptr)));
  EXPECT_EQ(host.logLines(), Lines{"Error: A class without name."});
}

// The limits are inclusive and differ by table: 2000 constants and 1000 methods pass, one more of
// either is reported. Repeating one identical entry is enough, since duplicate declarations draw
// no message.
TEST_F(ClassRegistration, CountRuleLimits) {
  Host& host = LoadProbeAt(2013.04);
  const REALconstant constant{.declaration = "kC = 1"};
  const REALmethodDefinition method = Method("M()");
  struct Case {
    const char* label;
    REALconstant* constants;
    uint64_t constantCount;
    REALmethodDefinition* methods;
    uint64_t methodCount;
    Lines expected;
  };
  // The last case shows that a wrong count does not stop the walk: nil methods with count 3 give
  // the count line and then one line for each of the indexes 0, 1 and 2.
  const Case cases[] = {
      {"1500 constants", KeepRepeated(constant, 1500), 1500, nullptr, 0, {}},
      {"2000 constants", KeepRepeated(constant, 2000), 2000, nullptr, 0, {}},
      {"2001 constants",
       KeepRepeated(constant, 2001),
       2001,
       nullptr,
       0,
       {"Error: The class T has the wrong constantCount value: 2001"}},
      {"1000 methods", nullptr, 0, KeepRepeated(method, 1000), 1000, {}},
      {"1001 methods",
       nullptr,
       0,
       KeepRepeated(method, 1001),
       1001,
       {"Error: The class T has the wrong methodCount value: 1001"}},
      {"nil methods, count 3",
       nullptr,
       0,
       nullptr,
       3,
       {"Error: The class T has the wrong methodCount value: 3", "Error: method T.0 is NULL.",
        "Error: method T.1 is NULL.", "Error: method T.2 is NULL."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    REALclassDefinition record = PlainClass("T");
    record.constants = c.constants;
    record.constantCount = c.constantCount;
    record.methods = c.methods;
    record.methodCount = c.methodCount;
    // All cases share one host, so lines left from the previous case would otherwise be compared
    // as well.
    host.clearLog();
    CheckClass(&record);
    EXPECT_EQ(host.logLines(), c.expected);
  }
}

TEST_F(ClassRegistration, Events) {
  Host& host = LoadProbeAt(2013.04);
  struct Case {
    const char* label;
    REALevent* events;
    uint64_t count;
    Lines expected;
  };
  // With a nil declaration the first line falls back to the index 0, while the attribute line
  // prints (null) in its place. In the second case Quiet() stays silent and only Fired() is named.
  // With count 0 the entry is never visited, so its nil declaration adds no line.
  const Case cases[] = {
      {"nil declaration, attribute count without array",
       KeepOne(REALevent{.attributeCount = 3}),
       1,
       {"Error: The event T.0 has nil declaration.",
        "Error: The event T.(null) has the wrong attributeCount value: 3"}},
      {"attribute without value",
       Keep(std::vector<REALevent>{{.declaration = "Quiet()"},
                                   {.declaration = "Fired()",
                                    .attributeCount = 1,
                                    .attributes = KeepOne(REALattribute{.name = "a"})}}),
       2,
       {"Error: T.Fired() has an attribute without value! Name: a Index: 0"}},
      {"present with count 0",
       KeepOne(REALevent{}),
       0,
       {"Error: The class T has the wrong eventCount value: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    REALclassDefinition record = PlainClass("T");
    record.events = c.events;
    record.eventCount = c.count;
    host.clearLog();
    CheckClass(&record);
    EXPECT_EQ(host.logLines(), c.expected);
  }
}

TEST_F(ClassRegistration, SuperclassWarning) {
  Host& host = LoadProbeAt(2013.04);
  struct Case {
    const char* superName;
    int64_t dataSize;
    bool warned;
  };
  // The warning needs both a superclass name containing VOK, in any position but in capitals, and
  // a data size other than 0. CGRectvok with 8 and CGRectVOK with 0 therefore stay silent, and a
  // nil superclass is accepted.
  const Case cases[] = {
      {"CGRectVOK", 8, true},  {"MyVOKBase", 24, true}, {"CGRect", 8, false},
      {"CGRectVOK", 0, false}, {"CGRectvok", 8, false}, {nullptr, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.superName ? c.superName : "(nil)") + " " + std::to_string(c.dataSize));
    REALclassDefinition record = PlainClass("Sub", c.dataSize);
    record.superName = c.superName;
    host.clearLog();
    CheckClass(&record);
    // Only the chosen arm is evaluated, so std::string is never built from the nil superName; a
    // nil row must keep warned false.
    const Lines expected = c.warned ? Lines{"Warning: The subclass Sub of " + std::string(c.superName) +
                                            " has data size: " + std::to_string(c.dataSize)}
                                    : Lines{};
    EXPECT_EQ(host.logLines(), expected);
  }
}

// Direct-access properties must fit the data size as written, before it is
// rounded; the offset is the low 32 bits of the parameter, signed.
TEST_F(ClassRegistration, OffsetCheck) {
  Host& host = LoadProbeAt(2013.04);
  struct Case {
    const char* label;
    bool directGetter;
    bool directSetter;
    int64_t param;
    int64_t dataSize;
    Lines expected;
  };
  // Four bytes must remain behind the offset: 12 + 4 = 16 fits in 16, 13 + 4 = 17 does not, but
  // fits in 17. Direct access on either side is enough to trigger the check, and using it on both
  // still gives one line. 0x7'0000'000C counts as 12, and -4 passes. The largest offset guards the
  // arithmetic: adding 4 in signed 32 bits would overflow.
  const Case cases[] = {
      {"12 in 16 fits", true, true, 12, 16, {}},
      {"13 in 16", true, true, 13, 16, {"Error: Offset for variable too big: T.x 13 16"}},
      {"13 in 16, setter only", false, true, 13, 16, {"Error: Offset for variable too big: T.x 13 16"}},
      {"13 in 16, getter only", true, false, 13, 16, {"Error: Offset for variable too big: T.x 13 16"}},
      {"13 without direct access", false, false, 13, 16, {}},
      {"13 in 17, before rounding", true, true, 13, 17, {}},
      {"low 32 bits of the parameter", true, true, int64_t{0x7'0000'000C}, 16, {}},
      {"negative offset", true, true, -4, 16, {}},
      {"largest offset",
       true,
       true,
       0x7FFF'FFFF,
       16,
       {"Error: Offset for variable too big: T.x 2147483647 16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    REALproperty property = Property("x");
    if (c.directGetter) property.getter = kREALDirectAccess;
    if (c.directSetter) property.setter = kREALDirectAccess;
    property.param = c.param;
    REALclassDefinition* record = KeepOne(PlainClass("T", c.dataSize));
    record->properties = KeepOne(property);
    record->propertyCount = 1;
    // A direct-access shared property is not the instance's: never checked.
    REALproperty shared = Property("s");
    // The offset 1000 lies far beyond every data size in the table, so checking this property
    // would add a line to each case.
    shared.getter = kREALDirectAccess;
    shared.param = 1000;
    record->sharedProperties = KeepOne(shared);
    record->sharedPropertyCount = 1;
    host.clearLog();
    // Every case registers the name T again on the same host. That logs nothing by itself, so the
    // expected lines come from the offset alone.
    RegisterClass(record);
    EXPECT_EQ(host.logLines(), c.expected);
  }
}

TEST_F(ClassRegistration, RoundsTheDataSizeUpToSixteen) {
  // The results match adding 15 and clearing the low four bits: 17 gives 32 and 48 stays 48, while
  // -5 becomes 10 and then 0, and -16 becomes -1 and then -16 again.
  Host& host = LoadProbeAt(2013.04);
  // A negative size goes up to the next multiple too, not past zero.
  const std::pair<int64_t, int64_t> cases[] = {{24, 32}, {48, 48}, {17, 32}, {0, 0},
                                               {16, 16}, {1, 16},  {-5, 0},  {-16, -16}};
  for (auto [written, registered] : cases) {
    SCOPED_TRACE(written);
    const std::string name = "Size" + std::to_string(written);
    // The name is local to this pass of the loop while the record keeps only a pointer to its
    // characters, so the string is kept as well. A distinct name per size lets findClass return
    // this case's record.
    RegisterClass(KeepOne(PlainClass(KeepOne(name)->c_str(), written)));
    const REALclassDefinition* record = host.findClass(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dataSize, registered);
  }
  EXPECT_EQ(host.logLines(), Lines{});
}

// The host fills forSystemUse at registration, so a second registration of
// the same record meets both the stamped version and the host's value.
TEST_F(ClassRegistration, StampsTheVersionAndReportsASecondRegistration) {
  // The host version decides the stamp: at 2013.0 the record ends with version 11.
  Host& host = LoadProbeAt(2013.0);
  REALclassDefinition* record = KeepOne(PlainClass("Twice", 24));
  record->mFlags = kREALConsoleSafeAlias;
  RegisterClass(record);
  EXPECT_EQ(host.logLines(), Lines{});
  EXPECT_EQ(record->version, 11u);
  EXPECT_EQ(record->forSystemUse, kREALObjectHeaderSize);
  EXPECT_EQ(record->mFlags, kREALConsoleSafe);

  RegisterClass(record);
  // The checks compare with the constant 15 and not with the version stamped for this host, so the
  // stamped 11 is reported. The flags, size and stamp below come out unchanged, since 0x4 is
  // already in its final form and 32 is already a multiple of 16.
  EXPECT_EQ(host.logLines(),
            (Lines{"Error: The class Twice has the wrong kCurrentREALControlVersion: 11 vs. 15",
                   "Error: The class Twice has the wrong forSystemUse value: 48"}));
  EXPECT_EQ(record->mFlags, kREALConsoleSafe);
  EXPECT_EQ(record->dataSize, 32);
  EXPECT_EQ(record->version, 11u);
}

TEST_F(ClassRegistration, AdaptsClassAndMemberFlagsToTheHost) {
  struct Case {
    double host;
    uint32_t classFlags;
  };
  // The class flags depend on the host, with 0x4 kept at 2010.029 and 0 left at 2009.0, whereas
  // the member flags come out the same on both.
  for (const Case c : {Case{2010.029, kREALConsoleSafe}, Case{2009.0, 0}}) {
    SCOPED_TRACE(c.host);
    Host& host = LoadProbeAt(c.host);
    REALclassDefinition* record = KeepOne(PlainClass("Flags"));
    record->mFlags = kREALConsoleSafeAlias;
    record->methods = KeepOne(Method("M()", 0x308));
    record->methodCount = 1;
    record->sharedMethods = KeepOne(Method("S()", 0x318));
    record->sharedMethodCount = 1;
    record->properties = KeepOne(Property("P", 0x40006));
    record->propertyCount = 1;
    record->sharedProperties = KeepOne(Property("Q", 0x30C));
    record->sharedPropertyCount = 1;
    RegisterClass(record);
    EXPECT_EQ(host.findClass("Flags"), record);
    EXPECT_EQ(record->mFlags, c.classFlags);
    EXPECT_EQ(record->methods[0].mFlags, 0x4u);
    // Only the legacy console bits are exchanged: 0x318 without 0x308 leaves the module method bit
    // 0x10, and adding 0x4 gives 0x14.
    EXPECT_EQ(record->sharedMethods[0].mFlags, 0x14u);
    // The alias bit 0x40000 is dropped from 0x40006, and the remaining 0x6 already contains 0x4,
    // so the other bit survives untouched.
    EXPECT_EQ(record->properties[0].flags, 0x6u);
    EXPECT_EQ(record->sharedProperties[0].flags, 0x4u);
  }
}

}  // namespace
