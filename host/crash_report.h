// What the host is doing, kept where a fatal-signal handler can read it, and
// the one-line report written when the process dies of a crash or a time-out.
//
// The host marks its steps (loading a library, REALPluginMain, a call of a
// declaration of a class); a tool running a script adds the script line. The
// strings are not copied: they are the plug-in's own records, alive while the
// library is loaded, or the tool's, alive while it runs.
#pragma once

namespace xhost::crash {

enum class Step { Idle, Loading, PluginMain, Call, Unloading };

struct Context {
  Step step = Step::Idle;
  const char* library = nullptr;   // the user's path, while a library is loaded
  const void* function = nullptr;  // the registered function being called
  long scriptLine = 0;             // 0: not in a script
};

Context& Current();

// Marks a step for its scope and puts back the one before.
class StepScope {
 public:
  explicit StepScope(Step step, const void* function = nullptr)
      : step_(Current().step), function_(Current().function) {
    Current().step = step;
    Current().function = function;
  }
  ~StepScope() {
    Current().step = step_;
    Current().function = function_;
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  Step step_;
  const void* function_;
};

// What a registered function is, for the report: the host answers from what
// the plug-in registered. Called in the signal handler: reads, never allocates.
struct FunctionName {
  const char* className = nullptr;    // nil for a global or module method
  const char* declaration = nullptr;  // the method's declaration, or the property's name
  const char* role = nullptr;         // nil for a method; "getter" or "setter" of a property
};
using FunctionNamer = bool (*)(const void* function, FunctionName& name);
void SetFunctionNamer(FunctionNamer namer);

// Turns fatal signals into a report line starting with "program: " and an
// exit with crashExit; a time-out (see Watch) exits with timeoutExit. A
// plug-in that ends the process itself (exit or quick_exit) while the host
// is in its code (a load, a call) gets a report and exitExit, so that its
// end is never taken for the tool's success.
void Enable(const char* program, int crashExit, int timeoutExit, int exitExit);
// A thread started after Enable gets what a report of a fault on it needs
// (room for it after a stack overflow).
void EnableOnThisThread();
// Stops the process after seconds of wall-clock time with a time-out report.
void Watch(unsigned seconds);

// Called by the system seam, from a signal handler: format, write, exit.
// withStack: print the sanitizer's stack trace first, when running under one
// (not after an abort, which follows a report of its own).
[[noreturn]] void ReportFatal(const char* what, bool withStack);
[[noreturn]] void ReportTimeout(unsigned seconds);
// Called by the system seam while the process ends by exit or quick_exit
// (named by how); reports and exits only when the host is in plug-in code.
void ReportExit(const char* how);
// The status given to exit or quick_exit, where the tool can see it (it
// stands in for the C library's own on ELF systems): the report names it.
void NoteExitStatus(int status);

// The report line for the current context (without the newline); exposed for tests.
// Writes at most size - 1 characters and a terminating zero, returns the length.
unsigned long FormatReport(char* buffer, unsigned long size, const char* event);

}  // namespace xhost::crash
