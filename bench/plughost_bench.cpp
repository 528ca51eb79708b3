// Plug-in calls per second from a script loop: each case runs a For loop of
// kIterations whose body makes one call into Quarvelind through plughost's
// interpreter and the emulated host's libffi invoke. The loop and the
// variable traffic are part of the cost, as they are for a script.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "binder.h"
#include "interpreter.h"
#include "parser.h"
#include "registry.h"

namespace {

constexpr int kIterations = 10000;

void ScriptCalls(benchmark::State& state, const std::string& setup, const std::string& call) {
  xhost::Host host(QUARVELIND_PLUGIN_PATH);
  plughost::Registry registry(host);
  const std::string source =
      setup + "\nFor i As Integer = 1 To " + std::to_string(kIterations) + "\n" + call + "\nNext\n";
  plughost::Program program = plughost::Parse(source);
  plughost::Bind(program, registry);
  std::ostringstream out;
  for (auto _ : state) {
    plughost::Interpreter interpreter(host, registry, program, out);
    interpreter.Run();
  }
  state.SetItemsProcessed(state.iterations() * kIterations);
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kIterations, benchmark::Counter::kIsRate);
  if (!host.ledger().clean()) state.SkipWithError("the reference ledger is not clean");
}

const std::string kRect = "Var r As CGRectVOK = CGMakeRectVOK(0, 0, 10, 20)\nVar d As Double";
const std::string kPoints = "Var p As New CGPointVOK(1, 2)\nVar q As New CGPointVOK(1, 2)\nVar b As Boolean";

BENCHMARK_CAPTURE(ScriptCalls, method_double_result, kRect, "d = r.MidX");
BENCHMARK_CAPTURE(ScriptCalls, property_getter, kRect, "d = r.Width");
BENCHMARK_CAPTURE(ScriptCalls, method_object_argument, kPoints, "b = p.Equal(q)");
BENCHMARK_CAPTURE(ScriptCalls, method_new_object, kRect, "Var moved As CGRectVOK = r.Offset(1, 1)");
BENCHMARK_CAPTURE(ScriptCalls, global_factory, kRect, "Var made As CGPointVOK = CGMakePointVOK(1, 2)");
// The floor: the same loop and assignment with no plug-in call in it.
BENCHMARK_CAPTURE(ScriptCalls, loop_without_a_call, kRect, "d = d + 1");

}  // namespace

BENCHMARK_MAIN();
