// plughost's script language over arbitrary text: the lexer, the parser and
// the binder against what the plug-in registered, and the interpreter for
// every script that binds. A script may fail with a ScriptError or a
// RunError, never otherwise; every value it held is let go afterwards.
//
// Scripts whose loops may not end soon are bound but not run: the
// interpreter has no step limit, and For i = 1 To 9e18 is a legal script.
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz_session.h"
#include "pipeline.h"

namespace {

class Discard : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

using plughost::Block;
using plughost::Expr;
using plughost::ExprKind;
using plughost::Stmt;
using plughost::StmtKind;

constexpr long kMaxSteps = 4096;  // loop trips, nested loops multiplied

bool Literal(const Expr* e, int64_t& value) {
  if (!e) return false;
  if (e->kind == ExprKind::Integer) {
    value = e->integer;
    return true;
  }
  if (e->kind == ExprKind::Unary && e->op == plughost::Op::Negate && e->left &&
      e->left->kind == ExprKind::Integer) {
    value = -e->left->integer;
    return true;
  }
  return false;
}

bool Assigns(const Block& block, const std::string& name);

bool Assigns(const Stmt& s, const std::string& name) {
  if (s.kind == StmtKind::Assign && s.target && s.target->kind == ExprKind::Name && s.target->text == name)
    return true;
  for (const plughost::Branch& b : s.blocks().branches)
    if (Assigns(b.body, name)) return true;
  if (s.blocks().otherwise && Assigns(*s.blocks().otherwise, name)) return true;
  for (const plughost::CatchClause& c : s.blocks().catches)
    if (Assigns(c.body, name)) return true;
  return Assigns(s.blocks().body, name);
}

bool Assigns(const Block& block, const std::string& name) {
  for (const plughost::StmtPtr& s : block.statements)
    if (s && Assigns(*s, name)) return true;
  return false;
}

// Whether an expression calls a method of the script.
bool CallsScript(const plughost::Expr* e) {
  if (!e) return false;
  if (e->target == plughost::Target::ScriptCall) return true;
  if (CallsScript(e->left.get()) || CallsScript(e->right.get())) return true;
  for (const plughost::ExprPtr& arg : e->call().args)
    if (CallsScript(arg.get())) return true;
  return false;
}

bool CallsScript(const Block& block) {
  for (const plughost::StmtPtr& s : block.statements) {
    if (!s) continue;
    for (const plughost::VarItem& v : s->vars)
      if (CallsScript(v.init.get()) || CallsScript(v.bound.get())) return true;
    if (CallsScript(s->target.get()) || CallsScript(s->value.get()) || CallsScript(s->blocks().topCondition.get()) ||
        CallsScript(s->blocks().bottomCondition.get()))
      return true;
    if (s->head && (CallsScript(s->head->from.get()) || CallsScript(s->head->to.get()) ||
                    CallsScript(s->head->step.get())))
      return true;
    for (const plughost::Branch& b : s->blocks().branches)
      if (CallsScript(b.condition.get()) || CallsScript(b.body)) return true;
    for (const plughost::CaseClause& c : s->blocks().cases) {
      for (const plughost::CaseTest& t : c.tests)
        if (CallsScript(t.low.get()) || CallsScript(t.high.get())) return true;
      if (CallsScript(c.body)) return true;
    }
    if (s->blocks().otherwise && CallsScript(*s->blocks().otherwise)) return true;
    for (const plughost::CatchClause& c : s->blocks().catches)
      if (CallsScript(c.body)) return true;
    if (CallsScript(s->blocks().body)) return true;
  }
  return false;
}

// Whether the block surely ends within the budget: no While or Do, and every
// For counts between literal bounds with a literal step, leaving its variable
// alone. (For Each ends with its array, which only an Add in its body grows.)
bool Ends(const Block& block, long budget) {
  for (const plughost::StmtPtr& s : block.statements) {
    if (!s) continue;
    if (s->kind == StmtKind::While || s->kind == StmtKind::Do || s->kind == StmtKind::ForEach) return false;
    long inner = budget;
    if (s->kind == StmtKind::For) {
      int64_t from = 0, to = 0, step = 1;
      if (!Literal(s->head->from.get(), from) || !Literal(s->head->to.get(), to)) return false;
      if (s->head->step && (!Literal(s->head->step.get(), step) || step == 0)) return false;
      if (from < -kMaxSteps || from > kMaxSteps || to < -kMaxSteps || to > kMaxSteps) return false;
      const long trips = (to > from ? to - from : from - to) + 1;
      if (trips > budget || Assigns(s->blocks().body, s->head->loopName)) return false;
      inner = budget / trips;
    }
    for (const plughost::CaseClause& c : s->blocks().cases)
      if (!Ends(c.body, inner)) return false;
    for (const plughost::Branch& b : s->blocks().branches)
      if (!Ends(b.body, inner)) return false;
    if (s->blocks().otherwise && !Ends(*s->blocks().otherwise, inner)) return false;
    for (const plughost::CatchClause& c : s->blocks().catches)
      if (!Ends(c.body, inner)) return false;
    if (!Ends(s->blocks().body, inner)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session& session = fuzz::Session::Get();
  static Discard discard;
  static std::ostream out(&discard);
  static plughost::HostRun run(session.host(), out);
  static const plughost::Registry registry(run.host());

  session.Reset();
  const plughost::Compiled compiled =
      plughost::Compile(std::string_view(reinterpret_cast<const char*>(data), size), registry);
  if (compiled.ok()) {
    // The script's methods run only when none calls another (so none
    // recurses) and each ends soon on its own, however often the top level calls it.
    const plughost::Program& program = compiled.program;
    bool methodsEnd = true;
    for (const auto& f : program.functions)
      methodsEnd = methodsEnd && !CallsScript(f->body) && Ends(f->body, kMaxSteps / 64);
    if (methodsEnd && Ends(program.main, kMaxSteps)) {
      const plughost::RunOutcome outcome = session.Quiet([&] { return run.Run(program, registry); });
      if (!outcome.internal.empty()) session.Fail("plughost failed: " + outcome.internal);
    }
  }
  session.EndInput();
  return 0;
}
