// plughost's exit codes: one per kind of outcome, so a script or CI job can
// tell a script that does not compile from a plug-in that crashed. The same
// table is printed by "plughost --help" and stands in docs/plughost.md.
#pragma once

namespace plughost {

enum Exit : int {
  kSuccess = 0,        // everything ran; every test passed
  kUncaught = 1,       // an exception nobody caught, or a fault of the script while it ran
  kUsage = 2,          // bad command line, or a script file that cannot be read
  kLedger = 3,         // the reference ledger is not clean (--ledger); wins over kUncaught
  kCompileError = 4,   // the script does not compile: nothing ran
  kLoadFailed = 5,     // the plug-in cannot be loaded
  kTestsFailed = 6,    // plughost test: at least one test failed, or none was found
  kCrashed = 7,        // the plug-in or the host crashed (a fatal signal or exception)
  kTimedOut = 8,       // --timeout ran out
  kPluginExited = 9,   // the plug-in ended the process (exit, quick_exit) in a load or a call
};

// What each code means, as --help prints it and docs/plughost.md's table says it.
struct ExitMeaning {
  Exit code;
  const char* meaning;
};
inline constexpr ExitMeaning kExitMeanings[] = {
    {kSuccess, "success"},
    {kUncaught, "an uncaught exception, or a fault of the script while it ran"},
    {kUsage, "bad usage, or a script that cannot be read"},
    {kLedger, "reference ledger faults (--ledger); wins over 1"},
    {kCompileError, "the script does not compile; nothing ran"},
    {kLoadFailed, "the plug-in cannot be loaded"},
    {kTestsFailed, "tests failed, or none was found (plughost test)"},
    {kCrashed, "the plug-in or the host crashed"},
    {kTimedOut, "the run took longer than --timeout"},
    {kPluginExited, "the plug-in ended the process itself (exit or quick_exit)"},
};

}  // namespace plughost
