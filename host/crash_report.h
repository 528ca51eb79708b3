// What the host is doing, kept where a fatal-signal handler can read it, and
// the one-line report written when the process dies of a crash or a time-out.
//
// The host marks its steps (loading a library, REALPluginMain, a call of a
// declaration of a class); a tool running a script adds the script line. The
// strings are not copied: they are the plug-in's own records, alive while the
// library is loaded, or the tool's, alive while it runs.
#pragma once

namespace xhost::crash {

enum class Step { Idle, Loading, PluginMain, Call, Property };

struct Context {
  Step step = Step::Idle;
  const char* library = nullptr;      // while loading
  const char* className = nullptr;    // of the call or property; nil for a global method
  const char* declaration = nullptr;  // the declaration called, or the property's name
  long scriptLine = 0;                // 0: not in a script
};

Context& Current();

// Marks a step for its scope and puts back the one before.
class StepScope {
 public:
  StepScope(Step step, const char* className, const char* declaration) : saved_(Current()) {
    Context& now = Current();
    now.step = step;
    now.className = className;
    now.declaration = declaration;
  }
  ~StepScope() {
    Context& now = Current();
    now.step = saved_.step;
    now.className = saved_.className;
    now.declaration = saved_.declaration;
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  Context saved_;
};

// Turns fatal signals into a report line starting with "program: " and an
// exit with crashExit; a time-out (see Watch) exits with timeoutExit.
void Enable(const char* program, int crashExit, int timeoutExit);
// Stops the process after seconds of wall-clock time with a time-out report.
void Watch(unsigned seconds);

// Called by the system seam, from a signal handler: format, write, exit.
[[noreturn]] void ReportFatal(const char* what);
[[noreturn]] void ReportTimeout(unsigned seconds);

// The report line for the current context (without the newline); exposed for tests.
// Writes at most size - 1 characters and a terminating zero, returns the length.
unsigned long FormatReport(char* buffer, unsigned long size, const char* event);

}  // namespace xhost::crash
