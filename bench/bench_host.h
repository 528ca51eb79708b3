// The emulated host as the benchmarks use it: one Host at a time (the
// process can hold only one), the host entries the plug-in calls, so that a
// floor can make the very same host calls inline, and each benchmark's pair
// of runs, "plugin" and "floor".
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>

#include "emulated_host.h"

namespace bench {

// The Host of this library, loaded on first use and kept until another
// library or other settings are asked for.
xhost::Host& HostOf(const std::string& library, const xhost::Settings& settings = {});
void DropHost();            // for a benchmark that makes Hosts of its own
xhost::Host& PluginHost();  // the shipped plug-in on a 2024 host
xhost::Host& ProbeHost();   // the probe library on a 2024 host

// The resolver the host hands REALPluginMain, and the entries behind it.
REALResolver Resolver();
struct Entries {
  PluginNewInstanceProc newInstance;
  REALUnlockObjectProc unlockObject;
  REALUnlockStringProc unlockString;
  REALBuildStringWithEncodingProc buildString;
  PluginCallFunctionWithExceptionHandlerProc guard;
  REALLoadObjectMethodProc loadObjectMethod;
  memoryBlockGetSizeProc blockSize;
  memoryBlockGetPtrProc blockPointer;
};
const Entries& HostCalls();

// Instance data as the plug-in's methods reach it: behind the 48-byte header.
template <class T>
T Read(REALobject object) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(object) + kREALObjectHeaderSize, sizeof value);
  return value;
}
template <class T>
void Write(REALobject object, const T& value) {
  std::memcpy(reinterpret_cast<char*>(object) + kREALObjectHeaderSize, &value, sizeof value);
}
template <class T>
REALobject NewWith(const char* className, const T& value) {
  REALobject object = HostCalls().newInstance(className);
  Write(object, value);
  return object;
}

// Registers name/plugin and name/floor, in that order.
void Pair(const std::string& name, std::function<void(benchmark::State&)> plugin,
          std::function<void(benchmark::State&)> floor);

// Each file's benchmarks, registered by main.
void RegisterGeometry();
void RegisterText();
void RegisterStartup();

}  // namespace bench
