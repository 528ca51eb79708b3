// What the core tests share: a fixture over the probe that keeps the records
// a test builds alive as long as the host that may hold them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "probe_core.h"

using Lines = std::vector<std::string>;

// Host settings built up one switch at a time, so a table row names only
// what it changes.
struct HostSettings {
  xhost::Settings settings;
  HostSettings& Version(std::optional<double> v) {
    settings.version = v;
    return *this;
  }
  HostSettings& InRuntime(std::optional<bool> v) {
    settings.inRuntime = v;
    return *this;
  }
  HostSettings& NilResolver() {
    settings.nilResolver = true;
    return *this;
  }
  HostSettings& VokDebug(std::optional<std::string> v) {
    settings.vokdebug = std::move(v);
    return *this;
  }
  HostSettings& Missing(std::string name) {
    settings.missing.insert(std::move(name));
    return *this;
  }
  operator xhost::Settings() const { return settings; }
};
inline HostSettings At(std::optional<double> version) { return HostSettings{}.Version(version); }

class CoreProbeTest : public PluginTest {
 protected:
  // Loads the probe on a host of this version and forgets its start-up log.
  xhost::Host& LoadProbeAt(double version) {
    xhost::Host& host = LoadProbe(At(version));
    host.clearLog();
    return host;
  }

  // A table or record that lives until the fixture goes, after the host.
  template <class T>
  T* Keep(std::vector<T> rows) {
    auto owner = std::make_shared<std::vector<T>>(std::move(rows));
    kept_.push_back(owner);
    return owner->data();
  }
  template <class T>
  T* KeepOne(T row) {
    return Keep(std::vector<T>{row});
  }
  // n copies of one row.
  template <class T>
  T* KeepRepeated(T row, size_t n) {
    return Keep(std::vector<T>(n, row));
  }

  void RegisterClass(REALclassDefinition* record) {
    Probe<ProbeRegisterClassProc>("ProbeRegisterClass")(record);
  }
  ProbeCoreState State() { return Probe<ProbeStateProc>("ProbeState")(); }

 private:
  std::vector<std::shared_ptr<void>> kept_;
};

// A class record as the plug-in writes one: version 15, console-safe, nothing else.
inline REALclassDefinition PlainClass(const char* name, int64_t dataSize = 16) {
  return {
      .version = kCurrentREALControlVersion, .name = name, .dataSize = dataSize, .mFlags = kREALConsoleSafe};
}

inline void Nop() {}
inline const REALproc kSomeFunction = &Nop;
