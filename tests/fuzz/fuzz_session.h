// The one emulated host a fuzzing process keeps. Loading a private copy of
// the probe takes milliseconds, far more than an input's worth of work, so it
// is loaded on the first input and kept; what an input can change is put back
// after it (the host version and debug switch the plug-in reads, a pending
// exception) and the reference ledger must be clean after every input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "emulated_host.h"
#include "fuzz_input.h"

namespace fuzz {

class Session {
 public:
  // The live session, loaded with the host's default settings on first use.
  static Session& Get();

  xhost::Host& host() { return *host_; }

  template <class Proc>
  Proc Symbol(const char* name) {
    auto proc = reinterpret_cast<Proc>(host_->symbol(name));
    if (!proc) Fail(std::string("the probe has no ") + name);
    return proc;
  }

  // Runs work with the plug-in's log lines thrown away: with the debug switch
  // on they would fill the host's capture file input after input. Between
  // calls standard error is the terminal again, so the fuzzer's own reports
  // are seen.
  template <class Work>
  decltype(auto) Quiet(Work&& work) {
    struct Restore {
      Session* session;
      ~Restore() { session->RestoreStderr(); }
    } restore{this};
    SilenceStderr();
    return std::forward<Work>(work)();
  }

  // The plug-in's state an input may have changed, back to the defaults.
  void Reset(double hostVersion = 2024.0, bool debugging = false);

  // After an input: drops a pending exception and stops the process with the
  // report when a reference is left over, released twice or memory damaged.
  void EndInput();

  [[noreturn]] void Fail(const std::string& what);

 private:
  Session();
  void SilenceStderr();
  void RestoreStderr();

  xhost::Host* host_ = nullptr;
  int terminal_ = -1;
  int discard_ = -1;
  void (*setHostVersion_)(double) = nullptr;
  void (*setDebugging_)(uint8_t) = nullptr;
};

}  // namespace fuzz
