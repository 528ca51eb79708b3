// What "plughost test" makes of results, without a plug-in: which methods
// are tests, what the filters leave in, and the summary and JUnit XML of a
// run with every state in it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_filter.h"
#include "test_report.h"
#include "test_runner.h"

namespace plughost {
namespace {

// The ending is matched in any letter case, and at least one character has to stand before it:
// "xTest" passes with its single x, while "Test" alone does not.
TEST(PlughostTestNames, LongerThanTestAndEndingWithIt) {
  for (const char* name : {"AddTest", "additiontest", "fooTEST", "xTest"}) EXPECT_TRUE(IsTestName(name)) << name;
  // The refused names have the word at the front, have something after it ("Contest2", "Tests"),
  // lack it, or consist of nothing else.
  for (const char* name : {"Test", "test", "TestAdd", "Setup", "TearDown", "Contest2", "Helper", "Tests"})
    EXPECT_FALSE(IsTestName(name)) << name;
}

// Each row builds its own TestFilter from the two lists and asks Included about one group and
// test, so rows do not affect each other.
TEST(PlughostTestFilter, PatternsAsXojoUnitReadsThem) {
  struct Case {
    std::vector<std::string> includes, excludes;
    const char* group;
    const char* test;
    bool included;
  };
  // An empty include list lets every test in, and excludes are applied on top of whatever the
  // includes admit. A pattern without a test part, such as "Assertion", covers the tests of that
  // group. "Assertion.AreEqual" matches AreEqualTest because the ending may be left off, but not
  // AreEqualColorTest, which needs the star. The "my.tests" rows show that the first dot cannot be
  // taken as the border between group and test.
  const Case cases[] = {
      {{}, {}, "Assertion", "AreEqualTest", true},
      {{"assertion"}, {}, "Assertion", "AreEqualTest", true},          // case ignored
      {{"Assert"}, {}, "Assertion", "AreEqualTest", false},            // anchored
      {{"Ass*"}, {}, "Assertion", "AreEqualTest", true},               // wildcard
      {{"*ion"}, {}, "Assertion", "AreEqualTest", true},
      {{"Assertion.AreEqual"}, {}, "Assertion", "AreEqualTest", true},  // the Test ending optional
      {{"Assertion.AreEqualTest"}, {}, "Assertion", "AreEqualTest", true},
      {{"Assertion.AreEqual"}, {}, "Assertion", "AreEqualColorTest", false},
      {{"Assertion.AreEqual*"}, {}, "Assertion", "AreEqualColorTest", true},
      {{"Other", "Assertion.Is*"}, {}, "Assertion", "IsNilTest", true},  // any include
      {{"Assertion.Is*"}, {}, "Always Fail", "IsNilTest", false},
      {{}, {"Always*"}, "Always Fail", "IsNilTest", false},
      {{}, {"Always Fail.IsNil"}, "Always Fail", "IsNilTest", false},
      {{}, {"Always Fail.IsNil"}, "Always Fail", "IsTrueTest", true},
      {{"Assertion"}, {"Assertion.Async"}, "Assertion", "AsyncTest", false},  // excludes win
      {{"my.tests"}, {}, "my.tests", "OneTest", true},                        // a dot in a group name
      {{"my.tests.One"}, {}, "my.tests", "OneTest", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Included(TestFilter{c.includes, c.excludes}, c.group, c.test), c.included) << c.group << "." << c.test;
}

// FilterTests asks whether an exclude leaves out a whole group: a pattern
// naming some of its tests does not.
TEST(PlughostTestFilter, AnEmptyTestAsksAboutTheGroupAlone) {
  // "gam*" names the group itself, so it answers true without a test. "Gamma.*" needs a test to
  // match and answers true only once "OneTest" is given. An empty list names nothing, so an empty
  // exclude list leaves nothing out.
  EXPECT_TRUE(AnyNames({"Other", "gam*"}, "Gamma", ""));
  EXPECT_FALSE(AnyNames({"Gamma.*"}, "Gamma", ""));
  EXPECT_TRUE(AnyNames({"Gamma.*"}, "Gamma", "OneTest"));
  EXPECT_FALSE(AnyNames({}, "Gamma", ""));
}

TEST(PlughostTestFilter, StarsBacktrack) {
  // A pattern must use up the whole text. In "aXbY" the b is found but Y is left over, and no
  // later b lets the star stretch further, so the match fails. Stars may stand for nothing, which
  // is why "**" matches an empty text while an empty pattern does not match "a".
  EXPECT_TRUE(GlobMatches("a*b*c", "aXbYbZc"));
  EXPECT_TRUE(GlobMatches("**", ""));
  EXPECT_FALSE(GlobMatches("a*b", "aXbY"));
  EXPECT_FALSE(GlobMatches("", "a"));
}

// A run with one result in each state, and messages that XML cannot hold raw.
TestRun EveryState() {
  // Each group is filled through its reference before the next emplace_back, since adding to a
  // vector can move the earlier elements and leave such a reference dangling. Keep that order when
  // adding groups.
  TestRun run;
  run.seconds = 1234.5;
  TestGroupResult& a = run.groups.emplace_back();
  a.name = "geometry";
  a.file = "tests/geometry.xs";
  a.results.push_back({"AddTest", TestState::Passed, {}, "", false, 0.25});
  // The first message has every character that needs an XML entity, the second a control byte that
  // XML does not allow even when escaped.
  a.results.push_back({"RotateTest", TestState::Failed, {"geometry.xs:4: expected <1> & \"2\"", "line\x01two"},
                       "AssertionFailure", false, 0.5});
  a.results.push_back({"EmptyTest", TestState::NotImplemented, {}, "", false, 0});
  TestGroupResult& b = run.groups.emplace_back();
  b.name = "broken";
  b.file = "broken.xs";
  // The true flag makes the JUnit report count this result as an error, not a failure; the summary
  // counts it as failed either way. The lone byte E9 is not valid UTF-8.
  b.results.push_back({"<compile>", TestState::Failed, {"broken.xs:1:1: error: caf\xe9"}, "CompileError", true, 0});
  TestGroupResult& c = run.groups.emplace_back();
  c.name = "left";
  c.file = "left.xs";
  c.results.push_back({"OutTest", TestState::Skipped, {"left out by --include or --exclude"}, "", false, 0});
  return run;
}

// Of the five results three ran, so the percentages are 1/3 and 2/3 of three, not of five. The
// group "left" has only a skipped test and is not among the two groups counted.
TEST(PlughostTestReport, SummaryCountsEveryState) {
  std::ostringstream out;
  // A clock whose first field is true puts placeholders where the start and duration would be, so
  // the whole text can be compared.
  WriteSummary(out, EveryState(), ReportClock{true, 0});
  // The summary is plain text: control bytes and invalid UTF-8 come out as they are, unlike in the
  // XML.
  EXPECT_EQ(out.str(),
            "Start: <start>\n"
            "Duration: <duration>s\n"
            "Groups: 2\n"
            "Total: 3 of 5 tests were run\n"
            "Passed: 1 (33.33%)\n"
            "Failed: 2 (66.67%)\n"
            "Skipped: 1\n"
            "Not Implemented: 1\n"
            "FAILED tests/geometry.xs: RotateTest\n"
            "  geometry.xs:4: expected <1> & \"2\"\n"
            "  line\x01two\n"
            "FAILED broken.xs: <compile>\n"
            "  broken.xs:1:1: error: caf\xe9\n"
            "1 passed, 2 failed, 1 skipped\n");
}

// With nothing run there is no total to divide by, so the counts stand without percentages. The
// closing line also drops its skipped part when that count is zero.
TEST(PlughostTestReport, SummaryWithoutRunTestsHasNoPercentages) {
  TestRun run;
  run.seconds = 0.5;
  run.groups.push_back({"g", "g.xs", {{"EmptyTest", TestState::NotImplemented, {}, "", false, 0}}});
  std::ostringstream out;
  WriteSummary(out, run, ReportClock{});
  const std::string text = out.str();
  EXPECT_NE(text.find("Duration: 0.5000000s\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Total: 0 of 1 tests were run\nPassed: 0\nFailed: 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n0 passed, 0 failed\n"), std::string::npos) << text;
}

// The duration has seven decimal places and a comma between thousands: 1234.5 becomes
// 1,234.5000000.
TEST(PlughostTestReport, DurationGroupsThousands) {
  std::ostringstream out;
  WriteSummary(out, EveryState(), ReportClock{});
  EXPECT_NE(out.str().find("Duration: 1,234.5000000s\n"), std::string::npos) << out.str();
}

// JUnit has no state for an unimplemented test, so EmptyTest is written as skipped and the total
// of skipped tests is 2. The message attribute holds the first message only, while the element's
// text holds them all, each ended by &#10;. With the fixed clock the times are zero and no
// timestamp is written.
TEST(PlughostTestReport, JUnitHasEveryStateEscaped) {
  std::ostringstream xml;
  WriteJUnit(xml, EveryState(), ReportClock{true, 0});
  EXPECT_EQ(xml.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<testsuites name=\"plughost\" tests=\"5\" failures=\"1\" errors=\"1\" skipped=\"2\" time=\"0.000\">\n"
            "  <testsuite name=\"tests/geometry.xs\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" "
            "time=\"0.000\">\n"
            "    <testcase name=\"AddTest\" classname=\"geometry\" file=\"tests/geometry.xs\" time=\"0.000\"/>\n"
            "    <testcase name=\"RotateTest\" classname=\"geometry\" file=\"tests/geometry.xs\" time=\"0.000\">\n"
            "      <failure message=\"geometry.xs:4: expected &lt;1&gt; &amp; &quot;2&quot;\" "
            "type=\"AssertionFailure\">geometry.xs:4: expected &lt;1&gt; &amp; &quot;2&quot;&#10;line?two&#10;"
            "</failure>\n"
            "    </testcase>\n"
            "    <testcase name=\"EmptyTest\" classname=\"geometry\" file=\"tests/geometry.xs\" time=\"0.000\">\n"
            "      <skipped message=\"not implemented\"/>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "  <testsuite name=\"broken.xs\" tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\" time=\"0.000\">\n"
            "    <testcase name=\"&lt;compile&gt;\" classname=\"broken\" file=\"broken.xs\" time=\"0.000\">\n"
            "      <error message=\"broken.xs:1:1: error: caf\xEF\xBF\xBD\" type=\"CompileError\">broken.xs:1:1: "
            "error: caf\xEF\xBF\xBD&#10;</error>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "  <testsuite name=\"left.xs\" tests=\"1\" failures=\"0\" errors=\"0\" skipped=\"1\" time=\"0.000\">\n"
            "    <testcase name=\"OutTest\" classname=\"left\" file=\"left.xs\" time=\"0.000\">\n"
            "      <skipped message=\"left out by --include or --exclude\"/>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "</testsuites>\n");
}

// With a real clock the times have three decimals and no thousands comma, as a machine reads them,
// and a timestamp appears.
TEST(PlughostTestReport, JUnitTimesInSeconds) {
  std::ostringstream xml;
  WriteJUnit(xml, EveryState(), ReportClock{false, 0});
  const std::string text = xml.str();
  EXPECT_NE(text.find("name=\"AddTest\" classname=\"geometry\" file=\"tests/geometry.xs\" time=\"0.250\""),
            std::string::npos);
  EXPECT_NE(text.find("time=\"1234.500\">"), std::string::npos);
  EXPECT_NE(text.find("timestamp=\""), std::string::npos);
}

TEST(PlughostTestReport, XmlEscapeKeepsXmlWellFormed) {
  EXPECT_EQ(XmlEscape("a<b>&\"c\"\n\x01"), "a&lt;b&gt;&amp;&quot;c&quot;&#10;?");
  // EF BF BE is well-formed UTF-8 for U+FFFE, which XML forbids, so it becomes U+FFFD just as the
  // stray byte FF does. The é between them is kept.
  EXPECT_EQ(XmlEscape("\xEF\xBF\xBE\xC3\xA9\xFF"), "\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD");
}

}  // namespace
}  // namespace plughost
