#include "test_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "diagnostics.h"
#include "exit_codes.h"
#include "pipeline.h"
#include "source_file.h"
#include "text.h"
#include "utf8.h"

namespace plughost {

namespace {

struct Outcome {
  std::string file;  // as given
  std::string name;
  std::vector<std::string> failures;  // "FILE:LINE: what"; ledger faults too
  std::string error;                  // an uncaught exception or a fault: "FILE:LINE: what"
  std::string errorType;
  Pos errorPos;               // a compile error's place and message
  std::string errorMessage;
  double seconds = 0;
  bool passed() const { return failures.empty() && error.empty(); }
};

// A diagnostic as plughost prints them everywhere, without its last line end.
std::string Diagnostic(const std::string& file, const std::string& source, Pos pos, const std::string& message) {
  std::string text = FormatDiagnostic(file, source, pos, message);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Ascii(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The scripts named, and the *.xs scripts in the folders named; what is
// neither is left to the reader, which says why it cannot be read.
std::vector<std::string> Scripts(const std::vector<std::string>& paths) {
  std::vector<std::string> scripts;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
      scripts.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".xs") found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    scripts.insert(scripts.end(), found.begin(), found.end());
  }
  return scripts;
}

// A script that does not compile is one failed case in the report, named so
// that no Sub can have its name: a dashboard must not read it as "nothing failed".
constexpr const char* kCompileCase = "<compile>";

Outcome CompileFailure(const std::string& file, const std::string& diagnostic) {
  Outcome outcome;
  outcome.file = file;
  outcome.name = kCompileCase;
  outcome.error = diagnostic;
  outcome.errorType = "CompileError";
  return outcome;
}

std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

void WriteJUnit(const std::string& path, const std::vector<Outcome>& outcomes, double total) {
  std::ofstream xml(path, std::ios::binary);
  size_t failures = 0, errors = 0;
  for (const Outcome& o : outcomes) {
    if (!o.error.empty())
      ++errors;
    else if (!o.failures.empty())
      ++failures;
  }
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml << "<testsuites name=\"plughost\" tests=\"" << outcomes.size() << "\" failures=\"" << failures
      << "\" errors=\"" << errors << "\" time=\"" << Seconds(total) << "\">\n";
  for (size_t begin = 0; begin < outcomes.size();) {
    size_t end = begin;
    size_t suiteFailures = 0, suiteErrors = 0;
    double suiteTime = 0;
    for (; end < outcomes.size() && outcomes[end].file == outcomes[begin].file; ++end) {
      suiteTime += outcomes[end].seconds;
      if (!outcomes[end].error.empty())
        ++suiteErrors;
      else if (!outcomes[end].failures.empty())
        ++suiteFailures;
    }
    xml << "  <testsuite name=\"" << XmlEscape(outcomes[begin].file) << "\" tests=\"" << end - begin
        << "\" failures=\"" << suiteFailures << "\" errors=\"" << suiteErrors << "\" time=\""
        << Seconds(suiteTime) << "\">\n";
    for (size_t i = begin; i < end; ++i) {
      const Outcome& o = outcomes[i];
      std::string classname = Ascii(o.file);
      if (classname.size() > 3 && classname.compare(classname.size() - 3, 3, ".xs") == 0) classname.resize(classname.size() - 3);
      xml << "    <testcase name=\"" << XmlEscape(o.name) << "\" classname=\"" << XmlEscape(classname)
          << "\" file=\"" << XmlEscape(o.file) << "\" time=\"" << Seconds(o.seconds) << "\"";
      if (o.passed()) {
        xml << "/>\n";
        continue;
      }
      xml << ">\n";
      if (!o.error.empty()) {
        xml << "      <error message=\"" << XmlEscape(o.error) << "\" type=\"" << XmlEscape(o.errorType) << "\">"
            << XmlEscape(o.error) << "</error>\n";
      } else {
        std::string all;
        for (const std::string& f : o.failures) all += f + "\n";
        xml << "      <failure message=\"" << XmlEscape(o.failures.front()) << "\" type=\"AssertionFailure\">"
            << XmlEscape(all) << "</failure>\n";
      }
      xml << "    </testcase>\n";
    }
    xml << "  </testsuite>\n";
    begin = end;
  }
  xml << "</testsuites>\n";
}

void LoadFailure(Outcome& outcome, const std::string& what) {
  outcome.error = "the plug-in cannot be loaded: " + what;
  outcome.errorType = "LoadError";
}

// One test against a load of its own (given, or made here): the top level,
// Setup, the test, TearDown, then the reference ledger.
Outcome RunOne(const TestOptions& options, const std::string& file, Compiled& compiled, Registry& registry,
               std::unique_ptr<HostRun> run, const std::string& test, bool& loadFailed, std::ostream& out,
               const std::function<void(const std::string&)>& err) {
  Outcome outcome;
  outcome.file = file;
  outcome.name = test;
  const auto started = std::chrono::steady_clock::now();
  if (!run) {
    try {
      run = std::make_unique<HostRun>(options.plugin, options.settings, out, err);
    } catch (const xhost::HostError& error) {
      err(std::string("plughost: ") + error.what());
      loadFailed = true;
      LoadFailure(outcome, error.what());
      return outcome;
    }
    if (!run->Link(registry)) {
      loadFailed = true;
      LoadFailure(outcome, "this load registered something else than the first");
      return outcome;
    }
  }
  const auto fault = [&](const RunError& error, const std::string& type) {
    outcome.error = file + ":" + std::to_string(error.line) + ": " + error.what();
    outcome.errorType = type;
  };
  const RunOutcome ran = run->Run(compiled.program, registry, [&](Interpreter& interpreter) {
    const auto step = [&](const std::string& name) {
      try {
        interpreter.RunSub(name);
      } catch (const RunError& error) {
        if (!outcome.error.empty()) return;
        const std::string what = error.what();
        fault(error, what.rfind("uncaught ", 0) == 0 ? what.substr(9, what.find(':') - 9) : "RunError");
      }
    };
    try {
      interpreter.RunTopLevel();
    } catch (const RunError& error) {
      fault(error, "RunError");
      return;
    }
    step("Setup");
    if (outcome.error.empty()) step(test);
    step("TearDown");
  });
  for (const AssertFailure& f : ran.failures)
    outcome.failures.push_back(file + ":" + std::to_string(f.line) + ": " + f.message);
  if (ran.error && outcome.error.empty()) fault(*ran.error, "RunError");
  if (ran.scriptError) {
    const ScriptError& error = *ran.scriptError;
    outcome.error = file + ":" + std::to_string(error.pos.line) + ":" + std::to_string(error.pos.column) + ": " +
                    error.what();
    outcome.errorType = "CompileError";
    outcome.errorPos = error.pos;
    outcome.errorMessage = error.what();
  }
  if (!ran.internal.empty()) {
    outcome.error = file + ": plughost failed: " + ran.internal;
    outcome.errorType = "InternalError";
  }
  const xhost::LedgerReport report = run->Ledger();
  if (!report.clean()) {
    std::istringstream lines(report.describe());
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) outcome.failures.push_back(file + ": reference ledger: " + line);
  }
  run.reset();
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return outcome;
}

}  // namespace

