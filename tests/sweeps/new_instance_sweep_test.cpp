// Instance creation refused at the N-th request, once or from then on, the
// way SQLite sweeps its allocation failures: for N = 1, 2, ... every function
// of every class is called (typical operands, nil arguments, nil instance)
// until a run meets no refusal. Each call either answers as without the fault
// or, where a request it made was refused, gives nil in place of the object
// that request was for; the reference ledger is clean after every trial.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_fixture.h"
#include "registered_calls.h"

namespace {

using sweep::Outcome;

struct Mode {
  const char* name;
  bool persistent;
};
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The outcome when the k-th instance request of the call (from 1) is refused,
// once or with every later one; nullopt for a call whose requests this test
// does not know how to read.
std::optional<Outcome> Refused(const sweep::Recorded& clean, long k, bool persistent) {
  Outcome outcome = clean.outcome;
  if (StartsWith(outcome.result, "MemoryBlock ")) {
    // The block was the one request; its failure raises our own exception,
    // itself an instance the host may refuse.
    if (clean.requests != 1 || k != 1) return std::nullopt;
    const std::string size = outcome.result.substr(12, outcome.result.find(' ', 12) - 12);
    outcome.result = sweep::kNil;
    outcome.exception.reset();
    if (!persistent)
      outcome.exception = sweep::Raised{
          "OutOfMemoryException", "Failed to allocate a memoryblock with " + size + " bytes in size.", 0};
    return outcome;
  }
  if (outcome.exception) {
    // The exception was the one request: in its place the plug-in asks for a
    // RuntimeException with the same message.
    if (clean.requests != 1 || k != 1) return std::nullopt;
    outcome.exception->className = "RuntimeException";
    if (persistent) outcome.exception.reset();
    return outcome;
  }
  // Otherwise each request made one of the values, in order: the result,
  // then the by-reference variables.
  std::vector<std::string*> made;
  if (StartsWith(outcome.result, "CG")) made.push_back(&outcome.result);
  for (std::string& value : outcome.byRefs)
    if (StartsWith(value, "CG")) made.push_back(&value);
  if (static_cast<long>(made.size()) != clean.requests || k > clean.requests) return std::nullopt;
  for (long i = k - 1; i < (persistent ? clean.requests : k); ++i)
    *made[static_cast<size_t>(i)] = sweep::kNil;
  return outcome;
}

class NewInstanceSweep : public PluginTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(NewInstanceSweep, EveryClassRunsThroughEachRefusal) {
  const bool persistent = GetParam().persistent;
  const sweep::Reference reference = sweep::RecordReference(LoadProbe());
  ASSERT_FALSE(reference.empty());

  long trials = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("request " + std::to_string(n) + " refused" + (persistent ? " and every one after it" : ""));
    xhost::Settings settings;
    settings.failNewInstance = {.nth = n, .persistent = persistent};
    xhost::Host& host = LoadProbe(settings);
    const auto refused = [&](long request) { return persistent ? request >= n : request == n; };

    for (const sweep::Function& function : sweep::RegisteredFunctions(host)) {
      for (sweep::NilMask mask : sweep::SweepMasks(function)) {
        SCOPED_TRACE(function.label + " nil mask " + std::to_string(mask));
        const sweep::Call call = sweep::CallFunction(host, function, mask);
        // Whatever an operand's refusal made nil, the clean run has a call
        // with just those operands nil.
        const auto clean = reference.find({function.label, call.nil});
        ASSERT_NE(clean, reference.end());
        long first = 0;
        for (long k = 1; k <= call.requests && first == 0; ++k)
          if (refused(call.requestsBefore + k)) first = k;
        if (first == 0) {
          EXPECT_EQ(call.outcome, clean->second.outcome);
          EXPECT_EQ(call.requests, clean->second.requests);
          continue;
        }
        const std::optional<Outcome> want = Refused(clean->second, first, persistent);
        ASSERT_TRUE(want.has_value()) << "a refused request in a call that made " << clean->second.requests
                                      << " requests: " << sweep::Describe(clean->second.outcome);
        EXPECT_EQ(call.outcome, *want);
      }
    }
    ++trials;
    EXPECT_TRUE(host.ledger().clean()) << host.ledger().describe();
    if (host.newInstanceRequests() < n) break;  // the run met no refusal
    ASSERT_LT(n, 100000) << "the sweep does not end";
  }
  EXPECT_GT(trials, 1);
}

INSTANTIATE_TEST_SUITE_P(Refusals, NewInstanceSweep,
                         ::testing::Values(Mode{"Once", false}, Mode{"FromThenOn", true}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return info.param.name; });

}  // namespace
