// From a script's text to its result, the one way every caller takes: a
// script is compiled once against what a plug-in registered, and a HostRun
// (a host with the plug-in loaded, its log passed on, its ledger read) runs
// it, linking it first when it was compiled against another load.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"
#include "emulated_host.h"
#include "interpreter.h"
#include "project.h"
#include "registry.h"

namespace plughost {

// A script compiled against a registry: its tree, bound, or why it is not.
struct Compiled {
  Program program;              // as far as it got: parsed even when it did not bind
  bool parsed = false;
  std::optional<ScriptError> error;  // the first fault found, or nothing
  bool ok() const { return !error; }
};

// Parses the script and binds every name in it to the registry's members.
Compiled Compile(std::string_view source, const Registry& registry);
// The same for the files of a text project, as one program.
// prepare sees the parsed program before it is bound.
Compiled Compile(const Sources& sources, const Registry& registry,
                 const std::function<void(Program&)>& prepare = nullptr);

// Where a run's lines go: the plug-in's log and the tool's own messages.
using LineSink = std::function<void(const std::string&)>;

// What ended a run early, if anything, and the Asserts that did not hold.
struct RunOutcome {
  std::vector<AssertFailure> failures;
  std::optional<RunError> error;  // an exception no Catch took, or a fault a script cannot catch
  std::optional<ScriptError> scriptError;  // a fault the binder could not see, with its place
  std::string internal;           // a fault of plughost itself
  bool failed() const {
    for (const AssertFailure& f : failures)
      if (!f.note) return true;
    return false;
  }
  bool clean() const { return !failed() && !error && !scriptError && internal.empty(); }
};

class HostRun {
 public:
  // Loads the plug-in; throws xhost::HostError when it cannot be loaded.
  HostRun(const std::string& plugin, const xhost::Settings& settings, std::ostream& out, LineSink log);
  // Runs against a host that someone else loaded and keeps (a test's, a fuzzer's).
  HostRun(xhost::Host& host, std::ostream& out, LineSink log = {});
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  xhost::Host& host() { return *host_; }

  // Points a registry read from another load (that a script was compiled
  // against) at this load's records. False when this load registered
  // something else.
  bool Link(Registry& registry) { return registry.Link(*host_); }

  // Runs a compiled script: the whole of it, or with steps given, those
  // steps against the interpreter (the test runner's top level, Setup, a
  // test, TearDown). Every value the script held is let go before it
  // returns, and the plug-in's log lines are passed on in order with the
  // script's own output.
  RunOutcome Run(const Program& program, const Registry& registry,
                 const std::function<void(Interpreter&)>& steps = {});

  // Passes on the plug-in's log lines written since the last time.
  void ForwardLog();
  // The host's reference ledger as it stands.
  xhost::LedgerReport Ledger() const { return host_->ledger(); }

 private:
  std::unique_ptr<xhost::Host> owned_;
  xhost::Host* host_;
  std::ostream& out_;
  LineSink log_;
};

}  // namespace plughost
