// Which classes are test groups and which of their methods are tests, by
// XojoUnit's rules, read from the tree: small groups of the project's own,
// then XojoUnit's own test files (../shared beside the checkout) as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "parser.h"
#include "project.h"
#include "test_groups.h"

namespace plughost {
namespace {

std::vector<std::string> Names(const std::vector<const Function*>& tests) {
  std::vector<std::string> names;
  for (const Function* test : tests) names.push_back(test->name);
  return names;
}

std::vector<std::string> GroupNames(const std::vector<PlannedGroup>& groups) {
  std::vector<std::string> names;
  for (const PlannedGroup& group : groups) names.push_back(group.cls->name.str());
  return names;
}

constexpr const char* kGroups =
    "Class Base Inherits TestGroup\n"
    "  Sub SharedBaseTest()\n  End Sub\n"
    "  Sub OverriddenTest()\n    Assert.Fail(\"the base's copy\")\n  End Sub\n"
    "End Class\n"
    "Class Geometry Inherits Base\n"
    "  Sub OverriddenTest()\n  End Sub\n"
    "  Function ComputedTEST() As Integer\n    Return 1\n  End Function\n"
    "  Private Shared Sub HiddenTest()\n  End Sub\n"
    "  Sub Test()\n  End Sub\n"
    "  Sub TestPrefix()\n  End Sub\n"
    "  Sub WithParamTest(x As Integer)\n  End Sub\n"
    "  Event Sub Setup()\n  End Sub\n"
    "End Class\n"
    "Class Helper\n"
    "  Sub NotAGroupTest()\n  End Sub\n"
    "End Class\n"
    "Class Deeper Inherits Geometry\n"
    "End Class\n"
    "Class Other Inherits TestGroup\n"
    "  Sub OneTest()\n  End Sub\n"
    "End Class\n";

TEST(PlughostTestGroups, LeafGroupsRunWithTheirInheritedTests) {
  const Program program = Parse(kGroups);
  const std::vector<PlannedGroup> groups = DiscoverGroups(program);
  // Base and Geometry are superclasses of other groups; Helper is no group.
  EXPECT_EQ(GroupNames(groups), (std::vector<std::string>{"Deeper", "Other"}));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Names(groups[0].tests),
            (std::vector<std::string>{"OverriddenTest", "ComputedTEST", "HiddenTest", "SharedBaseTest"}));
  EXPECT_EQ(Names(groups[1].tests), (std::vector<std::string>{"OneTest"}));
}

TEST(PlughostTestGroups, TheSubclassCopyOfAnOverriddenTestRuns) {
  const Program program = Parse(kGroups);
  for (const auto& cls : program.classes) {
    if (cls->name.str() != "Geometry") continue;
    const std::vector<const Function*> tests = TestsOf(program, *cls);
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(tests[0]->name, "OverriddenTest");
    EXPECT_TRUE(tests[0]->body.statements.empty()) << "the base's copy was taken";
  }
}

TEST(PlughostTestGroups, OnlyTestGroupSubclassesAreGroups) {
  const Program program = Parse(
      "Class TestGroup\nEnd Class\n"
      "Class A Inherits B\nEnd Class\n"
      "Class B Inherits A\nEnd Class\n"
      "Interface I\nEnd Interface\n"
      "Class C Inherits Unknown\n  Sub ATest()\n  End Sub\nEnd Class\n");
  // Neither the framework's own class, nor a loop, nor a class of another root.
  EXPECT_TRUE(DiscoverGroups(program).empty());
}

// XojoUnit's own files hold no controller, so the groups found are its two
// registered ones: the superclass of XojoUnitTests is only its base. 43 and
// 31 tests: the method with a parameter and the base's copy of
// OverriddenMethodTest are left out.
TEST(PlughostTestGroups, XojoUnitsOwnFilesGiveItsTwoGroups) {
  if (!std::filesystem::is_directory(XOJOUNIT_DIR))
    GTEST_SKIP() << "XojoUnit's own files are read from ../shared/xojounit beside the checkout, which is not there: "
                 << XOJOUNIT_DIR;
  const Program program = ParseProject(ReadProject({XOJOUNIT_DIR}));
  const std::vector<PlannedGroup> groups = DiscoverGroups(program);
  ASSERT_EQ(GroupNames(groups), (std::vector<std::string>{"XojoUnitFailTests", "XojoUnitTests"}));
  EXPECT_EQ(groups[0].tests.size(), 31u);
  EXPECT_EQ(groups[1].tests.size(), 43u);
  const std::vector<std::string> names = Names(groups[1].tests);
  EXPECT_NE(std::find(names.begin(), names.end(), "SuperClassMethodTest"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "TestMethodWithParamTest"), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), "OverriddenMethodTest"), 1);
  // The one that runs is the subclass's: the superclass's copy fails on purpose.
  for (const Function* test : groups[1].tests) {
    if (test->name != "OverriddenMethodTest") continue;
    bool own = false;
    for (const auto& method : groups[1].cls->methods) own = own || method.get() == test;
    EXPECT_TRUE(own);
  }
}

}  // namespace
}  // namespace plughost
