// What the runtime tests share: a fixture over the probe with the debug
// switch set as asked and the start-up log forgotten, and readers for what
// the plug-in left pending.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "probe_runtime.h"

using Lines = std::vector<std::string>;

inline std::string Debug(const std::string& line) { return "VOK Debug: " + line; }

// Host settings built up one switch at a time, so a table row names only
// what it changes.
struct HostSetup {
  xhost::Settings settings;
  HostSetup& version(double v) { settings.version = v; return *this; }
  HostSetup& missing(const std::string& entry) { settings.missing.insert(entry); return *this; }
  HostSetup& refuse(const std::string& cls) { settings.refuseClasses.insert(cls); return *this; }
  HostSetup& sizeDelta(int64_t delta) { settings.memoryBlockSizeDelta = delta; return *this; }
  HostSetup& noPointer() { settings.memoryBlockNoPointer = true; return *this; }
  HostSetup& noConstructor() { settings.memoryBlockNoConstructor = true; return *this; }
  HostSetup& constructorRaises() { settings.memoryBlockConstructorRaises = true; return *this; }
  operator xhost::Settings() const { return settings; }
};

class RuntimeTest : public PluginTest {
 protected:
  xhost::Host& Start(xhost::Settings settings = {}, bool debugging = false) {
    xhost::Host& host = LoadProbe(std::move(settings));
    Probe<ProbeSetDebuggingProc>("ProbeSetDebugging")(debugging ? 1 : 0);
    host.clearLog();
    return host;
  }

  // The pending exception, taken from the host; nullopt when none.
  std::optional<xhost::ExceptionInfo> TakeRaised() {
    xhost::ObjectRef exception = host().takeException();
    if (!exception) return std::nullopt;
    return host().exceptionInfo(exception.get());
  }

  bool Asked(const std::string& entry) {
    const std::vector<std::string> names = host().resolvedNames();
    return std::find(names.begin(), names.end(), entry) != names.end();
  }

  // The probe stands between the plug-in and an entry only if the plug-in
  // has not resolved that entry yet.
  void ThrowFromEntry(const char* entry, ProbeThrown kind, long nth = 1, bool persistent = false) {
    ASSERT_FALSE(Asked(entry)) << entry << " was resolved before the probe could stand between";
    ASSERT_TRUE(Probe<ProbeThrowFromEntryProc>("ProbeThrowFromEntry")(entry, kind, nth, persistent));
  }
};

// The exception a call must leave pending, field by field.
inline void ExpectRaised(const std::optional<xhost::ExceptionInfo>& raised, const std::string& className,
                         const std::optional<std::string>& message) {
  ASSERT_TRUE(raised.has_value()) << "no exception pending; expected " << className;
  EXPECT_EQ(raised->className, className);
  EXPECT_EQ(raised->message, message);
  EXPECT_TRUE(raised->errorNumberSet);
  EXPECT_EQ(raised->errorNumber, 0);
}
