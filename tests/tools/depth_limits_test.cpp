// The script language's depth limits hold on the smallest stack plughost runs
// on (a Windows main thread has 1 MB), also under AddressSanitizer, whose
// frames are larger: each kind of nesting, at the deepest the parser takes,
// one past it and far past it, is parsed, bound and run on a thread with a
// 1 MB stack, and either runs or fails with a ScriptError; the thread's stack
// never overflows.
#include <pthread.h>

#include <functional>
#include <sstream>
#include <string>

#include "parser.h"
#include "pipeline.h"
#include "plugin_fixture.h"

namespace plughost {
namespace {

constexpr size_t kSmallestStack = size_t{1} << 20;

// Runs work on a thread of its own with a stack of exactly kSmallestStack bytes.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kSmallestStack), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

std::string Repeat(const std::string& piece, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += piece;
  return text;
}

struct DeepScript {
  const char* name;
  std::function<std::string(int depth)> make;
};

const DeepScript kScripts[] = {
    {"parentheses",
     [](int n) { return "Var x As Integer = " + Repeat("(", n) + "1" + Repeat(")", n) + "\n"; }},
    {"unary minus", [](int n) { return "Var x As Integer = " + Repeat("-", n) + "1\n"; }},
    {"a long sum", [](int n) { return "Var x As Integer = 1" + Repeat(" + 1", n) + "\n"; }},
    {"a long power chain", [](int n) { return "Var x As Double = 1" + Repeat(" ^ 1", n) + "\n"; }},
    {"nested calls", [](int n) { return "Print(" + Repeat("Str(", n) + "1" + Repeat(")", n) + ")\n"; }},
    {"nested If blocks",
     [](int n) { return Repeat("If True Then\n", n) + "Print(1)\n" + Repeat("End If\n", n); }},
    {"nested While blocks",
     [](int n) { return Repeat("While False\n", n) + "Print(1)\n" + Repeat("Wend\n", n); }},
    {"nested For blocks",
     [](int n) { return Repeat("For i As Integer = 1 To 1\n", n) + "Print(1)\n" + Repeat("Next\n", n); }},
    {"nested Try blocks",
     [](int n) {
       return Repeat("Try\n", n) + "Print(1)\n" + Repeat("Catch e As RuntimeException\nEnd Try\n", n);
     }},
};

class DepthLimits : public PluginTest {};

bool Parses(const std::string& source) {
  try {
    Parse(source);
    return true;
  } catch (const ScriptError&) {
    return false;
  }
}

// The deepest nesting the parser takes, found on this thread's large stack.
int DeepestAccepted(const DeepScript& script) {
  int low = 0, high = 5000;  // low parses (or is 0), high does not
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (Parses(script.make(middle)) ? low : high) = middle;
  }
  return low;
}

TEST_F(DepthLimits, HoldOnAOneMegabyteStack) {
  std::ostringstream out;
  HostRun run(Load(), out);
  const Registry registry(run.host());
  for (const DeepScript& script : kScripts) {
    const int deepest = DeepestAccepted(script);
    EXPECT_GE(deepest, 50) << script.name << ": the limit is lower than any script a person writes";
    for (int depth : {deepest, deepest + 1, 5000}) {
      SCOPED_TRACE(std::string(script.name) + ", depth " + std::to_string(depth));
      const std::string source = script.make(depth);
      std::string outcome;
      OnSmallStack([&] {
        const Compiled compiled = Compile(source, registry);
        if (!compiled.ok()) {
          outcome = std::string("script error: ") + compiled.error->what();
          return;
        }
        const RunOutcome ran = run.Run(compiled.program, registry);
        outcome = ran.error ? std::string("run error: ") + ran.error->what() : ran.clean() ? "ran" : "failed";
      });
      EXPECT_FALSE(outcome.empty());
      EXPECT_EQ(outcome.find("run error"), std::string::npos) << outcome;
    }
  }
}

}  // namespace
}  // namespace plughost
