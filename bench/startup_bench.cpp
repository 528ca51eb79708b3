// REALPluginMain from its first host call to its last registration, and the
// whole load around it: the private copy of the library in memory, dlopen, the entry
// and the unload.
#include <chrono>

#include "bench_host.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The library loaded without a resolver, so the entry binds to nothing;
// then the entry alone, timed, with the host's resolver.
void Entry(benchmark::State& state) {
  const REALResolver resolver = Resolver();
  DropHost();
  xhost::Settings unbound;
  unbound.nilResolver = true;
  for (auto _ : state) {
    xhost::Host host(QUARVELIND_PLUGIN_PATH, unbound);
    auto main = reinterpret_cast<REALPluginMainProc>(host.symbol("REALPluginMain"));
    const Clock::time_point start = Clock::now();
    main(resolver);
    state.SetIterationTime(Seconds(start, Clock::now()));
  }
}

void Load(benchmark::State& state) {
  DropHost();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    {
      xhost::Host host(QUARVELIND_PLUGIN_PATH);
      benchmark::DoNotOptimize(host.classes().size());
    }
    state.SetIterationTime(Seconds(start, Clock::now()));
  }
}

}  // namespace

void RegisterStartup() {
  benchmark::RegisterBenchmark("Startup.REALPluginMain", Entry)->UseManualTime()->Iterations(300);
  benchmark::RegisterBenchmark("Startup.load, entry and unload", Load)->UseManualTime()->Iterations(300);
}

}  // namespace bench
