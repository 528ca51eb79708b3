// Modules the binder refuses: a private member reached from outside, a
// qualified one by its bare name, a module used as a type or made with
// New, and the parts a module cannot have.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pipeline.h"
#include "plugin_fixture.h"

namespace plughost {
namespace {

constexpr const char* kModule =
    "Module Tools\n"
    "  Private Secret As Integer\n"
    "  Protected Hidden As Integer\n"
    "  Private Function Helper() As Integer\n"
    "    Return 1\n"
    "  End Function\n"
    "  Open As Integer\n"
    "End Module\n";

class Modules : public PluginTest {};

TEST_F(Modules, RefusesWhatTheirScopesAndShapeForbid) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each message is the start of the expected error. The unclosed Module case stops before the
  // line number, which depends on the length of kModule. A bare Secret is an unknown name, while a
  // bare Hidden gets a hint to qualify it.
  const Case cases[] = {
      {"Print Tools.Secret\n", "Secret is private to Tools: only its own methods reach it"},
      {"Tools.Secret = 2\n", "Secret is private to Tools: only its own methods reach it"},
      {"Print Tools.Helper\n", "Helper is private to Tools: only its own methods reach it"},
      {"Print Hidden\n", "Hidden is a member of the module Tools: write Tools.Hidden"},
      {"Print Secret\n", "unknown name Secret"},
      {"Var t As Tools\n", "Tools is a module, not a type"},
      {"Var t As New Tools\n", "Tools is a module, not a type"},
      {"Print Tools.Missing\n", "Tools has no shared member Missing"},
      {"Module M\n  Event Changed()\nEnd Module\n", "a module has no events"},
      {"Module M\n  Sub S()\n  End Sub\nEnd Class\n", "expected End Module to close the Module at line "},
      {"If True Then\n  Module M\n  End Module\nEnd If\n",
       "a Class, Interface or Module is declared at the top level of the script only"},
  };
  std::ostringstream out;
  HostRun run(Load(), out);
  const Registry registry(run.host());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Compiled compiled = Compile(std::string(kModule) + c.script, registry);
    // Stops the whole test at a script that compiles, since the next line dereferences the error.
    ASSERT_FALSE(compiled.ok());
    // rfind from position 0 can match only at the start, so 0 means the error begins with the
    // message and npos that it does not.
    EXPECT_EQ(std::string(compiled.error->what()).rfind(c.message, 0), 0u) << compiled.error->what();
  }
}

}  // namespace
}  // namespace plughost
