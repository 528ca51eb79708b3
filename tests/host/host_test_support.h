// The fixture of the host's own tests: loads the sample plug-in and reaches
// the host's entries through the resolver the plug-in was given.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "emulated_host.h"

// Public, so that the plain functions a test hands to the host can use it.
class SampleHostTest : public ::testing::Test {
 public:
  xhost::Host& Load(xhost::Settings settings = {}) {
    host_.reset();
    host_ = std::make_unique<xhost::Host>(HOST_SAMPLE_PLUGIN_PATH, std::move(settings));
    return *host_;
  }
  xhost::Host& host() { return *host_; }

  // A function the sample plug-in exports.
  template <class Proc>
  Proc Exported(const char* name) {
    auto proc = reinterpret_cast<Proc>(host_->symbol(name));
    if (!proc) ADD_FAILURE() << "the sample plug-in has no " << name;
    return proc;
  }

  // A host entry, as the plug-in resolves it.
  template <class Proc>
  Proc Entry(const char* name) {
    REALResolver resolve = Exported<REALResolver (*)()>("SampleResolver")();
    auto proc = resolve ? reinterpret_cast<Proc>(resolve(name)) : nullptr;
    if (!proc) ADD_FAILURE() << "the host gives no " << name;
    return proc;
  }

  // Instance data as the plug-in addresses it.
  static unsigned char* Data(REALobject object) {
    return reinterpret_cast<unsigned char*>(object) + kREALObjectHeaderSize;
  }

  REALobject NewInstance(const char* className) {
    return Entry<PluginNewInstanceProc>("PluginNewInstance")(className);
  }
  void Unlock(REALobject object) { Entry<REALUnlockObjectProc>("REALUnlockObject")(object); }
  void UnlockString(REALstring string) { Entry<REALUnlockStringProc>("REALUnlockString")(string); }

  void TearDown() override { host_.reset(); }

  std::unique_ptr<xhost::Host> host_;
};

#if defined(__SANITIZE_ADDRESS__)
#define HOST_TEST_ASAN 1
#endif
