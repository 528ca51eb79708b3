// Plug-in calls per second from a script loop: each case runs a For loop of
// kIterations whose body makes one call into Quarvelind through plughost's
// interpreter and the emulated host's libffi invoke. The loop and the
// variable traffic are part of the cost, as they are for a script.
//
// After the benchmarks it runs the same two loops side by side with CPython
// when python3 is on the PATH: the plain loop against CPython's, and the
// plug-in call against ctypes calling a C function of the same shape, and
// prints both rates and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pipeline.h"

namespace {

constexpr int kIterations = 10000;

void ScriptCalls(benchmark::State& state, const std::string& setup, const std::string& call) {
  std::ostringstream out;
  plughost::HostRun run(QUARVELIND_PLUGIN_PATH, {}, out, {});
  const plughost::Registry registry(run.host());
  const plughost::Compiled compiled = plughost::Compile(
      setup + "\nFor i As Integer = 1 To " + std::to_string(kIterations) + "\n" + call + "\nNext\n", registry);
  if (!compiled.ok()) return state.SkipWithError(compiled.error->what());
  for (auto _ : state) {
    if (!run.Run(compiled.program, registry).clean()) return state.SkipWithError("the script failed");
  }
  state.SetItemsProcessed(state.iterations() * kIterations);
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
  if (!run.Ledger().clean()) state.SkipWithError("the reference ledger is not clean");
}

// Parsing and binding a script of n declarations and uses: the time per
// line stays flat (Complexity reports the fit), so compiling is linear.
void ScriptCompile(benchmark::State& state) {
  xhost::Host host(QUARVELIND_PLUGIN_PATH);
  const plughost::Registry registry(host);
  std::string source;
  for (int64_t i = 0; i < state.range(0); ++i)
    source += "Var v" + std::to_string(i) + " As Double = " + std::to_string(i) + ".5 * 2\nv" +
              std::to_string(i) + " = v" + std::to_string(i) + " + 1\n";
  for (auto _ : state) {
    const plughost::Compiled compiled = plughost::Compile(source, registry);
    benchmark::DoNotOptimize(compiled.program.slotCount);
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(ScriptCompile)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();

const std::string kRect = "Var r As CGRectVOK = CGMakeRectVOK(0, 0, 10, 20)\nVar d As Double";
const std::string kPoints = "Var p As New CGPointVOK(1, 2)\nVar q As New CGPointVOK(1, 2)\nVar b As Boolean";

BENCHMARK_CAPTURE(ScriptCalls, method_double_result, kRect, "d = r.MidX");
BENCHMARK_CAPTURE(ScriptCalls, property_getter, kRect, "d = r.Width");
BENCHMARK_CAPTURE(ScriptCalls, method_object_argument, kPoints, "b = p.Equal(q)");
BENCHMARK_CAPTURE(ScriptCalls, method_new_object, kRect, "Var moved As CGRectVOK = r.Offset(1, 1)");
BENCHMARK_CAPTURE(ScriptCalls, global_factory, kRect, "Var made As CGPointVOK = CGMakePointVOK(1, 2)");
// The floor: the same loop and assignment with no plug-in call in it.
BENCHMARK_CAPTURE(ScriptCalls, loop_without_a_call, kRect, "d = d + 1");

constexpr int kTrips = 2000000;
constexpr int kRounds = 5;

// The best of kRounds runs of a script loop of kTrips trips, in trips per second.
double ScriptRate(const std::string& setup, const std::string& body) {
  std::ostringstream out;
  plughost::HostRun run(QUARVELIND_PLUGIN_PATH, {}, out, {});
  const plughost::Registry registry(run.host());
  const plughost::Compiled compiled = plughost::Compile(
      setup + "\nFor i As Integer = 1 To " + std::to_string(kTrips) + "\n" + body + "\nNext\n", registry);
  if (!compiled.ok()) return 0;
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    run.Run(compiled.program, registry);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, kTrips / seconds);
  }
  return best;
}

// The same loops in CPython, each inside a function (CPython's fastest
// form): "loop calls" rates in trips per second.
constexpr const char* kPython = R"(import ctypes, sys, time
lib = ctypes.CDLL(sys.argv[1])
mid_x = lib.VokBenchMidX
mid_x.restype = ctypes.c_double
mid_x.argtypes = [ctypes.c_void_p]
rect = (ctypes.c_double * 4)(0, 0, 10, 20)
r = ctypes.cast(rect, ctypes.c_void_p)
trips, rounds = int(sys.argv[2]), int(sys.argv[3])
def loop():
    d = 0.0
    for i in range(1, trips + 1):
        d = d + 1
def calls(f=mid_x, r=r):
    d = 0.0
    for i in range(1, trips + 1):
        d = f(r)
def best(run):
    fastest = None
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        took = time.perf_counter() - start
        fastest = took if fastest is None else min(fastest, took)
    return trips / fastest
print(best(loop), best(calls))
)";

void CompareWithCPython() {
  if (std::system("python3 -c pass") != 0) {
    std::printf("\npython3 not found: no comparison with CPython\n");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string stamp = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::filesystem::path script = dir / ("plughost_bench_" + stamp + ".py");
  const std::filesystem::path rates = dir / ("plughost_bench_" + stamp + ".txt");
  std::ofstream(script) << kPython;
  const std::string command = "python3 \"" + script.string() + "\" \"" CTYPES_TARGET_PATH "\" " +
                              std::to_string(kTrips) + " " + std::to_string(kRounds) + " > \"" +
                              rates.string() + "\"";
  double pythonLoop = 0, pythonCalls = 0;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(rates);
    if (!(in >> pythonLoop >> pythonCalls)) pythonLoop = pythonCalls = 0;
  }
  std::error_code ignored;
  std::filesystem::remove(script, ignored);
  std::filesystem::remove(rates, ignored);
  const double loop = ScriptRate("Var d As Double", "d = d + 1");
  const double calls = ScriptRate(kRect, "d = r.MidX");
  std::printf("\nSide by side with CPython, best of %d rounds of %d trips:\n", kRounds, kTrips);
  std::printf("  %-34s plughost %7.2f M/s  CPython %7.2f M/s  ratio %.2f\n", "plain loop (d = d + 1)", loop / 1e6,
              pythonLoop / 1e6, pythonLoop > 0 ? loop / pythonLoop : 0.0);
  std::printf("  %-34s plughost %7.2f M/s  ctypes  %7.2f M/s  ratio %.2f\n", "plug-in call (d = r.MidX)",
              calls / 1e6, pythonCalls / 1e6, pythonCalls > 0 ? calls / pythonCalls : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CompareWithCPython();
  return 0;
}
