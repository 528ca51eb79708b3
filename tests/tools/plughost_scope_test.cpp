// Private and Protected members as the compiler enforces them: a private
// member is reached only from its own class's methods, a protected one also
// from its subclasses'; code anywhere else does not compile, and the
// diagnostic points at the name.
#include <gtest/gtest.h>

#include <string>

#include "pipeline.h"
#include "plugin_fixture.h"

namespace plughost {
namespace {

// The text stops inside Savings.Touch, so that a case can either add a line to that method or
// close it first. The expected positions below count on these 23 lines: adding or removing one
// here means changing the 24 and 26 in the test.
constexpr const char* kClasses =
    "Class Account\n"                                        // 1
    "  Private Balance As Integer\n"                         // 2
    "  Protected Owner As String\n"                          // 3
    "  Private Const kFee = 2\n"                             // 4
    "  Private Sub Audit()\n"                                // 5
    "  End Sub\n"                                            // 6
    "  Protected Sub Constructor(name As String)\n"          // 7
    "    Owner = name\n"                                     // 8
    "  End Sub\n"                                            // 9
    "  Sub Constructor()\n"                                  // 10
    "  End Sub\n"                                            // 11
    "  Protected Shared Function Count() As Integer\n"       // 12
    "    Return 0\n"                                         // 13
    "  End Function\n"                                       // 14
    "End Class\n"                                            // 15
    "Class Savings Inherits Account\n"                       // 16
    "  Sub Constructor()\n"                                  // 17
    "    Super.Constructor(\"savings\")\n"                   // 18
    "    Owner = Owner + \" \" + Str(Count)\n"               // 19
    "  End Sub\n"                                            // 20
    "  Private Sub Constructor(rate As Double)\n"            // 21
    "  End Sub\n"                                            // 22
    "  Sub Touch()\n";                                       // 23, then the line a case adds

// The empty subclass gives these tests a suite name of their own while keeping what the plug-in
// fixture provides.
class ClassScopes : public PluginTest {};

TEST_F(ClassScopes, OnlyTheClassOrItsSubclassesReachWhatItKeeps) {
  struct Case {
    const char* line;  // of Savings.Touch, or of the top level
    bool topLevel;
    int column;
    const char* message;  // its first line; nullptr: it compiles
  };
  // Columns count the indentation the test adds. A line in Touch starts at column 5, so kFee after
  // "Print " is at 11; top-level code starts at column 1, so Account after "Var a As New " is at
  // 14. Where the message is nullptr the column is not checked. A constructor out of reach is
  // reported as an overload that does not exist, not as private or protected. The rows that
  // declare Private or Shared as variables show that these words remain usable as names.
  const Case cases[] = {
      {"Owner = \"me\"", false, 5, nullptr},
      {"Print Me.Owner, Count", false, 5, nullptr},
      {"Balance = 1", false, 5, "Balance is private to Account: only its own methods reach it"},
      {"Audit", false, 5, "Audit is private to Account: only its own methods reach it"},
      {"Print kFee", false, 11, "kFee is private to Account: only its own methods reach it"},
      {"Var Private As Integer = 2\nVar Protected As Integer = Private", false, 0, nullptr},
      {"Var a As New Account", true, 14, nullptr},
      {"Var Private, Protected, Shared, Public As Integer", true, 0, nullptr},
      {"Var a As New Account(\"x\")", true, 14, "no Account.Constructor takes (String)"},
      {"Var s As New Savings(1.5)", true, 14, "no Savings.Constructor takes (Double)"},
      {"Var a As New Account\nPrint a.Owner", true, 9, "Owner is protected in Account: only its methods and its subclasses' reach it"},
      {"Print Account.Count", true, 15, "Count is protected in Account: only its methods and its subclasses' reach it"},
      {"Var s As New Savings\ns.Audit", true, 3, "Audit is private to Account: only its own methods reach it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string source = std::string(kClasses) + (c.topLevel ? "  End Sub\nEnd Class\n" : "    ") + c.line +
                               (c.topLevel ? "\n" : "\n  End Sub\nEnd Class\n");
    const Registry registry(Load());
    const Compiled compiled = Compile(source, registry);
    if (!c.message) {
      EXPECT_TRUE(compiled.ok()) << compiled.error->what();
      continue;
    }
    ASSERT_FALSE(compiled.ok());
    // The error is expected on the last line a case adds: 26 at the top level, 27 if the case has
    // two lines, and 24 inside Touch, where each failing case has one line.
    const int lastLine = c.topLevel ? 26 + (std::string(c.line).find('\n') != std::string::npos) : 24;
    EXPECT_EQ(compiled.error->pos.line, lastLine);
    EXPECT_EQ(compiled.error->pos.column, c.column);
    const std::string message = compiled.error->what();
    // Only the first line is compared, because a message may go on with further lines.
    EXPECT_EQ(message.substr(0, message.find('\n')), c.message);
  }
}

}  // namespace
}  // namespace plughost
