// "plughost test": runs the test methods of scripts as Xojo's unit-testing
// framework does. Each Sub whose name ends with "Test" (or starts with it)
// is a test; each runs in a fresh host with a fresh load of the plug-in:
// the script's top level first, then Setup, the test and TearDown when the
// script has them, then the reference ledger is checked.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "emulated_host.h"

namespace plughost {

struct TestOptions {
  std::vector<std::string> paths;  // scripts, or folders of *.xs scripts
  std::string junit;               // where to write JUnit XML; empty: nowhere
  std::string plugin;
  xhost::Settings settings;
};

// Prints one line per test and "N passed, M failed" to out; diagnostics and
// the plug-in's log lines go to err, a line at a time. Returns the exit code.
int RunTests(const TestOptions& options, std::ostream& out, const std::function<void(const std::string&)>& err);

// The test methods of a script, in source order.
bool IsTestName(const std::string& name);

// Text made safe for an XML attribute or element: always well-formed XML
// 1.0 in UTF-8, U+FFFD for each byte that is not UTF-8.
std::string XmlEscape(const std::string& text);

}  // namespace plughost
