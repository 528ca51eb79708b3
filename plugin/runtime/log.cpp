#include "runtime/log.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t DebuggingEnabled = 0;

// The log is standard error. Text and line break leave in one writev, so a
// line (at most 4096 bytes, the size a pipe writes whole) never interleaves
// with another writer's.
void LogMessageX(const char* format, ...) {
  char buffer[4096] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);

  char newline[] = {'\n'};
  iovec line[] = {
      {.iov_base = buffer, .iov_len = std::strlen(buffer)},
      {.iov_base = newline, .iov_len = sizeof newline},
  };
  while (writev(STDERR_FILENO, line, 2) < 0 && errno == EINTR) {
  }
}

RBBoolean getDebugging() { return DebuggingEnabled; }

void setDebugging(RBBoolean value) { DebuggingEnabled = value ? 1 : 0; }
