// The table checks, the attribute rule, the module checks and the global
// method checks, each a table of labelled cases.
#include "core_test.h"

namespace {

using xhost::Host;

// Runs one table check at a time under the owner name O and returns the lines it logged. The
// helpers clear the log before the call, so an expected list is the complete output in its order,
// and an extra or missing line fails the case. The probe must be loaded first. Pointer and count
// are passed separately, so a case can give a table that disagrees with its count, such as nullptr
// with 3.
class DefinitionChecks : public CoreProbeTest {
 protected:
  Lines CheckMethods(const REALmethodDefinition* methods, uint64_t count) {
    host().clearLog();
    Probe<ProbeCheckMethodsProc>("ProbeCheckMethods")("O", methods, count);
    return host().logLines();
  }
  Lines CheckProperties(const REALproperty* properties, uint64_t count) {
    host().clearLog();
    Probe<ProbeCheckPropertiesProc>("ProbeCheckProperties")("O", properties, count);
    return host().logLines();
  }
  Lines CheckConstants(const REALconstant* constants, uint64_t count) {
    host().clearLog();
    Probe<ProbeCheckConstantsProc>("ProbeCheckConstants")("O", constants, count);
    return host().logLines();
  }
};

// A record that passes the method check, so a case that alters one field sees the lines for that
// field alone. The declaration is stored as given, nullptr included, which the Module test uses to
// get a nil declaration.
REALmethodDefinition Method(const char* declaration) {
  return {.function = kSomeFunction, .declaration = declaration, .mFlags = kREALConsoleSafe};
}

// Passes the property check as it stands. The fields left out are zero, so there is no editor,
// enumeration or attribute, and the missing setter is not reported.
REALproperty Property(const char* name) {
  return {.name = name, .type = "double", .flags = 0x6, .getter = kSomeFunction};
}

constexpr REALattribute kGoodAttribute{.name = "n", .value = "v"};

TEST_F(DefinitionChecks, Methods) {
  LoadProbeAt(2013.04);
  // This record keeps its declaration, so its line can name O.M(). The empty one below has neither
  // field: its first line falls back to the index and its second prints (null).
  REALmethodDefinition noFunction = Method("M()");
  noFunction.function = nullptr;
  REALmethodDefinition nothing{};
  struct Case {
    const char* label;
    const REALmethodDefinition* methods;
    uint64_t count;
    Lines expected;
  };
  // A count of 0 logs nothing even when the table holds a faulty record. Two faulty records sit
  // behind a good A() at index 0, so a printed index of 1 is the real position and the good row
  // adds no line.
  const Case cases[] = {
      {"count 0", nullptr, 0, {}},
      {"count 0 with a table", KeepOne(noFunction), 0, {}},
      {"nil table, count 3",
       nullptr,
       3,
       {"Error: method O.0 is NULL.", "Error: method O.1 is NULL.", "Error: method O.2 is NULL."}},
      {"nil function",
       Keep(std::vector{Method("A()"), noFunction}),
       2,
       {"Error: The method O.M() has nil function."}},
      {"nothing at all",
       Keep(std::vector{Method("A()"), nothing}),
       2,
       {"Error: The method O.1 has nil declaration.", "Error: The method O.(null) has nil function."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CheckMethods(c.methods, c.count), c.expected);
  }
}

// The attribute rule, shown on a method: the count line when the pair does
// not fit, then a scan of every counted entry whenever the array is there.
TEST_F(DefinitionChecks, AttributeRule) {
  LoadProbeAt(2013.04);
  // One entry over the limit of 1000, with the fault in the last one: the line for index 1000 can
  // appear only if the scan goes on after the count line and runs to the very end.
  std::vector<REALattribute> manyWithLastBad(1001, kGoodAttribute);
  manyWithLastBad.back().name = nullptr;
  struct Case {
    const char* label;
    REALattribute* attributes;
    uint64_t count;
    Lines expected;
  };
  // An empty attribute gives two lines, and the value line prints (null) for the name that is not
  // there. 0x1'0000'0002 is 4294967298, yet its message shows 2 because the upper half is dropped
  // in printing.
  const Case cases[] = {
      {"none", nullptr, 0, {}},
      {"count 2 without array",
       nullptr,
       2,
       {"Error: The method O.M() has the wrong attributeCount value: 2"}},
      {"array with count 0",
       KeepOne(kGoodAttribute),
       0,
       {"Error: The method O.M() has the wrong attributeCount value: 0"}},
      {"nil name and nil value, name first",
       KeepOne(REALattribute{}),
       1,
       {"Error: O.M() has an attribute without name! Index: 0",
        "Error: O.M() has an attribute without value! Name: (null) Index: 0"}},
      {"nil value",
       Keep(std::vector{kGoodAttribute, REALattribute{.name = "b"}}),
       2,
       {"Error: O.M() has an attribute without value! Name: b Index: 1"}},
      {"1001 good ones",
       KeepRepeated(kGoodAttribute, 1001),
       1001,
       {"Error: The method O.M() has the wrong attributeCount value: 1001"}},
      {"1001, scanned after the count line",
       Keep(manyWithLastBad),
       1001,
       {"Error: The method O.M() has the wrong attributeCount value: 1001",
        "Error: O.M() has an attribute without name! Index: 1000"}},
      {"count printed by its low 32 bits",
       nullptr,
       0x1'0000'0002,
       {"Error: The method O.M() has the wrong attributeCount value: 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    REALmethodDefinition method = Method("M()");
    method.attributes = c.attributes;
    method.attributeCount = c.count;
    EXPECT_EQ(CheckMethods(&method, 1), c.expected);
  }
}

TEST_F(DefinitionChecks, Properties) {
  LoadProbeAt(2013.04);
  // Applies one change to a copy of the good property, so a row's lines come from that change
  // alone. The result is a value; KeepOne then gives it an address that lasts beyond the table's
  // initialisation.
  auto with = [](auto change) {
    REALproperty p = Property("P");
    change(p);
    return p;
  };
  // Static, so that lambdas with an empty capture list can name it. The rows need const_cast
  // because enumEntries points to non-const pointers.
  static const char* const kEntries[] = {"a", "b", "c"};
  struct Case {
    const char* label;
    const REALproperty* properties;
    uint64_t count;
    Lines expected;
  };
  // A nil table with count 4 is silent here, where the method check logs a line per counted entry;
  // the module check reports it through its propertyCount line. Enumeration entries and their
  // count must be both absent or both present, so a count of 2 without entries and entries with
  // count 0 are both reported.
  const Case cases[] = {
      {"count 0", nullptr, 0, {}},
      {"nil table with a count: the count rule's", nullptr, 4, {}},
      {"well formed", KeepOne(Property("P")), 1, {}},
      {"nil getter",
       KeepOne(with([](REALproperty& p) { p.getter = nullptr; })),
       1,
       {"Error: The property O.P has nil getter."}},
      {"editor",
       KeepOne(with([](REALproperty& p) { p.editor = kSomeFunction; })),
       1,
       {"Error: The property O.P has editor."}},
      {"enumeration count without entries",
       KeepOne(with([](REALproperty& p) { p.enumCount = 2; })),
       1,
       {"Error: The property O.P has wrong enumCount: 2"}},
      {"enumeration entries with count 0",
       KeepOne(with([](REALproperty& p) { p.enumEntries = const_cast<const char**>(kEntries); })),
       1,
       {"Error: The property O.P has wrong enumCount: 0"}},
      {"three enumeration entries",
       KeepOne(with([](REALproperty& p) {
         p.enumEntries = const_cast<const char**>(kEntries);
         p.enumCount = 3;
       })),
       1,
       {}},
      // The enumeration count's limit is 1000, as for every table but constants.
      {"1000 enumeration entries",
       KeepOne(with([&](REALproperty& p) {
         // The lambda captures by reference because KeepRepeated is a fixture member. The 1000
         // entries all point to one literal. This count still passes, while the 1001 of the next
         // row is reported although its array really holds that many.
         p.enumEntries = KeepRepeated<const char*>("e", 1000);
         p.enumCount = 1000;
       })),
       1,
       {}},
      {"1001 enumeration entries",
       KeepOne(with([&](REALproperty& p) {
         p.enumEntries = KeepRepeated<const char*>("e", 1001);
         p.enumCount = 1001;
       })),
       1,
       {"Error: The property O.P has wrong enumCount: 1001"}},
      {"attribute count without array",
       KeepOne(with([](REALproperty& p) { p.attributeCount = 3; })),
       1,
       {"Error: The property O.P has attributes: 3"}},
      {"attribute without name",
       KeepOne(with([&](REALproperty& p) {
         // The name is left out and so null, while the value is there, which is why the name line
         // comes without a value line. The inner KeepOne stores the attribute apart from the
         // property that points to it.
         p.attributes = KeepOne(REALattribute{.value = "v"});
         p.attributeCount = 1;
       })),
       1,
       {"Error: O.P has an attribute without name! Index: 0"}},
      // Without a name the index stands in the name line and a null text in the later ones.
      {"every fault, in order",
       Keep(std::vector{Property("A"),
                        REALproperty{.editor = kSomeFunction, .enumCount = 1, .attributeCount = 1}}),
       2,
       {"Error: The property O.1 has nil name.", "Error: The property O.(null) has nil getter.",
        "Error: The property O.1 has nil type.", "Error: The property O.(null) has editor.",
        "Error: The property O.(null) has wrong enumCount: 1",
        "Error: The property O.(null) has attributes: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CheckProperties(c.properties, c.count), c.expected);
  }
}

TEST_F(DefinitionChecks, Constants) {
  LoadProbeAt(2013.04);
  struct Case {
    const char* label;
    const REALconstant* constants;
    uint64_t count;
    Lines expected;
  };
  // Messages use the whole declaration as the constant's name, value part included, as in O.kA =
  // 1. An empty record is named by its index instead. A nil table is reported entry by entry, as
  // for methods.
  const Case cases[] = {
      {"count 0", nullptr, 0, {}},
      {"nil table, count 2", nullptr, 2, {"Error: Constant O.0 is NULL.", "Error: Constant O.1 is NULL."}},
      {"nil declaration",
       Keep(std::vector{REALconstant{.declaration = "kA = 1"}, REALconstant{}}),
       2,
       {"Error: The constant O.1 has nil declaration."}},
      {"attribute count without array",
       KeepOne(REALconstant{.declaration = "kA = 1", .attributeCount = 1}),
       1,
       {"Error: The constant O.kA = 1 has the wrong attributeCount value: 1"}},
      {"attribute without value",
       KeepOne(REALconstant{
           .declaration = "kA = 1", .attributeCount = 1, .attributes = KeepOne(REALattribute{.name = "n"})}),
       1,
       {"Error: O.kA = 1 has an attribute without value! Name: n Index: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CheckConstants(c.constants, c.count), c.expected);
  }
}

TEST_F(DefinitionChecks, Module) {
  Host& host = LoadProbeAt(2013.04);
  auto check = Probe<ProbeCheckModuleProc>("ProbeCheckModule");
  struct Case {
    const char* label;
    REALmoduleDefinition module;
    Lines expected;
  };
  // On this 2013.04 host both 15 and 13 pass as versions, while 12 is reported against 15.
  // Constants have no count rule, so their nil table with count 2 shows up as two NULL lines after
  // the count lines. The initialisers must follow the order of the fields, but the expected lines
  // follow the checker's order: the count rules start with properties, the member tables with
  // methods.
  const Case cases[] = {
      {"written version", {.version = kCurrentREALControlVersion, .name = "M"}, {}},
      {"stamped version", {.version = 13, .name = "M"}, {}},
      {"other version",
       {.version = 12, .name = "M"},
       {"Error: The module M has the wrong kCurrentREALControlVersion: 12 vs. 15"}},
      {"no name", {.version = kCurrentREALControlVersion}, {"Error: A module without name."}},
      {"count rules in order, none for constants",
       {.version = kCurrentREALControlVersion,
        .name = "M",
        .methods = KeepOne(Method("F()")),
        .methodCount = 0,
        .constants = nullptr,
        .constantCount = 2,
        .properties = nullptr,
        .propertyCount = 1,
        .structures = nullptr,
        .structureCount = 1,
        .enums = KeepOne(REALenum{}),
        .enumCount = 0,
        .attributes = nullptr,
        .attributeCount = 2,
        .delegates = nullptr,
        .delegateCount = 1},
       {"Error: The module M has the wrong propertyCount value: 1",
        "Error: The module M has the wrong methodCount value: 0",
        "Error: The module M has the wrong structureCount value: 1",
        "Error: The module M has the wrong enumCount value: 0",
        "Error: The module M has the wrong attributeCount value: 2",
        "Error: The module M has the wrong delegateCount value: 1", "Error: Constant M.0 is NULL.",
        "Error: Constant M.1 is NULL."}},
      {"member tables: methods, properties, constants",
       {.version = kCurrentREALControlVersion,
        .name = "M",
        .methods = KeepOne(Method(nullptr)),
        .methodCount = 1,
        .constants = KeepOne(REALconstant{}),
        .constantCount = 1,
        .properties = KeepOne(REALproperty{.name = "P", .type = "Boolean"}),
        .propertyCount = 1},
       {"Error: The method M.0 has nil declaration.", "Error: The property M.P has nil getter.",
        "Error: The constant M.0 has nil declaration."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host.clearLog();
    check(&c.module);
    EXPECT_EQ(host.logLines(), c.expected);
  }
}

TEST_F(DefinitionChecks, GlobalMethod) {
  // This version lies below 2013.0, where the plug-in hands its factories over as single global
  // methods instead of a module.
  Host& host = LoadProbeAt(2012.5);
  auto check = Probe<ProbeCheckGlobalMethodProc>("ProbeCheckGlobalMethod");
  struct Case {
    const char* label;
    REALmethodDefinition method;
    Lines expected;
  };
  // A global method has no owner, so attribute lines start with a bare dot, as in .G(), and the
  // other lines name the declaration alone. An empty record has no index to fall back on; it gets
  // a line for the missing declaration and then one for the missing function.
  const Case cases[] = {
      {"well formed", Method("G()"), {}},
      {"nothing at all",
       {},
       {"Error: A method without declaration.", "Error: The method (null) has no function."}},
      {"attribute count without array",
       {.function = kSomeFunction, .declaration = "G()", .attributeCount = 2},
       {"Error: The method G() has the wrong attributeCount value: 2"}},
      {"attribute without name or value",
       {.function = kSomeFunction,
        .declaration = "G()",
        .attributeCount = 1,
        .attributes = KeepOne(REALattribute{})},
       {"Error: .G() has an attribute without name! Index: 0",
        "Error: .G() has an attribute without value! Name: (null) Index: 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host.clearLog();
    check(&c.method);
    EXPECT_EQ(host.logLines(), c.expected);
  }
}

}  // namespace
