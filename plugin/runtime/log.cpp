#include "runtime/log.h"

#if defined(__APPLE__)
#include <CoreFoundation/CFString.h>

// Foundation's, declared here for C++ (its header is Objective-C): the format
// is an NSString, which a constant CFString is.
extern "C" void NSLog(CFStringRef format, ...);
#elif defined(_WIN32)
#include <windows.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t DebuggingEnabled = 0;

namespace {

#if defined(__APPLE__)
// The system log: NSLog adds its time and process name to each entry. The
// buffer's byte after the text is not used.
void WriteLine(char* text, size_t) { NSLog(CFSTR("%s\n"), text); }
// Elsewhere the log is standard error. Text and line break leave in one write,
// so a line (at most 4096 bytes, the size a pipe writes whole) never
// interleaves with another writer's.
#elif defined(_WIN32)
// Straight to the handle: the C runtime's text mode would turn the line break
// into CR LF and may cut a long line in two writes.
void WriteLine(char* text, size_t length) {
  text[length] = '\n';
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(error, text, static_cast<DWORD>(length + 1), &written, nullptr);
}
#else
void WriteLine(char* text, size_t length) {
  char newline[] = {'\n'};
  iovec line[] = {
      {.iov_base = text, .iov_len = length},
      {.iov_base = newline, .iov_len = sizeof newline},
  };
  while (writev(STDERR_FILENO, line, 2) < 0 && errno == EINTR) {
  }
}
#endif

}  // namespace

void LogMessageX(const char* format, ...) {
  // One byte beyond the text's 4096 for the line break.
  char buffer[4096 + 1] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, 4096, format, args);
  va_end(args);
  WriteLine(buffer, std::strlen(buffer));
}

RBBoolean getDebugging() { return DebuggingEnabled; }

void setDebugging(RBBoolean value) { DebuggingEnabled = value ? 1 : 0; }
