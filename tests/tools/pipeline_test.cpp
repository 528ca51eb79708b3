// The pipeline as plughost test uses it: a script compiled once, against
// one load of the plug-in, runs against later loads once its registry is
// linked to each; a load that registered something else is refused.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "pipeline.h"
#include "plugin_fixture.h"

namespace plughost {
namespace {

constexpr const char* kScript =
    "Var r As CGRectVOK = CGMakeRectVOK(1, 2, 3, 4)\n"
    "Print(r.MidX, r.Union(CGRectVOK.Zero).Width, CGAffineTransformVOK.MakeScale(2, 3))\n";
constexpr const char* kPrinted = "2.5\t4\t[2.000000 0.000000 0.000000 3.000000 0.000000 0.000000]\n";

class Pipeline : public PluginTest {};

TEST_F(Pipeline, RunsOneCompiledScriptAgainstEachFreshLoad) {
  std::unique_ptr<Registry> registry;
  std::unique_ptr<Compiled> compiled;
  for (int load = 0; load < 3; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    std::ostringstream out;
    HostRun run(Load(), out);
    if (!registry) {
      // Compiled against the first load, which the next Load unloads.
      registry = std::make_unique<Registry>(run.host());
      compiled = std::make_unique<Compiled>(Compile(kScript, *registry));
      ASSERT_TRUE(compiled->ok()) << compiled->error->what();
    } else {
      ASSERT_TRUE(run.Link(*registry));
    }
    const RunOutcome outcome = run.Run(compiled->program, *registry);
    EXPECT_TRUE(outcome.clean());
    EXPECT_EQ(out.str(), kPrinted);
  }
}

TEST_F(Pipeline, RefusesALoadThatRegisteredSomethingElse) {
  Registry registry(Load());
  host_.reset();  // one host at a time
  xhost::Host other(PLUGHOST_SAMPLE_PATH);
  std::ostringstream out;
  HostRun run(other, out);
  EXPECT_FALSE(run.Link(registry));
}

TEST_F(Pipeline, ReportsWhatStoppedTheScript) {
  std::ostringstream out;
  HostRun run(Load(), out);
  const Registry registry(run.host());
  EXPECT_EQ(Compile("Var x As Integer = \"text\"\n", registry).error->pos.line, 1);
  EXPECT_FALSE(Compile("Print(1\n", registry).parsed);
  const Compiled raises = Compile("Print(\"before\")\nVar r As CGRectVOK\nPrint(r.Width)\n", registry);
  ASSERT_TRUE(raises.ok());
  const RunOutcome outcome = run.Run(raises.program, registry);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->line, 3);
  EXPECT_EQ(std::string(outcome.error->what()).rfind("uncaught NilObjectException", 0), 0u) << outcome.error->what();
  EXPECT_EQ(out.str(), "before\n");
}

}  // namespace
}  // namespace plughost
