// Names in nested blocks: a script with more variables than the binder's
// first table holds, a block whose variables hide globals of the same name
// (in any letter case), and the globals seen again once it ends, each time
// it runs. Then what is no longer in sight, or declared twice, is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pipeline.h"
#include "plugin_fixture.h"

namespace plughost {
namespace {

constexpr int kGlobals = 300;  // g0 = 0 ... g299 = 299, from line 1
constexpr int kLocals = 200;   // l0 = 0 ... l199 = 199, inside the block

// Every third global hidden by a local of the negated value.
std::string NestedScript() {
  std::string script;
  for (int i = 0; i < kGlobals; ++i) script += "Var g" + std::to_string(i) + " As Integer = " + std::to_string(i) + "\n";
  script += "For turn As Integer = 1 To 2\n  If turn > 0 Then\n";
  for (int i = 0; i < kGlobals; i += 3)
    script += "    Var " + std::string(i % 2 ? "G" : "g") + std::to_string(i) + " As Integer = -" + std::to_string(i) + "\n";
  for (int i = 0; i < kLocals; ++i) script += "    Var l" + std::to_string(i) + " As Integer = " + std::to_string(i) + "\n";
  script += "    Var inside As Integer\n";
  for (int i = 0; i < kGlobals; ++i) script += "    inside = inside + g" + std::to_string(i) + "\n";
  for (int i = 0; i < kLocals; ++i) script += "    inside = inside + L" + std::to_string(i) + "\n";
  script += "    Print(inside)\n  End If\n  Var after As Integer\n";
  for (int i = 0; i < kGlobals; ++i) script += "  after = after + G" + std::to_string(i) + "\n";
  script += "  Print(after)\nNext\n";
  return script;
}

class Scopes : public PluginTest {};

TEST_F(Scopes, HiddenGlobalsComeBackWhenTheBlockEnds) {
  std::ostringstream out;
  HostRun run(Load(), out);
  const Registry registry(run.host());
  const Compiled compiled = Compile(NestedScript(), registry);
  ASSERT_TRUE(compiled.ok()) << compiled.error->what();
  EXPECT_TRUE(run.Run(compiled.program, registry).clean());
  // Inside: 44850 - 2 * 14850 for the hidden globals, 19900 for the locals.
  EXPECT_EQ(out.str(), "35050\n44850\n35050\n44850\n");
}

TEST_F(Scopes, RefusesWhatIsOutOfSightOrDeclaredTwice) {
  struct Case {
    const char* tail;
    const char* message;
  };
  const Case cases[] = {
      {"Print(l7)\n", "unknown name l7"},
      {"Print(inside)\n", "unknown name inside"},
      {"Var g5 As Integer\n", "g5 is already declared at line 6"},
      {"Var G299 As Integer\n", "G299 is already declared at line 300"},
      {"If True Then\n  Var x As Integer\n  Var X As Integer\nEnd If\n", "X is already declared at line "},
  };
  std::ostringstream out;
  HostRun run(Load(), out);
  const Registry registry(run.host());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const Compiled compiled = Compile(NestedScript() + c.tail, registry);
    ASSERT_FALSE(compiled.ok());
    EXPECT_EQ(std::string(compiled.error->what()).rfind(c.message, 0), 0u) << compiled.error->what();
  }
}

}  // namespace
}  // namespace plughost
