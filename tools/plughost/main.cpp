// plughost: a command-line Xojo host for plug-ins, built on the emulated
// host. "describe" shows what a plug-in registered; "run" runs a script in a
// subset of Xojo against it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "crash_report.h"
#include "describe.h"
#include "diagnostics.h"
#include "exit_codes.h"
#include "options.h"
#include "pipeline.h"
#include "project.h"
#include "script_stack.h"
#include "source_file.h"
#include "system.h"
#include "test_runner.h"

#ifndef PLUGHOST_VERSION
#define PLUGHOST_VERSION "0"
#endif
#ifndef PLUGHOST_INSTALLED_LIBDIR
#define PLUGHOST_INSTALLED_LIBDIR "lib"
#endif
#ifndef PLUGHOST_BUILD_PLUGIN_FOLDER
#define PLUGHOST_BUILD_PLUGIN_FOLDER "../plugin"
#endif
#ifndef PLUGHOST_PLUGIN_NAME
#define PLUGHOST_PLUGIN_NAME "Quarvelind.so"
#endif

namespace plughost {
namespace {

// The tool's own standard error. While a Host lives it captures file
// descriptor 2 as the plug-in's log, so the tool writes to a copy of the
// descriptor taken before any Host exists.
class ErrorStream {
 public:
  ErrorStream() : fd_(system::KeepStandardError()) {}
  ~ErrorStream() {
    if (fd_ >= 0) system::CloseDescriptor(fd_);
  }
  ErrorStream(const ErrorStream&) = delete;
  ErrorStream& operator=(const ErrorStream&) = delete;

  void write(const std::string& text) {
    system::WriteDescriptor(fd_ >= 0 ? fd_ : 2, text.data(), text.size());
  }
  void line(const std::string& text) { write(text + "\n"); }
  int fd() const { return fd_ >= 0 ? fd_ : 2; }

