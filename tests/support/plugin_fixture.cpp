/*
 * Keeps at most one emulated host alive, and checks its reference ledger before replacing it and
 * at teardown.
 */
#include "plugin_fixture.h"

xhost::Host& PluginTest::LoadLibrary(const char* path, xhost::Settings settings) {
  if (host_) {
    EXPECT_TRUE(host_->ledger().clean()) << host_->ledger().describe();
    // Destroyed before the next host is built, so references returned by earlier loads dangle from
    // here.
    host_.reset();
  }
  host_ = std::make_unique<xhost::Host>(path, std::move(settings));
  return *host_;
}

xhost::Host& PluginTest::Load(xhost::Settings settings) {
  return LoadLibrary(QUARVELIND_PLUGIN_PATH, std::move(settings));
}

xhost::Host& PluginTest::LoadProbe(xhost::Settings settings) {
  return LoadLibrary(QUARVELIND_PROBE_PATH, std::move(settings));
}

void PluginTest::TearDown() {
  if (!host_) return;
  xhost::ObjectRef pending = host_->takeException();  // the host's own reference, not a leak
  // Dropped before the ledger is read, which would otherwise still count it.
  pending = {};
  const xhost::LedgerReport report = host_->ledger();
  EXPECT_TRUE(report.clean()) << report.describe();
  host_.reset();
}
