// The host's operating-system seam: everything the emulated host needs from
// the system and does differently per system. platform_posix.cpp is one side,
// platform_windows.cpp the other; the build compiles exactly one of them, so
// no other host file tests for the system it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace xhost::macho {
struct Image;
}

namespace xhost::platform {

// The largest library the loader takes: far above any real plug-in, small
// enough that a wrong path (a disk image, a log) is refused rather than read.
inline constexpr long long kLargestLibrary = 512ll << 20;

// A fresh private instance of a shared library: loaded so that the system's
// loader sees a library it has not loaded before (fresh static state), even
// when an earlier instance of the same file is still mapped. Nothing of it is
// left on disk once it is unloaded, nor when the process dies while loaded,
// wherever the system allows it.
class LibraryInstance {
 public:
  // Only a regular file of at most kLargestLibrary bytes is taken. Throws
  // HostError with a message naming path (never a private name of the copy).
  void load(const std::string& path);
  void* symbol(const char* name) const;  // nil when not loaded or not there
  void unload();
  ~LibraryInstance() { unload(); }

 private:
  void* handle_ = nullptr;
  macho::Image* macho_ = nullptr;  // a Mac library, run by the host's own loader
  intptr_t image_ = -1;  // what keeps the private image alive (a memory file, a handle)
  std::string copy_;     // a private copy on disk, on systems that need one
};

// The lines of a text, without their newlines; a last line without one counts.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return result;
}

// Standard error redirected to a private, unnamed file while a host lives, so
// that the plug-in's log lines can be read back. Sanitizer reports and crash
// reports still go to the original standard error.
class ErrorCapture {
 public:
  void start();  // throws HostError
  void stop();
  std::vector<std::string> lines() const { return SplitLines(text()); }  // since start or the last clear
  void clear();
  ~ErrorCapture() { stop(); }

 private:
  std::string text() const;  // the bytes written since start or the last clear
  intptr_t saved_ = -1;
  intptr_t file_ = -1;
  intptr_t sanitizer_ = -1;  // where sanitizer reports go meanwhile
  intptr_t ubsan_ = -1;      // the same for a second sanitizer runtime, where there is one
  long long from_ = 0;
};

// Environment variables: nullopt is "unset".
inline std::optional<std::string> GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}
void SetEnvironment(const char* name, const std::optional<std::string>& value);

// Fatal events. Once installed, a fatal signal (or, on Windows, an unhandled
// structured exception) calls crash::ReportFatal on a stack of its own, so
// that a stack overflow is reported too.
void InstallCrashHandlers();
// The same room for a report on a thread started after InstallCrashHandlers.
void PrepareThreadForCrashReports();
// exit and quick_exit call crash::ReportExit before anything else runs.
void InstallExitHandlers();
// After seconds of wall-clock time, crash::ReportTimeout runs; 0 disarms.
void StartWatchdog(unsigned seconds);
// Writes to the original standard error, even while it is captured; safe in a
// signal handler.
void WriteReport(const char* text, size_t size);
// The sanitizer's stack trace of the current thread, when running under one.
void PrintSanitizerStack();
// Ends the process at once: no destructors, no atexit handlers, no flushing.
[[noreturn]] void ExitNow(int code);

}  // namespace xhost::platform
