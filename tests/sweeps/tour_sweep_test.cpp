// The tour script, run by plughost's interpreter, with instance creation
// refused at the N-th request, once or from then on, for N = 1, 2, ... until
// a run meets no refusal: every trial ends, as a finished script or as a
// script error that host code would see (an exception no Catch took), with a
// clean reference ledger; the run that meets no refusal prints what the tour
// prints on a host without faults.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "pipeline.h"
#include "plugin_fixture.h"

namespace {

std::string ReadTour() {
  std::ifstream file(QUARVELIND_TOUR_PATH, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct TourRun {
  std::string output;
  std::optional<std::string> error;  // the RunError that ended the script
};

TourRun RunTour(xhost::Host& host, const std::string& source) {
  TourRun tour;
  std::ostringstream out;
  plughost::HostRun run(host, out);
  const plughost::Registry registry(host);
  const plughost::Compiled compiled = plughost::Compile(source, registry);
  if (!compiled.ok()) {
    tour.error = compiled.error->what();
    return tour;
  }
  const plughost::RunOutcome outcome = run.Run(compiled.program, registry);
  if (outcome.error) tour.error = outcome.error->what();
  tour.output = out.str();
  return tour;
}

class TourSweep : public PluginTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TourSweep, RunsThroughEveryRefusal) {
  const bool persistent = GetParam();
  const std::string tour = ReadTour();
  ASSERT_FALSE(tour.empty());
  const TourRun clean = RunTour(Load(), tour);
  ASSERT_FALSE(clean.error) << *clean.error;
  const long requests = host().newInstanceRequests();
  ASSERT_GT(requests, 0);

  for (long n = 1;; ++n) {
    SCOPED_TRACE("request " + std::to_string(n) + " refused" + (persistent ? " and every one after it" : ""));
    xhost::Settings settings;
    settings.failNewInstance = {.nth = n, .persistent = persistent};
    xhost::Host& host = Load(settings);
    const TourRun run = RunTour(host, tour);
    host.takeException();
    EXPECT_TRUE(host.ledger().clean()) << host.ledger().describe();
    if (host.newInstanceRequests() < n) {
      EXPECT_FALSE(run.error) << *run.error;
      EXPECT_EQ(run.output, clean.output);
      break;
    }
    ASSERT_LT(n, requests + 16) << "the sweep does not end";
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, TourSweep, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "FromThenOn" : "Once";
                         });

}  // namespace