 private:
  int fd_;
};

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of(system::kPathSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where plughost looks for the Quarvelind library when none is named, and
// what it found. Every folder is relative to plughost's own file, so a copied
// or installed plughost never reaches back into the tree that built it:
// beside it (a bundle), the library folder beside bin/ once installed (an
// absolute library folder as it is), and the folder of the build tree's
// plug-in relative to plughost's (build/<preset>/plugin from
// build/<preset>/tools).
struct PluginSearch {
  std::string found;
  std::vector<std::string> searched;
};

PluginSearch FindPlugin() {
  PluginSearch search;
  const std::string exe = system::ExecutablePath();
  if (exe.empty()) return search;
  const std::filesystem::path dir = std::filesystem::path(exe).parent_path();
  const std::filesystem::path libdir = PLUGHOST_INSTALLED_LIBDIR;
  for (const std::filesystem::path& folder :
       {dir, libdir.is_absolute() ? libdir : dir / ".." / libdir, dir / PLUGHOST_BUILD_PLUGIN_FOLDER}) {
    search.searched.push_back(folder.lexically_normal().string());
    const std::string candidate = (folder / PLUGHOST_PLUGIN_NAME).lexically_normal().string();
    if (system::Readable(candidate)) {
      search.found = candidate;
      return search;
    }
  }
  return search;
}

// With no plug-in named, the one FindPlugin finds; empty (and said why on
// standard error) when there is none.
std::string DefaultPlugin(ErrorStream& err) {
  const PluginSearch search = FindPlugin();
  if (!search.found.empty()) return search.found;
  std::string text = "plughost: no plug-in named, and no " PLUGHOST_PLUGIN_NAME;
  if (search.searched.empty()) {
    text += " found: the system does not say where plughost is";
  } else {
    text += " in the folders searched:";
    for (const std::string& folder : search.searched) text += "\n  " + folder;
  }
  err.line(text + "\nname the plug-in on the command line (plughost --help)");
  return std::string();
}

int LedgerVerdict(const xhost::Host& host, ErrorStream& err) {
  const xhost::LedgerReport report = host.ledger();
  if (report.clean()) return kSuccess;
  err.write("plughost: the reference ledger is not clean:\n" + report.describe());
  if (!report.describe().empty() && report.describe().back() != '\n') err.write("\n");
  return kLedger;
}

std::unique_ptr<xhost::Host> Load(const Options& options, const std::string& plugin, ErrorStream& err) {
  try {
    return std::make_unique<xhost::Host>(plugin, options.settings);
  } catch (const xhost::HostError& error) {
    err.line(std::string("plughost: ") + error.what());
    return nullptr;
  }
}

// What the plug-in prints on standard output, while it loads or unloads,
// goes to standard error, so that the description a package step reads is
// the description alone.
int Describe(const Options& options, const std::string& plugin, ErrorStream& err) {
  std::cout.flush();
  const int output = system::DivertStandardOutput(err.fd());
  int result = kLoadFailed;
  if (std::unique_ptr<xhost::Host> host = Load(options, plugin, err)) {
    // Named by the path as given, so that a relative one keeps the machine's
    // folders out of what is recorded; the default library by its name.
    LoadReport report{options.plugin.empty() ? FileName(plugin) : options.plugin, host->logLines(), PLUGHOST_VERSION};
    host->clearLog();
    const std::string text = options.json ? DescribeJson(*host, report) : DescribeText(*host, report);
    system::WriteDescriptor(output >= 0 ? output : 1, text.data(), text.size());
    result = options.ledger ? LedgerVerdict(*host, err) : kSuccess;
  }
  system::RestoreStandardOutput(output);
  return result;
}

bool ReadScript(const Options& options, std::string& name, std::string& source, ErrorStream& err) {
  if (options.code) {
    name = "<command line>";
    source = *options.code + "\n";
    return true;
  }
  name = options.script == "-" ? "<stdin>" : options.script;
  try {
    source = ReadSource(options.script);
  } catch (const SourceError& error) {
    err.line("plughost: " + EscapeUnprintable(error.what()));
    return false;
  }
  return true;
}

int Run(const Options& options, const std::string& plugin, ErrorStream& err) {
  Sources sources;
  if (options.code || !options.script.empty()) {
    std::string name, source;
    if (!ReadScript(options, name, source, err)) return kUsage;
    sources.Add(std::move(name), std::move(source), true);
  }
  if (!options.paths.empty()) {
    try {
      for (SourceFile& file : ReadProject(options.paths).take()) sources.Add(std::move(file.name), std::move(file.text));
    } catch (const SourceError& error) {
      err.line("plughost: " + EscapeUnprintable(error.what()));
      return kUsage;
    }
  }
  const std::string& name = sources.files().front().name;
  const auto report = [&](Pos pos, const std::string& message) { err.write(sources.Diagnostic(pos, message)); };
  std::unique_ptr<HostRun> run;
  try {
    run = std::make_unique<HostRun>(plugin, options.settings, std::cout, [&](const std::string& line) { err.line(line); });
  } catch (const xhost::HostError& error) {
    err.line(std::string("plughost: ") + error.what());
    return kLoadFailed;
  }
  int result = kSuccess;
  {
    const Registry registry(run->host());
    for (const std::string& declaration : registry.malformed())
      err.line("plughost: a declaration that does not parse is left out: " + EscapeUnprintable(declaration));
    const Compiled compiled =
        options.paths.empty() ? Compile(sources.files().front().text, registry) : Compile(sources, registry);
    if (!compiled.ok()) {
      run->ForwardLog();
      report(compiled.error->pos, compiled.error->what());
      result = kCompileError;
    } else {
      const RunOutcome outcome = run->Run(compiled.program, registry);
      for (const AssertFailure& failure : outcome.failures)
        if (!failure.note) report(Pos{failure.line, 0}, failure.message);
      if (outcome.error) report(Pos{outcome.error->line, 0}, outcome.error->what());
      if (outcome.scriptError) report(outcome.scriptError->pos, outcome.scriptError->what());
      if (!outcome.internal.empty()) err.line(name + ": error: plughost failed: " + EscapeUnprintable(outcome.internal));
      if (!outcome.clean()) result = kUncaught;
    }
  }
  if (options.ledger && LedgerVerdict(run->host(), err) == kLedger) result = kLedger;
  return result;
}

int Main(int argc, char** argv) {
  system::UseBinaryStandardStreams();
  ErrorStream err;
  Options options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    err.write("plughost: " + EscapeUnprintable(error.what()) + "\n" + error.usage + kTryHelp + "\n");
    return kUsage;
  }
  switch (options.command) {
    case Command::Help:
      std::cout << CommandHelp(options.helpFor);
      return kSuccess;
    case Command::Version:
      std::cout << "plughost " PLUGHOST_VERSION "\n";
      return kSuccess;
    default:
      break;
  }
  // A crash or a time-out ends the run with one line saying where it was.
  xhost::crash::Enable("plughost", kCrashed, kTimedOut, kPluginExited);
  if (options.timeout) xhost::crash::Watch(options.timeout);
  // The plug-in reads VOKDEBUG while it loads; the emulated host sets it from
  // its settings, so pass on the tool's own environment.
  if (const char* debug = std::getenv("VOKDEBUG")) options.settings.vokdebug = debug;
  const std::string plugin = options.plugin.empty() ? DefaultPlugin(err) : options.plugin;
  if (plugin.empty()) return kLoadFailed;
  // Every command runs on plughost's own stack, so that the language's depth
  // limits are the same whatever stack the shell gave the main thread.
  int result = kSuccess;
  const auto command = [&] {
    if (options.command == Command::Test) {
      const TestOptions tests{options.paths, options.junit, plugin, options.settings,
                              TestFilter{options.includes, options.excludes}, options.maskTimes};
      result = RunTests(tests, std::cout, [&](const std::string& line) { err.line(line); });
    } else {
      result = options.command == Command::Describe ? Describe(options, plugin, err) : Run(options, plugin, err);
    }
  };
  try {
    RunOnScriptStack(command);
  } catch (const ScriptStackUnavailable&) {
    command();  // with the limits the main thread's stack allows
  }
  return result;
}

}  // namespace
}  // namespace plughost

int main(int argc, char** argv) { return plughost::Main(argc, argv); }
