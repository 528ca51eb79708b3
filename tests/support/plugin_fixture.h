// A test that loads the plug-in: each Load gives a fresh private copy of the
// library through the emulated host, and the test fails when the reference
// ledger is not clean at its end. Keep host values as locals of the test body,
// so they are released before TearDown reads the ledger.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "emulated_host.h"

class PluginTest : public ::testing::Test {
 protected:
  // Loads (or reloads) the shipped plug-in with these host settings.
  xhost::Host& Load(xhost::Settings settings = {});
  // Loads the probe library: the plug-in's code with some internals exported.
  xhost::Host& LoadProbe(xhost::Settings settings = {});
  // A function the probe exports, as a typed pointer.
  template <class Proc>
  Proc Probe(const char* name) {
    auto proc = reinterpret_cast<Proc>(host_->symbol(name));
    if (!proc) ADD_FAILURE() << "probe has no " << name;
    return proc;
  }
  xhost::Host& host() { return *host_; }
  void TearDown() override;

  std::unique_ptr<xhost::Host> host_;

 private:
  xhost::Host& LoadLibrary(const char* path, xhost::Settings settings);
};
