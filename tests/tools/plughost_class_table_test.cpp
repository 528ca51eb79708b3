// The class records of a program: fields in slot order, the method table
// with its overrides, events and their handlers, interfaces, and the faults
// found before any method body is bound; XojoUnit's own test files with a
// stand-in TestGroup of this test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "class_table.h"
#include "parser.h"
#include "project.h"
#include "text.h"

namespace plughost {
namespace {

// The classes the plug-in or the host would register, for these tests.
std::string Outside(std::string_view name) {
  // Case is ignored in the comparison, and the answer is the registered spelling, not the
  // caller's: "timer" gives back "Timer".
  for (const char* registered : {"RuntimeException", "Timer"})
    if (EqualsNoCase(name, registered)) return registered;
  return "";
}

// Cube declares Volume but no Area of its own, though Solid asks for Area through the interface it
// includes, so the method inherited from Square has to count. The second Secret and the second
// Grow set up the lookups where a superclass and its subclass use one name.
constexpr const char* kShapes =
    "Interface Area\n"
    "  Function Area() As Double\n"
    "End Interface\n"
    "Interface Solid Implements Area\n"
    "  Function Volume() As Double\n"
    "End Interface\n"
    "Class Shape Implements Area\n"
    "  Name As String\n"
    "  Private Secret As Integer\n"
    "  Shared Count As Integer\n"
    "  Event Drawn(times As Integer)\n"
    "  Event Check() As Boolean\n"
    "  Function Area() As Double\n"
    "    Return 0\n"
    "  End Function\n"
    "  Sub Grow(by As Double)\n"
    "  End Sub\n"
    "  Shared Function Make() As Shape\n"
    "    Return New Shape\n"
    "  End Function\n"
    "  Sub Constructor()\n"
    "  End Sub\n"
    "End Class\n"
    "Class Square Inherits Shape\n"
    "  Side As Double\n"
    "  Private Secret As String\n"
    "  Event Sub Drawn(times As Integer)\n"
    "  End Sub\n"
    "  Function Area() As Double\n"
    "    Return Side * Side\n"
    "  End Function\n"
    "  Sub Grow(by As Integer)\n"
    "  End Sub\n"
    "  Property Diagonal As Double\n"
    "    Get\n"
    "      Return Side * 1.414\n"
    "    End Get\n"
    "  End Property\n"
    "End Class\n"
    "Class Cube Inherits Square Implements Solid\n"
    "  Function Volume() As Double\n"
    "    Return Side * Side * Side\n"
    "  End Function\n"
    "End Class\n"
    "Class Failure Inherits RuntimeException\n"
    "End Class\n";

TEST(PlughostClassTable, LaysOutFieldsMethodsAndEvents) {
  const Program program = Parse(kShapes);
  const ClassTable table = BuildClassTable(program, Outside);
  // Find ignores case: "shape" and "CUBE" are not the spellings in the source.
  const ClassRecord& shape = *table.Find("shape");
  const ClassRecord& square = *table.Find("Square");
  const ClassRecord& cube = *table.Find("CUBE");

  // Fields: the superclass's first, in the same slots; shared and computed ones have none.
  ASSERT_EQ(shape.fields.size(), 2u);
  // Name is slot 0 and Secret slot 1, both from Shape; then come Side in slot 2 and Square's own
  // Secret in slot 3. Because the superclass's slots keep their numbers, a slot worked out for
  // Shape is also right for a Square.
  ASSERT_EQ(square.fields.size(), 4u);
  EXPECT_EQ(square.fields[0].decl, shape.fields[0].decl);
  EXPECT_EQ(square.Field("side")->slot, 2);
  EXPECT_EQ(square.Field("Secret")->owner, &square);  // its own: the superclass's is private
  EXPECT_EQ(shape.Field("Secret")->slot, 1);
  // A computed property has no storage, so the field lookup gives null for it even though the
  // class declares it.
  EXPECT_EQ(square.Field("Diagonal"), nullptr);
  EXPECT_EQ(cube.fields.size(), 4u);

  // The method table: an override takes the slot of the method it overrides;
  // an overload by another parameter type gets a slot of its own.
  ASSERT_EQ(shape.table.size(), 2u);  // Area, Grow(Double); not the shared Make, not the Constructor
  // Slot 0 is Area, now Square's; slot 1 is Shape's Grow(Double); slot 2 is Square's
  // Grow(Integer). If methods were matched by name alone, the second Grow would replace slot 1 and
  // the table would have two entries.
  ASSERT_EQ(square.table.size(), 3u);
  EXPECT_EQ(square.table[0].owner, &square);
  EXPECT_EQ(square.table[0].method->name, "Area");
  EXPECT_EQ(square.table[1].owner, &shape);
  // Cube has no Area of its own, so slot 0 holds what its direct superclass has there: Square's
  // override, not the first version in Shape.
  EXPECT_EQ(cube.table[0].owner, &square);
  ASSERT_EQ(cube.table.size(), 4u);
  EXPECT_EQ(cube.table[3].method->name, "Volume");
  // Methods gathers the overloads along the chain of superclasses, here Square's Grow(Integer) and
  // Shape's Grow(Double). An overridden method is left out of the list, so Area comes back once,
  // owned by the class that overrides it.
  EXPECT_EQ(square.Methods("grow").size(), 2u);
  ASSERT_EQ(square.Methods("Area").size(), 1u);
  EXPECT_EQ(square.Methods("Area")[0]->owner, &square);
  // A shared method has no slot in the table, yet the lookup still finds it, here two superclasses
  // up.
  EXPECT_EQ(cube.Methods("Make").size(), 1u);

  // Events: defined by Shape, Drawn handled by Square and so by Cube's objects too.
  ASSERT_EQ(cube.events.size(), 2u);
  // The handlers stand in the order of the events, so index 0 is Drawn and index 1 is Check. Shape
  // defines both and handles neither, which leaves a null entry rather than a shorter list.
  EXPECT_EQ(shape.handlers[0], nullptr);
  ASSERT_NE(square.handlers[square.Event("drawn")], nullptr);
  EXPECT_EQ(cube.handlers[0], square.handlers[0]);
  EXPECT_EQ(cube.handlers[1], nullptr);

  // Interfaces, their own included ones and the inherited ones.
  const ClassRecord& area = *table.Find("Area");
  const ClassRecord& solid = *table.Find("Solid");
  // Square names no interface itself; it has Area through Shape. IsA looks upwards only, so what
  // the subclass Cube implements does not make a Square a Solid.
  EXPECT_TRUE(square.IsA(area));
  EXPECT_TRUE(cube.IsA(solid));
  EXPECT_TRUE(cube.IsA(shape));
  EXPECT_FALSE(shape.IsA(square));
  EXPECT_FALSE(square.IsA(solid));
  // The superclass is not declared in the program, so it is kept by the name the callback returned
  // instead of as a record.
  EXPECT_EQ(table.Find("Failure")->outsideSuper, "RuntimeException");
}

TEST(PlughostClassTable, RefusesWhatXojoRefuses) {
  struct Case {
    const char* label;
    std::string source;
    int line;
    const char* message;
  };
  // The cases also fix what counts as the same declaration. Names and types are compared without
  // case, and parameter names do not matter: M(a As Integer) and m(b As integer) clash. The
  // message spells the second declaration's name, and the line is that of the second one too.
  const Case cases[] = {
      {"unknown superclass", "Class A Inherits Shap\nEnd Class\nClass Shape\nEnd Class\n", 1,
       "unknown class Shap; did you mean Shape?"},
      {"a cycle", "Class A Inherits B\nEnd Class\nClass B Inherits A\nEnd Class\n", 1, "A inherits from itself"},
      {"a class twice", "Class A\nEnd Class\nClass a\nEnd Class\n", 3, "a class a is declared already, at line 1"},
      {"a registered class", "Class Timer\nEnd Class\n", 1, "Timer is a class the plug-in or the host registers"},
      {"inherits an interface", "Interface I\nEnd Interface\nClass A Inherits I\nEnd Class\n", 3,
       "I is an interface: a class implements it"},
      {"implements a class", "Class B\nEnd Class\nClass A Implements B\nEnd Class\n", 3, "B is a class, not an interface"},
      {"a property twice", "Class A\nX As Integer\nx As String\nEnd Class\n", 3, "A has a property x already"},
      {"a property of the superclass", "Class A\nX As Integer\nEnd Class\nClass B Inherits A\nX As Integer\nEnd Class\n", 5,
       "a property X is in A already"},
      {"a method twice", "Class A\nSub M(a As Integer)\nEnd Sub\nSub m(b As integer)\nEnd Sub\nEnd Class\n", 4,
       "A has a method m(integer) already, at line 2"},
      {"an override returning another type",
       "Class A\nFunction F() As Integer\nEnd Function\nEnd Class\nClass B Inherits A\nFunction F() As String\nEnd "
       "Function\nEnd Class\n",
       6, "F overrides A.f() and must return what it returns"},
      {"a handler of no event", "Class A\nEnd Class\nClass B Inherits A\nEvent Sub Opening()\nEnd Sub\nEnd Class\n", 4,
       "no superclass of B defines an event Opening"},
      {"an event twice", "Class A\nEvent E()\nEnd Class\nClass B Inherits A\nEvent E()\nEnd Class\n", 5,
       "the event E is defined already, by A"},
      {"an event handled twice",
       "Class A\nEvent E()\nEnd Class\nClass B Inherits A\nEvent Sub E()\nEnd Sub\nEnd Class\nClass C Inherits "
       "B\nEvent Sub E()\nEnd Sub\nEnd Class\n",
       9, "the event E is handled already, by B"},
      {"a handler of another shape",
       "Class A\nEvent E(x As Integer) As Boolean\nEnd Class\nClass B Inherits A\nEvent Sub E(x As Integer)\nEnd "
       "Sub\nEnd Class\n",
       5, "the handler of E takes and returns what the event does: e(integer) As Boolean"},
      {"an interface method left out",
       "Interface I\nSub M()\nEnd Interface\nClass A Implements I\nSub M(x As Integer)\nEnd Sub\nEnd Class\n", 4,
       "A does not implement m() of I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Parsing stays outside the try block, so a syntax error in a case's source fails the test
    // instead of being taken for a fault of the class table.
    const Program program = Parse(c.source);
    try {
      BuildClassTable(program, Outside);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.pos.line, c.line);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// A TestGroup with the events, properties and methods XojoUnit's test files
// reach: a stand-in of this test's own, not XojoUnit's framework.
constexpr const char* kTestGroup =
    "#tag Class\n"
    "Protected Class TestGroup\n"
    "\t#tag Hook, Flags = &h0\n\t\tEvent Setup()\n\t#tag EndHook\n"
    "\t#tag Hook, Flags = &h0\n\t\tEvent TearDown()\n\t#tag EndHook\n"
    "\t#tag Hook, Flags = &h0\n"
    "\t\tEvent UnhandledException(err As RuntimeException, methodName As String) As Boolean\n"
    "\t#tag EndHook\n"
    "\t#tag Method, Flags = &h1\n\t\tProtected Sub AsyncAwait(seconds As Integer)\n\t\tEnd Sub\n\t#tag EndMethod\n"
    "\t#tag Method, Flags = &h1\n\t\tProtected Sub AsyncComplete()\n\t\tEnd Sub\n\t#tag EndMethod\n"
    "\t#tag Property, Flags = &h0\n\t\tStopTestOnFail As Boolean\n\t#tag EndProperty\n"
    "End Class\n"
    "#tag EndClass\n";

TEST(PlughostClassTable, TakesXojoUnitsOwnTestFilesWithAStandInTestGroup) {
  ASSERT_TRUE(std::filesystem::is_directory(XOJOUNIT_DIR)) << XOJOUNIT_DIR;
  const std::filesystem::path standIn =
      std::filesystem::temp_directory_path() / "plughost_class_table_test_TestGroup.xojo_code";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before ReadProject opens it.
  std::ofstream(standIn, std::ios::binary) << kTestGroup;
  // The folder and the single file become one program, so the superclass TestGroup is found among
  // its classes. Without it the table would stop at an unknown class.
  const Program program = ParseProject(ReadProject({XOJOUNIT_DIR, standIn.string()}));
  std::filesystem::remove(standIn);
  const ClassTable table = BuildClassTable(program, Outside);
  const ClassRecord& group = *table.Find("TestGroup");
  const ClassRecord& super = *table.Find("XojoUnitSuperClassTests");
  const ClassRecord& tests = *table.Find("XojoUnitTests");
  const ClassRecord& fails = *table.Find("XojoUnitFailTests");
  EXPECT_TRUE(tests.IsA(group));
  // The subclass's OverriddenMethodTest takes the superclass's slot.
  ASSERT_EQ(tests.Methods("OverriddenMethodTest").size(), 1u);
  const MethodEntry& overridden = *tests.Methods("OverriddenMethodTest")[0];
  EXPECT_EQ(overridden.owner, &tests);
  // The same slot number is looked up in the superclass's own table, which must still hold its own
  // method: the override replaces the entry in the subclass's table alone.
  EXPECT_EQ(super.table[static_cast<size_t>(overridden.vslot)].owner, &super);
  ASSERT_EQ(tests.Methods("SuperClassMethodTest").size(), 1u);
  EXPECT_EQ(tests.Methods("SuperClassMethodTest")[0]->owner, &super);
  // Its handlers: Setup, TearDown, UnhandledException; the fail tests handle TearDown only.
  for (const char* event : {"Setup", "TearDown", "UnhandledException"})
    EXPECT_NE(tests.handlers[static_cast<size_t>(tests.Event(event))], nullptr) << event;
  // Event finds an inherited event by name and gives its index, which is then used in this class's
  // own handlers. The event exists here, but the entry is null.
  EXPECT_EQ(fails.handlers[static_cast<size_t>(fails.Event("Setup"))], nullptr);
  EXPECT_NE(fails.handlers[static_cast<size_t>(fails.Event("TearDown"))], nullptr);
  EXPECT_EQ(tests.Field("Prop1")->owner, &tests);
  EXPECT_EQ(table.Find("ObjectSpyTester")->Methods("Add").size(), 3u);
}

}  // namespace
}  // namespace plughost
