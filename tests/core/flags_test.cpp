// The flag rule by host version, FixFlags over whole tables, and the
// console-safety diagnostics of classes and modules.
#include <limits>

#include "core_test.h"

namespace {

using xhost::Host;

// Applies the flag rule to single values and, through the fix calls and registration, to whole
// records. The probe's host version is state that outlives a call: Rule sets it just before
// applying the rule, so the probe must be loaded first and the last version set stays in force.
class Flags : public CoreProbeTest {
 protected:
  uint32_t Rule(double host, uint32_t flags) {
    Probe<ProbeSetHostVersionProc>("ProbeSetHostVersion")(host);
    return Probe<ProbeApplyFlagRuleProc>("ProbeApplyFlagRule")(flags);
  }
};

// Each range is probed at both ends.
struct HostRange {
  const char* label;
  double first;
  double last;
};
// The ends 2010.0289 and 2020.0199 lie just under the next range's start, so both sides of each
// threshold are tried: 0x40000 gives 0 at 2010.0289 but 0x4 at 2010.029.
constexpr HostRange kOld{"below 2010.029", 0.0, 2010.0289};
constexpr HostRange kMiddle{"from 2010.029 below 2020.02", 2010.029, 2020.0199};
constexpr HostRange kNew{"2020.02 or later", 2020.02, 3000.0};

TEST_F(Flags, Rule) {
  LoadProbeAt(2024.0);
  // Below 2020.02 the combination 0x308 is taken out and 0x4 put in while other bits stay, so
  // 0x318 becomes 0x14; from 2020.02 on it is left alone. 0x40000 is removed in all three ranges,
  // and 0x4 takes its place except below 2010.029.
  struct Case {
    HostRange hosts;
    uint32_t in;
    uint32_t out;
  };
  // clang-format off
  const Case cases[] = {
      {kMiddle, 0x30C,   0x4},
      {kMiddle, 0x308,   0x4},
      {kMiddle, 0x708,   0x708},  // 0x400 is set: not the legacy combination
      {kMiddle, 0x318,   0x14},
      {kNew,    0x308,   0x308},
      {kNew,    0x30C,   0x30C},
      {kMiddle, 0x40006, 0x6},
      {kMiddle, 0x40000, 0x4},
      {kNew,    0x40000, 0x4},
      {kOld,    0x40000, 0},
      {kOld,    0x40308, 0x4},
      {kOld,    0x308,   0x4},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (double host : {c.hosts.first, c.hosts.last}) {
      SCOPED_TRACE(::testing::Message()
                   << c.hosts.label << " at " << host << ", flags 0x" << std::hex << c.in);
      // The result goes in a second time and must come out the same: 0x318 gives 0x14, and 0x14
      // gives 0x14 again.
      const uint32_t once = Rule(host, c.in);
      EXPECT_EQ(once, c.out);
      EXPECT_EQ(Rule(host, once), once) << "not idempotent";
    }
  }
}

// None of these values has 0x40000 or the full 0x308, so neither part of the rule applies. The
// globals module and its factories carry 0x4, 0x14 and 0x26.
TEST_F(Flags, PlugInFlagsPassUnchangedOnEveryHost) {
  LoadProbeAt(2024.0);
  for (double host : {0.0, 2010.0289, 2010.029, 2013.04, 2020.0199, 2020.02, 3000.0}) {
    for (uint32_t flags : {0x4u, 0x6u, 0x26u, 0x14u}) {
      SCOPED_TRACE(::testing::Message() << host << " 0x" << std::hex << flags);
      EXPECT_EQ(Rule(host, flags), flags);
    }
  }
}

TEST_F(Flags, FixFlagsAppliesTheRuleToTheCountedRecords) {
  LoadProbeAt(2013.04);
  auto fixMethods = Probe<ProbeFixMethodFlagsProc>("ProbeFixMethodFlags");
  auto fixProperties = Probe<ProbeFixPropertyFlagsProc>("ProbeFixPropertyFlags");
  // The count is signed, and zero or negative counts must change nothing. Taken as unsigned, -1
  // would be a huge number and run off the arrays.
  for (int64_t count : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(), int64_t{2}}) {
    SCOPED_TRACE(count);
    // Rebuilt in each pass because the fix writes into the records. The third entry lies beyond
    // count 2: its 0x30C would become 0x4 on this host if it were touched.
    REALmethodDefinition methods[] = {{.mFlags = 0x308}, {.mFlags = 0x40000}, {.mFlags = 0x30C}};
    REALproperty properties[] = {{.flags = 0x318}, {.flags = 0x40006}, {.flags = 0x308}};
    fixMethods(methods, count);
    fixProperties(properties, count);
    const bool fixed = count > 0;
    EXPECT_EQ(methods[0].mFlags, fixed ? 0x4u : 0x308u);
    EXPECT_EQ(methods[1].mFlags, fixed ? 0x4u : 0x40000u);
    EXPECT_EQ(methods[2].mFlags, 0x30Cu);
    EXPECT_EQ(properties[0].flags, fixed ? 0x14u : 0x318u);
    EXPECT_EQ(properties[1].flags, fixed ? 0x6u : 0x40006u);
    EXPECT_EQ(properties[2].flags, 0x308u);
  }
  // Null tables with a count of 3 must be passed over; returning without a crash is the whole
  // check.
  fixMethods(nullptr, 3);
  fixProperties(nullptr, 3);
}

