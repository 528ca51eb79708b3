// The runtime internals the probe library exports, and its seams: a failing
// operator new and host entries that throw, as the runtime tests use them.
#pragma once

#include <cstdint>

#include "plugin_sdk.h"

extern "C" {

// What ProbeRaise throws, and what ProbeThrowFromEntry makes an entry throw.
enum ProbeThrown : int {
  kThrowBadAlloc,
  kThrowRangeError,
  kThrowOutOfRange,
  kThrowOverflowError,
  kThrowUnderflowError,
  kThrowLengthError,
  kThrowDerivedOutOfRange,  // a class of our own derived from std::out_of_range
  kThrowPlainException,     // std::exception itself
  kThrowNoDescription,      // a std::exception whose what() is nil
  kThrowRuntimeError,
  kThrowNotStd,             // an int: no std::exception at all
};

using ProbeRaiseExceptionProc = void (*)(const char* className, const char* message);
// Throws `kind` (with `what` where the kind takes one), catches it as a
// std::exception and hands it to RaiseRuntimeException.
using ProbeRaiseProc = void (*)(int kind, const char* what);
// As ProbeRaise, with the n-th operator new from inside the handler on
// failing (as ProbeFailNewAt): the thrown exception is whole by then, however
// the C++ runtime allocates its description.
using ProbeRaiseFailingNewAtProc = void (*)(int kind, const char* what, long n);
using ProbeCString2RBProc = REALstring (*)(const char* text, uint32_t encoding);
using ProbeCString2RBWithLengthProc = REALstring (*)(const char* text, uint64_t length, uint32_t encoding);
using ProbeBuildUnicodeStringUTF16Proc = REALstring (*)(const void* data, int64_t count);
using ProbeBuildMemoryblockProc = REALmemoryBlock (*)(const void* data, int64_t length);
using ProbeSetDebuggingProc = void (*)(RBBoolean on);

// The n-th operator new of the probe's code from now on fails, once (0:
// none); and the number of them since.
using ProbeFailNewAtProc = void (*)(long n);
using ProbeNewCallsProc = long (*)();
// Whether a growing std::string's allocation passes the probe's operator new:
// not where the C++ library's string code lives in a system library of its
// own (libc++ on macOS), which allocates through its own binding.
using ProbeSeesStringAllocationsProc = bool (*)();

// From its n-th call on (once, or on every call when persistent) the entry
// throws `kind` instead of answering. Takes effect only for an entry the
// plug-in has not resolved yet: "PluginNewInstance", "REALLoadObjectMethod",
// "memoryBlockGetPtr", "REALBuildStringWithEncoding" or "REALUnlockObject"
// (which throws after it has released). False for others.
using ProbeThrowFromEntryProc = bool (*)(const char* entry, int kind, long nth, bool persistent);
// Watches "REALBuildStringWithEncoding" (same condition as above): the length
// it was last asked for (-1: never) and the string it last gave. With
// clamping, the host is handed only the bytes up to the first zero, so a
// claimed length larger than the text can be passed through.
using ProbeWatchStringBuildsProc = bool (*)(bool clampToText);
using ProbeLastBuildLengthProc = int64_t (*)();
using ProbeLastBuiltStringProc = REALstring (*)();

}  // extern "C"
