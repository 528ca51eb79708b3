// "plughost test": runs the test methods of scripts as Xojo's unit-testing
// framework runs a test group. Each method without parameters whose name is
// longer than "Test" and ends with it is a test; each runs in a fresh host
// with a fresh load of the plug-in: the script's top level first, then
// Setup, the test and TearDown when the script has them, then the
// reference ledger is checked. Classes in Xojo's text project format are
// test groups instead (group_runner.h).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "emulated_host.h"
#include "test_filter.h"

namespace plughost {

struct TestOptions {
  std::vector<std::string> paths;  // scripts, or folders of *.xs scripts
  std::string junit;               // where to write JUnit XML; empty: nowhere
  std::string plugin;
  xhost::Settings settings;
  TestFilter filter;
  bool maskTimes = false;  // stand-ins for every time and date in the reports
};

// Prints a line per test as it ends, then the summary, to out; diagnostics
// and the plug-in's log lines go to err, a line at a time. Returns the exit
// code.
int RunTests(const TestOptions& options, std::ostream& out, const std::function<void(const std::string&)>& err);

// XojoUnit's rule, letter case ignored: longer than "Test", ending with it.
bool IsTestName(const std::string& name);

}  // namespace plughost
