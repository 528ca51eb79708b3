// The tool's system pieces on POSIX.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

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

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so its result bounds the string.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

}  // namespace plughost::system
