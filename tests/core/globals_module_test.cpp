// The global factories and the Debugging switch: one module on hosts from
// 2013.0 below 3000.0, three methods elsewhere; the module path's failures.
#include <cstring>
#include <string>

#include "core_test.h"

namespace {

using xhost::Host;

// The plug-in's part name followed by the suffix GlobalsVOK, which is how the module path builds
// the name; the tests on long and null part names below depend on that.
constexpr const char kModuleName[] = "QuarvelindGlobalsVOK";

struct Factory {
  const char* declaration;
  const char* cls;  // whose shared "Make" it is
};
// Order matters: ExpectFactories compares entry i with record i, and the declarations must match
// to the character.
constexpr Factory kFactories[] = {
    {"CGMakeRectVOK(left as double, top as double, width as double, height as double) as CGRectVOK",
     "CGRectVOK"},
    {"CGMakePointVOK(x as double, y as double) as CGPointVOK", "CGPointVOK"},
    {"CGMakeSizeVOK(width as double, height as double) as CGSizeVOK", "CGSizeVOK"},
};

bool AllZero(const void* bytes, size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Expects three consecutive records. A factory must have the same function pointer as its class's
// shared Make, so both run the same code. A failed ASSERT_NE leaves just this helper; the calling
// test goes on.
void ExpectFactories(const Host& host, const REALmethodDefinition* methods, uint32_t flags) {
  for (size_t i = 0; i < std::size(kFactories); ++i) {
    SCOPED_TRACE(kFactories[i].declaration);
    const REALmethodDefinition& m = methods[i];
    EXPECT_STREQ(m.declaration, kFactories[i].declaration);
    EXPECT_EQ(m.mFlags, flags);
    EXPECT_EQ(m.setterFunction, nullptr);
    EXPECT_EQ(m.attributeCount, 0u);
    EXPECT_EQ(m.attributes, nullptr);
    const REALmethodDefinition* make = host.findSharedMethod(kFactories[i].cls, "Make");
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(m.function, make->function);
  }
}

struct PathCase {
  const char* label;
  double host;
  bool module;
  uint32_t version;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

// Inspects what loading alone has registered, once per PathCase: a module and no global methods,
// or three global methods and no module.
class GlobalsPath : public PluginTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(GlobalsPath, RegistersTheFactories) {
  const PathCase& c = GetParam();
  Host& host = Load(At(c.host));
  EXPECT_EQ(host.logLines(), Lines{});
  if (!c.module) {
    EXPECT_TRUE(host.modules().empty());
    EXPECT_EQ(host.findModuleProperty(kModuleName, "Debugging"), nullptr);
    ASSERT_EQ(host.globalMethods().size(), 3u);
    // Stepping back by i gives the array's start from any of its three entries; the next loop
    // confirms that the pointers lie side by side.
    for (size_t i = 0; i < 3; ++i) ExpectFactories(host, host.globalMethods()[i] - i, 0x4);
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(host.globalMethods()[i], host.globalMethods()[0] + i);
    return;
  }
  EXPECT_TRUE(host.globalMethods().empty());
  ASSERT_EQ(host.modules().size(), 1u);
  const REALmoduleDefinition& m = *host.modules()[0];
  EXPECT_STREQ(m.name, kModuleName);
  EXPECT_EQ(m.version, c.version);
  EXPECT_EQ(m.flags, 0x4u);
  ASSERT_EQ(m.methodCount, 3u);
  // Inside the module the factories carry 0x14, that is 0x4 plus 0x10; as single global methods
  // they have 0x4.
  ExpectFactories(host, m.methods, 0x14);

  ASSERT_EQ(m.propertyCount, 1u);
  const REALproperty& debugging = m.properties[0];
  EXPECT_EQ(debugging.group, nullptr);
  EXPECT_STREQ(debugging.name, "Debugging");
  EXPECT_STREQ(debugging.type, "Boolean");
  EXPECT_EQ(debugging.flags, 0x26u);
  EXPECT_NE(debugging.getter, nullptr);
  EXPECT_NE(debugging.setter, nullptr);
  EXPECT_EQ(debugging.param, 0);
  EXPECT_EQ(debugging.editor, nullptr);
  EXPECT_EQ(debugging.enumCount, 0u);
  EXPECT_EQ(debugging.enumEntries, nullptr);
  ASSERT_EQ(debugging.attributeCount, 1u);
  EXPECT_STREQ(debugging.attributes[0].name, "Hidden");
  EXPECT_STREQ(debugging.attributes[0].value, "");

  // Every field not named stays zero.
  REALmoduleDefinition rest = m;
  // Blanks the fields checked above in a copy, so a nonzero byte that is left belongs to something
  // the test did not expect.
  rest.version = 0;
  rest.name = nullptr;
  rest.methods = nullptr;
  rest.methodCount = 0;
  rest.properties = nullptr;
  rest.propertyCount = 0;
  rest.flags = 0;
  EXPECT_TRUE(AllZero(&rest, sizeof rest));
}

// 2012.99 and 2013.0 stand on either side of the lower limit, 2999.99 and 3000.0 on either side of
// the upper one. GoogleTest accepts letters, digits and underscores in these names, hence
// At2013_04.
INSTANTIATE_TEST_SUITE_P(
    Hosts, GlobalsPath,
    ::testing::Values(PathCase{"At2012_99", 2012.99, false, 0}, PathCase{"At2013_0", 2013.0, true, 11},
                      PathCase{"At2013_04", 2013.04, true, 13}, PathCase{"At2999_99", 2999.99, true, 13},
                      PathCase{"At3000_0", 3000.0, false, 0}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// RegisterGlobals repeats a registration that start-up has already done, so on a module host
// modules()[0] comes from start-up and a new one lands at modules()[1]. Between the two, a test
// can change the part name, the host version or the allocator's behaviour.
class Globals : public CoreProbeTest {
 protected:
  void RegisterGlobals() { Probe<ProbeRegisterGlobalFunctionsProc>("ProbeRegisterGlobalFunctions")(); }
};

TEST_F(Globals, DebuggingThroughTheHost) {
  Host& host = Load(At(2013.0));
  EXPECT_FALSE(xhost::AsBool(host.getModuleProperty(kModuleName, "Debugging")));
  host.setModuleProperty(kModuleName, "Debugging", true);
  EXPECT_TRUE(xhost::AsBool(host.getModuleProperty(kModuleName, "Debugging")));
  host.setModuleProperty(kModuleName, "Debugging", false);
  EXPECT_FALSE(xhost::AsBool(host.getModuleProperty(kModuleName, "Debugging")));

  // With VokDebug set to yes, the switch reads true before host code has set it.
  Host& debugging = Load(At(2013.0).VokDebug("yes"));
  EXPECT_TRUE(xhost::AsBool(debugging.getModuleProperty(kModuleName, "Debugging")));
}

// Host code turns the helpers' optional lines on and off: each call reads
// the switch as it stands then.
TEST_F(Globals, DebuggingGatesTheNextCallsDiagnostics) {
  HostSettings setup = At(2013.0);
  setup.settings.memoryBlockNoPointer = true;
  Host& host = Load(setup);
  const std::string failure = "VOK Debug: Error: Failed to allocate memoryblock 16";
  // The missing object and the exception come in all four rounds; the switch decides about the log
  // line alone. The 16 bytes in that line are two doubles, x and y.
  for (bool on : {false, true, false, true}) {
    SCOPED_TRACE(on);
    host.setModuleProperty(kModuleName, "Debugging", on);
    host.clearLog();
    xhost::ObjectRef point = host.construct("CGPointVOK", {1.0, 2.0});
    EXPECT_FALSE(xhost::AsObject(host.call(point.get(), "Binary")));
    EXPECT_TRUE(host.takeException());
    EXPECT_EQ(host.logLines(), on ? Lines{failure} : Lines{});
  }
}

// Without the module entry the record never reaches the host; it is not
// kept either (LeakSanitizer sees it after the unload otherwise).
TEST_F(Globals, HostWithoutModuleRegistrationGetsNothing) {
  // There is no fallback: without this entry the factories are not offered as global methods
  // either, and no line is logged.
  Host& host = Load(At(2013.0).Missing("PluginRegisterModule"));
  EXPECT_TRUE(host.modules().empty());
  EXPECT_TRUE(host.globalMethods().empty());
  EXPECT_EQ(host.logLines(), Lines{});
}

TEST_F(Globals, DebuggingStoresExactlyZeroOrOne) {
  Host& host = Load(At(2013.0));
  const REALproperty* debugging = host.findModuleProperty(kModuleName, "Debugging");
  ASSERT_NE(debugging, nullptr);
  // Called through the pointers instead of the host, so that raw bytes such as 0xFF reach the
  // setter. The record stores generic function pointers, which must be cast back to the real
  // signature before a call.
  auto get = reinterpret_cast<RBBoolean (*)()>(debugging->getter);
  auto set = reinterpret_cast<void (*)(RBBoolean)>(debugging->setter);
  // The nonzero bytes must read back as 1, not as 0xFF or 0x80; the zeros in between show that the
  // switch also goes off again.
  for (auto [stored, read] : {std::pair<RBBoolean, RBBoolean>{0xFF, 1}, {0, 0}, {1, 1}, {0x80, 1}, {0, 0}}) {
    SCOPED_TRACE(int{stored});
    set(stored);
    EXPECT_EQ(get(), read);
  }
}

// A fault sweep over the module path's allocations: the record, the method
// array, the copy of the name; the fourth run meets no fault.
TEST_F(Globals, AllocationFailures) {
  struct Trial {
    long failAt;
    Lines expected;
    bool registered;
    const char* name;
  };
  // Faults 1 and 2 stop the registration with a warning. A failed name copy does not: the module
  // is registered with a null name, and the module check logs that.
  const Trial trials[] = {
      {1, {"VOK Debug: Warning: Failed to allocate memory for module definition."}, false, nullptr},
      {2, {"VOK Debug: Warning: Failed to allocate memory for method definitions."}, false, nullptr},
      {3, {"Error: A module without name."}, true, nullptr},
      {4, {}, true, kModuleName},
  };
  for (const Trial& t : trials) {
    SCOPED_TRACE(t.failAt);
    Host& host = LoadProbeAt(2013.0);
    ASSERT_EQ(host.modules().size(), 1u);  // from start-up
    // Armed after loading, so the count starts with the second registration. It is disarmed with 0
    // right after, since in the fourth trial the fault has not been used up.
    Probe<ProbeFailCallocAtProc>("ProbeFailCallocAt")(t.failAt);
    RegisterGlobals();
    Probe<ProbeFailCallocAtProc>("ProbeFailCallocAt")(0);
    EXPECT_EQ(host.logLines(), t.expected);
    EXPECT_TRUE(host.globalMethods().empty());
    ASSERT_EQ(host.modules().size(), t.registered ? 2u : 1u);
    if (!t.registered) continue;
    const REALmoduleDefinition& m = *host.modules()[1];
    if (t.name)
      EXPECT_STREQ(m.name, t.name);
    else
      EXPECT_EQ(m.name, nullptr);
    EXPECT_EQ(m.methodCount, 3u);
    EXPECT_EQ(m.propertyCount, 1u);
  }
}

// The name buffer holds 99 characters: a long part name loses the suffix.
TEST_F(Globals, ModuleNameIsCutAt99Characters) {
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += static_cast<char>('a' + i % 26);
  struct Case {
    size_t partLength;
    std::string expected;
  };
  // The suffix has 10 characters: 89 + 10 = 99 just fits, 90 + 10 loses the K, and with 120 the
  // part name alone fills the 99.
  const Case cases[] = {
      {89, longName.substr(0, 89) + "GlobalsVOK"},
      {90, longName.substr(0, 90) + "GlobalsVO"},
      {120, longName.substr(0, 99)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partLength);
    Host& host = LoadProbeAt(2013.0);
    Probe<ProbeSetPartNameProc>("ProbeSetPartName")(longName.substr(0, c.partLength).c_str());
    RegisterGlobals();
    EXPECT_EQ(host.logLines(), Lines{});
    ASSERT_EQ(host.modules().size(), 2u);
    EXPECT_EQ(host.modules()[1]->name, c.expected);
  }
}

TEST_F(Globals, WithoutPartNameTheModuleIsNotRegistered) {
  Host& host = LoadProbeAt(2013.0);
  // A null part name stops the path before the module is handed over: the count stays at the one
  // from start-up, and the line prints (null) where the name would be.
  Probe<ProbeSetPartNameProc>("ProbeSetPartName")(nullptr);
  RegisterGlobals();
  EXPECT_EQ(host.logLines(), Lines{"Error: gpartname is nil!? (null)GlobalsVOK"});
  EXPECT_EQ(host.modules().size(), 1u);
}

// The module gets copies: the static records keep flags 0x4, as the
// per-method path then shows.
TEST_F(Globals, TheModuleLeavesTheStaticRecordsAlone) {
  Host& host = LoadProbeAt(2013.04);
  ASSERT_EQ(host.modules().size(), 1u);
  // 3000.0 turns the next registration to the per-method path without a reload, so the static
  // records, already copied once for the module, are now seen directly. If the module path had
  // written to them, their flags would show 0x14.
  Probe<ProbeSetHostVersionProc>("ProbeSetHostVersion")(3000.0);
  RegisterGlobals();
  ASSERT_EQ(host.globalMethods().size(), 3u);
  for (const REALmethodDefinition* method : host.globalMethods()) EXPECT_EQ(method->mFlags, 0x4u);
  EXPECT_NE(host.globalMethods()[0], host.modules()[0]->methods);
  EXPECT_EQ(host.logLines(), Lines{});
}

}  // namespace