// ---------------------------------------------------------------------------
// Console-safety diagnostics.

REALmethodDefinition Method(const char* declaration, uint32_t flags) {
  return {.function = kSomeFunction, .declaration = declaration, .mFlags = flags};
}

REALproperty Property(const char* name, uint32_t flags) {
  return {.name = name, .type = "Boolean", .flags = flags, .getter = kSomeFunction};
}

TEST_F(Flags, ConsoleSafeMethodsInAnUnsafeClass) {
  Host& host = LoadProbeAt(2024.0);
  // A method is reported when it has 0x4 and none of 0x8, 0x100 and 0x400, so 0x4 gives a line and
  // 0xC does not. 0x308 has no 0x4 at all.
  const std::pair<uint32_t, bool> cases[] = {{0x4, true},    {0x6, true},    {0x40004, true}, {0xC, false},
                                             {0x104, false}, {0x404, false}, {0, false},      {0x308, false}};
  for (auto [flags, reported] : cases) {
    SCOPED_TRACE(::testing::Message() << "0x" << std::hex << flags);
    REALclassDefinition* record = KeepOne(PlainClass("Unsafe"));
    record->mFlags = 0x8;
    record->methods = KeepOne(Method("M()", flags));
    record->methodCount = 1;
    host.clearLog();
    RegisterClass(record);
    const Lines expected =
        reported ? Lines{"VOK Debug: Console-safe method in console-unsafe class:  Unsafe, M()"} : Lines{};
    EXPECT_EQ(host.logLines(), expected);
  }
}

// Every bit but console-safe makes a class unsafe, one bit at a time.
TEST_F(Flags, EveryBitButConsoleSafeMakesAClassUnsafe) {
  Host& host = LoadProbeAt(2024.0);
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t flags = uint32_t{1} << bit;
    // Bit 2 is the safe flag itself and is left out; the other 31 bits must each produce the line.
    if (flags == kREALConsoleSafe) continue;
    SCOPED_TRACE(::testing::Message() << "0x" << std::hex << flags);
    REALclassDefinition* record = KeepOne(PlainClass("Unsafe"));
    record->mFlags = flags;
    record->methods = KeepOne(Method("M()", kREALConsoleSafe));
    record->methodCount = 1;
    host.clearLog();
    RegisterClass(record);
    EXPECT_EQ(host.logLines(), Lines{"VOK Debug: Console-safe method in console-unsafe class:  Unsafe, M()"});
  }
}

// An unsafe class whose tables are nil but counted: the count rule reports
// them, the console-safety scan reads none of them.
TEST_F(Flags, NilTablesWithCountsInAnUnsafeClassAreNotRead) {
  Host& host = LoadProbeAt(2024.0);
  REALclassDefinition* record = KeepOne(PlainClass("Unsafe"));
  record->mFlags = 0x8;
  record->methodCount = 3;
  record->sharedMethodCount = 3;
  record->propertyCount = 3;
  record->sharedPropertyCount = 3;
  host.clearLog();
  RegisterClass(record);
  // The count rule may write lines of its own, so the log is searched for the console-safety text
  // instead of being compared whole.
  for (const std::string& line : host.logLines())
    EXPECT_EQ(line.find("Console-safe"), std::string::npos) << line;
}

