// The plug-in on a host that lacks one of its entries, then on one that lacks
// them all: it loads, registers what the host can take, and every function it
// registered, called with typical operands, nil arguments and a nil instance,
// answers as on a full host except where the missing entry serves the call;
// there it answers with its failure value. Nothing crashes and the reference
// ledger stays clean, but for the references only the missing release entry
// could have given back.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_fixture.h"
#include "probe_fuzz.h"
#include "registered_calls.h"

namespace {

using sweep::Function;
using sweep::NilMask;
using sweep::Outcome;
using Missing = std::set<std::string, std::less<>>;

// Every entry the plug-in resolves, as the host names them.
constexpr auto& kEntries = kHostEntryNames;

// Host versions either side of the thresholds that change which entries a
// call uses: strings are built in one call from 2012.0 on, and the global
// functions come as a module from 2013.0 on.
constexpr double kVersions[] = {2024.0, 2011.0};

struct Trial {
  std::string name;
  Missing missing;
};

std::vector<Trial> Trials() {
  std::vector<Trial> trials;
  for (const char* entry : kEntries) trials.push_back({entry, {entry}});
  trials.push_back({"every entry", Missing(std::begin(kEntries), std::end(kEntries))});
  return trials;
}

// What the plug-in makes of a host of this version without these entries.
struct HostShape {
  Missing missing;
  double version;  // as the plug-in learns it: 0 when it cannot ask

  bool Lacks(std::string_view entry) const { return missing.contains(entry); }
  bool ClassesRegistered() const { return !Lacks("PluginRegisterClass"); }
  bool ModulePath() const { return version >= 2013.0 && version < 3000.0; }
  bool BuildsStrings() const {
    return version >= 2012.0 ? !Lacks("REALBuildStringWithEncoding") : !Lacks("REALBuildString");
  }
  bool LabelsStrings() const { return version >= 2012.0 || !Lacks("REALSetStringEncoding"); }
  bool MakesObjects() const { return !Lacks("PluginNewInstance") && ClassesRegistered(); }
  bool MakesBlocks() const {
    for (const char* entry :
         {"PluginNewInstance", "REALLoadObjectMethod", "memoryBlockGetSize", "memoryBlockGetPtr"})
      if (Lacks(entry)) return false;
    return true;
  }
  bool Raises() const { return !Lacks("PluginNewInstance") && !Lacks("RuntimeRaiseException"); }
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsGeometryObject(std::string_view value) { return StartsWith(value, "CG"); }

std::string DegradeObject(const std::string& value, const HostShape& host) {
  return IsGeometryObject(value) && !host.MakesObjects() ? sweep::kNil : value;
}

// The outcome on the full host, turned into what this host must give.
Outcome Degrade(Outcome outcome, const HostShape& host) {
  outcome.result = DegradeObject(outcome.result, host);
  for (std::string& value : outcome.byRefs) value = DegradeObject(value, host);

  if (StartsWith(outcome.result, "MemoryBlock ") && !host.MakesBlocks()) {
    const std::string size = outcome.result.substr(12, outcome.result.find(' ', 12) - 12);
    outcome.result = sweep::kNil;
    outcome.exception = sweep::Raised{"OutOfMemoryException",
                                      "Failed to allocate a memoryblock with " + size + " bytes in size.", 0};
  }
  if (StartsWith(outcome.result, "string ")) {
    if (!host.BuildsStrings()) {
      outcome.result = sweep::kNil;
    } else if (!host.LabelsStrings()) {
      outcome.result = "string 0xFFFF" + outcome.result.substr(outcome.result.find(' ', 7));
    }
  }

  if (outcome.exception) {
    if (!host.Raises()) {
      outcome.exception.reset();
    } else {
      if (!host.BuildsStrings() || host.Lacks("REALSetPropValueString")) outcome.exception->message.reset();
      if (host.Lacks("REALSetPropValueInteger")) outcome.exception->errorNumber.reset();
    }
  }
  return outcome;
}

class MissingEntriesSweep : public PluginTest {
 protected:
  // The outcomes on a full host of the version the plug-in will see.
  const sweep::Reference& ReferenceFor(double version) {
    auto [at, fresh] = references_.try_emplace(version);
    if (fresh) {
      xhost::Settings settings;
      settings.version = version;
      at->second = sweep::RecordReference(LoadProbe(settings));
      EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
      EXPECT_FALSE(at->second.empty());
    }
    return at->second;
  }

