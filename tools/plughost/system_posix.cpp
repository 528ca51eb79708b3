// The tool's system pieces on POSIX.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "crash_report.h"
#include "system.h"

namespace plughost::system {

const char* const kPathSeparators = "/";

void UseBinaryStandardStreams() {}

// The copy gets number 3 or higher, so it never takes the place of a closed standard stream, and
// exec closes it.
int KeepStandardError() { return ::fcntl(2, F_DUPFD_CLOEXEC, 3); }

void CloseDescriptor(int fd) { ::close(fd); }

void WriteDescriptor(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // A signal can interrupt the write before any byte goes out; that is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

int DivertStandardOutput(int fd) {
  std::fflush(stdout);
  const int saved = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (saved >= 0 && ::dup2(fd, 1) < 0) {
    ::close(saved);
    return -1;
  }
  return saved;
}

void RestoreStandardOutput(int saved) {
  if (saved < 0) return;
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so its result bounds the string.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace plughost::system

#if defined(__linux__)
// exit and quick_exit as the plug-in sees them: the executable's own symbols
// come first in the loader's search, so a plug-in's call lands here, and the
// crash report can name the status it gave before the C library's own exit
// runs the handlers (see the link options in tools/CMakeLists.txt).
namespace {
using ExitProc = void (*)(int);
[[noreturn]] void PassOn(const char* name, int status) {
  xhost::crash::NoteExitStatus(status);
  const auto next = reinterpret_cast<ExitProc>(::dlsym(RTLD_NEXT, name));
  if (next) next(status);
  ::_exit(status);
}
}  // namespace

extern "C" void exit(int status) noexcept { PassOn("exit", status); }
extern "C" void quick_exit(int status) noexcept { PassOn("quick_exit", status); }
#endif
