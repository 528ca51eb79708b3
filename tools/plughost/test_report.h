// What a run of tests found, and the reports made of it: XojoUnit's console
// summary, the lines a reader of a CI log looks for, and JUnit XML. The
// records are plain, so that any runner (test scripts, test groups) fills
// them the same way.
#pragma once

#include <cstddef>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace plughost {

// XojoUnit's four states. A test that recorded no assertion is not
// implemented; one the filters left out is skipped. Neither fails a run.
enum class TestState { Passed, Failed, Skipped, NotImplemented };

struct TestResult {
  std::string name;
  TestState state = TestState::NotImplemented;
  std::vector<std::string> messages;  // one line each: failures, exceptions, ledger faults, Assert.Message
  // Failed only: the JUnit type of the failure ("AssertionFailure", or the
  // exception's class). A case standing for a script that does not compile,
  // a plug-in that does not load or a fault of plughost is an error.
  std::string type;
  bool error = false;
  double seconds = 0;
};

struct TestGroupResult {
  std::string name;  // what filters and JUnit's classname go by
  std::string file;  // as given; JUnit's suite and file
  std::vector<TestResult> results;
};

struct TestRun {
  std::vector<TestGroupResult> groups;
  double seconds = 0;
};

struct TestCounts {
  size_t groups = 0;  // groups with at least one test not skipped
  size_t collected = 0, passed = 0, failed = 0, skipped = 0, notImplemented = 0;
  size_t run() const { return passed + failed; }
};
TestCounts Count(const TestRun& run);

// A failed case standing for what kept tests from running: a script or
// program that does not compile ("<compile>", CompileError), a plug-in that
// does not load ("<load>", LoadError); reported as a JUnit error.
TestResult ErrorResult(const std::string& name, const std::string& type, const std::string& message);

// Reports either show the real times and date, or fixed stand-ins in their
// place, so that a golden file can hold a whole report.
struct ReportClock {
  bool masked = false;
  std::time_t start = 0;
};

// XojoUnit's console summary (Start, Duration, Groups, Total, Passed,
// Failed, Skipped, Not Implemented), a line per failed test with its
// messages, and last "N passed, M failed" (", K skipped" when there are).
void WriteSummary(std::ostream& out, const TestRun& run, const ReportClock& clock);

// JUnit XML as Jenkins and GitLab read it: a testsuite per group, a
// testcase per result, <failure>, <error> and <skipped> children; always
// well-formed XML 1.0.
void WriteJUnit(std::ostream& xml, const TestRun& run, const ReportClock& clock);

// Text made safe for an XML attribute or element: always well-formed XML
// 1.0 in UTF-8, U+FFFD for each byte that is not UTF-8.
std::string XmlEscape(const std::string& text);

// How a result's state reads in the per-test progress lines.
const char* StateWord(TestState state);

}  // namespace plughost
