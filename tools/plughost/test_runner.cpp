#include "test_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "diagnostics.h"
#include "exit_codes.h"
#include "group_runner.h"
#include "pipeline.h"
#include "project.h"
#include "source_file.h"
#include "test_report.h"
#include "text.h"

namespace plughost {

namespace {

// The script's name without its folders and ".xs": the group the filters
// and JUnit's classname go by.
std::string GroupName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > 3 && Lower(name.substr(name.size() - 3)) == ".xs") name.resize(name.size() - 3);
  return name;
}

// A diagnostic as plughost prints them everywhere, without its last line end.
std::string Diagnostic(const std::string& file, const std::string& source, Pos pos, const std::string& message) {
  std::string text = FormatDiagnostic(file, source, pos, message);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

bool HoldsProjectFiles(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    const std::string ext = Lower(entry.path().extension().string());
    if (entry.is_regular_file() && (ext == ".xojo_code" || ext == ".xojo_project")) return true;
  }
  return false;
}

// The scripts named, and the *.xs scripts in the folders named; what is
// neither is left to the reader, which says why it cannot be read. The
// .xojo_code files, .xojo_project files and folders holding them go to
// groups: one program of test groups.
std::vector<std::string> Scripts(const std::vector<std::string>& paths, std::vector<std::string>& groups) {
  std::vector<std::string> scripts;
  for (const std::string& path : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
      (IsProjectPath(path) ? groups : scripts).push_back(path);
      continue;
    }
    if (HoldsProjectFiles(path)) groups.push_back(path);
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
      if (entry.is_regular_file() && entry.path().extension() == ".xs")
        found.push_back(entry.path().generic_string());  // the same name on every system
    std::sort(found.begin(), found.end());
    scripts.insert(scripts.end(), found.begin(), found.end());
  }
  return scripts;
}

// A script that does not compile, or a plug-in that does not load, is one
// failed case in the report, named so that no method can have its name: a
// dashboard must not read it as "nothing failed".
constexpr const char* kCompileCase = "<compile>";
constexpr const char* kLoadCase = "<load>";

TestResult LoadFailure(const std::string& name, const std::string& what) {
  TestResult result = ErrorResult(kLoadCase, "LoadError", "the plug-in cannot be loaded: " + what);
  result.name = name;
  return result;
}

// What a test left: its assertions' failures and messages first, then an
// exception or a fault, then the ledger's findings.
struct Ran {
  TestResult result;
  bool failed = false;
  std::string compileError;  // a fault the binder could not see: "FILE:LINE:COL: what"
  Pos compilePos;
  std::string compileMessage;
};

// One test against a load of its own (given, or made here): the top level,
// Setup, the test, TearDown, then the reference ledger.
Ran RunOne(const TestOptions& options, const std::string& file, Compiled& compiled, Registry& registry,
           std::unique_ptr<HostRun> run, const Function& test, bool& loadFailed, std::ostream& out,
           const std::function<void(const std::string&)>& err) {
  Ran ran;
  TestResult& result = ran.result;
  result.name = test.name;
  const auto started = std::chrono::steady_clock::now();
  if (!run) {
    try {
      run = std::make_unique<HostRun>(options.plugin, options.settings, out, err);
    } catch (const xhost::HostError& error) {
      err(std::string("plughost: ") + error.what());
      loadFailed = true;
      ran.result = LoadFailure(test.name, error.what());
      return ran;
    }
    if (!run->Link(registry)) {
      loadFailed = true;
      ran.result = LoadFailure(test.name, "this load registered something else than the first");
      return ran;
    }
  }
  std::string fault;  // the first exception or fault, after the assertions' failures
  const auto record = [&](const RunError& error, const std::string& type) {
    if (!fault.empty()) return;
    fault = file + ":" + std::to_string(error.line) + ": " + error.what();
    result.type = type;
  };
  const RunOutcome outcome = run->Run(compiled.program, registry, [&](Interpreter& interpreter) {
    const auto step = [&](const std::string& name) {
      try {
        interpreter.RunSub(name);
      } catch (const RunError& error) {
        const std::string what = error.what();
        record(error, what.rfind("uncaught ", 0) == 0 ? what.substr(9, what.find(':') - 9) : "RunError");
      }
    };
    try {
      interpreter.RunTopLevel();
    } catch (const RunError& error) {
      record(error, "RunError");
      return;
    }
    step("Setup");
    if (fault.empty()) step(test.name);
    step("TearDown");
  });
  for (const AssertFailure& f : outcome.failures)
    result.messages.push_back(file + ":" + std::to_string(f.line) + ": " + f.message);
  ran.failed = outcome.failed();
  if (outcome.error) record(*outcome.error, "RunError");
  if (!fault.empty()) result.messages.push_back(fault);
  ran.failed = ran.failed || !fault.empty();
  if (outcome.scriptError) {
    const ScriptError& error = *outcome.scriptError;
    ran.compilePos = error.pos;
    ran.compileMessage = error.what();
    ran.compileError = file + ":" + std::to_string(error.pos.line) + ":" + std::to_string(error.pos.column) + ": " +
                       error.what();
  }
  if (!outcome.internal.empty()) {
    result.messages.push_back(file + ": plughost failed: " + outcome.internal);
    result.type = "InternalError";
    result.error = true;
    ran.failed = true;
  }
  const xhost::LedgerReport report = run->Ledger();
  if (!report.clean()) {
    std::istringstream lines(report.describe());
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) result.messages.push_back(file + ": reference ledger: " + line);
    ran.failed = true;
  }
  run.reset();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // An empty test asserts nothing: XojoUnit's "not implemented", which
  // neither passes nor fails.
  result.state = ran.failed                   ? TestState::Failed
                 : test.body.statements.empty() ? TestState::NotImplemented
                                                : TestState::Passed;
  return ran;
}

}  // namespace

