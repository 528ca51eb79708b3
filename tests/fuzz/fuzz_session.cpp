#include "fuzz_session.h"

#include <fcntl.h>
#include <unistd.h>

#include "probe_core.h"
#include "probe_runtime.h"

namespace fuzz {

namespace {

constexpr size_t kQuarantineFill = 5000;  // beyond the host's limit of 4096 freed blocks

}  // namespace

Session& Session::Get() {
  // Never destroyed: unloading at exit would only race the fuzzer's own
  // shutdown, and everything the host holds stays reachable from here.
  static Session* session = new Session;
  return *session;
}

Session::Session() {
  terminal_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  discard_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (terminal_ < 0 || discard_ < 0) {
    std::fprintf(stderr, "fuzz session: cannot set up standard error\n");
    std::abort();
  }
  try {
    host_ = new xhost::Host(QUARVELIND_PROBE_PATH);
  } catch (const xhost::HostError& error) {
    std::fprintf(stderr, "fuzz session: %s\n", error.what());
    std::abort();
  }
  // The host captures standard error while it lives; give it back to the
  // terminal and silence the plug-in call by call instead.
  ::dup2(terminal_, 2);
  // Fill the host's quarantine of freed memory now: until it is full no free
  // reaches the allocator, and the fuzzer takes every input for a leak and
  // runs a whole-heap leak scan after it.
  for (size_t i = 0; i < kQuarantineFill; ++i) host_->newString("", kREALTextEncodingUTF8);
  setHostVersion_ = Symbol<ProbeSetHostVersionProc>("ProbeSetHostVersion");
  setDebugging_ = Symbol<ProbeSetDebuggingProc>("ProbeSetDebugging");
}

void Session::SilenceStderr() {
  std::fflush(stderr);
  ::dup2(discard_, 2);
}

void Session::RestoreStderr() { ::dup2(terminal_, 2); }

void Session::Reset(double hostVersion, bool debugging) {
  setHostVersion_(hostVersion);
  setDebugging_(debugging ? 1 : 0);
}

void Session::EndInput() {
  xhost::ObjectRef pending = host_->takeException();
  pending = {};
  const xhost::LedgerReport report = host_->ledger();
  if (!report.clean()) Fail("the reference ledger is not clean:\n" + report.describe());
}

void Session::Fail(const std::string& what) {
  ::dup2(terminal_, 2);
  std::fprintf(stderr, "\n==fuzz== %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
