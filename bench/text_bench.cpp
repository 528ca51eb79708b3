// The transform's text form against a plain snprintf of its format, and
// CString2RB against the host's own string building, from 16 bytes to 1 MiB.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_host.h"
#include "geometry/fixed_format.h"
#include "probe_runtime.h"

namespace bench {

namespace {

// Times three ways of making text, each against a floor that does the same work with snprintf or
// the host's own string calls. Formatter and StringValue walk kFields and hand Pair two lambdas
// per entry, the plug-in side first; CString2RB registers its own two runs for each encoding and
// kind of text over a range of sizes. Setup such as symbol lookup and object creation stays
// outside the timed loops. Where a run makes host strings, both sides unlock each one inside the
// loop, so that cost falls on both.
constexpr const char* kFormat = "[%f %f %f %f %f %f]";

struct Fields {
  const char* name;
  double values[6];
};
// These entries need static storage: the lambdas below capture them by reference and can run after
// the function that made them has returned.
const Fields kFields[] = {
    {"short", {2, 0.5, -0.5, 2, 10, 20}},
    {"long", {1.0 / 3, 1234567.1234567, -123.456789, 1e-7, 42, 3.14159265358979}},
};

void Formatter() {
  for (const Fields& f : kFields) {
    Pair(
        std::string("TextForm.format ") + f.name,
        [&f](benchmark::State& state) {
          char text[200];
          for (auto _ : state) {
            benchmark::DoNotOptimize(FormatFixedList(text, sizeof text, f.values));
            // Makes the compiler treat the bytes in text as read, so that the formatting cannot be
            // dropped as unused.
            benchmark::ClobberMemory();
          }
        },
        [&f](benchmark::State& state) {
          char text[200];
          const double* v = f.values;
          for (auto _ : state) {
            benchmark::DoNotOptimize(
                std::snprintf(text, sizeof text, kFormat, v[0], v[1], v[2], v[3], v[4], v[5]));
            benchmark::ClobberMemory();
          }
        });
  }
}

// StringValue as the host reads it, against snprintf and the host's string
// building inline.
void StringValue() {
  for (const Fields& f : kFields) {
    Pair(
        std::string("TextForm.StringValue ") + f.name,
        [&f](benchmark::State& state) {
          xhost::Host& host = PluginHost();
          auto get = reinterpret_cast<REALstring (*)(REALobject, int64_t)>(
              host.findProperty("CGAffineTransformVOK", "StringValue")->getter);
          REALobject t = NewWith("CGAffineTransformVOK", f.values);
          for (auto _ : state) HostCalls().unlockString(get(t, 0));
          HostCalls().unlockObject(t);
        },
        [&f](benchmark::State& state) {
          PluginHost();
          REALobject t = NewWith("CGAffineTransformVOK", f.values);
          for (auto _ : state) {
            double v[6];
            // The six doubles start right after the object header; memcpy takes all 48 bytes
            // without assuming their alignment.
            std::memcpy(v, reinterpret_cast<char*>(t) + kREALObjectHeaderSize, sizeof v);
            char text[200] = {};
            const int n = std::snprintf(text, sizeof text, kFormat, v[0], v[1], v[2], v[3], v[4], v[5]);
            HostCalls().unlockString(HostCalls().buildString(text, n, kREALTextEncodingASCII));
          }
          HostCalls().unlockObject(t);
        });
  }
}

std::string Text(size_t bytes, bool ascii) {
  // The second literal is split before "e" and "a" because a hex escape swallows every hex digit
  // after it, and both letters are hex digits.
  const std::string unit = ascii ? "The quick brown fox jumps over the lazy dog. "
                                 : "Gr\xC3\xBC\xC3\x9F"
                                   "e aus K\xC3\xB6ln, \xC3\xA7"
                                   "a va? ";
  std::string text;
  while (text.size() < bytes) text += unit;
  // The cut is by bytes and could split a two-byte character. With the 27-byte non-ASCII unit, the
  // sizes 16, 256, 4096, 65536 and 1048576 end 16, 13, 19, 7 and 4 bytes into it, each between
  // characters.
  text.resize(bytes);
  return text;
}

// CString2RB, against measuring the text and having the host build it with
// the label CString2RB chooses.
void CString2RB() {
  struct Code {
    const char* name;
    uint32_t code;
  };
  for (const Code& c :
       {Code{"WindowsLatin1", kREALTextEncodingWindowsLatin1}, Code{"UTF8", kREALTextEncodingUTF8}}) {
    for (bool ascii : {true, false}) {
      const std::string name = std::string("CString2RB.") + c.name + (ascii ? " ascii" : " non-ascii");
      // Captures by value, since c and ascii are loop variables that are gone when the benchmark
      // runs.
      auto plugin = [c, ascii](benchmark::State& state) {
        auto build = reinterpret_cast<ProbeCString2RBProc>(ProbeHost().symbol("ProbeCString2RB"));
        const std::string text = Text(static_cast<size_t>(state.range(0)), ascii);
        for (auto _ : state) HostCalls().unlockString(build(text.c_str(), c.code));
        state.SetBytesProcessed(state.iterations() * state.range(0));
      };
      auto floor = [c, ascii](benchmark::State& state) {
        ProbeHost();
        const std::string text = Text(static_cast<size_t>(state.range(0)), ascii);
        // ASCII text under WindowsLatin1 is labelled ASCII, while under UTF8 it keeps the UTF8
        // label.
        const uint32_t label =
            ascii && c.code == kREALTextEncodingWindowsLatin1 ? kREALTextEncodingASCII : c.code;
        for (auto _ : state) {
          // Measured on every pass, because CString2RB is given a bare pointer and no length.
          const size_t n = std::strlen(text.c_str());
          HostCalls().unlockString(HostCalls().buildString(text.c_str(), static_cast<int32_t>(n), label));
        }
        state.SetBytesProcessed(state.iterations() * state.range(0));
      };
      benchmark::RegisterBenchmark((name + "/plugin").c_str(), plugin)
          ->RangeMultiplier(16)
          ->Range(16, 1 << 20);
      benchmark::RegisterBenchmark((name + "/floor").c_str(), floor)->RangeMultiplier(16)->Range(16, 1 << 20);
    }
  }
}

}  // namespace

void RegisterText() {
  Formatter();
  StringValue();
  CString2RB();
}

}  // namespace bench