bool IsTestName(const std::string& name) {
  const std::string lower = Lower(name);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, "test") == 0;
}

int RunTests(const TestOptions& options, std::ostream& out, const std::function<void(const std::string&)>& err) {
  bool missing = false, compileError = false, loadFailed = false;
  std::vector<std::string> groupPaths;
  const std::vector<std::string> scripts = Scripts(options.paths, groupPaths);
  TestRun report;
  const ReportClock clock{options.maskTimes, std::time(nullptr)};
  const auto started = std::chrono::steady_clock::now();
  const auto progress = [&](const std::string& where, const TestResult& result) {
    out << StateWord(result.state) << " " << where << ": " << result.name << "\n";
    out.flush();
  };
  // The JUnit XML of the run: "" when it was written, else why not. A
  // script exports the run so far.
  const auto writeJUnit = [&](const std::string& path) -> std::string {
    errno = 0;
    std::ofstream xml(path, std::ios::binary);
    if (xml) WriteJUnit(xml, report, clock);
    if (xml) xml.close();
    if (xml) return {};
    return "cannot write " + path + ": " + (errno ? std::strerror(errno) : "write failed");
  };
  if (!groupPaths.empty()) {
    GroupRunStatus status;
    RunGroups(
        options, groupPaths, report, status, out, err,
        [&](const TestGroupResult& group, const TestResult& result) { progress(group.name, result); },
        [&](const std::string& path) {
          report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          return writeJUnit(path);
        });
    missing = status.unreadable;
    compileError = status.compileError;
    loadFailed = status.loadFailed;
  }
  for (const std::string& file : scripts) {
    if (loadFailed) break;
    std::string source;
    try {
      source = ReadSource(file);
    } catch (const SourceError& error) {
      err(std::string("plughost: ") + error.what());
      missing = true;
      continue;
    }
    TestGroupResult& group = report.groups.emplace_back();
    group.name = GroupName(file);
    group.file = file;
    // The script is compiled once, against the first test's load; each
    // later test links it to a fresh load of its own.
    std::unique_ptr<HostRun> first;
    try {
      first = std::make_unique<HostRun>(options.plugin, options.settings, out, err);
    } catch (const xhost::HostError& error) {
      err(std::string("plughost: ") + error.what());
      loadFailed = true;
      group.results.push_back(LoadFailure(kLoadCase, error.what()));
      progress(file, group.results.back());
      break;
    }
    const auto compileFailed = [&](Pos pos, const std::string& message) {
      if (first) first->ForwardLog();  // a later test's load has its own
      const std::string diagnostic = Diagnostic(file, source, pos, message);
      err(diagnostic);
      group.results.push_back(ErrorResult(kCompileCase, "CompileError", diagnostic));
      progress(file, group.results.back());
      compileError = true;
    };
    Registry registry(first->host());
    Compiled compiled = Compile(source, registry);
    if (!compiled.parsed) {
      compileFailed(compiled.error->pos, compiled.error->what());
      continue;
    }
    std::vector<const Function*> tests;
    for (const auto& f : compiled.program.functions)
      if (f->params.empty() && IsTestName(f->name)) tests.push_back(f.get());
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
    for (const Function* test : tests) {
      if (!Included(options.filter, group.name, test->name)) {
        TestResult& skipped = group.results.emplace_back();
        skipped.name = test->name;
        skipped.state = TestState::Skipped;
        skipped.messages.push_back("left out by --include or --exclude");
        continue;
      }
      Ran ran = RunOne(options, file, compiled, registry, std::move(first), *test, loadFailed, out, err);
      if (!ran.compileError.empty()) {
        compileFailed(ran.compilePos, ran.compileMessage);
        break;
      }
      group.results.push_back(std::move(ran.result));
      progress(file, group.results.back());
      if (loadFailed) break;
    }
    if (first) first->ForwardLog();  // every test was left out
    if (loadFailed) break;
  }
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  WriteSummary(out, report, clock);
  out.flush();
  if (!options.junit.empty()) {
    if (const std::string failed = writeJUnit(options.junit); !failed.empty()) {
      err("plughost: " + failed);
      return kUsage;
    }
  }
  const TestCounts counts = Count(report);
  if (loadFailed) return kLoadFailed;
  if (compileError) return kCompileError;
  if (missing) return kUsage;
  if (counts.collected == 0) {
    // Nothing ran, so nothing passed: a CI job must not count it a success.
    err("plughost: no tests found (a test is a method without parameters whose name is longer than Test and ends "
        "with it)");
    return kTestsFailed;
  }
  if (counts.skipped == counts.collected) {
    err("plughost: --include and --exclude left out every test");
    return kTestsFailed;
  }
  return counts.failed ? kTestsFailed : kSuccess;
}

}  // namespace plughost
