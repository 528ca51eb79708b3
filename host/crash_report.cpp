// The crash report: formatted without allocating, since it runs in a signal
// handler after the plug-in may have broken the heap.
#include "crash_report.h"

#include <cstdio>

#include "platform.h"

namespace xhost::crash {

namespace {

// Each fatal path builds a short event text in a stack buffer and hands it to Report, which adds
// where the host was, writes the line through the platform layer and ends the process with the
// exit code for that kind of end. The place comes from this global context, which the host updates
// as it works. Enable sets the program name and the codes; before it, every code is 1.
Context context;
const char* programName = "host";
int crashCode = 1;
int timeoutCode = 1;
int exitCode = 1;
bool exitStatusKnown = false;
int exitStatus = 0;
FunctionNamer namer = nullptr;
// 0: no report under way; 1: Report is writing; 2: the sanitizer's stack is being printed. Any
// value but 0 sends a nested Report down its brief path.
volatile int reporting = 0;

// Appends to the caller's buffer and silently cuts what does not fit. One byte is kept for the
// terminator: a size of 8 holds at most 7 characters.
class Line {
 public:
  Line(char* buffer, unsigned long size) : buffer_(buffer), size_(size) {}
  Line& operator<<(const char* text) {
    if (!text) text = "?";
    while (*text && used_ + 1 < size_) buffer_[used_++] = *text++;
    return *this;
  }
  Line& operator<<(long value) {
    char digits[24];
    int n = 0;
    // Negating as unsigned also works for the smallest long, whose positive value no long can
    // hold.
    unsigned long rest =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // Digits come out last first, so 305 is stored as 5, 0, 3 and copied backwards below. The loop
    // runs at least once, so 0 prints as "0".
    do {
      digits[n++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest && n < 24);
    if (value < 0) *this << "-";
    while (n > 0 && used_ + 1 < size_) buffer_[used_++] = digits[--n];
    return *this;
  }
  unsigned long finish() {
    if (size_) buffer_[used_] = 0;
    return used_;
  }

 private:
  char* buffer_;
  unsigned long size_;
  unsigned long used_ = 0;
};

[[noreturn]] void Report(const char* event, int code) {
  if (reporting) {  // the report itself faulted: say so briefly and go
    static const char kAgain[] = "\n(a second fault while reporting)\n";
    platform::WriteReport(kAgain, sizeof kAgain - 1);
    platform::ExitNow(code);
  }
  // Set before any formatting, so that a fault while reading the context ends in the brief line
  // and not in a loop.
  reporting = 1;
  char buffer[1024];
  // The byte held back makes room for the newline, which replaces the terminator.
  unsigned long length = FormatReport(buffer, sizeof buffer - 1, event);
  buffer[length++] = '\n';
  platform::WriteReport(buffer, length);
  platform::ExitNow(code);
}

}  // namespace

Context& Current() { return context; }

void SetFunctionNamer(FunctionNamer function) { namer = function; }

unsigned long FormatReport(char* buffer, unsigned long size, const char* event) {
  Line line(buffer, size);
  line << programName << ": " << event;
  switch (context.step) {
    case Step::Idle:
      // With a script line set, the suffix at the end already says where it happened.
      if (context.scriptLine <= 0) line << " in the host";
      break;
    case Step::Loading:
      line << " while loading " << context.library;
      break;
    case Step::PluginMain:
      line << " in REALPluginMain of " << context.library;
      break;
    case Step::Call: {
      FunctionName name;
      // The namer fills in name only when it knows the function; without a namer or a match the
      // report still goes out.
      if (!namer || !namer(context.function, name)) {
        line << " in a call of an unregistered function";
      } else if (name.role) {
        line << " in the " << name.role << " of property " << name.declaration;
        if (name.className) line << " of class " << name.className;
      } else {
        line << " in a call of " << name.declaration;
        line << (name.className ? " of class " : " (a global method)");
        if (name.className) line << name.className;
      }
      break;
    }
    case Step::Unloading:
      line << " while unloading " << context.library;
      break;
  }
  if (context.scriptLine > 0) line << ", at script line " << context.scriptLine;
  return line.finish();
}

void Enable(const char* program, int crashExit, int timeoutExit, int exitExit) {
  programName = program;
  crashCode = crashExit;
  timeoutCode = timeoutExit;
  exitCode = exitExit;
  // The name and codes are stored first, so a signal arriving as soon as the handlers are in place
  // finds them.
  platform::InstallCrashHandlers();
  platform::InstallExitHandlers();
}

void EnableOnThisThread() { platform::PrepareThreadForCrashReports(); }

void Watch(unsigned seconds) { platform::StartWatchdog(seconds); }

void ReportFatal(const char* what, bool withStack) {
  if (withStack && !reporting) {  // a fault inside the sanitizer's stack walk ends in Report's brief line
    reporting = 2;
    platform::PrintSanitizerStack();
    // Cleared again, or Report below would take this first fault for a second one.
    reporting = 0;
  }
  char event[96];
  (Line(event, sizeof event) << "crashed: " << what).finish();
  Report(event, crashCode);
}

void ReportExit(const char* how) {
  if (context.step == Step::Idle) return;  // the tool's own end
  std::fflush(nullptr);                     // what the script printed before stays printed
  char event[64];
  Line line(event, sizeof event);
  line << "the plug-in called " << how;
  // The status is known only if NoteExitStatus ran before: "exit(3)" with it, plain "exit"
  // without.
  if (exitStatusKnown) line << "(" << static_cast<long>(exitStatus) << ")";
  line.finish();
  Report(event, exitCode);
}

void NoteExitStatus(int status) {
  exitStatus = status;
  exitStatusKnown = true;
}

void ReportTimeout(unsigned seconds) {
  char event[64];
  (Line(event, sizeof event) << "timed out after " << static_cast<long>(seconds) << " s").finish();
  Report(event, timeoutCode);
}

}  // namespace xhost::crash
