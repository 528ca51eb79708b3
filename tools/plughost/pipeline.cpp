#include "pipeline.h"

#include "binder.h"
#include "library_classes.h"
#include "parser.h"

namespace plughost {

namespace {

Compiled CompileWith(const std::function<Program()>& parse, const std::vector<std::string_view>& sources,
                     const Registry& registry, const std::function<void(Program&)>& prepare = nullptr) {
  Compiled compiled;
  try {
    compiled.program = parse();
    if (prepare) prepare(compiled.program);
    AddLibraryClasses(compiled.program, sources);
    compiled.parsed = true;
    Bind(compiled.program, registry);
  } catch (const ScriptError& error) {
    compiled.error = error;
  }
  return compiled;
}

}  // namespace

Compiled Compile(std::string_view source, const Registry& registry) {
  return CompileWith([&] { return Parse(source); }, {source}, registry);
}

Compiled Compile(const Sources& sources, const Registry& registry, const std::function<void(Program&)>& prepare) {
  std::vector<std::string_view> texts;
  for (const SourceFile& file : sources.files()) texts.push_back(file.text);
  return CompileWith([&] { return ParseProject(sources); }, texts, registry, prepare);
}

HostRun::HostRun(const std::string& plugin, const xhost::Settings& settings, std::ostream& out, LineSink log)
    : owned_(std::make_unique<xhost::Host>(plugin, settings)), host_(owned_.get()), out_(out), log_(std::move(log)) {}

HostRun::HostRun(xhost::Host& host, std::ostream& out, LineSink log) : host_(&host), out_(out), log_(std::move(log)) {}

void HostRun::ForwardLog() {
  out_.flush();
  if (!log_) return;
  const std::vector<std::string> lines = host_->logLines();
  if (lines.empty()) return;
  for (const std::string& line : lines) log_(line);
  host_->clearLog();
}

RunOutcome HostRun::Run(const Program& program, const Registry& registry,
                        const std::function<void(Interpreter&)>& steps) {
  RunOutcome outcome;
  const auto forward = [this] { ForwardLog(); };
  try {
    Interpreter interpreter(*host_, registry, program, out_, log_ ? std::function<void()>(forward) : nullptr);
    if (steps) {
      try {
        steps(interpreter);
      } catch (...) {
        outcome.failures = interpreter.failures();
        interpreter.Finish();
        throw;
      }
      outcome.failures = interpreter.failures();
      interpreter.Finish();
    } else {
      interpreter.Run();
      outcome.failures = interpreter.failures();
    }
  } catch (const RunError& error) {
    outcome.error = error;
  } catch (const ScriptError& error) {
    outcome.scriptError = error;
  } catch (const std::exception& error) {
    outcome.internal = error.what();
  }
  ForwardLog();
  return outcome;
}

}  // namespace plughost
