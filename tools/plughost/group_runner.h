// "plughost test" on Xojo's text project format: the TestGroup subclasses
// of the classes given, run as XojoUnit runs them, with its framework built
// in. One host and one load of the plug-in serve the whole run, as in the
// IDE: shared properties and the plug-in's objects in them live from test
// to test, and the reference ledger is checked when the run ends.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "test_report.h"
#include "test_runner.h"

namespace plughost {

// What went wrong beside failed tests, for the exit code.
struct GroupRunStatus {
  bool unreadable = false, compileError = false, loadFailed = false;
};

// Runs the groups of the .xojo_code files, folders and .xojo_project files
// given, as one program, adding a group result to the report for each.
// progress is told of each result as it is made; exportResults writes the
// report as it stands to a path (the controller's ExportTestResults),
// giving why not when it cannot.
void RunGroups(const TestOptions& options, const std::vector<std::string>& paths, TestRun& report,
               GroupRunStatus& status, std::ostream& out, const std::function<void(const std::string&)>& err,
               const std::function<void(const TestGroupResult&, const TestResult&)>& progress,
               const std::function<std::string(const std::string&)>& exportResults);

// The built-in framework: the classes XojoUnit's groups build on.
const char* FrameworkSource();

}  // namespace plughost