  void ExpectRegistered(const HostShape& shape) {
    EXPECT_EQ(host().classes().size(), shape.ClassesRegistered() ? 4u : 0u);
    const bool module = shape.ModulePath() && !shape.Lacks("PluginRegisterModule");
    const bool methods = !shape.ModulePath() && !shape.Lacks("PluginRegisterMethod");
    EXPECT_EQ(host().modules().size(), module ? 1u : 0u);
    EXPECT_EQ(host().globalMethods().size(), methods ? 3u : 0u);
  }

  // The functions to call: what the host registered, and the plug-in's own
  // records of the classes it could not register.
  std::vector<std::pair<Function, bool>> Functions(const HostShape& shape) {
    std::vector<std::pair<Function, bool>> all;
    for (Function& f : sweep::RegisteredFunctions(host())) all.emplace_back(std::move(f), true);
    if (!shape.ClassesRegistered()) {
      auto record = Probe<ProbeFuzzClassRecordProc>("ProbeFuzzClassRecord");
      std::vector<Function> records;
      for (size_t i = 0; REALclassDefinition* cls = record(i); ++i) sweep::AddClass(records, *cls);
      for (Function& f : records) all.emplace_back(std::move(f), false);
    }
    return all;
  }

  // Gives back what the plug-in had to release through an entry the host
  // did not give it, so that the ledger shows anything else that is left.
  void Settle(const sweep::Call& call, const HostShape& shape) {
    if (shape.Lacks("REALUnlockObject")) {
      if (call.exceptionHandle) xhost::ObjectRef::adopt(call.exceptionHandle);
      for (REALobject before : call.byRefsBefore)
        if (before) xhost::ObjectRef::adopt(before);
    }
    if (call.outcome.exception && call.outcome.exception->message) ++unreleasedMessages_;
  }

  // Clean, but for one message string per raised exception on a host that
  // takes no string back.
  void ExpectLedger(const HostShape& shape) {
    const xhost::LedgerReport report = host().ledger();
    EXPECT_TRUE(report.doubleReleases.empty() && report.unknownReleases.empty() && report.corruptions.empty())
        << report.describe();
    size_t strings = 0;
    for (const std::string& leak : report.leaks) strings += StartsWith(leak, "string ") ? 1 : 0;
    const size_t allowed = shape.Lacks("REALUnlockString") ? unreleasedMessages_ : 0;
    EXPECT_EQ(strings, allowed) << report.describe();
    EXPECT_EQ(report.leaks.size(), strings) << report.describe();
  }

  std::map<double, sweep::Reference> references_;
  size_t unreleasedMessages_ = 0;
};

TEST_F(MissingEntriesSweep, EveryFunctionGivesItsNormalOrFailureValue) {
  for (double version : kVersions) {
    for (const Trial& trial : Trials()) {
      SCOPED_TRACE("host " + std::to_string(version) + " without " + trial.name);
      const HostShape shape{trial.missing, trial.missing.contains("REALGetRBVersion") ? 0.0 : version};
      const sweep::Reference& reference = ReferenceFor(shape.version);

      xhost::Settings settings;
      settings.version = version;
      settings.missing = trial.missing;
      LoadProbe(settings);
      ExpectRegistered(shape);
      unreleasedMessages_ = 0;

      size_t calls = 0;
      for (const auto& [function, registered] : Functions(shape)) {
        for (NilMask mask : sweep::SweepMasks(function, registered)) {
          SCOPED_TRACE(function.label + " nil mask " + std::to_string(mask));
          const auto expected = reference.find({function.label, mask});
          ASSERT_NE(expected, reference.end()) << "no reference outcome";
          const sweep::Call call = sweep::CallFunction(host(), function, mask);
          EXPECT_EQ(call.nil, mask);
          const Outcome want = Degrade(expected->second.outcome, shape);
          EXPECT_EQ(call.outcome, want);
          Settle(call, shape);
          ExpectLedger(shape);
          ++calls;
        }
      }
      EXPECT_GT(calls, 0u);
      if (shape.Lacks("REALUnlockString")) host_.reset();  // its leaks are the host's, checked above
    }
  }
}

}  // namespace
