// A plug-in that fails the way plug-ins fail, for plughost's crash report:
// a write through a bad pointer, an entry that is data rather than code, a
// runaway recursion, an endless loop, a heap overrun (seen under
// AddressSanitizer), and, with FAULTY_CRASH_AT_LOAD set, a crash inside
// REALPluginMain (FAULTY_CRASH_AT_DLOPEN: in an initialiser, while loading);
// and the ways a plug-in ends the process or writes where it should not:
// exit and quick_exit in a call, exit in REALPluginMain (FAULTY_EXIT_AT_LOAD
// holds the status), text on standard output while loading
// (FAULTY_PRINT_AT_LOAD); names that are not UTF-8 (FAULTY_LATIN1_NAMES).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "plugin_sdk.h"

namespace {

// Not nil, which UndefinedBehaviorSanitizer would report before the fault:
// an address in the never-mapped first page.
volatile int* volatile badPointer = reinterpret_cast<volatile int*>(uintptr_t{64});

void WriteThroughBadPointer() { *badPointer = 1; }

// Under UndefinedBehaviorSanitizer a report of its own; a SIGSEGV otherwise.
volatile int* volatile nilPointer = nullptr;
void WriteThroughNil() { *nilPointer = 1; }

// Never returns: the host's watchdog has to stop it.
void Spin() {
  volatile unsigned long turns = 0;
  for (;;) turns = turns + 1;
}

// Deep enough to overflow any stack; the depth test keeps the compiler from
// seeing the recursion as endless.
volatile RBInteger deepest = RBInteger{1} << 40;

__attribute__((noinline)) RBInteger Recurse(RBInteger depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth > deepest) return frame[0];
  return Recurse(depth + 1) + frame[0];
}

// Reads one byte past a heap block; under AddressSanitizer the report must
// name this function and this file.
__attribute__((noinline)) RBInteger ReadPastTheEnd(RBInteger size) {
  char* volatile block = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  RBInteger value = block[size];
  std::free(block);
  return value;
}

// Ends the process from inside a call, as a plug-in may by mistake.
void Exit(RBInteger status) { std::exit(static_cast<int>(status)); }
// (msvcrt, which MinGW's programs use, has no quick_exit.)
#if !defined(_WIN32) || defined(_UCRT)
#define FAULTY_QUICK_EXIT 1
#else
#define FAULTY_QUICK_EXIT 0
#endif
#if FAULTY_QUICK_EXIT
void QuickExit(RBInteger status) { std::quick_exit(static_cast<int>(status)); }
#endif

// Bytes in a writable data section (never executable, also where read-only
// data shares the code segment, as on arm64), registered as if they were a
// function.
unsigned char notCode[16] = {0};

template <class Function>
REALmethodDefinition Row(Function function, const char* declaration) {
  return {.function = reinterpret_cast<REALproc>(function), .declaration = declaration, .mFlags = 4};
}

REALmethodDefinition sharedMethods[] = {
    Row(WriteThroughBadPointer, "WriteThroughBadPointer"),
    Row(WriteThroughNil, "WriteThroughNil"),
    Row(Spin, "Spin"),
    Row(Recurse, "Recurse(depth as integer) as integer"),
    Row(ReadPastTheEnd, "ReadPastTheEnd(size as integer) as integer"),
    Row(Exit, "Exit(status as integer)"),
#if FAULTY_QUICK_EXIT
    Row(QuickExit, "QuickExit(status as integer)"),
#endif
    {.function = reinterpret_cast<REALproc>(notCode),
     .declaration = "NotCode",
     .mFlags = 4},
};

// A console-safe class of shared methods only.
template <size_t N>
REALclassDefinition SharedMethodsClass(const char* name, REALmethodDefinition (&methods)[N]) {
  return {.version = kCurrentREALControlVersion, .name = name, .mFlags = 4, .sharedMethods = methods, .sharedMethodCount = N};
}

REALclassDefinition faultyClass = SharedMethodsClass("Faulty", sharedMethods);

// With FAULTY_LATIN1_NAMES set, a class whose name and method are Latin-1,
// not UTF-8, as an old plug-in may have them.
REALmethodDefinition latin1Methods[] = {Row(Spin, "Na\xefve(x as integer)")};
REALclassDefinition latin1Class = SharedMethodsClass("Caf\xe9", latin1Methods);

// With FAULTY_CRASH_AT_DLOPEN set, the library crashes while the system's
// loader runs its initialisers, before the host sees REALPluginMain.
__attribute__((constructor)) void CrashWhileLoaded() {
  if (std::getenv("FAULTY_CRASH_AT_DLOPEN")) WriteThroughBadPointer();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolver resolve) {
  if (std::getenv("FAULTY_CRASH_AT_LOAD")) WriteThroughBadPointer();
  if (const char* status = std::getenv("FAULTY_EXIT_AT_LOAD")) std::exit(std::atoi(status));
  // Output on standard output, through the C library's buffer and around it.
  if (std::getenv("FAULTY_PRINT_AT_LOAD")) {
    std::printf("printed by the plug-in\n");
    std::fputs("{\"not\": \"the description\"}\n", stdout);
  }
  if (auto version = reinterpret_cast<RegisterPluginVersionProc>(resolve("RegisterPluginVersion")))
    version(kCurrentREALControlVersion);
  if (auto registerClass = reinterpret_cast<PluginRegisterClassProc>(resolve("PluginRegisterClass"))) {
    registerClass(&faultyClass);
    if (std::getenv("FAULTY_LATIN1_NAMES")) registerClass(&latin1Class);
  }
}