// Tables in order, the hidden switch exempt by its exact name, and the flags
// read as written: 0x40000 makes the class unsafe before the rule clears it.
TEST_F(Flags, ConsoleSafetyTablesInOrder) {
  Host& host = LoadProbeAt(2024.0);
  REALclassDefinition* record = KeepOne(PlainClass("Unsafe"));
  record->mFlags = kREALConsoleSafeAlias;
  record->methods = Keep(std::vector{Method("M()", 0x4), Method("Legacy()", 0x308)});
  record->methodCount = 2;
  record->sharedMethods = KeepOne(Method("S()", 0x4));
  record->sharedMethodCount = 1;
  record->properties = KeepOne(Property("P", 0x6));
  record->propertyCount = 1;
  // The names differ in the case of one letter: Debugging is passed over, debugging is reported.
  record->sharedProperties = Keep(std::vector{Property("Debugging", 0x26), Property("debugging", 0x26)});
  record->sharedPropertyCount = 2;
  RegisterClass(record);
  EXPECT_EQ(host.logLines(),
            (Lines{
                "VOK Debug: Console-safe method in console-unsafe class:  Unsafe, M()",
                "VOK Debug: Console-safe shared method in console-unsafe class:  Unsafe, S()",
                "VOK Debug: Console-safe property in console-unsafe class:  Unsafe, P",
                "VOK Debug: Console-safe shared property in console-unsafe class:  Unsafe, debugging",
            }));
  // Registration writes the corrected flags back into the record, so 0x40000 has become 0x4.
  EXPECT_EQ(record->mFlags, kREALConsoleSafe);
}

TEST_F(Flags, NoConsoleSafetyLinesForASafeClass) {
  Host& host = LoadProbeAt(2024.0);
  // A class with flags 0 counts as safe, just like 0x4. The members' own flags do not matter then,
  // not even the 0x8 of B().
  for (uint32_t classFlags : {0u, 0x4u}) {
    SCOPED_TRACE(classFlags);
    REALclassDefinition* record = KeepOne(PlainClass("Safe"));
    record->mFlags = classFlags;
    record->methods = Keep(std::vector{Method("A()", 0x4), Method("B()", 0x8)});
    record->methodCount = 2;
    record->sharedMethods = KeepOne(Method("S()", 0x6));
    record->sharedMethodCount = 1;
    record->properties = KeepOne(Property("P", 0x6));
    record->propertyCount = 1;
    record->sharedProperties = KeepOne(Property("debugging", 0x26));
    record->sharedPropertyCount = 1;
    host.clearLog();
    RegisterClass(record);
    EXPECT_EQ(host.logLines(), Lines{});
  }
}

TEST_F(Flags, ConsoleSafetyOfAModule) {
  Host& host = LoadProbeAt(2024.0);
  auto report = Probe<ProbeReportModuleConsoleSafetyProc>("ProbeReportModuleConsoleSafety");
  // Once the module is unsafe, F() is reported for its 0x4, while G() also has 0x8 and is not. The
  // name Debugging is not exempt here, unlike among a class's shared properties.
  REALmoduleDefinition module{
      .name = "Mod",
      .methods = Keep(std::vector{Method("F()", 0x14), Method("G()", 0x1C)}),
      .methodCount = 2,
      .properties = KeepOne(Property("Debugging", 0x26)),
      .propertyCount = 1,
  };
  for (uint32_t flags : {0u, 0x4u}) {
    module.flags = flags;
    report(&module);
  }
  EXPECT_EQ(host.logLines(), Lines{});
  module.flags = 0x8;
  report(&module);
  EXPECT_EQ(host.logLines(),
            (Lines{"VOK Debug: Console-safe method in console-unsafe module:  Mod, F()",
                   "VOK Debug: Console-safe property in console-unsafe module:  Mod, Debugging"}));
}

}  // namespace
