#include "fuzz_session.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "probe_core.h"
#include "probe_runtime.h"

namespace fuzz {

namespace {

constexpr size_t kQuarantineFill = 5000;  // beyond the host's limit of 4096 freed blocks

// Descriptor 2 pointed elsewhere. On Windows the plug-in writes its log to the
// standard error handle, not to the C runtime's descriptor, so both move.
#ifdef _WIN32
int KeepStandardError() { return _dup(2); }
int OpenDiscard() { return _open("NUL", _O_WRONLY | _O_BINARY); }
void PointStandardErrorAt(int fd) {
  _dup2(fd, 2);
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
}
#else
int KeepStandardError() { return ::fcntl(2, F_DUPFD_CLOEXEC, 3); }
int OpenDiscard() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }
void PointStandardErrorAt(int fd) { ::dup2(fd, 2); }
#endif

}  // namespace

Session& Session::Get() {
  // Never destroyed: unloading at exit would only race the fuzzer's own
  // shutdown, and everything the host holds stays reachable from here.
  static Session* session = new Session;
  return *session;
}

Session::Session() {
  terminal_ = KeepStandardError();
  discard_ = OpenDiscard();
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
  PointStandardErrorAt(terminal_);
  // Fill the host's quarantine of freed memory now: until it is full no free
  // reaches the allocator, and the fuzzer takes every input for a leak and
  // runs a whole-heap leak scan after it.
  for (size_t i = 0; i < kQuarantineFill; ++i) host_->newString("", kREALTextEncodingUTF8);
  setHostVersion_ = Symbol<ProbeSetHostVersionProc>("ProbeSetHostVersion");
  setDebugging_ = Symbol<ProbeSetDebuggingProc>("ProbeSetDebugging");
}

void Session::SilenceStderr() {
  std::fflush(stderr);
  PointStandardErrorAt(discard_);
}

void Session::RestoreStderr() { PointStandardErrorAt(terminal_); }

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
  PointStandardErrorAt(terminal_);
  std::fprintf(stderr, "\n==fuzz== %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
