// plughost's front end for classes and the text project format: the
// compiler's own lines (#If, #Pragma), the literals and statements Xojo
// test code uses, classes in a script and in .xojo_code files, and
// XojoUnit's own test files read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lexer.h"
#include "options.h"
#include "parser.h"
#include "project.h"

namespace plughost {
namespace {

namespace fs = std::filesystem;

// The tokens' texts, line ends as "|", for comparing a whole line at once.
std::string Spelled(const std::string& source) {
  // Tokens are parted by one space, with none at the start of a line or before a line end: "a b",
  // a line end and "c" give "a b|c".
  std::string out;
  for (const Token& token : Tokenize(source)) {
    if (token.kind == TokenKind::EndOfFile) break;
    if (!out.empty() && out.back() != '|' && token.kind != TokenKind::EndOfLine) out += ' ';
    out += token.kind == TokenKind::EndOfLine ? "|" : token.text;
  }
  return out;
}

// This build's platform, as the target constants see it.
#if defined(_WIN32)
constexpr const char* kPlatform = "TargetWindows";
#elif defined(__APPLE__)
// The platform constant goes into one of the cases below, which therefore takes its first branch
// on each of these systems.
constexpr const char* kPlatform = "TargetMacOS";
#else
constexpr const char* kPlatform = "TargetLinux";
#endif

TEST(PlughostCompilerLines, KeepTheLinesOfAConsoleAppHere) {
  struct Case {
    std::string source, spelled;
  };
  const std::string platform = kPlatform;
  // Each # line that is read becomes one line end, together with the branch left out after it. In
  // the first case the #If line gives "|", the kept line gives "a|", and #Else, b and #EndIf
  // together give the last "|". The third condition holds on 32-bit and 64-bit builds alike, since
  // exactly one of the two size constants is true. In the fourth, TargetConsole is true as well,
  // but the first true branch wins.
  const Case cases[] = {
      {"#If TargetConsole Then\na\n#Else\nb\n#EndIf\n", "|a||"},
      {"#If TargetDesktop Or TargetWeb Or TargetiOS Or TargetHasGUI\na\n#Else\nb\n#EndIf\n", "|b||"},
      {"#if not targetmobile and target64bit xor target32bit then\na\n#endif\n", "|a||"},
      {"#If " + platform + "\na\n#ElseIf TargetConsole\nb\n#Else\nc\n#EndIf\n", "|a||"},
      {"#If TargetiOS\na\n#ElseIf TargetAndroid\nb\n#ElseIf TargetConsole\nc\n#Else\nd\n#EndIf\n", "|c||"},
      // An inner #If of a branch left out is counted, not read: its lines may be anything.
      {"#If False\n#If True\n( ( \"\n#Else\n#EndIf\nx\n#EndIf\ny\n", "|y|"},
      {"#If True\n#If False\na\n#Else\nb\n#End If\n#EndIf\n", "||b|||"},
      {"#Pragma BreakOnExceptions False\n#pragma unused x\nz\n", "||z|"},
      {"  #If TargetConsole // a comment\n  a\n  #EndIf\n", "|a||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Spelled(c.source), c.spelled);
  }
}

// These faults come from the tokenizer alone, before any parsing, since it is the tokenizer that
// settles which branch is kept.
TEST(PlughostCompilerLines, PointAtWhatIsWrong) {
  struct Case {
    const char* source;
    int line, column;
    const char* message;
  };
  // Columns count from 1, and something missing is reported just past the text. "#If TargetConsole
  // And" has 21 characters, so the constant it lacks is expected at column 22. An #If left open is
  // reported where it stands, not at the end of the source. &uD800 is refused because that code is
  // half of a surrogate pair.
  const Case cases[] = {
      {"#If TargetConsole\na\n", 1, 1, "this #If has no #EndIf"},
      {"#If False\na\n", 1, 1, "this #If has no #EndIf"},
      {"a\n#EndIf\n", 2, 1, "#EndIf without #If"},
      {"#Else\n", 1, 1, "#Else without #If"},
      {"#If True\n#Else\n#Else\n#EndIf\n", 3, 1, "a second #Else"},
      {"#If False\n#Else\n#ElseIf True\n#EndIf\n", 3, 1, "#ElseIf after #Else"},
      {"#If TargetConsol\n#EndIf\n", 1, 5, "unknown target constant TargetConsol; did you mean TargetConsole?"},
      {"#If TargetConsole And\n#EndIf\n", 1, 22, "expected a target constant, found end of file"},
      {"#If\n#EndIf\n", 1, 4, "#If and #ElseIf need a condition"},
      {"#Region x\n", 1, 1, "unknown compiler line #Region"},
      {"Var a As Integer #If\n", 1, 18, "unexpected character '#': a # line stands at the start of its line"},
      {"#tag Class\n", 1, 1,
       "#tag lines belong to Xojo's text project format: give the file the .xojo_code extension"},
      {"Var c As Color = &c12345\n", 1, 18, "a color is written &cRRGGBB or &cRRGGBBAA, not &c12345"},
      {"Var s As String = &uD800\n", 1, 19, "&uD800 is not a Unicode character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      // The tokens are thrown away: a case passes only through the exception, and coming back from
      // this call is itself the failure.
      Tokenize(c.source);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.pos.line, c.line);
      EXPECT_EQ(error.pos.column, c.column);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(PlughostLexer, ReadsColorAndCharacterLiterals) {
  const std::vector<Token> tokens = Tokenize("&cFF8000 &c0000FF80 &u41 &u263A &u0A");
  // Five literals and the closing EndOfFile token.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].kind, TokenKind::Color);
  EXPECT_EQ(tokens[0].integer, 0xFF8000);
  EXPECT_EQ(tokens[1].kind, TokenKind::Color);
  // The source order is red, green, blue, transparency, so &c0000FF80 has blue FF and transparency
  // 80. Moving the last pair to the front gives 80 00 00 FF.
  EXPECT_EQ(tokens[1].integer, 0x800000FF);  // the transparency in the high byte
  EXPECT_EQ(tokens[2].kind, TokenKind::String);
  EXPECT_EQ(tokens[2].text, "A");
  // U+263A as the three bytes of its UTF-8 form. The literal holds text, not a 16-bit unit.
  EXPECT_EQ(tokens[3].text, "\xE2\x98\xBA");
  // &u0A is a string holding a line feed; it does not end the line as a real one in the source
  // would.
  EXPECT_EQ(tokens[4].text, "\n");
}

// Finds the method with this name that has nth others of the same name before it, so 2 means the
// third overload. The count goes down only on a match, because && skips nth-- for other names. A
// missing method throws, which ends the test with a message. The reference is good for as long as
// the class declaration lives.
const Function& MethodNamed(const ClassDecl& cls, const std::string& name, size_t nth = 0) {
  for (const auto& method : cls.methods)
    if (method->name == name && nth-- == 0) return *method;
  throw std::runtime_error(cls.name + " has no method " + name);
}

TEST(PlughostParser, ReadsAClassInAScript) {
  const Program program = Parse(
      "Interface Shape\n"
      "  Function Area() As Double\n"
      "End Interface\n"
      "Protected Class Square Inherits Base Implements Shape, Named\n"
      "  Const kSides As Integer = 4\n"
      "  Private Shared Count As Integer = 0\n"
      "  Side As Double = 1.5\n"
      "  Var Tags() As String\n"
      "  Event Changed(by As Double)\n"
      "  Event Function Validate() As Boolean\n"
      "    Return True\n"
      "  End Function\n"
      "  Sub Constructor(side As Double)\n"
      "    Super.Constructor\n"
      "    Me.Side = side\n"
      "  End Sub\n"
      "  Attributes( Hidden )  Shared Function Make() As Square\n"
      "    Return New Square(1)\n"
      "  End Function\n"
      "  Function Operator_Add(other As Square) As Square\n"
      "    Return New Square(Side + other.Side)\n"
      "  End Function\n"
      "  Property Doubled As Double\n"
      "    Get\n"
      "      Return Side * 2\n"
      "    End Get\n"
      "    Set\n"
      "      Side = value / 2\n"
      "      RaiseEvent Changed(value)\n"
      "    End Set\n"
      "  End Property\n"
      "  Enum Kind As Integer\n"
      "    Plain\n"
      "    Fancy = 4\n"
      "  End Enum\n"
      "End Class\n"
      "Var s As New Square(2)\n");
  // Interfaces share the list with classes and are told apart by isInterface.
  ASSERT_EQ(program.classes.size(), 2u);
  const ClassDecl& shape = *program.classes[0];
  EXPECT_TRUE(shape.isInterface);
  ASSERT_EQ(shape.methods.size(), 1u);
  // A method line in an interface has no body and no End line, and its role records that.
  EXPECT_EQ(shape.methods[0]->role, MethodRole::Signature);

  const ClassDecl& square = *program.classes[1];
  EXPECT_EQ(square.name.str(), "Square");
  EXPECT_EQ(square.scope, Scope::Protected);
  EXPECT_EQ(square.superName.str(), "Base");
  ASSERT_EQ(square.interfaces.size(), 2u);
  EXPECT_EQ(square.interfaces[1].name.str(), "Named");
  ASSERT_EQ(square.constants.size(), 1u);
  EXPECT_EQ(square.constants[0].item.name.str(), "kSides");
  // Stored and computed properties share one list in source order: Count, Side, Tags, Doubled.
  // Tags is written with Var in front and is a property all the same.
  ASSERT_EQ(square.properties.size(), 4u);
  EXPECT_EQ(square.properties[0].scope, Scope::Private);
  EXPECT_TRUE(square.properties[0].shared);
  ASSERT_TRUE(square.properties[0].init);
  EXPECT_TRUE(square.properties[2].isArray);
  const PropertyDecl& doubled = square.properties[3];
  ASSERT_TRUE(doubled.computed());
  ASSERT_TRUE(doubled.getter && doubled.setter);
  // The Get block names no type; the getter's result type comes from the Property line.
  EXPECT_EQ(doubled.getter->resultName, "Double");
  // The Set block declares no parameter, so the parser adds one called value. The body can then
  // use that name like any other parameter.
  ASSERT_EQ(doubled.setter->params.size(), 1u);
  EXPECT_EQ(doubled.setter->params[0].name, "value");
  EXPECT_EQ(doubled.setter->body.statements.size(), 2u);
  // RaiseEvent is parsed as an expression, and the statement around it holds it in value.
  EXPECT_EQ(doubled.setter->body.statements[1]->value->kind, ExprKind::RaiseEvent);

  // The word after Event decides the role: a bare name defines an event, while Event Sub or Event
  // Function supplies the handler for one a superclass defines.
  EXPECT_EQ(MethodNamed(square, "Changed").role, MethodRole::Event);
  EXPECT_EQ(MethodNamed(square, "Changed").params.size(), 1u);
  EXPECT_EQ(MethodNamed(square, "Validate").role, MethodRole::Handler);
  EXPECT_TRUE(MethodNamed(square, "Validate").returns);
  EXPECT_EQ(MethodNamed(square, "Constructor").body.statements.size(), 2u);
  // Shared is still seen after an Attributes( ) list in front of it.
  EXPECT_TRUE(MethodNamed(square, "Make").shared);
  EXPECT_EQ(MethodNamed(square, "Operator_Add").role, MethodRole::Plain);
  ASSERT_EQ(square.enums.size(), 1u);
  ASSERT_EQ(square.enums[0].values.size(), 2u);
  // Plain has no written value, and the parser leaves init null instead of working out a number.
  // Fancy keeps its = 4.
  EXPECT_FALSE(square.enums[0].values[0].first.init);
  EXPECT_TRUE(square.enums[0].values[1].first.init);
  // The class and the interface leave nothing in the main body; its single statement is the Var
  // line after End Class.
  EXPECT_EQ(program.main.statements.size(), 1u);
}

TEST(PlughostParser, ReadsTheStatementsOfTestCode) {
  const Program program = Parse(
      "Sub Run(ParamArray values() As Integer, Assigns total As Integer)\n"
      "  Static calls As Integer = 0\n"
      "  Const kName As String = \"run\"\n"
      "  Var a, b As Integer = calls + 1\n"
      "  Call Compute(a)\n"
      "  For i As Integer = 0 To 3\n"
      "    For j As Integer = 0 To 3\n"
      "      If j = 2 Then Continue For i\n"
      "      If i = 3 Then Exit For i\n"
      "    Next\n"
      "  Next\n"
      "  AddHandler t.Action, WeakAddressOf Fired\n"
      "  RemoveHandler t.Action, AddressOf Me.Fired\n"
      "  RaiseEvent Done\n"
      "  Var pick As Integer = If(a > b Xor True, a, CType(b, Integer))\n"
      "  Var m As Global.MemoryBlock = \"x\"\n"
      "End Sub\n");
  ASSERT_EQ(program.functions.size(), 1u);
  const Function& run = *program.functions[0];
  EXPECT_TRUE(run.params[0].paramArray);
  EXPECT_TRUE(run.params[1].assigns);
  const auto& body = run.body.statements;
  // The outer For counts as one statement with everything inside it, so the ten are Static, Const,
  // Var, Call, For, AddHandler, RemoveHandler, RaiseEvent and two more Vars.
  ASSERT_EQ(body.size(), 10u);
  EXPECT_TRUE(body[0]->vars[0].isStatic);
  EXPECT_TRUE(body[1]->vars[0].constant);
  // Each variable gets its own copy of the value.
  ASSERT_EQ(body[2]->vars.size(), 2u);
  ASSERT_TRUE(body[2]->vars[0].init && body[2]->vars[1].init);
  // The pointers must differ while both trees read calls + 1: a and b share the text of the
  // initial value, not the parsed expression.
  EXPECT_NE(body[2]->vars[0].init.get(), body[2]->vars[1].init.get());
  EXPECT_EQ(body[2]->vars[0].init->kind, ExprKind::Binary);
  EXPECT_EQ(body[2]->vars[0].init->left->text.str(), "calls");
  EXPECT_EQ(body[2]->vars[1].init->left->text.str(), "calls");
  // Call sets this mark on the statement, recording that a returned value is dropped on purpose.
  EXPECT_TRUE(body[3]->discardsResult);
  // The way down is the outer For's body, the inner For, its first If, that If's first branch, and
  // there the Continue.
  const Stmt& inner = *body[4]->blocks().body.statements[0];
  const Stmt& jump = *inner.blocks().body.statements[0]->blocks().branches[0].body.statements[0];
  EXPECT_EQ(jump.kind, StmtKind::Continue);
  // The jump keeps the loop variable it names, i, so it can reach past the inner loop over j.
  ASSERT_TRUE(jump.target);
  EXPECT_EQ(jump.target->text.str(), "i");
  EXPECT_EQ(body[5]->kind, StmtKind::AddHandler);
  EXPECT_EQ(body[5]->value->kind, ExprKind::AddressOf);
  // One expression kind serves both forms, and boolean tells them apart: true for WeakAddressOf,
  // false for the plain AddressOf in the next statement.
  EXPECT_TRUE(body[5]->value->boolean);
  EXPECT_EQ(body[6]->kind, StmtKind::RemoveHandler);
  EXPECT_FALSE(body[6]->value->boolean);
  EXPECT_EQ(body[7]->value->kind, ExprKind::RaiseEvent);
  const Expr& pick = *body[8]->vars[0].init;
  EXPECT_EQ(pick.kind, ExprKind::Conditional);
  // The inline If( ) holds its condition and both values as call arguments in that order. Xor is
  // the top operator of the condition, so a > b is grouped first: (a > b) Xor True.
  EXPECT_EQ(pick.call().args.size(), 3u);
  EXPECT_EQ(pick.call().args[0]->op, Op::Xor);
  // The Global. prefix is dropped from the type's name.
  EXPECT_EQ(body[9]->vars[0].typeName.str(), "MemoryBlock");
}

TEST(PlughostParser, RefusesMisplacedClassParts) {
  struct Case {
    const char* source;
    int line, column;
    const char* message;
  };
  // The position is that of the part at fault. The second Inherits stands at column 20 of its
  // line, a class left open is reported at its name in column 7, and a property left open is
  // reported at the End that closes something else.
  const Case cases[] = {
      {"If True Then\nClass A\nEnd Class\nEnd If\n", 2, 1,
       "a Class, Interface or Module is declared at the top level of the script only"},
      {"Class A\nSub S()\nEnd Sub\n", 1, 7, "this Class has no End Class"},
      {"Class A Inherits B Inherits C\nEnd Class\n", 1, 20, "a class inherits from one class only"},
      {"Interface I\nSide As Integer\nEnd Interface\n", 2, 1,
       "an interface declares methods (Sub or Function lines) only"},
      {"Class A\nProperty P As Integer\nGet\nReturn 1\nEnd Get\nEnd Class\n", 6, 1,
       "expected End Property to close P, found the keyword End"},
      {"Class A\nProperty P As Integer\nGet\nEnd Get\nGet\nEnd Get\nEnd Property\nEnd Class\n", 5, 1,
       "a second Get for P"},
      {"Var x As Integer = If(True, 1)\n", 1, 20, "If( ) takes a condition and two values"},
      {"Call x = 1\n", 1, 8, "expected an expression, found '='"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      Parse(c.source);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.pos.line, c.line);
      EXPECT_EQ(error.pos.column, c.column);
      // Compares the characters of the two C strings; EXPECT_EQ on them would compare addresses.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Files written for a test and removed after it.
class ProjectFiles : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests of this fixture can run at the same time without
  // touching each other's files. It is emptied first in case an earlier run was cut off before
  // TearDown.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("plughost_front_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest calls this after a failed ASSERT too, so the folder goes away either way.
  void TearDown() override { fs::remove_all(dir_); }

  // The name may hold folders, as in "Code/Base.xojo_code", and those are created first. Binary
  // mode keeps each byte and line end as given, and the stream closes at the end of its statement,
  // so the file is complete when the path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.generic_string();  // as the reader names what it finds in a folder
  }

  fs::path dir_;
};

// A class file with every kind of member block, as the IDE writes them.
constexpr const char* kCounter =
    "#tag Class\n"
    "Protected Class Counter\n"
    "Inherits Base\n"
    "Implements Countable\n"
    "\t#tag Event\n"
    "\t\tSub Setup()\n"
    "\t\t  mCount = 0\n"
    "\t\tEnd Sub\n"
    "\t#tag EndEvent\n"
    "\n"
    "\n"
    "\t#tag Method, Flags = &h0\n"
    "\t\tSub Bump(by As Integer = 1)\n"
    "\t\t  mCount = mCount + by\n"
    "\t\t  RaiseEvent Bumped\n"
    "\t\tEnd Sub\n"
    "\t#tag EndMethod\n"
    "\n"
    "\t#tag Method, Flags = &h21, CompatibilityFlags = (TargetIOS)\n"
    "\t\tPrivate Sub OnlyOnPhones()\n"
    "\t\tEnd Sub\n"
    "\t#tag EndMethod\n"
    "\n"
    "\t#tag Method, Flags = &h21\n"
    "\t\tShared Function Zero() As Counter\n"
    "\t\t  Return New Counter\n"
    "\t\tEnd Function\n"
    "\t#tag EndMethod\n"
    "\n"
    "\n"
    "\t#tag Hook, Flags = &h0\n"
    "\t\tEvent Bumped()\n"
    "\t#tag EndHook\n"
    "\n"
    "\n"
    "\t#tag Note, Name = About\n"
    "\t\tCounts. # and #tag Method in a note are text.\n"
    "\t\t#tag Method\n"
    "\t#tag EndNote\n"
    "\n"
    "\n"
    "\t#tag ComputedProperty, Flags = &h1\n"
    "\t\t#tag Getter\n"
    "\t\t\tGet\n"
    "\t\t\t  Return mCount\n"
    "\t\t\tEnd Get\n"
    "\t\t#tag EndGetter\n"
    "\t\t#tag Setter\n"
    "\t\t\tSet\n"
    "\t\t\t  mCount = value\n"
    "\t\t\tEnd Set\n"
    "\t\t#tag EndSetter\n"
    "\t\tCount As Integer\n"
    "\t#tag EndComputedProperty\n"
    "\n"
    "\t#tag Property, Flags = &h21\n"
    "\t\t#tag Note\n"
    "\t\t\tThe count so far.\n"
    "\t\t#tag EndNote\n"
    "\t\tAttributes( hidden ) Private mCount As Integer\n"
    "\t#tag EndProperty\n"
    "\n"
    "\n"
    "\t#tag Constant, Name = kGreeting, Type = String, Dynamic = False, Default = \\\"Hi\\x2C you\\?\", Scope = "
    "Private\n"
    "\t#tag EndConstant\n"
    "\n"
    "\t#tag Constant, Name = kLimit, Type = Double, Dynamic = False, Default = \\\"1.5\", Scope = Public\n"
    "\t#tag EndConstant\n"
    "\n"
    "\n"
    "\t#tag Enum, Name = Mode, Type = Integer, Flags = &h0\n"
    "\t\tUp\n"
    "\t\t  Down = 5\n"
    "\t\tSideways\n"
    "\t#tag EndEnum\n"
    "\n"
    "\n"
    "\t#tag ViewBehavior\n"
    "\t\t#tag ViewProperty\n"
    "\t\t\tName=\"Name\"\n"
    "\t\t\tVisible=true\n"
    "\t\t#tag EndViewProperty\n"
    "\t#tag EndViewBehavior\n"
    "End Class\n"
    "#tag EndClass\n";

TEST_F(ProjectFiles, ReadsEveryMemberBlock) {
  const Sources sources = ReadProject({Write("Counter.xojo_code", kCounter)});
  const Program program = ParseProject(sources);
  ASSERT_EQ(program.classes.size(), 1u);
  const ClassDecl& cls = *program.classes[0];
  EXPECT_EQ(cls.name.str(), "Counter");
  EXPECT_EQ(cls.scope, Scope::Protected);
  EXPECT_EQ(cls.superName.str(), "Base");
  ASSERT_EQ(cls.interfaces.size(), 1u);
  // The iOS-only method is left out.
  ASSERT_EQ(cls.methods.size(), 4u);
  // A #tag Event block holds the handler of an inherited event, although its line is a plain Sub.
  // A #tag Hook block holds the definition of a new event, as Bumped shows further down.
  EXPECT_EQ(MethodNamed(cls, "Setup").role, MethodRole::Handler);
  // Lines are counted in the file as written, with the #tag lines and blank lines included.
  EXPECT_EQ(MethodNamed(cls, "Setup").pos.line, 6);
  EXPECT_EQ(MethodNamed(cls, "Bump").scope, Scope::Public);
  ASSERT_TRUE(MethodNamed(cls, "Bump").params[0].defaultValue);
  // Flags make it private; Shared comes from the line.
  EXPECT_EQ(MethodNamed(cls, "Zero").scope, Scope::Private);
  EXPECT_TRUE(MethodNamed(cls, "Zero").shared);
  EXPECT_EQ(MethodNamed(cls, "Bumped").role, MethodRole::Event);
  ASSERT_EQ(cls.properties.size(), 2u);
  // The line that names a computed property comes last in its block, after the getter and setter.
  // Its scope comes from the flags, since the line has no scope word: &h1 is Protected here.
  const PropertyDecl& count = cls.properties[0];
  EXPECT_EQ(count.name.str(), "Count");
  EXPECT_EQ(count.scope, Scope::Protected);
  ASSERT_TRUE(count.getter && count.setter);
  EXPECT_EQ(count.getter->pos.line, 44);
  // The setter is read before the line "Count As Integer", so its value parameter can get its type
  // only once that line is known.
  EXPECT_EQ(count.setter->params[0].typeName, "Integer");
  // Both the note inside the block and the Attributes( ) list are passed over to reach the
  // declaration.
  EXPECT_EQ(cls.properties[1].name.str(), "mCount");
  EXPECT_EQ(cls.properties[1].scope, Scope::Private);
  EXPECT_FALSE(cls.properties[1].computed());
  ASSERT_EQ(cls.constants.size(), 2u);
  EXPECT_EQ(cls.constants[0].scope, Scope::Private);
  EXPECT_EQ(cls.constants[0].item.init->kind, ExprKind::String);
  // The default is stored escaped so that a comma in it does not end the attribute: \x2C becomes
  // the comma and \? the question mark.
  EXPECT_EQ(cls.constants[0].item.init->text.str(), "Hi, you?");
  // The default is in quotes in the file here too; the constant's Type turns 1.5 into a number
  // instead of a string.
  EXPECT_EQ(cls.constants[1].item.init->kind, ExprKind::Double);
  EXPECT_EQ(cls.constants[1].item.typeName.str(), "Double");
  ASSERT_EQ(cls.enums.size(), 1u);
  ASSERT_EQ(cls.enums[0].values.size(), 3u);
  EXPECT_EQ(cls.enums[0].values[1].first.name.str(), "Down");
  // Sideways after it has no number of its own; the 5 belongs to Down, the second of the three
  // values.
  EXPECT_EQ(cls.enums[0].values[1].first.init->integer, 5);
}

TEST_F(ProjectFiles, NamesTheFileAndLineOfAnError) {
  const std::string first = Write("a/First.xojo_code", "#tag Class\nClass First\nEnd Class\n#tag EndClass\n");
  const std::string second = Write("b/Second.xojo_code",
                                   "#tag Class\nClass Second\n\t#tag Method, Flags = &h0\n\t\tSub S()\n"
                                   "\t\t  Var x As Integer = (1\n\t\tEnd Sub\n\t#tag EndMethod\nEnd Class\n#tag EndClass\n");
  // Given a folder, the reader goes into its subfolders a and b, and the file in a comes first.
  const Sources sources = ReadProject({dir_.string()});
  ASSERT_EQ(sources.files().size(), 2u);
  EXPECT_EQ(sources.files()[0].name, first);
  try {
    ParseProject(sources);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    // The position leads back to the right file, and the line is counted within it: 5 in Second,
    // not carried on from First. A tab counts as one column, so two tabs, two spaces and 21
    // characters put the end of the line at column 26. The marker line repeats the tabs, which
    // keeps the caret in place whatever the tab width.
    EXPECT_EQ(sources.Diagnostic(error.pos, error.what()),
              second + ":5:26: error: expected ')', found end of line\n\t\t  Var x As Integer = (1\n"
                       "\t\t                       ^\n");
  }
}

TEST_F(ProjectFiles, RefusesWhatIsNotATextProject) {
  struct Case {
    std::string name, text, message;
  };
  // The message is the text after the path, and may be just its beginning. The kind is told by
  // content as well as by name: a .xojo_project file holding XML is refused. The explicit length 7
  // keeps the zero bytes, where a plain C string would stop after RbBF.
  const Case cases[] = {
      {"App.xojo_binary_project", "RbBF",
       " is a binary project: plughost reads Xojo's text project format only; save the project in Xojo as a text "
       "project (.xojo_project with .xojo_code files)"},
      {"App.xojo_xml_project", "<?xml version=\"1.0\"?>", " is an XML project: plughost reads"},
      {"App.rbp", "RbBF", " is a binary project: plughost reads"},
      {"App.xojo_project", "<?xml version=\"1.0\"?>\n<RBProject>", " is an XML file: plughost reads"},
      {"Thing.xojo_code", std::string("RbBF\0\0\1", 7), " is a binary file: plughost reads"},
      {"App.txt", "Type=Console\n", " is neither a .xojo_code file, a .xojo_project file nor a folder"},
      {"Missing.xojo_code", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without a message writes no file, so that reading it fails for want of one.
    const std::string path = c.message.empty() ? (dir_ / c.name).string() : Write(c.name, c.text);
    try {
      ReadProject({path});
      ADD_FAILURE() << "no error";
    } catch (const SourceError& error) {
      const std::string expected = c.message.empty() ? "cannot read " + path : path + c.message;
      // Cuts the real message to the expected length, so a case can give only the beginning of a
      // long text.
      EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
  }
}

TEST_F(ProjectFiles, FollowsTheProjectFile) {
  Write("Code/Counter.xojo_code", kCounter);
  Write("Code/Base.xojo_code", "#tag Class\nProtected Class Base\nEnd Class\n#tag EndClass\n");
  // Paths in the project file are relative to its own folder. The BuildSteps line names a file
  // this test does not write, so that entry must not be opened.
  const std::string project = Write(
      "Sample.xojo_project",
      "Type=Console\nRBProjectVersion=2024.011\n"
      "Folder=Code;Code;&h0000000000000001;&h0000000000000000;false\n"
      "Class=Base;Code/Base.xojo_code;&h0000000000000002;&h0000000000000001;false\n"
      "Class=Counter;Code/Counter.xojo_code;&h0000000000000003;&h0000000000000001;false\n"
      "BuildSteps=Build Automation;Build Automation.xojo_code;&h0000000000000004;&h0000000000000000;false\n"
      "MajorVersion=1\n");
  const Program program = ParseProject(ReadProject({project}));
  // Two classes, not four: the Folder line must not bring in the files of Code a second time
  // beside their own Class lines.
  ASSERT_EQ(program.classes.size(), 2u);
  EXPECT_EQ(program.classes[0]->name.str(), "Base");
  EXPECT_EQ(program.classes[1]->name.str(), "Counter");
}

TEST_F(ProjectFiles, PointsAtWhatIsWrongInAClassFile) {
  struct Case {
    std::string text;
    int line, column;
    std::string message;
  };
  // A block left open is reported at its opening #tag line. The tab before a #tag counts as one
  // column, so #tag Method starts at column 2 and the misspelled constant at column 49.
  const Case cases[] = {
      {"#tag Module\nProtected Class M\nEnd Class\n#tag EndModule\n", 2, 1, "a #tag Module declares a Module, not a Class"},
      {"#tag Module\nProtected Module M\n\t#tag Hook, Flags = &h0\n\t\tEvent Changed()\n\t#tag EndHook\nEnd Module\n"
       "#tag EndModule\n",
       3, 2, "a module has no events"},
      {"#tag Module\nProtected Module M\nEnd Class\n#tag EndModule\n", 3, 1, "expected End Module, found End Class"},
      {"Class A\nEnd Class\n", 1, 1, "expected #tag Class, #tag Interface or #tag Module, found Class A"},
      {"#tag Class\nClass A\n\t#tag Method, Flags = &h0\n\t\tSub S()\n\t\tEnd Sub\nEnd Class\n#tag EndClass\n", 3, 2,
       "this #tag Method has no #tag EndMethod"},
      {"#tag Class\nClass A\n\t#tag Method, Flags = &h0\n\t\tSub S()\n\t\tEnd Sub\n\t\tSub T()\n\t\tEnd Sub\n"
       "\t#tag EndMethod\nEnd Class\n#tag EndClass\n",
       3, 2, "a #tag Method holds one method"},
      {"#tag Class\nClass A\n\t#tag Method, Flags = &h0, CompatibilityFlags = TargetConsol\n\t#tag EndMethod\n"
       "End Class\n#tag EndClass\n",
       3, 49, "unknown target constant TargetConsol; did you mean TargetConsole?"},
      {"#tag Class\nClass A\n\t#tag Widget\n\t#tag EndWidget\nEnd Class\n#tag EndClass\n", 3, 2,
       "plughost does not read #tag Widget in a class"},
      {"#tag Class\nClass A\nEnd Class\n", 3, 1, "expected #tag EndClass"},
      {"#tag Class\nClass A\nEnd Class\n#tag EndClass\n#tag Class\n", 5, 1, "a file holds one class"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets a file of its own by number. Reading is outside the try block, because these
    // files are fit to be read and the faults must come from ParseProject.
    const Sources sources = ReadProject({Write("case" + std::to_string(n++) + ".xojo_code", c.text)});
    try {
      ParseProject(sources);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.pos.line, c.line);
      EXPECT_EQ(error.pos.column, c.column);
      // One side is a std::string, so this compares the text, not the addresses.
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// XojoUnit's own test files, as Xojo wrote them, read whole as one program.
TEST(PlughostProject, ReadsXojoUnitsOwnTestFiles) {
  ASSERT_TRUE(fs::is_directory(XOJOUNIT_DIR)) << XOJOUNIT_DIR << " (../shared/xojounit beside the checkout)";
  const Sources sources = ReadProject({XOJOUNIT_DIR});
  ASSERT_EQ(sources.files().size(), 4u);
  // TestGroup is not among these files, and parsing does not mind: a superclass is kept as a name
  // here and looked up when the class table is built.
  const Program program = ParseProject(sources);
  ASSERT_EQ(program.classes.size(), 4u);
  // The return type is written out because a lambda would otherwise deduce ClassDecl by value and
  // try to copy the declaration. The reference points into program, and a missing class ends the
  // test by throwing.
  const auto named = [&](const std::string& name) -> const ClassDecl& {
    for (const auto& cls : program.classes)
      if (cls->name == name) return *cls;
    throw std::runtime_error("no class " + name);
  };
  const ClassDecl& tests = named("XojoUnitTests");
  EXPECT_EQ(tests.superName.str(), "XojoUnitSuperClassTests");
  EXPECT_EQ(MethodNamed(tests, "Setup").role, MethodRole::Handler);
  EXPECT_EQ(MethodNamed(tests, "UnhandledException").role, MethodRole::Handler);
  EXPECT_TRUE(MethodNamed(tests, "UnhandledException").returns);
  EXPECT_EQ(MethodNamed(tests, "AsyncTestTimer_Action").scope, Scope::Private);
  EXPECT_EQ(MethodNamed(tests, "TestMethodWithParamTest").params.size(), 1u);
  ASSERT_EQ(tests.properties.size(), 3u);
  EXPECT_TRUE(tests.properties[2].shared);
  EXPECT_EQ(named("XojoUnitSuperClassTests").superName.str(), "TestGroup");
  EXPECT_EQ(named("XojoUnitFailTests").superName.str(), "TestGroup");

  const ClassDecl& spy = named("ObjectSpyTester");
  // A class without an Inherits line has an empty superclass name, not some default root class.
  EXPECT_TRUE(spy.superName.empty());
  // The third Add is picked by its place among the overloads: it takes a Variant and, as a Sub,
  // returns nothing.
  EXPECT_EQ(MethodNamed(spy, "Add", 2).params[0].typeName, "Variant");
  EXPECT_FALSE(MethodNamed(spy, "Add", 2).returns);
  EXPECT_TRUE(MethodNamed(spy, "AddParams").params[0].paramArray);
  EXPECT_TRUE(MethodNamed(spy, "AddToArray").resultArray);
  EXPECT_TRUE(MethodNamed(spy, "SharedAdd").shared);
  EXPECT_EQ(MethodNamed(spy, "SharedAdd").scope, Scope::Private);
}

TEST(PlughostOptions, NamesThePluginWithAnOption) {
  // With the plug-in given by the option, the first operand is free to be the script.
  const Options run = ParseOptions({"run", "--plugin", "P.so", "script.xs"});
  EXPECT_EQ(run.plugin, "P.so");
  EXPECT_EQ(run.script, "script.xs");
  const Options project = ParseOptions({"run", "--plugin=P.so", "A.xojo_code", "B.xojo_code"});
  EXPECT_EQ(project.plugin, "P.so");
  EXPECT_EQ(project.paths, (std::vector<std::string>{"A.xojo_code", "B.xojo_code"}));
  // A script given with a project's files is the program's top level.
  const Options withScript = ParseOptions({"run", "Main.xs", "A.xojo_code"});
  EXPECT_EQ(withScript.script, "Main.xs");
  EXPECT_EQ(withScript.paths, (std::vector<std::string>{"A.xojo_code"}));
  // Without the option, a first operand such as P.so is the plug-in and the rest are the program's
  // files.
  const Options operand = ParseOptions({"run", "P.so", "App.xojo_project"});
  EXPECT_EQ(operand.plugin, "P.so");
  EXPECT_EQ(operand.paths, (std::vector<std::string>{"App.xojo_project"}));
  const Options tests = ParseOptions({"test", "--plugin", "P.dll", "suite.xs"});
  EXPECT_EQ(tests.plugin, "P.dll");
  // For test the .xs file goes into paths, whereas run puts it into script.
  EXPECT_EQ(tests.paths, (std::vector<std::string>{"suite.xs"}));
  EXPECT_EQ(ParseOptions({"describe", "--plugin", "P.so"}).plugin, "P.so");
  // What is refused, in order: a plug-in by option and again as operand, the option twice, two
  // scripts, a file of no known kind, and an operand too many for describe.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", "--plugin", "P.so", "Q.so", "script.xs"},
           {"run", "--plugin", "P.so", "--plugin", "Q.so", "script.xs"},
           {"run", "A.xojo_code", "a.xs", "b.xs"},
           {"run", "A.xojo_code", "notes.txt"},
           {"describe", "--plugin", "P.so", "Q.so"}}) {
    // The failure text reads the second and third arguments, so each list needs at least three.
    EXPECT_THROW(ParseOptions(args), UsageError) << args[1] << " " << args[2];
  }
}

}  // namespace
}  // namespace plughost