bool IsTestName(const std::string& name) {
  const std::string lower = Lower(name);
  return (lower.size() > 4 && lower.compare(lower.size() - 4, 4, "test") == 0) || lower.rfind("test", 0) == 0;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x80) {
          // UTF-8 passes through, but for the two code points XML 1.0 has no
          // place for (U+FFFE, U+FFFF); any other byte is U+FFFD.
          const size_t n = xhost::Utf8SequenceLength(text, at);
          const std::string_view sequence = std::string_view(text).substr(at, n);
          const bool allowed = n > 0 && sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
          out += allowed ? sequence : std::string_view("\xEF\xBF\xBD");
          if (n) at += n - 1;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\r') {
          out += '?';  // XML 1.0 has no place for the other control characters
        } else {
          out += c;
        }
    }
  }
  return out;
}

int RunTests(const TestOptions& options, std::ostream& out, const std::function<void(const std::string&)>& err) {
  bool missing = false, compileError = false, loadFailed = false;
  const std::vector<std::string> scripts = Scripts(options.paths);
  std::vector<Outcome> outcomes;
  const auto started = std::chrono::steady_clock::now();
  for (const std::string& file : scripts) {
    std::string source;
    try {
      source = ReadSource(file);
    } catch (const SourceError& error) {
      err(std::string("plughost: ") + error.what());
      missing = true;
      continue;
    }
    // The script is compiled once, against the first test's load; each
    // later test links it to a fresh load of its own.
    std::unique_ptr<HostRun> first;
    try {
      first = std::make_unique<HostRun>(options.plugin, options.settings, out, err);
    } catch (const xhost::HostError& error) {
      err(std::string("plughost: ") + error.what());
      loadFailed = true;
      Outcome outcome;
      outcome.file = file;
      LoadFailure(outcome, error.what());
      out << "FAIL " << file << ":\n  " << outcome.error << "\n";
      outcomes.push_back(std::move(outcome));
      break;
    }
    const auto compileFailed = [&](Pos pos, const std::string& message) {
      if (first) first->ForwardLog();  // a later test's load has its own
      const std::string diagnostic = Diagnostic(file, source, pos, message);
      err(diagnostic);
      out << "FAIL " << file << ": " << kCompileCase << "\n";
      outcomes.push_back(CompileFailure(file, diagnostic));
      compileError = true;
    };
    Registry registry(first->host());
    Compiled compiled = Compile(source, registry);
    if (!compiled.parsed) {
      compileFailed(compiled.error->pos, compiled.error->what());
      continue;
    }
    std::vector<std::string> tests;
    for (const auto& f : compiled.program.functions)
      if (!f->returns && f->params.empty() && IsTestName(f->name)) tests.push_back(f->name);
    if (tests.empty()) {
      first->ForwardLog();
      out << "no tests in " << file << "\n";
      continue;
    }
    if (!compiled.ok()) {
      // Every test of the script would say the same: report it once.
      compileFailed(compiled.error->pos, compiled.error->what());
      continue;
    }
    for (const std::string& test : tests) {
      Outcome outcome = RunOne(options, file, compiled, registry, std::move(first), test, loadFailed, out, err);
      if (outcome.errorType == "CompileError") {
        compileFailed(outcome.errorPos, outcome.errorMessage);
        break;
      }
      out << (outcome.passed() ? "PASS " : "FAIL ") << file << ": " << outcome.name << "\n";
      for (const std::string& f : outcome.failures) out << "  " << f << "\n";
      if (!outcome.error.empty()) out << "  " << outcome.error << "\n";
      out.flush();
      outcomes.push_back(std::move(outcome));
      if (loadFailed) break;
    }
    if (loadFailed) break;
  }
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  size_t passed = 0;
  for (const Outcome& o : outcomes) passed += o.passed() ? 1 : 0;
  out << passed << " passed, " << outcomes.size() - passed << " failed\n";
  out.flush();
  if (!options.junit.empty()) WriteJUnit(options.junit, outcomes, total);
  if (loadFailed) return kLoadFailed;
  if (compileError) return kCompileError;
  if (missing) return kUsage;
  if (outcomes.empty()) {
    // Nothing ran, so nothing passed: a CI job must not count it a success.
    err("plughost: no tests found (a test is a Sub without parameters whose name starts or ends with Test)");
    return kTestsFailed;
  }
  return passed == outcomes.size() ? kSuccess : kTestsFailed;
}

}  // namespace plughost
