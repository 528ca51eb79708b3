/*
 * Keeps one loaded host for the benchmarks to share and supplies the host entry points that their
 * floor runs call. A request for the library and settings already loaded returns the same host.
 * Another request destroys it and loads a new one, so a reference to the old host must not be kept
 * across such a call. The entry points are resolved once, through the probe library, and main does
 * this first because a first resolve in the middle of a run would replace the plug-in's host under
 * it.
 */
#include "bench_host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "probe_core.h"

namespace bench {

namespace {

std::unique_ptr<xhost::Host> gHost;
std::string gLibrary;
std::optional<xhost::Settings> gSettings;

bool SameSettings(const xhost::Settings& a, const xhost::Settings& b) {
  return a.version == b.version && a.missing == b.missing && a.nilResolver == b.nilResolver &&
         a.vokdebug == b.vokdebug;
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::exit(1);
}

}  // namespace

xhost::Host& HostOf(const std::string& library, const xhost::Settings& settings) {
  // gSettings is read only behind the gHost test, and a load that reaches its end sets both.
  // DropHost can therefore leave gSettings as it is: the empty gHost alone forces a reload.
  if (gHost && gLibrary == library && SameSettings(*gSettings, settings)) return *gHost;
  // Emptied before the next host is built, because assigning straight from make_unique would keep
  // two alive for a moment.
  gHost.reset();
  try {
    gHost = std::make_unique<xhost::Host>(library, settings);
  } catch (const xhost::HostError& error) {
    Die(error.what());
  }
  // The host keeps freed memory in a quarantine of 4096 blocks and frees
  // the oldest once it is full; filling it now keeps every benchmark in that
  // steady state, rather than some before it and some after.
  for (int i = 0; i < 5000; ++i) gHost->newString("", kREALTextEncodingUTF8);
  gLibrary = library;
  gSettings = settings;
  return *gHost;
}

void DropHost() {
  gHost.reset();
  gLibrary.clear();
}

xhost::Host& PluginHost() { return HostOf(QUARVELIND_PLUGIN_PATH); }
xhost::Host& ProbeHost() { return HostOf(QUARVELIND_PROBE_PATH); }

REALResolver Resolver() {
  // Settled by the first call, so later calls neither load the probe again nor disturb the current
  // host.
  static const REALResolver resolver = [] {
    auto state = reinterpret_cast<ProbeStateProc>(ProbeHost().symbol("ProbeState"));
    if (!state || !state().resolver) Die("the probe does not tell the host's resolver");
    return state().resolver;
  }();
  return resolver;
}

const Entries& HostCalls() {
  static const Entries entries = [] {
    const REALResolver resolve = Resolver();
    return Entries{
        REALResolveEntry<REALHostEntry::PluginNewInstance>(resolve),
        REALResolveEntry<REALHostEntry::REALUnlockObject>(resolve),
        REALResolveEntry<REALHostEntry::REALUnlockString>(resolve),
        REALResolveEntry<REALHostEntry::REALBuildStringWithEncoding>(resolve),
        REALResolveEntry<REALHostEntry::PluginCallFunctionWithExceptionHandler>(resolve),
        REALResolveEntry<REALHostEntry::REALLoadObjectMethod>(resolve),
        REALResolveEntry<REALHostEntry::memoryBlockGetSize>(resolve),
        REALResolveEntry<REALHostEntry::memoryBlockGetPtr>(resolve),
    };
  }();
  return entries;
}

void Pair(const std::string& name, std::function<void(benchmark::State&)> plugin,
          std::function<void(benchmark::State&)> floor) {
  benchmark::RegisterBenchmark((name + "/plugin").c_str(), std::move(plugin));
  benchmark::RegisterBenchmark((name + "/floor").c_str(), std::move(floor));
}

}  // namespace bench

int main(int argc, char** argv) {
  // Learnt from a probe load before any benchmark holds a Host of its own.
  bench::HostCalls();
  bench::RegisterGeometry();
  bench::RegisterText();
  bench::RegisterStartup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
