/*
 * Runs a bound script by walking its tree of statements and expressions. Run executes the top
 * level and RunSub a single method; Exec and Eval dispatch on what the binder decided, while
 * EvalInteger, EvalDouble and EvalBool compute without a dynamic Value where the types allow it.
 * Jumps travel outwards as a Flow together with jump_ and jumpLevels_, exceptions a Catch can take
 * travel as Raised, and faults it cannot take as RunError. A script method leaves its result in
 * returnValue_, which has to be taken or cleared before another method runs. Calls to the host go
 * through ToHost, the guarded call, CheckRaised and FromHost, in that order. BuiltinCall gives the
 * built-in functions access to the same state, including the running test's group, result and
 * failures.
 */
#include "interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <type_traits>
#include <utility>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "builtins.h"
#include "class_table.h"
#include "code.h"
#include "crash_report.h"
#include "operators.h"
#include "script_stack.h"
#include "text.h"
#include "text_encodings.h"

namespace plughost {

namespace {

// Calls of the script's own methods nest at most kMaxCallDepth deep, and their
// frames use at most 3/8 of the machine stack: a runaway recursion ends in a
// StackOverflowException while the rest of the stack still holds the deepest
// expression the parser lets through, sanitizers included. plughost runs
// scripts on a stack of its own, where the call count is the limit; on
// another thread (a test's, say) the budget is read from the system, and at
// least 1 MB is assumed.
constexpr size_t kSmallestStack = 1024 * 1024;

// Gives the bytes that frames of script methods may use. On any stack but the script's own, the
// system's limit is kept between 1 MB and 16 MB and 3/8 of it is returned: a limit of 8 MB gives 3
// MB, and a limit that cannot be read gives 393216 bytes.
size_t StackBudget() {
  if (ScriptStackSize()) return kScriptStackBudget;
  size_t stack = kSmallestStack;
#if __has_include(<sys/resource.h>)
  rlimit limit{};
  // An unlimited stack is reported as a huge number, which would make the budget meaningless, so
  // it is treated like a failed call and the smallest size stands.
  if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    stack = std::max(kSmallestStack, static_cast<size_t>(limit.rlim_cur));
  // A very large limit is cut too: 64 MB counts as 16 MB, which leaves a budget of 6 MB.
  stack = std::min<size_t>(stack, 16 * kSmallestStack);
#endif
  return stack / 8 * 3;
}

}  // namespace

// An exception on its way to a Catch: the host's, and the script object it
// belongs to when a script class that inherits one made it.
struct Interpreter::Raised {
  // The script reference stays empty for an exception that the host or a plug-in made; IsA, Take
  // and Uncaught all choose their path by it.
  Raised(xhost::ObjectRef exception, int line, ScriptRef script = {})
      : exception(std::move(exception)), line(line), script(std::move(script)) {}
  xhost::ObjectRef exception;
  int line;
  ScriptRef script;

  // With a record, the Catch names a script class, so an exception without a script object cannot
  // match. Without one, the host compares the class of its own exception object. A script
  // exception also carries such an object, and so a Catch of RuntimeException takes it as well.
  bool IsA(const xhost::Host& host, const std::string& className, const ClassRecord* record) const {
    if (record) return script && script->cls->IsA(*record);
    return host.isA(exception.get(), className);
  }
  // What a Catch's variable holds.
  Value Take() {
    // The script object wins over the host object it carries, so that the Catch sees the script
    // class's own fields and methods. Both references are then emptied, or this C++ exception
    // would keep the object alive for as long as it is being handled.
    Value caught = script ? Value(std::move(script)) : Value(std::move(exception));
    exception = xhost::ObjectRef();
    script = ScriptRef();
    return caught;
  }
};

// An Integer, Currency or Double as a double; a Currency of 12500 ten-thousandths gives 1.25. The
// value must hold one of the three, since the last line throws std::bad_variant_access for any
// other kind.
double AsNumber(const Value& value) {
  if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const CurrencyValue* c = std::get_if<CurrencyValue>(&value))
    return static_cast<double>(c->scaled) / CurrencyValue::kScale;
  return std::get<double>(value);
}

namespace {

// Null means either Nil or a value of another kind altogether, script objects and Dictionaries
// included. Callers that must tell these apart look at the variant themselves first.
REALobject ObjectOf(const Value& value) {
  const xhost::ObjectRef* object = std::get_if<xhost::ObjectRef>(&value);
  return object ? object->get() : nullptr;
}

// For calls that have no argument expressions, or whose values are passed ready-made through
// RunFunction's given pointer.
const std::vector<ExprPtr> kNoArguments;

// The host's object a value is: a host object itself, or the exception a
// script object of a class that inherits one carries.
REALobject HostObjectOf(const Value& value) {
  // A Nil script reference and a script object without a host part both give null here.
  if (const ScriptRef* script = std::get_if<ScriptRef>(&value)) return *script ? (*script)->base.get() : nullptr;
  return ObjectOf(value);
}


// A number or a Currency in ten-thousandths, for Currency's arithmetic and
// comparisons (a long double holds every Currency exactly).
long double Scaled(const Value& value) {
  // 5 becomes 50000 and 1.25 becomes 12500. The result may carry a fraction when it comes from a
  // Double, so callers round it themselves, through ToCurrency or as Compare does.
  if (const CurrencyValue* c = std::get_if<CurrencyValue>(&value)) return static_cast<long double>(c->scaled);
  if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<long double>(*i) * CurrencyValue::kScale;
  return static_cast<long double>(std::get<double>(value)) * CurrencyValue::kScale;
}

// Currency keeps four decimals: a value is rounded to the nearest
// ten-thousandth, halves away from zero.
CurrencyValue ToCurrency(long double scaled, int line) {
  // 1.23455 arrives as 12345.5 and becomes 12346, shown as 1.2346. The range test is written as a
  // negated "inside", so that NaN, for which both comparisons are false, is refused too. The upper
  // bound is exclusive because 2^63 itself does not fit in an int64_t.
  const long double rounded = std::round(scaled);
  if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
    throw RunError(line, "the value does not fit in a Currency");
  return CurrencyValue{static_cast<int64_t>(rounded)};
}

// Currency as Str shows it: the digits, a point and up to four decimals,
// trailing zeros dropped.
std::string CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  // The sign is removed in unsigned arithmetic, because the smallest int64_t has no positive
  // counterpart and negating it as a signed number would overflow.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = std::to_string(magnitude / CurrencyValue::kScale);
  std::string decimals = std::to_string(magnitude % CurrencyValue::kScale);
  // The remainder loses its leading zeros in to_string, and they count as decimals. 50 gives "0"
  // and "50", padded to "0050" and trimmed to "005", so the text is "0.005"; -12500 gives "1" and
  // "2500", and so "-1.25".
  decimals.insert(0, 4 - decimals.size(), '0');
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += "." + decimals;
  return (negative ? "-" : "") + text;
}

// A Color as Str shows it: &hRRGGBB, or &hAARRGGBB when it is not opaque.
std::string ColorText(int64_t argb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // An alpha byte of 0 stands for opaque and leaves six digits: 0x00FF8000 gives &hFF8000, while
  // 0x80FF8000 gives &h80FF8000. The loop then starts at the highest digit shown, a shift of 20 or
  // of 28.
  const int digits = (argb >> 24) & 0xFF ? 8 : 6;
  std::string text = "&h";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(argb >> shift) & 0xF];
  return text;
}

// A host call that the host refuses is a fault of the script or the plug-in
// that Xojo code could not catch either.
template <class F>
auto Guarded(int line, F&& f) -> decltype(f()) {
  // Each call through here also records the script line, so a report made while the host or
  // plug-in code is running points at the right statement. A Raised thrown inside f passes through
  // untouched; a HostError turns into a RunError, which ExecTry does not catch.
  xhost::crash::Current().scriptLine = line;  // for a crash or time-out report
  try {
    return f();
  } catch (const xhost::HostError& error) {
    throw RunError(line, error.what());
  }
}

// Whether an expression surely leaves the script's variables as they are
// (only a call of the script's own methods can change one), looked at to a
// small depth.
bool LeavesVariables(const Expr& expr, int depth = 3) {
  // Answers true when it is sure and false in doubt: reaching depth 0 counts as "may change", even
  // for a plain literal. From the default 3, the expression, its parts and their parts are looked
  // at; anything nested deeper makes the answer false. A wrong true would let Append read or
  // change a variable in the wrong order, so a new target that runs script code belongs in this
  // list.
  const Target t = expr.target;
  if (t == Target::ScriptCall || t == Target::ScriptMethod || t == Target::ScriptGetter || t == Target::NewScript ||
      t == Target::RaiseEvent || depth == 0)
    return false;
  for (const Expr* part : {expr.left.get(), expr.right.get(), expr.call().receiver})
    if (part && !LeavesVariables(*part, depth - 1)) return false;
  for (const ExprPtr& arg : expr.call().args)
    if (!LeavesVariables(*arg, depth - 1)) return false;
  return true;
}

// s = s + x on a String variable, which can grow the variable's text in
// place: x is worked out first, which only differs from s + x worked out
// whole when x could change s.
bool AppendsTo(const Expr& target, const Expr& value) {
  // The left side must be the very variable that is assigned to. The slot alone does not prove
  // that, since a global and a local can share a slot number, so global and aliased are compared
  // as well. For s = s + "x" the test holds; for s = t + "x", or when the left side is itself a
  // sum, it fails and the sum is worked out whole.
  const Expr* left = value.left.get();
  return value.kind == ExprKind::Binary && value.op == Op::Add && value.target == Target::Primitive &&
         value.type.is(TypeKind::String) && left && left->target == Target::Variable && left->slot == target.slot &&
         left->global == target.global && left->aliased == target.aliased && LeavesVariables(*value.right);
}

}  // namespace

// frame_ starts at the globals' array, so at the top level a slot means the same storage whether
// or not it is marked global. The array keeps its size while the script runs, because frame_ and
// references to variables point into it.
Interpreter::Interpreter(xhost::Host& host, const Registry& registry, const Program& program,
                         std::ostream& out, std::function<void()> beforePrint)
    : host_(host),
      registry_(registry),
      program_(program),
      out_(out),
      beforePrint_(std::move(beforePrint)),
      globals_(static_cast<size_t>(program.slotCount)),
      frame_(globals_.data()),
      code_(std::make_unique<CodeStore>(program)),
      stackBudget_(StackBudget()),
      crash_(xhost::crash::Current()) {
  // Globals hold their type's default from the start: a method may read one
  // before the top level has reached its declaration.
  for (size_t i = 0; i < globals_.size() && i < program.slotTypes.size(); ++i) globals_[i] = Default(program.slotTypes[i]);
}

// Objects still held go without their Destructors: the run is over, and
// the interpreter's own parts are going.
Interpreter::~Interpreter() {
  // Has to be set before the lines below: letting go of the return value or a global can drop the
  // last reference to a script object, whose Destructor must no longer run by then.
  closing_ = true;
  returnValue_ = std::monostate{};
  globals_.clear();
  FreeCycles();
}

// Ends in a throw on every path. The class name and message are read before Take, which empties
// both references; the exception object is let go before the RunError leaves, so the error carries
// text only.
void Interpreter::Uncaught(Raised& raised) {
  const std::string cls = raised.script ? raised.script->cls->name() : host_.className(raised.exception.get());
  const std::string message = "uncaught " + ExceptionText(cls, raised.exception.get(), raised.line);
  const int line = raised.line;
  raised.Take();
  throw RunError(line, message);
}

// An exception the top level did not catch goes to the App's
// UnhandledException handler, if it has one, before the run ends; the run
// ends as an uncaught exception's whatever the handler gives, as a console
// app quits. One the handler raises goes no further.
void Interpreter::AppUnhandled(const Raised& raised) {
  // Runs before Uncaught, which empties the exception, and so the handler gets a copy of the
  // reference instead of Take's result. A program without an App, or an App without this handler,
  // leaves everything as it was.
  if (!program_.app) return;
  const int index = program_.app->Event("UnhandledException");
  const Function* handler = index >= 0 ? program_.app->handlers[static_cast<size_t>(index)] : nullptr;
  if (!handler) return;
  Value error = raised.script ? Value(raised.script) : Value(raised.exception);
  // A copy, so that the App object stays alive and self stays valid even if the handler assigns to
  // the global that holds it.
  const Value self = globals_[static_cast<size_t>(program_.appSlot)];
  // An exception out of the handler is swallowed here, so the frame and the call depth are put
  // back to what they were before the call. A RunError is not caught and takes the place of the
  // exception being reported.
  Value* const frame = frame_;
  const int depth = callDepth_;
  try {
    RunFunction(*handler, &self, kNoArguments, &error, raised.line);
  } catch (const Raised&) {
    frame_ = frame;
    callDepth_ = depth;
  }
  // Whatever the handler returned must not be taken for the result of a later call.
  returnValue_ = std::monostate{};
}

// Finish runs on both ways out, so the objects held by globals go, and their Destructors run,
// before the caller sees the end of the run or its error.
void Interpreter::Run() {
  try {
    RunTopLevel();
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

void Interpreter::RunTopLevel() {
  // The frame's own address: a local's could live on a sanitizer's
  // separate stack for locals.
  stackBase_ = static_cast<const char*>(__builtin_frame_address(0));
  try {
    // Inside the try, so that an exception raised while the classes are set up reaches the App's
    // handler and is reported just like one from the first statement.
    InitializeClasses();
    for (const StmtPtr& statement : program_.main.statements)
      if (Exec(*statement) == Flow::Return) break;
  } catch (Raised& raised) {
    AppUnhandled(raised);
    Uncaught(raised);
  }
}

// Runs the first method whose name matches, letter case aside, and gives false when there is none.
// No arguments are passed, so parameters take their declared default or the default of their type.
// An uncaught exception becomes a RunError without going to the App's handler, and result is
// written only when the call succeeds. Globals are not released here, so they carry over to the
// next call.
bool Interpreter::RunSub(const std::string& name, Value* result) {
  for (size_t i = 0; i < program_.functions.size(); ++i) {
    if (!EqualsNoCase(program_.functions[i]->name, name)) continue;
    stackBase_ = static_cast<const char*>(__builtin_frame_address(0));
    // A made-up call expression: CallScript needs just the index in func and, for error messages,
    // the position.
    Expr call(ExprKind::Call, program_.functions[i]->pos);
    call.func = static_cast<int>(i);
    try {
      Value returned = CallScript(call);
      if (result) *result = std::move(returned);
    } catch (Raised& raised) {
      Uncaught(raised);
    }
    return true;
  }
  return false;
}

void Interpreter::Finish() {
  returnValue_ = std::monostate{};
  // A script object's Destructor may read the globals: they are let go
  // from a copy, the globals already cleared.
  std::vector<Value> held(globals_.size());
  // The swap leaves globals_ with the same number of slots, all empty. A Destructor that runs
  // during the clear can therefore still index any global without leaving the array.
  held.swap(globals_);
  held.clear();
}

// Nil and values that are no object give false. With a record the test is against a script class
// and its script object; without one the host is asked by name, about a script exception's host
// part as well.
bool Interpreter::IsOf(const Value& value, const std::string& className, const ClassRecord* record, int line) {
  if (record) {
    const ScriptRef* object = std::get_if<ScriptRef>(&value);
    return object && *object && (*object)->cls->IsA(*record);
  }
  const REALobject object = HostObjectOf(value);
  return object != nullptr && Guarded(line, [&] { return host_.isA(object, className); });
}

// A new exception's Message and ErrorNumber, from New's (or Super.Constructor's) arguments.
void Interpreter::InitException(REALobject exception, const std::vector<ExprPtr>& args, int line) {
  // Without arguments the exception keeps the Message and ErrorNumber it was made with. The
  // message is stored before the second argument is worked out, so an exception raised by that
  // argument leaves the message set.
  if (!args.empty()) {
    const Str message = std::get<Str>(Eval(*args[0]));
    Guarded(line, [&] { host_.setExceptionMessage(exception, message.view()); });
  }
  if (args.size() > 1) {
    const int64_t number = std::get<int64_t>(Eval(*args[1]));
    Guarded(line, [&] { host_.setExceptionErrorNumber(exception, number); });
  }
}

// What ends a test at a failure when its group's StopTestOnFail is set:
// XojoUnit's XojoUnitTestFailedException, which the framework declares
// (else a RuntimeException), so that the test's own Catch of it takes it.
void Interpreter::RaiseStop(int line) {
  static constexpr const char* kStopClass = "XojoUnitTestFailedException";
  const ClassRecord* stop = program_.classTable ? program_.classTable->Find(kStopClass) : nullptr;
  // The object's host part is what gets thrown, so the class is usable only if it inherits from a
  // class outside the script. With no class table, no such class or no outside parent, a
  // RuntimeException does the job.
  if (!stop || stop->outsideSuper.empty()) {
    try {
      RaiseNew("RuntimeException", "", line);
    } catch (const Raised& raised) {
      // RaiseNew is the one that makes the object, so its address can be noted only as the
      // exception passes by; the rethrow then sends the same exception on. RaisedToStop compares
      // against this address.
      stopRaised_ = raised.exception.get();
      throw;
    }
  }
  ScriptRef object = std::get<ScriptRef>(NewScriptObject(*stop, nullptr, kNoArguments, nullptr, line));
  stopRaised_ = object->base.get();
  // Copied out first, because the script object is moved into the same Raised and could not be
  // read for its host part afterwards.
  xhost::ObjectRef exception = object->base;
  throw Raised{std::move(exception), line, std::move(object)};
}

// Makes a host exception by class name and throws it for the script to catch; if the host cannot
// make one, a RunError with the message goes out instead. No path returns, and callers rely on
// that when they dereference an object straight after a Nil check that raises.
void Interpreter::RaiseNew(const char* className, const std::string& message, int line) {
  xhost::ObjectRef exception = Guarded(line, [&] { return host_.newInstance(className); });
  if (!exception) throw RunError(line, std::string("the host made no ") + className + ": " + message);
  Guarded(line, [&] { host_.setExceptionMessage(exception.get(), message); });
  throw Raised{std::move(exception), line};
}

// --- Statements.

Interpreter::Flow Interpreter::ExecBlock(const Block& block) {
  // A block that declares no variables needs no SlotsGuard and takes this shorter path, which
  // calls the commonest statements directly. Behaviour must stay the same as on the path through
  // Exec below.
  if (block.slots.empty()) {
    for (const StmtPtr& statement : block.statements) {
      // Assignments, the commonest statement of a loop, skip Exec's switch.
      if (statement->kind == StmtKind::Assign) {
        // Exec would record the line, so it has to be done here for a statement that does not pass
        // through it.
        crash_.scriptLine = statement->pos.line;
        ExecAssign(*statement);
        continue;
      }
      // So are If and Return, the commonest of a method's other statements.
      const Flow flow = statement->kind == StmtKind::If ? ExecIf(*statement)
                        : statement->kind == StmtKind::Return ? ExecReturn(*statement)
                                                              : Exec(*statement);
      // Any jump ends the block at once and is handed to whoever runs it; the loop or method it is
      // meant for turns it back into normal flow.
      if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
  }
  SlotsGuard guard(*this, block.slots);
  for (const StmtPtr& statement : block.statements) {
    const Flow flow = Exec(*statement);
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

// After a loop's body: whether the loop ends here. A jump meant for an
// outer loop or the method stays in flow to go on outwards.
bool Interpreter::Ends(Flow& flow, LoopKind kind) {
  // jump_ names the kind of loop meant and jumpLevels_ how many loops to leave before that one.
  // Take an Exit For i with levels 1, given inside an inner loop: the inner loop lowers the level
  // to 0 and ends with flow still Exit; the outer one finds level 0 and its own kind, sets flow to
  // Normal and ends. With Continue the outer loop gets false and goes on with its next round. A
  // jump of another kind, such as Exit While inside a For, ends this loop and stays in flow.
  if (flow == Flow::Normal) return false;
  if (flow == Flow::Return) return true;
  if (jumpLevels_ > 0) {
    --jumpLevels_;  // a loop inside the one Exit For i or Continue For i names
    return true;
  }
  if (jump_ != LoopKind::Any && jump_ != kind) return true;
  const bool exit = flow == Flow::Exit;
  // The jump has arrived, so it is cleared; otherwise the loops further out would take it for
  // theirs.
  flow = Flow::Normal;
  jump_ = LoopKind::Any;
  return exit;
}

Interpreter::Flow Interpreter::Exec(const Stmt& statement) {
  crash_.scriptLine = statement.pos.line;  // for a crash or time-out report
  switch (statement.kind) {
    case StmtKind::Var:
    case StmtKind::Raise:
    case StmtKind::ReDim:
      return ExecRare(statement);
    case StmtKind::Assign:
      ExecAssign(statement);
      return Flow::Normal;
    case StmtKind::Call:
      Eval(*statement.value);
      return Flow::Normal;
    case StmtKind::If:
      return ExecIf(statement);
    case StmtKind::While:
    case StmtKind::Do:
    case StmtKind::For:
      // These loops run in the form that code_ keeps for them, as a method's body does in
      // RunFunction; For Each is walked directly in ExecForEach.
      return code_->Loop(statement).Statement(*this);
    case StmtKind::ForEach:
      return ExecForEach(statement);
    case StmtKind::Select:
      return ExecSelect(statement);
    case StmtKind::Try:
      return ExecTry(statement);
    case StmtKind::Exit:
      // Both must be set before the jump is returned, since Ends reads them in the first loop the
      // flow reaches.
      jump_ = statement.loop;
      jumpLevels_ = statement.levels;
      // Exit from a method acts as a Return without a value: returnValue_ stays empty and Result
      // supplies the default of the method's result type.
      return statement.loop == LoopKind::Method ? Flow::Return : Flow::Exit;
    case StmtKind::Continue:
      jump_ = statement.loop;
      jumpLevels_ = statement.levels;
      return Flow::Continue;
    case StmtKind::Return:
      return ExecReturn(statement);
    case StmtKind::AddHandler:
    case StmtKind::RemoveHandler:
      ExecHandler(statement);
      break;
  }
  return Flow::Normal;
}

// Conditions are tried in order and those after the first true one are not worked out. The line is
// recorded here as well as in Exec because ExecBlock calls this method directly.
Interpreter::Flow Interpreter::ExecIf(const Stmt& statement) {
  crash_.scriptLine = statement.pos.line;
  for (const Branch& branch : statement.blocks().branches)
    if (EvalBool(*branch.condition)) return ExecBlock(branch.body);
  if (statement.blocks().otherwise) return ExecBlock(*statement.blocks().otherwise);
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecReturn(const Stmt& statement) {
  crash_.scriptLine = statement.pos.line;
  // Returns before the result type is looked at. returnValue_ stays empty, which Result and
  // CallScriptFor read as the default value.
  if (!statement.value) return Flow::Return;
  const Type& result = *statement.blocks().result;
  // The value is brought to the method's declared result type here, so callers can read
  // returnValue_ by that type. Two Integers, or two numbers, get there without making a dynamic
  // value first.
  if (result.is(TypeKind::Integer) && statement.value->type.is(TypeKind::Integer))
    returnValue_ = Narrow(EvalInteger(*statement.value), result);
  else if (result.numeric() && statement.value->type.numeric())
    StoreNumber(returnValue_, EvalNumber(*statement.value), result, statement.pos.line);
  else
    returnValue_ = Convert(Eval(*statement.value), result, statement.pos.line);
  return Flow::Return;
}

// Declarations, Raise and ReDim, apart from Exec for the same reason as
// EvalRare.
Interpreter::Flow Interpreter::ExecRare(const Stmt& statement) {
  switch (statement.kind) {
    case StmtKind::Var:
      for (const VarItem& item : statement.vars) {
        // The reference is held while the initialiser runs, which may call methods. That works
        // because neither the globals' array nor a chunk of the frame stack is reallocated during
        // a call.
        Value& slot = (item.global ? globals_.data() : frame_)[item.slot];
        if (item.isStatic) {
          // Given its value once, when its method first reaches it.
          Value& once = globals_[static_cast<size_t>(item.onceSlot)];
          if (std::get<bool>(once)) continue;
          // Set before the initialiser is worked out, so a method that reaches itself again from
          // there does not start the same initialisation twice. It also stays set if the
          // initialiser raises.
          once = true;
        }
        if (item.init) {
          slot = Convert(Eval(*item.init), item.type, item.init->pos.line);
        } else {
          // Runs each time the declaration is reached, so a variable declared without a value
          // inside a loop starts every round at its default.
          slot = Default(item.type);
          if (item.bound) {
            // The bound is the last index, not the size: a bound of 4 makes five elements, and -1
            // an empty array. Anything lower is refused before the size is computed, where it
            // would turn into a huge unsigned number.
            const int64_t bound = std::get<int64_t>(Eval(*item.bound));
            if (bound < -1) RaiseNew("OutOfBoundsException", "an array's upper bound cannot be " + std::to_string(bound), statement.pos.line);
            std::get<ArrayRef>(slot)->items.assign(static_cast<size_t>(bound + 1), Default(*item.type.element));
          }
        }
      }
      return Flow::Normal;
    case StmtKind::Raise: {
      Value exception = Eval(*statement.value);
      // Covers a script object too, through the host part it carries, since a Raised needs that
      // part for matching a Catch and for its message.
      if (!HostObjectOf(exception)) RaiseNew("NilObjectException", "Raise was given Nil", statement.pos.line);
      // Braces evaluate from left to right, so the host part is copied before the script reference
      // is moved away. The order of the two must not be swapped.
      if (ScriptRef* script = std::get_if<ScriptRef>(&exception))
        throw Raised{(*script)->base, statement.pos.line, std::move(*script)};
      throw Raised{std::move(std::get<xhost::ObjectRef>(exception)), statement.pos.line};
    }
    case StmtKind::ReDim: {
      const int64_t bound = std::get<int64_t>(Eval(*statement.value));
      if (bound < -1) RaiseNew("OutOfBoundsException", "an array's upper bound cannot be " + std::to_string(bound), statement.pos.line);
      const ArrayRef array = std::get<ArrayRef>(Storage(*statement.target));
      // Elements up to the new bound keep their values, and added ones get the default of the
      // element type. A bound of 2 leaves elements 0 to 2; -1 empties the array. Other variables
      // that hold the same array see the change.
      array->items.resize(static_cast<size_t>(bound + 1), Default(*statement.target->type.element));
      return Flow::Normal;
    }
    default:
      break;
  }
  return Flow::Normal;
}

// The order of two numbers: negative, zero or positive; unordered when
// either is NaN.
int Interpreter::Order(const Number& l, const Number& r, bool& unordered) {
  // Two Integers are compared as such because a double cannot hold all of them: 9007199254740993
  // and 9007199254740992 would come out equal. unordered is not touched on this path, so callers
  // must start it as false.
  if (l.integer && r.integer) return l.i < r.i ? -1 : l.i > r.i ? 1 : 0;
  const double a = l.real(), b = r.real();
  unordered = std::isnan(a) || std::isnan(b);
  return a < b ? -1 : a > b ? 1 : 0;
}

// A Case test of a number against numbers, as Compare would decide it.
bool Interpreter::MatchesNumber(const CaseTest& test, const Number& subject) {
  // NaN matches no value and no range; the one test it passes is a comparison with <>.
  bool unordered = false;
  switch (test.kind) {
    case CaseTest::Value: {
      const int order = Order(subject, EvalNumber(*test.low), unordered);
      return !unordered && order == 0;
    }
    case CaseTest::Range: {
      const int low = Order(subject, EvalNumber(*test.low), unordered);
      // The upper end is not worked out when the subject lies below the lower one, just as
      // Compare's path in ExecSelect skips it.
      if (unordered || low < 0) return false;
      const int high = Order(subject, EvalNumber(*test.high), unordered);
      return !unordered && high <= 0;
    }
    case CaseTest::Compare: {
      const int order = Order(subject, EvalNumber(*test.low), unordered);
      return unordered ? test.op == Op::NotEqual : Holds(OperatorOf(test.op), order);
    }
    case CaseTest::IsA:
      break;
  }
  return false;
}

Interpreter::Flow Interpreter::ExecSelect(const Stmt& statement) {
  const int line = statement.pos.line;
  if (statement.value->type.numeric()) {
    // A number against numbers: no dynamic values.
    const auto numeric = [](const CaseTest& test) {
      // The order matters: a test of IsA is ruled out before its bounds are looked at, and a high
      // bound is present only for a range.
      return test.kind != CaseTest::IsA && test.low->type.numeric() && (!test.high || test.high->type.numeric());
    };
    // One test that is not numeric sends the whole Select down the general path, so that the
    // subject is worked out once and not in two forms.
    bool all = true;
    for (const CaseClause& clause : statement.blocks().cases)
      for (const CaseTest& test : clause.tests) all = all && numeric(test);
    if (all) {
      const Number subject = EvalNumber(*statement.value);
      for (const CaseClause& clause : statement.blocks().cases)
        for (const CaseTest& test : clause.tests)
          if (MatchesNumber(test, subject)) return ExecBlock(clause.body);
      if (statement.blocks().otherwise) return ExecBlock(*statement.blocks().otherwise);
      return Flow::Normal;
    }
  }
  // Worked out once and kept as a copy, so calls made in the Case tests cannot change what is
  // being matched.
  const Value subject = Eval(*statement.value);
  for (const CaseClause& clause : statement.blocks().cases) {
    for (const CaseTest& test : clause.tests) {
      bool match = false;
      switch (test.kind) {
        case CaseTest::IsA:
          match = IsOf(subject, test.className, test.record, line);
          break;
        case CaseTest::Value:
          match = Compare(Op::Equal, subject, Eval(*test.low));
          break;
        case CaseTest::Range:
          match = Compare(Op::GreaterEqual, subject, Eval(*test.low)) &&
                  Compare(Op::LessEqual, subject, Eval(*test.high));
          break;
        case CaseTest::Compare:
          match = Compare(test.op, subject, Eval(*test.low));
          break;
      }
      // The first match decides: later tests of this clause and all later clauses are not worked
      // out.
      if (match) return ExecBlock(clause.body);
    }
  }
  if (statement.blocks().otherwise) return ExecBlock(*statement.blocks().otherwise);
  return Flow::Normal;
}

// Stores a value by the sort of target. The usual order is to work out and convert the value first
// and to look up the place to store it afterwards, since the value's expression can call methods
// that change or move that place. The early cases avoid a dynamic value where both sides have a
// fitting static type.
void Interpreter::ExecAssign(const Stmt& statement) {
  const Expr& target = *statement.target;
  const int line = statement.pos.line;
  switch (target.target) {
    case Target::Variable:
      if (target.type.is(TypeKind::Integer) && statement.value->type.is(TypeKind::Integer)) {
        const int64_t value = Narrow(EvalInteger(*statement.value), target.type);
        Value& slot = Storage(target);
        // Writing into the int64_t already there avoids replacing the whole variant; a slot
        // holding another kind gets a new value instead. The Double case below does the same.
        if (int64_t* i = std::get_if<int64_t>(&slot))
          *i = value;
        else
          slot = value;
        return;
      }
      if (target.type.is(TypeKind::Double) && statement.value->type.numeric()) {
        double value = EvalReal(*statement.value);
        // A Single is kept in a double but loses what a float cannot hold, so that 0.1 becomes
        // about 0.100000001.
        if (target.type.single) value = static_cast<double>(static_cast<float>(value));
        Value& slot = Storage(target);
        if (double* d = std::get_if<double>(&slot))
          *d = value;
        else
          slot = value;
        return;
      }
      if (target.type.numeric() && statement.value->type.numeric())
        return StoreNumber(Storage(target), EvalNumber(*statement.value), target.type, line);
      if (target.type.is(TypeKind::String) && AppendsTo(target, *statement.value))
        return Append(Storage(target), *statement.value->right, line);
      Storage(target) = Convert(Eval(*statement.value), target.type, line);
      return;
    case Target::Field: {
      // Converted before the field is looked up, because the expression may assign to the variable
      // through which the object is reached. holder keeps what FieldOf needs alive until the store
      // is done.
      Value value = Convert(Eval(*statement.value), target.type, line);
      Value holder;
      FieldOf(target, holder) = std::move(value);
      return;
    }
    case Target::DictionaryStore: {
      // The Dictionary is held by a reference of its own while the key and the value are worked
      // out, so it survives an assignment to its variable meanwhile. The Nil check comes last,
      // after both have had their effects.
      Value dictionary = Eval(*target.call().receiver);
      Value key = Eval(*target.call().args.front());
      Value value = Eval(*statement.value);
      DictionaryRef* d = std::get_if<DictionaryRef>(&dictionary);
      if (!d) RaiseNew("NilObjectException", "the Dictionary is Nil", line);
      (*d)->Set(std::move(key), std::move(value));
      return;
    }
    case Target::ScriptSetter: {
      Value value = Eval(*statement.value);
      Value holder;
      const Function& setter = *target.call().script;
      // A shared setter has no object. The value goes in as the one ready-made parameter, and
      // RunFunction converts it to the parameter's type.
      const Value* self = setter.shared ? nullptr : &SelfOf(target, holder);
      RunFunction(setter, self, {}, &value, line);
      // A setter gives no result, and a leftover one would be read as that of the next method.
      returnValue_ = std::monostate{};
      return;
    }
    case Target::ArrayElement: {
      Value holder;
      if (target.type.numeric() && statement.value->type.numeric()) {
        // The value comes before the index and the element: its expression may resize the array,
        // which would leave a reference to the element pointing at freed memory. So a(f()) = g()
        // runs g first.
        const Number n = EvalNumber(*statement.value);
        return StoreNumber(Element(target, holder), n, target.type, line);
      }
      if (target.type.is(TypeKind::Boolean) && statement.value->type.is(TypeKind::Boolean)) {
        const bool b = EvalBool(*statement.value);
        Value& element = Element(target, holder);
        if (bool* held = std::get_if<bool>(&element))
          *held = b;
        else
          element = b;
        return;
      }
      Value value = Convert(Eval(*statement.value), target.type, line);
      Element(target, holder) = std::move(value);
      return;
    }
    case Target::Property: {
      Value holder;
      const Value& self = Borrow(*target.call().receiver, holder);
      // The receiver is only borrowed, and its object is read after the value has been worked out.
      // If the receiver is a variable that the value's expression assigns to, the property of the
      // new object is the one that is set.
      Value value = Convert(Eval(*statement.value), target.type, line);
      const PropertyInfo& property = *target.call().property;
      REALobject object = ObjectOf(self);
      if (!object) RaiseNew("NilObjectException", "the object is Nil: cannot set " + property.name, line);
      SetHostProperty(object, *target.call().owner, property, std::move(value), line);
      // A plug-in's setter reports an exception by leaving it pending in the host, so it has to be
      // fetched right after the call.
      return CheckRaised(target);
    }
    case Target::SharedProperty: {
      Value value = Convert(Eval(*statement.value), target.type, line);
      // A shared property has no object and no owner name; the null object makes SetHostProperty
      // call the setter without one.
      SetHostProperty(nullptr, {}, *target.call().property, std::move(value), line);
      return CheckRaised(target);
    }
    case Target::ModuleProperty: {
      Value value = Convert(Eval(*statement.value), target.type, line);
      Guarded(line, [&] {
        host_.setModuleProperty(*target.call().owner, target.call().property->name, ToHost(std::move(value)));
      });
      return CheckRaised(target);
    }
    case Target::ExceptionMessage:
    case Target::ExceptionErrorNumber: {
      Value holder;
      // onMe marks Message or ErrorNumber used on the method's own object, where there is no
      // receiver expression and self is taken.
      const REALobject exception = HostObjectOf(target.onMe ? SelfOf(target, holder) : Borrow(*target.call().receiver, holder));
      Value value = Convert(Eval(*statement.value), target.type, line);
      if (!exception) RaiseNew("NilObjectException", "the exception is Nil", line);
      Guarded(line, [&] {
        if (target.target == Target::ExceptionMessage)
          host_.setExceptionMessage(exception, std::get<Str>(value).view());
        else
          host_.setExceptionErrorNumber(exception, std::get<int64_t>(value));
      });
      return;
    }
    case Target::BlockDouble:
    case Target::BlockByte: {
      Value holder;
      const Value& block = Borrow(*target.call().receiver, holder);
      const bool isDouble = target.target == Target::BlockDouble;
      const int64_t offset = Offset(target, block, isDouble ? 8 : 1);
      Value value = Convert(Eval(*statement.value), target.type, line);
      uint8_t* at = BlockBytes(block, line).data() + offset;
      if (isDouble) {
        // Copied bytewise because an offset need not be a multiple of 8, and a double must not be
        // written through a misaligned pointer.
        const double d = std::get<double>(value);
        std::memcpy(at, &d, sizeof d);
      } else {
        *at = static_cast<uint8_t>(std::get<int64_t>(value));
      }
      return;
    }
    default:
      throw RunError(line, "cannot assign to this");
  }
}

// Carries out s = s + x without building the sum as a new text when the encodings agree. The piece
// is worked out before the variable is read. A piece that is not a String is converted as it would
// be for the + operator, and an empty piece leaves the variable's encoding alone.
void Interpreter::Append(Value& variable, const Expr& piece, int line) {
  const Value more = Eval(piece);
  // The slot may hold something other than text; it is turned into text first so that there is
  // something to append to.
  if (!std::holds_alternative<Str>(variable)) variable = Str(Text(variable, line, false));
  Str& text = std::get<Str>(variable);
  const Str* s = std::get_if<Str>(&more);
  const Str added = s ? *s : Str(Text(more, line, false));
  // Text of another encoding makes the whole a new text.
  if (added.encoding() == text.encoding() || added.empty())
    text.Append(added.view());
  else
    text = Joined(text, added);
}

Interpreter::Flow Interpreter::ExecForEach(const Stmt& statement) {
  const int line = statement.pos.line;
  // A loop variable declared in the For Each belongs to the loop and gets a guarded slot; one
  // declared elsewhere is just assigned to.
  const std::vector<int> own =
      statement.head->loopTypeName.empty() ? std::vector<int>{} : std::vector<int>{statement.head->loopSlot};
  SlotsGuard guard(*this, own);
  // Holds the array by its own reference, so the loop goes on over the same array even if the body
  // assigns another one to the variable.
  const Value collection = Eval(*statement.head->from);
  const ArrayRef array = std::get<ArrayRef>(collection);
  if (!array) RaiseNew("NilObjectException", "For Each was given a Nil array", line);
  // The size is read again in each round: elements the body appends are visited too, and removing
  // some ends the loop sooner.
  for (size_t i = 0; i < array->items.size(); ++i) {
    Storage(*statement.head->loopVar) = Convert(array->items[i], statement.head->loopType, line);
    Flow flow = ExecBlock(statement.blocks().body);
    // When the loop ends by its own Exit, flow is Normal by now; otherwise it still carries a jump
    // meant for something further out.
    if (Ends(flow, LoopKind::For)) return flow;
  }
  return Flow::Normal;
}

// The inner try runs the body and the matching Catch, and the outer one sees what either of them
// lets through, so the Finally block also runs after an exception raised inside a Catch. A
// RunError is no Raised and passes through without running a Catch or the Finally block.
Interpreter::Flow Interpreter::ExecTry(const Stmt& statement) {
  std::exception_ptr pending;
  Flow flow = Flow::Normal;
  try {
    try {
      flow = ExecBlock(statement.blocks().body);
    } catch (Raised& raised) {
      const CatchClause* clause = nullptr;
      // Clauses are tried in the order written and the first that fits wins, so a Catch of a
      // general class hides more special ones after it.
      for (const CatchClause& c : statement.blocks().catches) {
        if (raised.IsA(host_, c.className, c.record)) {
          clause = &c;
          break;
        }
      }
      if (!clause) throw;
      // Moved out of the Raised and into the clause's slot. The local value is then emptied, so
      // the Catch's variable holds the reference and the object can go when the script lets go of
      // it.
      Value exception = raised.Take();
      const std::vector<int> own = clause->slot >= 0 ? std::vector<int>{clause->slot} : std::vector<int>{};
      SlotsGuard guard(*this, own);
      if (clause->slot >= 0) frame_[clause->slot] = std::move(exception);
      exception = std::monostate{};
      flow = ExecBlock(clause->body);
    }
  } catch (Raised&) {
    // Without a Finally block there is nothing left to do and the exception goes on; with one it
    // waits in pending until the block has run.
    if (!statement.blocks().otherwise) throw;
    pending = std::current_exception();
  }
  if (statement.blocks().otherwise) {
    const Flow after = ExecBlock(*statement.blocks().otherwise);
    // A jump out of the Finally block replaces that of the body or Catch. While an exception is
    // pending the jump is dropped, and the exception goes on below.
    if (after != Flow::Normal && !pending) flow = after;
  }
  if (pending) std::rethrow_exception(pending);
  return flow;
}

// --- Expressions.

const Value& Interpreter::Borrow(const Expr& expr, Value& holder) {
  // Gives a variable in place, without a copy or a reference count, so code that runs while the
  // result is in use can change what it shows. Anything else is put in holder, which must live as
  // long as the result is used.
  if (expr.target == Target::Variable) return Storage(expr);
  holder = Eval(expr);
  return holder;
}

// Gives a reference into the array's items, valid until the array is resized. Callers therefore
// work out everything else first and use the reference at once.
Value& Interpreter::Element(const Expr& expr, Value& holder) {
  const Expr& receiver = *expr.call().receiver;
  if (receiver.target == Target::Variable) return VariableElement(expr);
  const int line = expr.pos.line;
  holder = Eval(receiver);  // keeps the array alive while its element is used
  const ArrayRef& data = std::get<ArrayRef>(holder);
  if (!data) RaiseNew("NilObjectException", "the array is Nil", line);
  return ItemAt(data->items, std::get<int64_t>(Eval(*expr.call().args.front())), line);
}

// An element of the array a variable holds, read in place: the variable is
// read again after the index is worked out, so the array needs no
// reference of its own while the index is.
Value& Interpreter::VariableElement(const Expr& expr) {
  const Expr& array = *expr.call().receiver;
  // Checked before the index is worked out, so a Nil array raises without running the index
  // expression.
  if (!std::get<ArrayRef>(Storage(array))) RaiseNew("NilObjectException", "the array is Nil", expr.pos.line);
  const Expr& at = *expr.call().args.front();
  const int64_t index = at.type.is(TypeKind::Integer) ? EvalInteger(at) : std::get<int64_t>(Eval(at));
  const ArrayRef& data = std::get<ArrayRef>(Storage(array));
  // The index expression can call a method that sets the variable to Nil, so the first check does
  // not cover this second read.
  if (!data) RaiseNew("NilObjectException", "the array is Nil", expr.pos.line);
  return ItemAt(data->items, index, expr.pos.line);
}

// The size is made signed before 1 is subtracted, so an empty array is described as having bounds
// 0 to -1 and not as ending at a huge number.
void Interpreter::OutOfBounds(int64_t index, size_t size, int line) {
  RaiseNew("OutOfBoundsException",
           "index " + std::to_string(index) + " is outside the array's bounds 0 to " +
               std::to_string(static_cast<int64_t>(size) - 1),
           line);
}

// Numbers by the type the binder proved: an Integer expression is worked
// out as an int64_t, a Double one as a double, with no dynamic value on the
// way; what has no typed path here (a call, a property) goes through Eval.
Interpreter::Number Interpreter::EvalNumber(const Expr& expr) {
  // The flag says which member counts. The expression must be numeric: whatever is not an Integer
  // is taken as a real number.
  if (expr.type.is(TypeKind::Integer)) return {true, EvalInteger(expr), 0};
  return {false, 0, EvalDouble(expr)};
}

// Precondition: the expression's type is Integer. Each case returns early if the value is found in
// the form expected; the rest falls to Eval, whose result must then hold an int64_t or std::get
// throws.
int64_t Interpreter::EvalInteger(const Expr& expr) {
  switch (expr.target) {
    case Target::Variable:
      if (const int64_t* i = std::get_if<int64_t>(&Storage(expr))) return *i;
      break;
    case Target::ArrayElement:
      if (expr.call().receiver->target == Target::Variable)
        if (const int64_t* i = std::get_if<int64_t>(&VariableElement(expr))) return *i;
      return ElementNumber(expr).i;
    case Target::ScriptCall:
      return CallScriptFor<int64_t>(expr);
    case Target::Primitive:
      if (expr.kind == ExprKind::Integer) return expr.integer;
      if (expr.kind == ExprKind::Binary && IntegerOperator(expr.op) && expr.left->type.is(TypeKind::Integer) &&
          expr.right->type.is(TypeKind::Integer)) {
        // Two separate statements, since C++ does not fix the order in which function arguments
        // are evaluated and both sides may call methods.
        const int64_t l = EvalInteger(*expr.left);
        const int64_t r = EvalInteger(*expr.right);
        return IntegerArithmetic(expr, l, r);
      }
      // Negated as an unsigned number, because the smallest Integer has no positive counterpart:
      // -9223372036854775808 negated wraps to itself.
      if (expr.kind == ExprKind::Unary && expr.op == Op::Negate && expr.left->type.is(TypeKind::Integer))
        return Narrow(Wrap(0 - static_cast<uint64_t>(EvalInteger(*expr.left))), expr.type);
      break;
    default:
      break;
  }
  return std::get<int64_t>(Eval(expr));
}

// The real counterpart of EvalInteger. An Integer operand is widened along the way, and what has
// no direct path goes through Eval and AsNumber, which also accepts a Currency.
double Interpreter::EvalDouble(const Expr& expr) {
  switch (expr.target) {
    case Target::Variable:
      if (const double* d = std::get_if<double>(&Storage(expr))) return *d;
      break;
    case Target::ArrayElement:
      if (expr.call().receiver->target == Target::Variable)
        if (const double* d = std::get_if<double>(&VariableElement(expr))) return *d;
      return ElementNumber(expr).real();
    case Target::ScriptCall:
      return CallScriptFor<double>(expr);
    case Target::Primitive:
      if (expr.kind == ExprKind::Double) return expr.number;
      if (expr.kind == ExprKind::Binary && DoubleOperator(expr.op) && expr.left->type.numeric() && expr.right->type.numeric()) {
        const double a = EvalReal(*expr.left);
        const double b = EvalReal(*expr.right);
        switch (expr.op) {
          case Op::Add:
            return a + b;
          case Op::Subtract:
            return a - b;
          case Op::Multiply:
            return a * b;
          default:
            return a / b;
        }
      }
      if (expr.kind == ExprKind::Unary && expr.op == Op::Negate && expr.left->type.is(TypeKind::Double))
        return -EvalDouble(*expr.left);
      break;
    default:
      break;
  }
  return AsNumber(Eval(expr));
}

// An array's element as a number, apart from the typed paths so that
// theirs stay small.
Interpreter::Number Interpreter::ElementNumber(const Expr& expr) {
  // holder keeps an array that is no variable alive until the number has been copied out.
  Value holder;
  const Value& v = Element(expr, holder);
  if (const int64_t* i = std::get_if<int64_t>(&v)) return {true, *i, 0};
  return {false, 0, std::get<double>(v)};
}

// Precondition: the expression gives a Boolean. Conditions are decided here without making dynamic
// values when the operand types are known; a variable that does not hold a bool, and all other
// forms, end at the std::get below, which throws for anything else.
bool Interpreter::EvalBool(const Expr& expr) {
  if (expr.target == Target::Variable || (expr.target == Target::ArrayElement && expr.type.is(TypeKind::Boolean))) {
    Value holder;
    const Value& v = expr.target == Target::Variable ? Storage(expr) : Element(expr, holder);
    if (const bool* b = std::get_if<bool>(&v)) return *b;
  } else if (expr.target == Target::Primitive) {
    if (expr.kind == ExprKind::Boolean) return expr.boolean;
    if (expr.kind == ExprKind::Unary && expr.op == Op::Not && expr.left->type.is(TypeKind::Boolean))
      return !EvalBool(*expr.left);
    if (expr.kind == ExprKind::Binary) {
      const OperatorRow& row = OperatorOf(expr.op);
      if (row.comparison() && expr.left->type.is(TypeKind::Integer) && expr.right->type.is(TypeKind::Integer)) {
        const int64_t l = EvalInteger(*expr.left);
        const int64_t r = EvalInteger(*expr.right);
        return Holds(row, l < r ? -1 : l > r ? 1 : 0);
      }
      if (row.comparison() && expr.left->type.numeric() && expr.right->type.numeric()) {
        const double a = EvalReal(*expr.left);
        const double b = EvalReal(*expr.right);
        // NaN is neither less than, equal to nor greater than anything, so <> is the only
        // comparison that holds.
        if (std::isnan(a) || std::isnan(b)) return expr.op == Op::NotEqual;
        return Holds(row, a < b ? -1 : a > b ? 1 : 0);
      }
      if (expr.left->type.is(TypeKind::Boolean) && expr.right->type.is(TypeKind::Boolean)) {
        // And and Or look at their right side only when they must.
        if (expr.op == Op::And) return EvalBool(*expr.left) && EvalBool(*expr.right);
        if (expr.op == Op::Or) return EvalBool(*expr.left) || EvalBool(*expr.right);
        if (expr.op == Op::Xor) return EvalBool(*expr.left) != EvalBool(*expr.right);
      }
    }
  }
  return std::get<bool>(Eval(expr));
}

// Brings a number to the type of its destination and writes it in place where the slot already
// holds that kind. Meant for Integer and Double destinations; others go through Convert.
void Interpreter::StoreNumber(Value& slot, const Number& n, const Type& to, int line) {
  if (to.is(TypeKind::Integer)) {
    // A real number needs its fraction dropped and its range checked, which Convert does; it
    // throws a RunError when the number does not fit.
    if (!n.integer) {
      slot = Convert(n.d, to, line);
      return;
    }
    const int64_t value = Narrow(n.i, to);
    if (int64_t* i = std::get_if<int64_t>(&slot))
      *i = value;
    else
      slot = value;
    return;
  }
  double d = n.real();
  if (to.single) d = static_cast<double>(static_cast<float>(d));
  if (double* held = std::get_if<double>(&slot))
    *held = d;
  else
    slot = d;
}

// Works out an expression as a value of its own, copying variables and elements, where Borrow
// would refer to them. The target set by the binder decides the case, and an expression it left
// unbound ends in a RunError.
Value Interpreter::Eval(const Expr& expr) {
  const int line = expr.pos.line;
  switch (expr.target) {
    case Target::Primitive:
      // Goes to the typed path, so nested arithmetic such as a * b + c makes one dynamic value at
      // the end and not one for each step.
      if (expr.kind == ExprKind::Binary && DoubleOperator(expr.op) && expr.type.numeric()) return NumberValue(EvalNumber(expr));
      return EvalPrimitive(expr);
    case Target::Variable:
      return Storage(expr);
    case Target::ArrayElement: {
      Value holder;
      // The element is copied into the result before holder, which may own the array, is let go.
      return Element(expr, holder);
    }
    case Target::Method:
      return CallMethod(expr);
    case Target::SharedMethod:
    case Target::GlobalMethod: {
      return Invoke(expr, *expr.call().method, nullptr, HostArguments(*expr.call().method, expr.call().args));
    }
    case Target::ScriptCall:
      return CallScript(expr);
    case Target::OperatorMethod:
      return CallOperator(expr);
    case Target::Construct:
      return Construct(expr);
    case Target::Property:
    case Target::SharedProperty:
    case Target::ModuleProperty:
      return GetProperty(expr);
    case Target::NewMemoryBlock:
    case Target::NewDictionary:
    case Target::NewException:
    case Target::ExceptionInit:
    case Target::Cast:
    case Target::BlockSize:
    case Target::BlockDouble:
    case Target::BlockByte:
    case Target::BlockString:
    case Target::BlockCompare:
    case Target::ExceptionMessage:
    case Target::ExceptionErrorNumber:
    case Target::Conditional:
    case Target::ScriptIsA:
      return EvalRare(expr);
    case Target::Field: {
      Value holder;
      return FieldOf(expr, holder);
    }
    case Target::ScriptMethod:
    case Target::ScriptGetter:
      return CallScriptMethod(expr);
    case Target::NewScript:
      return NewScriptObject(expr);
    case Target::RaiseEvent:
      return RaiseScriptEvent(expr);
    case Target::ScriptSetter:
    case Target::DictionaryStore:
      break;  // assignment targets
    case Target::Builtin:
      return EvalBuiltin(expr);
    case Target::None:
      break;
  }
  throw RunError(line, "this expression was not bound");
}

// The cases of Eval that loops seldom meet, kept apart so that Eval's own
// frame stays small: every level of a script's recursion holds a few.
Value Interpreter::EvalRare(const Expr& expr) {
  const int line = expr.pos.line;
  switch (expr.target) {
    case Target::NewDictionary: {
      DictionaryRef made = DictionaryRef::Make();
      const auto& items = expr.call().args;
      // Arguments come as key, value, key, value. The key is worked out in a statement of its own,
      // so that it runs before its value; as two arguments of one call their order would be open.
      for (size_t i = 0; i + 1 < items.size(); i += 2) {
        Value key = Eval(*items[i]);
        made->Set(std::move(key), Eval(*items[i + 1]));
      }
      return made;
    }
    case Target::NewMemoryBlock: {
      const int64_t size = std::get<int64_t>(Eval(*expr.call().args.front()));
      if (size < 0) RaiseNew("InvalidArgumentException", "a MemoryBlock cannot have " + std::to_string(size) + " bytes", line);
      Value block = Guarded(line, [&] { return host_.newMemoryBlock(size); });
      // The host may have left an exception pending while making the block; it is raised before
      // the block is handed out.
      CheckRaised(expr);
      return block;
    }
    case Target::NewException: {
      // Here the object comes first and its arguments afterwards, whereas Construct works out the
      // arguments before making the object.
      xhost::ObjectRef exception = Guarded(line, [&] { return host_.newInstance(*expr.call().owner); });
      if (!exception) throw RunError(line, "the host made no " + *expr.call().owner);
      InitException(exception.get(), expr.call().args, line);
      return exception;
    }
    case Target::ExceptionInit: {
      Value holder;
      InitException(HostObjectOf(SelfOf(expr, holder)), expr.call().args, line);
      return {};
    }
    case Target::Conditional: {
      const auto& args = expr.call().args;
      // The condition picks argument 1 or 2 and the other one is not worked out. The result is
      // converted to the type of the whole expression, since the two may differ.
      return Convert(Eval(*args[std::get<bool>(Eval(*args[0])) ? 1 : 2]), expr.type, line);
    }
    case Target::ScriptIsA: {
      // A script object is an Object, and what its class is and implements.
      const Value value = Eval(*expr.left);
      const ScriptRef* object = std::get_if<ScriptRef>(&value);
      // A missing record means a test against Object itself. A Dictionary passes that and fails
      // for any script class, and a host object passes it unless it is Nil.
      if (std::holds_alternative<DictionaryRef>(value)) return !expr.call().record;
      if (!object) return !expr.call().record && ObjectOf(value) != nullptr;
      return !expr.call().record || (*object)->cls->IsA(*expr.call().record);
    }
    case Target::Cast: {
      Value value = Eval(*expr.call().args.front());
      // A cast checks and does not convert: the same value comes back. Towards a script class, an
      // object of another script class and a host object that is not Nil raise, while Nil passes.
      if (const ClassRecord* record = expr.call().record) {
        const ScriptRef* object = std::get_if<ScriptRef>(&value);
        if (object && !(*object)->cls->IsA(*record))
          RaiseNew("IllegalCastException", (*object)->cls->name() + " is not " + record->name(), line);
        if (!object && ObjectOf(value))
          RaiseNew("IllegalCastException", Guarded(line, [&] { return host_.className(ObjectOf(value)); }) + " is not " +
                                               record->name(), line);
        return value;
      }
      // Looks through a script exception to its host part, so that one can be cast to the host
      // class it inherits from.
      const REALobject object = HostObjectOf(value);
      if (object && !Guarded(line, [&] { return host_.isA(object, *expr.call().owner); }))
        RaiseNew("IllegalCastException",
                 Guarded(line, [&] { return host_.className(object); }) + " is not " + *expr.call().owner, line);
      return value;
    }
    case Target::BlockSize: {
      Value holder;
      return static_cast<int64_t>(BlockBytes(Borrow(*expr.call().receiver, holder), line).size());
    }
    case Target::BlockString: {
      Value holder;
      const Value& block = Borrow(*expr.call().receiver, holder);
      const std::span<uint8_t> bytes = BlockBytes(block, line);
      const int64_t offset = std::get<int64_t>(Eval(*expr.call().args[0]));
      const int64_t length = std::get<int64_t>(Eval(*expr.call().args[1]));
      // Once negatives are ruled out, the unsigned sum of two int64_t values cannot overflow. In a
      // block of 8 bytes, offset 6 with length 3 gives 9 and raises; offset 8 with length 0 passes
      // and gives an empty text.
      if (offset < 0 || length < 0 || static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) > bytes.size())
        RaiseNew("OutOfBoundsException", "bytes " + std::to_string(offset) + " to " + std::to_string(offset + length) +
                                             " are outside the MemoryBlock of " + std::to_string(bytes.size()) + " bytes",
                 line);
      return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, static_cast<size_t>(length));
    }
    case Target::BlockCompare: {
      const Value left = Eval(*expr.left), right = Eval(*expr.right);
      // Two Nils are equal and a Nil differs from any block. Two blocks are compared by content
      // and not by identity, sizes first, because std::equal reads as many bytes from the second
      // as the first has.
      bool same = !ObjectOf(left) && !ObjectOf(right);
      if (ObjectOf(left) && ObjectOf(right)) {
        const std::span<uint8_t> l = BlockBytes(left, line), r = BlockBytes(right, line);
        same = l.size() == r.size() && std::equal(l.begin(), l.end(), r.begin());
      }
      // For <> the answer is turned round: different blocks give false == false, which is True.
      return same == (expr.op == Op::Equal);
    }
    case Target::BlockDouble:
    case Target::BlockByte: {
      Value holder;
      const Value& block = Borrow(*expr.call().receiver, holder);
      const bool isDouble = expr.target == Target::BlockDouble;
      const uint8_t* at = BlockBytes(block, line).data() + Offset(expr, block, isDouble ? 8 : 1);
      // Read as an unsigned byte, so 0xFF gives 255 and not -1.
      if (!isDouble) return static_cast<int64_t>(*at);
      double d;
      std::memcpy(&d, at, sizeof d);
      return d;
    }
    case Target::ExceptionMessage:
    case Target::ExceptionErrorNumber: {
      Value holder;
      const REALobject exception = HostObjectOf(expr.onMe ? SelfOf(expr, holder) : Borrow(*expr.call().receiver, holder));
      if (!exception) RaiseNew("NilObjectException", "the exception is Nil", line);
      const xhost::ExceptionInfo info = Guarded(line, [&] { return host_.exceptionInfo(exception); });
      if (expr.target == Target::ExceptionErrorNumber) return info.errorNumber;
      // An exception without a message gives an empty String.
      return info.message.value_or(std::string());
    }
    default:
      break;
  }
  throw RunError(line, "this expression was not bound");
}

Value Interpreter::EvalPrimitive(const Expr& expr) {
  switch (expr.kind) {
    case ExprKind::Integer:
      return expr.integer;
    case ExprKind::Double:
      return expr.number;
    case ExprKind::String:
      return Str(expr.text.str());
    case ExprKind::Boolean:
      return expr.boolean;
    case ExprKind::Nil:
      // Nil is a null host object reference; the default of object types and Variants is the same
      // value, so the two compare as equal.
      return xhost::ObjectRef();
    case ExprKind::Color:
      return ColorValue{expr.integer};
    case ExprKind::Unary: {
      Value operand = Eval(*expr.left);
      // On a Boolean, Not is logical; on an Integer it flips the bits, so Not 0 is -1 before it is
      // brought to the width of the result's type.
      if (expr.op == Op::Not) {
        if (const bool* b = std::get_if<bool>(&operand)) return !*b;
        return Narrow(~std::get<int64_t>(operand), expr.type);
      }
      if (const int64_t* i = std::get_if<int64_t>(&operand))
        return Narrow(Wrap(0 - static_cast<uint64_t>(*i)), expr.type);
      return -std::get<double>(operand);
    }
    case ExprKind::Binary:
      return EvalBinary(expr);
    default:
      throw RunError(expr.pos.line, "this expression was not bound");
  }
}

Value Interpreter::EvalBinary(const Expr& expr) {
  const int line = expr.pos.line;
  if (expr.op == Op::IsA) {
    Value holder;
    const Value& tested = Borrow(*expr.left, holder);
    // A Dictionary is a value of the interpreter and no host object, so the host cannot be asked
    // about it and the name is tested here.
    if (EqualsNoCase(expr.text, "Dictionary")) return std::holds_alternative<DictionaryRef>(tested);
    return IsOf(tested, expr.text, nullptr, line);
  }
  // Gives the same answers as Compare, without making a dynamic value for either side. Currency
  // operands do not count as numeric and go on to Compare.
  if (OperatorOf(expr.op).comparison() && expr.left->type.numeric() && expr.right->type.numeric()) {
    const Number l = EvalNumber(*expr.left);
    const Number r = EvalNumber(*expr.right);
    if (l.integer && r.integer) return Holds(OperatorOf(expr.op), l.i < r.i ? -1 : l.i > r.i ? 1 : 0);
    const double a = l.real(), b = r.real();
    if (std::isnan(a) || std::isnan(b)) return expr.op == Op::NotEqual;
    return Holds(OperatorOf(expr.op), a < b ? -1 : a > b ? 1 : 0);
  }
  Value left = Eval(*expr.left);
  if (const bool* b = std::get_if<bool>(&left)) {
    // And and Or on Booleans look at their right side only when they must.
    if (expr.op == Op::And && !*b) return false;
    if (expr.op == Op::Or && *b) return true;
  }
  Value right = Eval(*expr.right);
  switch (expr.op) {
    case Op::And:
    case Op::Or:
    case Op::Xor:
      if (const bool* b = std::get_if<bool>(&left)) {
        const bool r = std::get<bool>(right);
        // For And and Or the left side did not settle the matter above, so the right side alone is
        // the answer.
        return expr.op == Op::Xor ? *b != r : r;
      } else {
        // On Integers the three operators work bit by bit and need both sides: 6 And 3 is 2, 6 Or
        // 3 is 7 and 6 Xor 3 is 5.
        const int64_t l = std::get<int64_t>(left), r = std::get<int64_t>(right);
        return expr.op == Op::And ? (l & r) : expr.op == Op::Or ? (l | r) : (l ^ r);
      }
    case Op::Is: {
      const ScriptRef* l = std::get_if<ScriptRef>(&left);
      const ScriptRef* r = std::get_if<ScriptRef>(&right);
      // Identity of script objects and Dictionaries is decided by address; a value of another kind
      // on the other side gives false.
      if (l || r) return l && r && l->get() == r->get();
      const DictionaryRef* ld = std::get_if<DictionaryRef>(&left);
      const DictionaryRef* rd = std::get_if<DictionaryRef>(&right);
      if (ld || rd) return ld && rd && ld->get() == rd->get();
      // The last test is there because ObjectOf gives null for an array as well; without it an
      // array on the left would pass for Nil.
      return ObjectOf(left) == ObjectOf(right) && std::get_if<ArrayRef>(&left) == nullptr;
    }
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
      return Compare(expr.op, left, right);
    default:
      return Arithmetic(expr, left, right);
  }
}

// Compares two values of any kinds by first finding an order and then asking whether the operator
// holds for it. Kinds that have no order, such as Booleans, Colors and references, give 0 for
// equal and 1 for different, which is meaningful for = and <> only.
bool Interpreter::Compare(Op op, const Value& left, const Value& right) {
  int order = 0;  // <0, 0, >0; NaN compares as unordered
  bool unordered = false;
  const auto number = [](const Value& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v) ||
           std::holds_alternative<CurrencyValue>(v);
  };
  if (left.index() != right.index() && !(number(left) && number(right))) {
    // Two Variants holding values of different kinds: text compares as
    // text, anything else is unequal (Nil is equal to Nil only).
    const bool text = std::holds_alternative<Str>(left) || std::holds_alternative<Str>(right);
    // References of different kinds are not settled here: they fall through to the comparison by
    // address at the end, where two Nils of different kinds come out equal.
    const bool references = !number(left) && !number(right) && !text && !std::holds_alternative<bool>(left) &&
                            !std::holds_alternative<bool>(right) && !std::holds_alternative<ColorValue>(left) &&
                            !std::holds_alternative<ColorValue>(right);
    if (text) {
      // A Variant with the Integer 5 and one with the text "5" are equal this way. The line passed
      // is 0, since it is not known here; BuiltinCall::Compare fills it into an error that arrives
      // with it.
      const int c = CompareFolded(Text(left, 0, false), Text(right, 0, false));
      order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else if (!references) {
      order = 1;
    }
    if (text || !references) return Holds(OperatorOf(op), order);
  }
  if (std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right)) {
    const int64_t l = std::get<int64_t>(left), r = std::get<int64_t>(right);
    order = l < r ? -1 : l > r ? 1 : 0;
  } else if ((std::holds_alternative<int64_t>(left) || std::holds_alternative<double>(left)) &&
             (std::holds_alternative<int64_t>(right) || std::holds_alternative<double>(right))) {
    // One Integer and one Double are compared as doubles, so an Integer beyond 2^53 may be rounded
    // first.
    const double l = AsNumber(left), r = AsNumber(right);
    unordered = std::isnan(l) || std::isnan(r);
    order = l < r ? -1 : l > r ? 1 : 0;
  } else if (std::holds_alternative<CurrencyValue>(left) || std::holds_alternative<CurrencyValue>(right)) {
    // The number side is made a Currency first, as an assignment would make it.
    const long double l = std::round(Scaled(left)), r = std::round(Scaled(right));
    // A Currency of 1.25 equals the Double 1.25001, because 12500.1 rounds to 12500
    // ten-thousandths.
    order = l < r ? -1 : l > r ? 1 : 0;
  } else if (const ColorValue* color = std::get_if<ColorValue>(&left)) {
    order = color->argb == std::get<ColorValue>(right).argb ? 0 : 1;
  } else if (std::holds_alternative<Str>(left)) {
    // Xojo compares text without regard to letter case.
    std::string l, r;
    const int c = CompareFolded(Utf8View(std::get<Str>(left), l), Utf8View(std::get<Str>(right), r));
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else if (std::holds_alternative<bool>(left)) {
    order = std::get<bool>(left) == std::get<bool>(right) ? 0 : 1;
  } else {
    // Anything that is not one of the reference kinds listed counts as null, and so does Nil,
    // which makes a null Ptr, a Nil array and Nil equal to one another.
    const auto address = [](const Value& v) -> const void* {
      if (const PtrValue* p = std::get_if<PtrValue>(&v)) return p->address;
      if (const ArrayRef* a = std::get_if<ArrayRef>(&v)) return a->get();
      if (const ScriptRef* o = std::get_if<ScriptRef>(&v)) return o->get();
      if (const DictionaryRef* o = std::get_if<DictionaryRef>(&v)) return o->get();
      return ObjectOf(v);
    };
    order = address(left) == address(right) ? 0 : 1;
  }
  if (unordered) return op == Op::NotEqual;
  return Holds(OperatorOf(op), order);
}

// +, -, *, Mod and \ on Integers: wrapping, as Xojo's do, and kept to the
// width of the result's type.
int64_t Interpreter::IntegerArithmetic(const Expr& expr, int64_t l, int64_t r) {
  // Signed overflow is undefined in C++, so the sums are done unsigned and wrapped back:
  // 9223372036854775807 + 1 gives -9223372036854775808 for a 64-bit Integer.
  const uint64_t a = static_cast<uint64_t>(l), b = static_cast<uint64_t>(r);
  switch (expr.op) {
    case Op::Add:
      return Narrow(Wrap(a + b), expr.type);
    case Op::Subtract:
      return Narrow(Wrap(a - b), expr.type);
    case Op::Multiply:
      return Narrow(Wrap(a * b), expr.type);
    default:
      return IntegerDivision(expr, l, r);
  }
}

// Mod and \ on Integers.
int64_t Interpreter::IntegerDivision(const Expr& expr, int64_t l, int64_t r) {
  if (r == 0) DivisionByZero(expr.op, expr.pos.line);
  // Handled apart because dividing the smallest Integer by -1 overflows, which stops the process
  // on some machines. The quotient is the wrapped negation, and the remainder of a division by -1
  // is 0.
  if (r == -1) return expr.op == Op::Modulo ? 0 : Narrow(Wrap(0 - static_cast<uint64_t>(l)), expr.type);
  return Narrow(expr.op == Op::Modulo ? l % r : l / r, expr.type);
}

// Ends the run by a RunError, which the script's own Catch does not take, unlike the exceptions
// made by RaiseNew.
void Interpreter::DivisionByZero(Op op, int line) {
  throw RunError(line, std::string("the divisor of ") + OpText(op) + " is 0, which Xojo leaves undefined");
}

Value Interpreter::CurrencyArithmetic(const Expr& expr, const Value& left, const Value& right) {
  const int line = expr.pos.line;
  const long double l = Scaled(left), r = Scaled(right);
  switch (expr.op) {
    case Op::Add:
      return ToCurrency(l + r, line);
    case Op::Subtract:
      return ToCurrency(l - r, line);
    case Op::Multiply:
      // Both factors carry the scale, so it is divided out once: 1.5 * 2.25 is 15000 * 22500 /
      // 10000 = 33750, which is 3.375.
      return ToCurrency(l * r / CurrencyValue::kScale, line);
    case Op::Divide:
      if (r == 0) throw RunError(line, "a Currency divided by 0, which Xojo leaves undefined");
      // The scale cancels out in the quotient and is multiplied back in: 10 / 4 is 100000 / 40000
      // * 10000 = 25000, which is 2.5; 1 / 3 is rounded to 0.3333.
      return ToCurrency(l / r * CurrencyValue::kScale, line);
    default:
      throw RunError(line, std::string("Currency has no ") + OpText(expr.op));
  }
}

// The general path for two values already worked out, chosen by the type of the result first: text
// is joined, Currency keeps its own rules, and the rest is done on Integers or doubles.
Value Interpreter::Arithmetic(const Expr& expr, const Value& left, const Value& right) {
  const int line = expr.pos.line;
  if (expr.type.is(TypeKind::String)) {
    const Str* l = std::get_if<Str>(&left);
    const Str* r = std::get_if<Str>(&right);
    return Joined(l ? *l : Str(Text(left, line, false)), r ? *r : Str(Text(right, line, false)));
  }
  if (expr.type.is(TypeKind::Currency)) return CurrencyArithmetic(expr, left, right);
  const bool integers = std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right);
  if (expr.op == Op::IntegerDivide || expr.op == Op::Modulo) {
    // Xojo makes Integers of both sides first: 9.3 Mod 2.75 is 9 Mod 2.
    const Type integer = Type::Of(TypeKind::Integer);
    // Convert drops the fraction and throws a RunError when a Double is too large for an Integer.
    // Text in a Variant is read as a number here too.
    const int64_t l = std::get<int64_t>(integers ? left : Convert(left, integer, line));
    const int64_t r = std::get<int64_t>(integers ? right : Convert(right, integer, line));
    return IntegerDivision(expr, l, r);
  }
  if (integers && (expr.op == Op::Add || expr.op == Op::Subtract || expr.op == Op::Multiply))
    return IntegerArithmetic(expr, std::get<int64_t>(left), std::get<int64_t>(right));
  // Division and powers land here even for two Integers: 7 / 2 is 3.5 and 5 ^ 2 is the Double 25.
  const double l = AsNumber(left), r = AsNumber(right);
  switch (expr.op) {
    case Op::Add:
      return l + r;
    case Op::Subtract:
      return l - r;
    case Op::Multiply:
      return l * r;
    case Op::Divide:
      return l / r;
    case Op::Power:
      return std::pow(l, r);
    default:
      break;
  }
  throw RunError(line, std::string("cannot apply ") + OpText(expr.op));
}

// --- Calls of the script's own methods.

void Interpreter::Overflow(const Function& function, int line) {
  RaiseNew("StackOverflowException",
           "calls nest too deeply (" + std::to_string(callDepth_) + " deep on entering " + function.name + ")",
           line);
}

Value Interpreter::CallScript(const Expr& expr) {
  RunScript(expr);
  return Result(*program_.functions[static_cast<size_t>(expr.func)]);
}

// What the method just run returned: its Return's value, or the default of
// its result type when none was given.
Value Interpreter::Result(const Function& function) {
  // Moved out and cleared at once. Without that, a later method that ends without a Return value
  // would seem to give this one's result.
  Value result = std::move(returnValue_);
  returnValue_ = std::monostate{};
  if (function.returns && std::holds_alternative<std::monostate>(result)) result = Default(function.result);
  return result;
}

// A call of a Function whose result is a number, read straight from where
// its Return put it: the default 0 when none did.
template <typename T>
T Interpreter::CallScriptFor(const Expr& expr) {
  RunScript(expr);
  const T* held = std::get_if<T>(&returnValue_);
  const T result = held ? *held : T{};
  returnValue_ = std::monostate{};
  return result;
}

// Leaves the result in returnValue_; CallScript and CallScriptFor each take it from there and
// clear it.
void Interpreter::RunScript(const Expr& expr) {
  RunFunction(*program_.functions[static_cast<size_t>(expr.func)], nullptr, expr.call().args, nullptr, expr.pos.line);
}

// Fills a new frame and runs the method's body in it. The parameters come from one of two sources:
// given points to ready-made values, one for each parameter, which are moved from, or args holds
// expressions to be worked out here. self is null for methods without an object. The result is
// left in returnValue_.
void Interpreter::RunFunction(const Function& function, const Value* self, const std::vector<ExprPtr>& args,
                              Value* given, int line) {
  CallFrame call(*this, function, line);
  Value* frame = call.slots();
  // The frame gets a reference of its own, so the object lives until the method ends even if the
  // caller's variable is assigned to meanwhile.
  if (self) frame[function.selfSlot] = *self;
  for (size_t i = 0; i < function.params.size(); ++i) {
    const Parameter& p = function.params[i];
    Value& slot = frame[p.slot];
    if (given) {
      slot = Convert(std::move(given[i]), p.type, line);
    } else if (p.paramArray) {
      // A ParamArray collects the arguments from its own position to the end. With one parameter
      // before it and four arguments it gets three; with no arguments left it is an empty array,
      // not Nil.
      auto rest = ArrayRef::Make();
      for (size_t j = i; j < args.size(); ++j)
        rest->items.push_back(Convert(Eval(*args[j]), *p.type.element, line));
      slot = std::move(rest);
    } else if (i < args.size()) {
      const Expr& arg = *args[i];
      // The parameter points at the caller's storage, so an assignment to it changes the caller's
      // variable. This relies on frames staying where they are while calls nest deeper.
      if (p.byRef)
        slot = Alias{&Storage(arg)};
      else if (p.type.is(TypeKind::Integer) && arg.type.is(TypeKind::Integer))
        slot = Narrow(EvalInteger(arg), p.type);
      else if (p.type.numeric() && arg.type.numeric())
        StoreNumber(slot, EvalNumber(arg), p.type, line);
      else
        slot = Convert(Eval(arg), p.type, line);
    } else if (p.defaultValue) {
      // A missing argument takes its declared default, worked out anew for each call, or else the
      // default of its type.
      slot = Convert(Eval(*p.defaultValue), p.type, line);
    } else {
      slot = Default(p.type);
    }
  }
  // Comes after the parameters are filled: the argument expressions name slots of the caller, so
  // its frame has to stay the current one until they are done.
  call.Enter();
  Returned(function, code_->Body(function).Statement(*this));
}

// Finds room when a frame does not fit in the current chunk, by moving on to a later chunk or
// adding one. Chunks are not enlarged, because aliases and references to variables point into
// them; when the list of chunks grows, the arrays themselves stay where they are. With 4090 of
// 4096 values used, a frame of 10 goes to the next chunk and the last 6 stay unused.
Value* FrameStack::PushInNextChunk(size_t count) {
  constexpr size_t kChunk = 4096;
  while (current_ < chunks_.size() && chunks_[current_].used + count > chunks_[current_].size) ++current_;
  if (current_ == chunks_.size()) {
    Chunk& chunk = chunks_.emplace_back();
    // A frame larger than a usual chunk gets one made to its size, so the push succeeds for any
    // count.
    chunk.size = std::max(kChunk, count);
    chunk.values = std::make_unique<Value[]>(chunk.size);
  }
  Chunk& chunk = chunks_[current_];
  Value* frame = chunk.values.get() + chunk.used;
  chunk.used += count;
  return frame;
}

// --- Builtins.

Value Interpreter::EvalBuiltin(const Expr& expr) {
  // The receiver and the arguments, on the stack when they are few.
  constexpr size_t kFew = 4;
  // The receiver counts as a value and goes first, followed by the arguments from left to right.
  // With four or fewer, the vector stays empty and nothing is allocated for it.
  const size_t count = expr.call().args.size() + (expr.call().receiver ? 1 : 0);
  Value few[kFew];
  std::vector<Value> many(count > kFew ? count : 0);
  Value* values = count > kFew ? many.data() : few;
  size_t n = 0;
  if (expr.call().receiver) values[n++] = Eval(*expr.call().receiver);
  for (const ExprPtr& arg : expr.call().args) values[n++] = Eval(*arg);
  // An Assert object is not one of an assertion's values.
  const size_t asserter = expr.call().receiver && BuiltinAt(expr.builtin).form == Form::Assert ? 1 : 0;
  // For an Assert object the span starts one later, so an assertion sees the same argument numbers
  // whether it was called on the word Assert or on an object; the object itself is passed on
  // separately.
  BuiltinCall call(*this, expr, std::span<Value>(values + asserter, count - asserter), asserter ? values : nullptr);
  return BuiltinAt(expr.builtin).run(call);
}

// args starts with the receiver, unless that is an Assert object, while the expression's own list
// does not. So with a receiver, value 0 has the receiver's type and value 1 that of the first
// argument.
const Type& BuiltinCall::typeOf(size_t i) const {
  if (const Expr* receiver = expr.call().receiver; receiver && !asserter_)
    return i == 0 ? receiver->type : expr.call().args[i - 1]->type;
  return expr.call().args[i]->type;
}

double BuiltinCall::number(size_t i) const { return AsNumber(args[i]); }

// The converted text replaces the argument, so the reference returned stays valid for the length
// of the call and asking again does not convert twice.
const Str& BuiltinCall::string(size_t i) {
  if (!std::holds_alternative<Str>(args[i])) args[i] = Str(in_.Text(args[i], line(), false));
  return std::get<Str>(args[i]);
}

Value BuiltinCall::Convert(Value value, const Type& to) { return in_.Convert(std::move(value), to, line()); }

// Passes the static type along, because an unsigned Integer is held as an int64_t and would
// otherwise show a negative number when it is large.
std::string BuiltinCall::Converted(size_t i) { return in_.Text(args[i], line(), false, &typeOf(i)); }

std::string BuiltinCall::Shown(const Value& value, const Type* type) { return in_.Text(value, line(), true, type); }

bool BuiltinCall::Compare(Op op, const Value& left, const Value& right) {
  try {
    return in_.Compare(op, left, right);
  } catch (RunError& error) {
    if (error.line == 0) error.line = line();  // what the comparison could not convert, at the call
    throw;
  }
}

Value BuiltinCall::Default(const Type& type) const { return in_.Default(type); }

void BuiltinCall::Raise(const char* className, const std::string& message) { in_.RaiseNew(className, message, line()); }

// beforePrint_ runs ahead of every line, here and in Log, so that whatever must come before the
// script's output has its chance.
void BuiltinCall::Print(const std::string& text) {
  if (in_.beforePrint_) in_.beforePrint_();
  in_.out_ << text << '\n';
}

void BuiltinCall::Log(const std::string& text) {
  if (in_.beforePrint_) in_.beforePrint_();
  // Goes to the error stream and is flushed at once, while Print writes to the run's own output
  // and does not flush.
  std::cerr << text << std::endl;
}

namespace {

// A TestResult's states, as its constants hold them.
constexpr std::string_view kTestPassed = "Passed";
constexpr std::string_view kTestFailed = "Failed";

// A field of a script object by its name, nil when it has none.
Value* FieldNamed(const ScriptRef& object, std::string_view name) {
  // The pointer leads into the object's own fields, so it can be used for writing and is good for
  // as long as the object lives. A Nil object and an unknown name both give null, which lets
  // callers chain lookups without checks in between.
  if (!object) return nullptr;
  const FieldSlot* field = object->cls->Field(name);
  return field ? &object->fields[static_cast<size_t>(field->slot)] : nullptr;
}

}  // namespace

// The running test's group and result for the word Assert; for an Assert
// object, its group's CurrentTestResult, the running test's or not.
BuiltinCall::Recording BuiltinCall::Recorder() const {
  Recording to;
  if (!asserter_) {
    to.group = in_.testGroup_;
    to.result = in_.testResult_;
    to.running = true;
    return to;
  }
  to.group = AssertOwner();
  const Value* result = FieldNamed(to.group, "CurrentTestResult");
  const ScriptRef* held = result ? std::get_if<ScriptRef>(result) : nullptr;
  // An Assert object without a group, or whose group has no current result, gets an empty
  // Recording; the callers then see a missing result and record nothing.
  if (!held || !*held) return Recording{};
  to.result = *held;
  // Decided by identity. An Assert object of another group writes to that group's own result and
  // does not count for the test that is running.
  to.running = to.result.get() == in_.testResult_.get();
  return to;
}

namespace {
// A TestResult's Message: its lines joined with line feeds.
void AddLine(const ScriptRef& result, std::string_view line) {
  // An empty line is not added, so it leaves no blank line behind; a result without a Message
  // field is passed over.
  Value* message = FieldNamed(result, "Message");
  if (!message || line.empty()) return;
  std::string text = std::get<Str>(*message).str();
  if (!text.empty()) text += '\n';
  text.append(line);
  *message = Str(std::move(text));
}
}  // namespace

// In a test group's test, a failure also marks its TestResult failed, adds
// "message: failMessage" to its Message and, with the group's
// StopTestOnFail, ends the test by an exception the runner catches without
// a word. The report gives the failure after the message, if any.
void BuiltinCall::AssertFailed(const std::string& failMessage, const std::string& message) {
  const Recording to = Recorder();
  if (asserter_ && !to.result) return;
  // The failure list and the flags belong to the running test, whereas the result object below is
  // marked in either case.
  if (to.running) {
    in_.failures_.push_back(AssertFailure{line(), message.empty() ? failMessage : message + ": " + failMessage});
    in_.lastAssertFailed_ = true;
    in_.decided_ = true;
  }
  if (Value* result = FieldNamed(to.result, "Result")) *result = Str(kTestFailed);
  // With no message of its own the line reads ": " and the failure; FailTestResult writes its
  // first line in the same form.
  AddLine(to.result, message + ": " + failMessage);
  // Has to be the last step, since RaiseStop throws and nothing after it would be recorded.
  // Outside a test group there is no such field and the test goes on.
  const Value* stop = FieldNamed(to.group, "StopTestOnFail");
  if (stop && std::get<bool>(*stop)) {
    in_.RaiseStop(line());
  }
}
// A Pass passes a test group's TestResult unless it has failed.
void BuiltinCall::AssertPassed(const std::string& message) {
  const Recording to = Recorder();
  if (asserter_ && !to.result) return;
  if (to.running) {
    in_.lastAssertFailed_ = false;
    in_.decided_ = true;
  }
  Value* result = FieldNamed(to.result, "Result");
  // A failure stands: after one, a later pass neither changes the state nor adds its message.
  if (!result || std::get<Str>(*result).view() == kTestFailed) return;
  *result = Str(kTestPassed);
  AddLine(to.result, message);
}
// Finds the group by the identity of the Assert object. The entry holds the group weakly, so a
// group that has gone gives an empty reference, like an object that was not registered. The first
// entry that fits decides.
ScriptRef BuiltinCall::AssertOwner() const {
  const ScriptRef* object = std::get_if<ScriptRef>(asserter_);
  if (!object || !*object) return ScriptRef();
  for (const auto& [assert, group] : in_.asserts_)
    if (assert.get() == object->get()) return group.Lock();
  return ScriptRef();
}
// Links an Assert object to its group. Both are held weakly, because a strong reference here would
// keep them alive after the script has let go of them. If either is Nil nothing is linked.
void BuiltinCall::OwnAssert(const Value& assert, const Value& group) {
  const ScriptRef* a = std::get_if<ScriptRef>(&assert);
  const ScriptRef* g = std::get_if<ScriptRef>(&group);
  if (!a || !*a || !g || !*g) return;
  // What has gone goes from the list.
  std::erase_if(in_.asserts_, [](const auto& entry) { return !entry.first.Lock() || !entry.second.Lock(); });
  in_.asserts_.emplace_back(ScriptWeak(*a), ScriptWeak(*g));
}
void BuiltinCall::ExportResults(const std::string& path) {
  // Without an export function the first line raises and the call below is not reached. The
  // function answers with an empty text on success and with the reason otherwise, which the script
  // can catch as an IOException.
  if (!in_.exportResults_) Raise("UnsupportedOperationException", "test results are exported by plughost test");
  const std::string failed = in_.exportResults_(path);
  if (!failed.empty()) Raise("IOException", failed);
}
// Makes this pair the one that the word Assert records to, until TakeTestResult clears it. The
// noted address is reset because a new exception object could be given the same address as one
// from an earlier test.
void BuiltinCall::BeginGroupTest(const Value& group, const Value& result) {
  const ScriptRef* g = std::get_if<ScriptRef>(&group);
  const ScriptRef* r = std::get_if<ScriptRef>(&result);
  in_.testGroup_ = g ? *g : ScriptRef();
  in_.testResult_ = r ? *r : ScriptRef();
  in_.stopRaised_ = nullptr;
}
std::span<uint8_t> BuiltinCall::BlockBytes(size_t i) { return in_.BlockBytes(args[i], line()); }
// For an Assert object this is its owner and for the word Assert the running test's group; without
// either it is Nil.
Value BuiltinCall::CurrentGroup() const {
  if (ScriptRef group = asserter_ ? AssertOwner() : in_.testGroup_) return group;
  return xhost::ObjectRef();
}
bool BuiltinCall::RaisedToStop(const Value& exception) const {
  const REALobject object = HostObjectOf(exception);
  // The null check comes first, since stopRaised_ is null when no stop has been raised and a Nil
  // exception would otherwise match it.
  return object && object == in_.stopRaised_;
}

void Interpreter::FailTestResult(const std::vector<std::string>& lines) {
  if (Value* result = FieldNamed(testResult_, "Result")) *result = Str(kTestFailed);
  // The lines "a" and "b" become ": a" and "b", each on its own line, which is the form an
  // assertion without a message leaves.
  for (size_t i = 0; i < lines.size(); ++i) AddLine(testResult_, i ? lines[i] : ": " + lines[i]);
}
// Reads the state and the time from the result object and then lets go of group and result, so
// assertions made later are not counted for a finished test. Without a result, or without those
// fields, the values keep their defaults.
Interpreter::TestResultState Interpreter::TakeTestResult() {
  TestResultState taken;
  if (const Value* result = FieldNamed(testResult_, "Result")) taken.state = std::get<Str>(*result).str();
  if (const Value* seconds = FieldNamed(testResult_, "Duration")) taken.seconds = std::get<double>(*seconds);
  testGroup_ = ScriptRef();
  testResult_ = ScriptRef();
  stopRaised_ = nullptr;
  return taken;
}
// Notes share the list with the failures and are left out of the count.
int64_t BuiltinCall::AssertFailCount() const {
  return std::count_if(in_.failures_.begin(), in_.failures_.end(), [](const AssertFailure& f) { return !f.note; });
}
bool BuiltinCall::AssertLastFailed() const { return in_.lastAssertFailed_; }
void BuiltinCall::AssertNote(std::string message) {
  const Recording to = Recorder();
  if (asserter_ && !to.result) return;
  // The note is copied into the result's Message before it is moved into the list; the other way
  // round the Message would get an emptied text.
  AddLine(to.result, message);
  if (to.running) in_.failures_.push_back(AssertFailure{line(), std::move(message), true});
}

std::vector<ScriptWeak>& BuiltinCall::timers() { return in_.timers_; }

// Precondition: the program has a class table. RaiseStop has to check for that, as it can run
// without one.
const ClassTable& BuiltinCall::classes() const { return *in_.program_.classTable; }

// Calls a method with ready-made values: arguments must hold one for each parameter, as
// RunFunction reads them by the parameter's index. The result is taken right after, before another
// method can overwrite it.
Value BuiltinCall::Invoke(const ScriptRef& object, const Function& method, std::vector<Value> arguments) {
  const Value self = object;
  in_.RunFunction(method, &self, {}, arguments.data(), line());
  return in_.Result(method);
}

Value BuiltinCall::InvokeShared(const Function& method, std::vector<Value> arguments) {
  in_.RunFunction(method, nullptr, {}, arguments.data(), line());
  return in_.Result(method);
}

// Shared properties of script classes live in slots of the globals, so the reference is to the
// property itself and writing to it sets it.
Value& BuiltinCall::SharedProperty(const PropertyDecl& property) { return in_.globals_[static_cast<size_t>(property.slot)]; }

Value BuiltinCall::Construct(const ClassRecord& record, const Function* constructor, std::vector<Value> arguments) {
  return in_.NewScriptObject(record, constructor, {}, arguments.data(), line());
}

const Registry& BuiltinCall::registry() const { return in_.registry_; }

std::string BuiltinCall::ClassNameOf(REALobject object) {
  return Guarded(line(), [&] { return in_.host_.className(object); });
}

Value BuiltinCall::PluginProperty(REALobject object, const std::string& owner, const PropertyInfo& property) {
  // Same order as in GetProperty: a pending exception is raised before the result is converted, as
  // the result means nothing then.
  xhost::Value result = in_.HostProperty(object, owner, property, line());
  in_.CheckRaised(expr);
  return in_.FromHost(std::move(result), line());
}

void BuiltinCall::SetPluginProperty(REALobject object, const std::string& owner, const PropertyInfo& property,
                                    Value value) {
  in_.SetHostProperty(object, owner, property, Convert(std::move(value), property.type), line());
  in_.CheckRaised(expr);
}

Value BuiltinCall::InvokePlugin(REALobject object, const Method& method, std::vector<Value> arguments) {
  std::vector<xhost::Value> values;
  // Each value is brought to the declared parameter type before it crosses to the host, so there
  // must be no more arguments than parameters. A null object makes it the call of a shared method.
  for (size_t i = 0; i < arguments.size(); ++i) values.push_back(in_.ToHost(Convert(std::move(arguments[i]), method.params[i])));
  return in_.Invoke(expr, method, object ? &object : nullptr, std::move(values));
}

Value BuiltinCall::NewPluginObject(const std::string& cls, const Method* constructor, std::vector<Value> arguments) {
  xhost::ObjectRef object = Guarded(line(), [&] { return in_.host_.newInstance(cls); });
  // Without a constructor the arguments are not used. If the host makes no object, a null
  // reference is returned and the constructor is not called.
  if (object && constructor) InvokePlugin(object.get(), *constructor, std::move(arguments));
  return object;
}

// Takes the first method of that name and passes no arguments, so parameters fall back to their
// defaults. Whatever it returns is dropped.
void BuiltinCall::CallMethod(const ScriptRef& object, std::string_view name) {
  const std::vector<const MethodEntry*> methods = object->cls->Methods(name);
  if (methods.empty()) throw RunError(line(), object->cls->name() + " has no method " + std::string(name));
  const Value self = object;
  in_.RunFunction(*methods.front()->method, &self, {}, nullptr, line());
  in_.returnValue_ = std::monostate{};
}

// --- Calls.

std::vector<xhost::Value> Interpreter::HostArguments(const Method& method, const std::vector<ExprPtr>& args) {
  std::vector<xhost::Value> values;
  values.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (method.decl.parameters[i].byRef) {
      Value& variable = Storage(*args[i]);
      // The plug-in gets a pointer to the object reference inside the variable, so the variable
      // must hold one first; any other value is replaced by Nil. What the plug-in stores there is
      // in the variable when the call returns.
      if (!std::holds_alternative<xhost::ObjectRef>(variable)) variable = xhost::ObjectRef();
      values.emplace_back(xhost::ByRef{&std::get<xhost::ObjectRef>(variable)});
    } else {
      values.push_back(ToHost(Eval(*args[i])));
    }
  }
  return values;
}

Value Interpreter::Invoke(const Expr& expr, const Method& method, REALobject* self,
                          std::vector<xhost::Value> args) {
  xhost::Value result = Guarded(expr.pos.line, [&] {
    // Thrown inside the guard so that it turns into a RunError with the line of the call, like any
    // other refusal by the host.
    if (!method.record->function)
      throw xhost::HostError(method.owner + " \"" + method.record->declaration + "\" has no function");
    return host_.invoke(method.record->function, method.decl, self, std::move(args));
  });
  // Comes before the result is converted: if the plug-in raised, the exception leaves here and the
  // result is dropped.
  CheckRaised(expr);
  return FromHost(std::move(result), expr.pos.line);
}

// Has to follow each call that may run plug-in code. An exception left pending would otherwise be
// taken at a later call and reported with that call's line.
void Interpreter::CheckRaised(const Expr& expr) {
  if (host_.exceptionPending()) throw Raised{host_.takeException(), expr.pos.line};
}

Value Interpreter::CallMethod(const Expr& expr) {
  Value holder;
  const Value& self = Borrow(*expr.call().receiver, holder);
  // Read before the arguments are worked out, so a Nil receiver raises without running them.
  REALobject object = ObjectOf(self);
  const Method* method = expr.call().method;
  // Xojo stops a call on Nil before it reaches the plug-in.
  if (!object)
    RaiseNew("NilObjectException", "the object is Nil: cannot call " + method->decl.name, expr.pos.line);
  {
    // The host is asked for the object's real class only if the declared class has subclasses,
    // which spares other calls the lookup. A class the registry does not know leaves the declared
    // method in place.
    if (expr.call().receiverClass && expr.call().receiverClass->subclassed) {
      const std::string actual = Guarded(expr.pos.line, [&] { return host_.className(object); });
      if (const ClassInfo* cls = registry_.findClass(actual)) method = registry_.overrideOf(*cls, *method);
    }
  }
  bool byRef = false;
  for (const xhost::Parameter& p : method->decl.parameters) byRef = byRef || p.byRef;
  // A ByRef argument may be the receiver's own variable, which the callee
  // can release: keep the receiver alive for the length of the call.
  const xhost::ObjectRef keep = byRef ? xhost::ObjectRef::retain(object) : xhost::ObjectRef();
  return Invoke(expr, *method, &object, HostArguments(*method, expr.call().args));
}

Value Interpreter::CallOperator(const Expr& expr) {
  // Operands are worked out left to right, whichever of them receives the call.
  Value left = Eval(*expr.left);
  Value right = expr.right ? Eval(*expr.right) : Value{};
  // The receiver can be on the right: in 2 * v with an object in v, v receives the call and 2 is
  // the argument.
  const bool receiverIsLeft = expr.call().receiver == expr.left.get();
  Value result;
  if (const Function* method = expr.call().script) {
    // A script class's Operator_ method, through the object's own class.
    const Value& self = receiverIsLeft ? left : right;
    const ScriptRef* object = std::get_if<ScriptRef>(&self);
    if (!object) RaiseNew("NilObjectException", "the object is Nil: cannot call " + method->name, expr.pos.line);
    // The slot leads to the object's own class table, so an override in a subclass runs instead of
    // the method the binder saw.
    if (expr.slot >= 0) method = (*object)->cls->table[static_cast<size_t>(expr.slot)].method;
    // self refers to one operand and this moves out the other, so the two do not disturb each
    // other.
    Value other = std::move(receiverIsLeft ? right : left);
    RunFunction(*method, &self, {}, &other, expr.pos.line);
    result = Result(*method);
  } else {
    REALobject object = ObjectOf(receiverIsLeft ? left : right);
    if (!object)
      RaiseNew("NilObjectException", "the object is Nil: cannot call " + expr.call().method->decl.name, expr.pos.line);
    std::vector<xhost::Value> args;
    if (expr.call().other) args.push_back(ToHost(std::move(receiverIsLeft ? right : left)));
    result = Invoke(expr, *expr.call().method, &object, std::move(args));
  }
  // With one operand there is nothing to compare, and the method's result is the expression's.
  if (expr.kind != ExprKind::Binary) return result;
  // Operator_Compare: negative, zero or positive.
  const int64_t* order = std::get_if<int64_t>(&result);
  // For a < b, a result of -1 makes the expression True. Operators that are no comparison, and
  // results that are no Integer, are given back as they came.
  if (!order || !expr.type.is(TypeKind::Boolean) || !OperatorOf(expr.op).comparison()) return result;
  return Holds(OperatorOf(expr.op), *order);
}

Value Interpreter::Construct(const Expr& expr) {
  const int line = expr.pos.line;
  // The arguments are worked out before the object is made, so an exception raised by one of them
  // leaves no half-built object behind.
  std::vector<xhost::Value> args;
  if (expr.call().method) {
    args = HostArguments(*expr.call().method, expr.call().args);
  }
  xhost::ObjectRef object = Guarded(line, [&] { return host_.newInstance(*expr.call().owner); });
  if (!object || !expr.call().method) return object;
  REALobject self = object.get();
  // The constructor gets the object through a local pointer and its own result is ignored. If it
  // raises, the reference in object is let go as the exception passes.
  Invoke(expr, *expr.call().method, &self, std::move(args));
  return object;
}

// Reads a property of an object, of a module or of a class as a whole. All three meet at the end,
// where a pending exception is raised before the result is converted.
Value Interpreter::GetProperty(const Expr& expr) {
  const int line = expr.pos.line;
  xhost::Value result;
  if (expr.target == Target::Property) {
    Value holder;
    const Value& self = Borrow(*expr.call().receiver, holder);
    const PropertyInfo& property = *expr.call().property;
    REALobject object = ObjectOf(self);
    if (!object) RaiseNew("NilObjectException", "the object is Nil: cannot read " + property.name, line);
    result = HostProperty(object, *expr.call().owner, property, line);
  } else if (expr.target == Target::ModuleProperty) {
    result = Guarded(line, [&] { return host_.getModuleProperty(*expr.call().owner, expr.call().property->name); });
  } else {
    result = HostProperty(nullptr, {}, *expr.call().property, line);
  }
  CheckRaised(expr);
  return FromHost(std::move(result), expr.pos.line);
}

xhost::Value Interpreter::HostProperty(REALobject object, const std::string& owner, const PropertyInfo& property,
                                       int line) {
  return Guarded(line, [&] {
    if (!object) {
      // A shared property is read by a call without an object, for which a declaration without
      // parameters is built from the record.
      const REALproperty& record = *property.record;
      const xhost::Declaration getter{record.name, {}, record.type};
      return host_.invoke(record.getter, getter, nullptr, {});
    }
    // Direct properties are read by the host itself; for the others the plug-in's getter is called
    // with the object and the record's param, by which one getter can serve several properties.
    if (property.direct) return host_.getPropertyOf(owner, object, property.name);
    return host_.invoke(property.record->getter, property.getter, &object, {property.record->param});
  });
}

// The counterpart of HostProperty. The value must already have the property's type, and the caller
// checks for a pending exception, since this method does not.
void Interpreter::SetHostProperty(REALobject object, const std::string& owner, const PropertyInfo& property,
                                  Value value, int line) {
  Guarded(line, [&] {
    if (!object) {
      const REALproperty& record = *property.record;
      const xhost::Declaration setter{record.name, {{"value", record.type, false, std::nullopt}}, ""};
      host_.invoke(record.setter, setter, nullptr, {ToHost(std::move(value))});
    } else if (property.direct) {
      host_.setPropertyOf(owner, object, property.name, ToHost(std::move(value)));
    } else {
      // param comes before the value, the order in which the plug-in's setter receives them after
      // the object.
      host_.invoke(property.record->setter, property.setter, &object, {property.record->param, ToHost(std::move(value))});
    }
  });
}

// --- Values.

Value Interpreter::Default(const Type& type) const {
  switch (type.kind) {
    case TypeKind::Integer:
      return int64_t{0};
    case TypeKind::Double:
      return 0.0;
    case TypeKind::Boolean:
      return false;
    case TypeKind::String:
      return std::string();
    case TypeKind::Ptr:
      return PtrValue{};
    case TypeKind::Array:
      // A new array on each call, so two variables declared without a value do not share one.
      return ArrayRef::Make();
    case TypeKind::Color:
      return ColorValue{};
    case TypeKind::Currency:
      return CurrencyValue{};
    default:
      return xhost::ObjectRef();
  }
}

// Brings a value to a type as an assignment would. Script objects go first, through their own
// conversions; then Currency, text, Booleans and Nil are reduced to plain numbers where a number
// is wanted; what is left is decided by the destination in the switch. Impossible conversions of
// objects raise a TypeMismatchException, and numbers out of range end in a RunError.
Value Interpreter::Convert(Value value, const Type& to, int line) {
  if (const ScriptRef* object = std::get_if<ScriptRef>(&value); object && object->get())
    if (std::optional<Value> converted = ConvertScriptObject(*object, to, line)) return std::move(*converted);
  if (const CurrencyValue* c = std::get_if<CurrencyValue>(&value); c && to.numeric()) {
    // A Currency as a number: its fraction kept in a Double, dropped in an Integer.
    if (to.is(TypeKind::Integer)) return Narrow(c->scaled / CurrencyValue::kScale, to);
    value = static_cast<double>(c->scaled) / CurrencyValue::kScale;
  }
  // What only a Variant holds: text read as a number, a Boolean as 1 or 0.
  if (to.numeric() || to.is(TypeKind::Currency)) {
    if (const Str* s = std::get_if<Str>(&value)) value = ValOf(s->view());
    // Runs after the text has been read as a number, so each of these lines deals with one kind
    // and leaves an int64_t or a double for the switch.
    if (const bool* b = std::get_if<bool>(&value)) value = int64_t{*b ? 1 : 0};
    if (const xhost::ObjectRef* nil = std::get_if<xhost::ObjectRef>(&value); nil && !nil->get()) value = int64_t{0};
  }
  // An object or an array in a Variant is no number, Boolean or Color.
  if (to.numeric() || to.is(TypeKind::Currency) || to.is(TypeKind::Boolean) || to.is(TypeKind::Color)) {
    // Nil is let through: numbers have already turned it into 0 above, and a Boolean takes it as
    // False below.
    const xhost::ObjectRef* object = std::get_if<xhost::ObjectRef>(&value);
    if ((object && object->get()) || std::holds_alternative<ScriptRef>(value) ||
        std::holds_alternative<DictionaryRef>(value) || std::holds_alternative<ArrayRef>(value))
      RaiseNew("TypeMismatchException", "an object cannot become " + to.name(), line);
  }
  switch (to.kind) {
    case TypeKind::Variant:
      return value;
    case TypeKind::Color:
      // Keeps the low 32 bits, the alpha byte and the three colour bytes.
      if (const int64_t* i = std::get_if<int64_t>(&value)) return ColorValue{*i & 0xFFFFFFFF};
      return value;
    case TypeKind::Currency:
      if (std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value))
        return ToCurrency(Scaled(value), line);
      return value;
    case TypeKind::Boolean:
      // Letter case aside, only the word True counts: the text "1" gives False, although the
      // number 1 gives True.
      if (const Str* s = std::get_if<Str>(&value)) return EqualsNoCase(s->view(), "True");
      if (const int64_t* i = std::get_if<int64_t>(&value)) return *i != 0;
      if (const double* d = std::get_if<double>(&value)) return *d != 0;
      if (std::holds_alternative<xhost::ObjectRef>(value)) return false;
      return value;
    case TypeKind::Object:
      if (std::holds_alternative<xhost::ObjectRef>(value) || std::holds_alternative<ScriptRef>(value) ||
          std::holds_alternative<DictionaryRef>(value))
        return value;
      if (const Str* text = std::get_if<Str>(&value)) {
        // A String stored in a MemoryBlock: a new block of its bytes.
        Value block = Guarded(line, [&] { return host_.newMemoryBlock(static_cast<int64_t>(text->size())); });
        // An empty text is skipped, since memcpy must not be given a null pointer even for 0
        // bytes.
        if (!text->empty()) std::memcpy(BlockBytes(block, line).data(), text->view().data(), text->size());
        return block;
      }
      // Throws, so control does not run on into the Integer case below.
      RaiseNew("TypeMismatchException", "the Variant holds no object", line);
    case TypeKind::Integer:
      if (const ColorValue* color = std::get_if<ColorValue>(&value)) return Narrow(color->argb, to);
      if (const double* d = std::get_if<double>(&value)) {
        // Xojo drops the fraction.
        const double t = std::trunc(*d);
        // 2.7 gives 2 and -2.7 gives -2. The test is a negated "inside" so that NaN fails it too,
        // and 2^63 is excluded because the cast of a double outside the range is undefined.
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
          throw RunError(line, FormatDouble(*d) + " does not fit in an Integer");
        return Narrow(static_cast<int64_t>(t), to);
      }
      if (const int64_t* i = std::get_if<int64_t>(&value)) return Narrow(*i, to);
      return value;
    case TypeKind::Double:
      if (const int64_t* i = std::get_if<int64_t>(&value)) {
        const double d = static_cast<double>(*i);
        return to.single ? static_cast<double>(static_cast<float>(d)) : d;
      }
      if (const double* d = std::get_if<double>(&value); d && to.single) return static_cast<double>(static_cast<float>(*d));
      return value;
    case TypeKind::Array:
      // Assigning Nil gives a Nil array, which raises when it is used; this is not the empty array
      // that Default makes.
      if (std::holds_alternative<xhost::ObjectRef>(value)) return ArrayRef();  // Nil
      return value;
    case TypeKind::Ptr:
      if (std::holds_alternative<xhost::ObjectRef>(value)) {
        if (!ObjectOf(value)) return PtrValue{};
        // The address of the block's own bytes, without a reference to the block: the Ptr does not
        // keep it alive.
        return PtrValue{BlockBytes(value, line).data()};
      }
      return value;
    case TypeKind::String:
      // Text raises or throws for values that have no text form, such as an array or Nil.
      if (!std::holds_alternative<Str>(value)) return Text(value, line, false);
      return value;
    default:
      return value;
  }
}

// Turns a script value into the host's form. The value is taken over, so an object's reference is
// moved on rather than counted again, and an alias is followed to the variable it stands for.
xhost::Value Interpreter::ToHost(Value value) {
  struct Visitor {
    xhost::Host& host;
    xhost::Value operator()(std::monostate) const { return xhost::Nothing{}; }
    xhost::Value operator()(int64_t i) const { return i; }
    xhost::Value operator()(double d) const { return d; }
    xhost::Value operator()(bool b) const { return b; }
    xhost::Value operator()(Str& s) const {
      const TextEncodingInfo* info = EncodingInfo(s.encoding());
      // A text whose encoding is not known to the table goes over marked as unknown, which
      // FromHost turns back into a text without an encoding.
      return host.newString(s.view(), info ? static_cast<uint32_t>(info->code) : kREALTextEncodingUnknown);
    }
    xhost::Value operator()(PtrValue p) const { return xhost::Ptr{p.address}; }
    xhost::Value operator()(xhost::ObjectRef& o) const { return std::move(o); }
    xhost::Value operator()(ArrayRef&) const { return xhost::Nothing{}; }
    xhost::Value operator()(Alias& a) const { return operator()(*a.to); }
    // The binder lets none of these through to a plug-in.
    xhost::Value operator()(ScriptRef&) const { return xhost::Nothing{}; }
    xhost::Value operator()(DictionaryRef&) const { return xhost::Nothing{}; }
    xhost::Value operator()(ColorValue&) const { return xhost::Nothing{}; }
    xhost::Value operator()(CurrencyValue&) const { return xhost::Nothing{}; }
    xhost::Value operator()(Value& v) const { return std::visit(*this, static_cast<ValueBase&>(v)); }
  };
  return std::visit(Visitor{host_}, static_cast<ValueBase&>(value));
}

Value Interpreter::FromHost(xhost::Value value, int line) {
  struct Visitor {
    int line;
    // A call without a result gives the empty value, which is distinct from Nil.
    Value operator()(xhost::Nothing) const { return std::monostate{}; }
    Value operator()(double d) const { return d; }
    Value operator()(int64_t i) const { return i; }
    Value operator()(bool b) const { return b; }
    Value operator()(xhost::Ptr p) const { return PtrValue{p.address}; }
    Value operator()(xhost::ObjectRef& o) const { return std::move(o); }
    Value operator()(xhost::StringRef& s) const {
      // A string without an encoding is bytes to Xojo; keep them as they are.
      if (s.encoding() == kREALTextEncodingUnknown) return Str(s.bytes()).WithEncoding(Str::Encoding::None);
      // Text that the host cannot turn into UTF-8 ends in a RunError at the given line.
      return Guarded(line, [&] { return s.utf8(); });
    }
    Value operator()(xhost::ByRef) const { return std::monostate{}; }
  };
  return std::visit(Visitor{line}, value);
}

// The span covers the block's own memory, so writing to it changes the block. Nil raises an
// exception the script can catch; a host object without such memory is a matter for the host,
// whose refusal becomes a RunError.
std::span<uint8_t> Interpreter::BlockBytes(const Value& block, int line) {
  const REALobject object = ObjectOf(block);
  if (!object) RaiseNew("NilObjectException", "the MemoryBlock is Nil", line);
  return Guarded(line, [&] { return host_.memoryBlockBytes(object); });
}

// width is the number of bytes about to be read or written, all of which must lie inside. In a
// block of 10 bytes a Double fits at offsets 0 to 2; at 3 it would need 11. A negative offset is
// refused before the cast to unsigned, which would make it huge.
int64_t Interpreter::Offset(const Expr& expr, const Value& block, size_t width) {
  const int line = expr.pos.line;
  const int64_t offset = std::get<int64_t>(Eval(*expr.call().args.front()));
  const size_t size = BlockBytes(block, line).size();
  if (offset < 0 || static_cast<uint64_t>(offset) + width > size)
    RaiseNew("OutOfBoundsException", "offset " + std::to_string(offset) + " is outside the MemoryBlock of " +
                             std::to_string(size) + " bytes", line);
  return offset;
}

std::string Interpreter::ConvertToString(REALobject object, int line) {
  const std::string name = Guarded(line, [&] { return host_.className(object); });
  const ClassInfo* cls = registry_.findClass(name);
  const Method* converter = cls ? registry_.converter(*cls, TypeKind::String) : nullptr;
  if (!converter) return "";
  // Stands in for a call expression, which Invoke needs for the line in its errors.
  Expr site(ExprKind::Call, Pos{line, 0});
  Value text = Invoke(site, *converter, &object, {});
  if (const Str* s = std::get_if<Str>(&text)) return s->str();
  return "";
}

// The text of a value for Print (printing) and for Str and String contexts.
// An exception as Print shows it: "Class: Message", or the class alone.
std::string Interpreter::ExceptionText(const std::string& className, REALobject exception, int line) {
  const xhost::ExceptionInfo info = Guarded(line, [&] { return host_.exceptionInfo(exception); });
  std::string text = className;
  // An absent and an empty message are treated alike, so the class name is shown without a
  // dangling colon.
  if (info.message && !info.message->empty()) text += ": " + *info.message;
  return text;
}

// With printing set, nearly every kind of value has some form to show, such as <Dictionary> or a
// class name in angle brackets. Without it, a value that has no real text ends in a RunError, or
// in a NilObjectException for a Nil object. type is optional and used just for unsigned Integers.
std::string Interpreter::Text(const Value& value, int line, bool printing, const Type* type) {
  if (const int64_t* i = std::get_if<int64_t>(&value)) {
    // A 64-bit unsigned value with all bits set is held as -1 and has to be shown as
    // 18446744073709551615.
    if (type && type->isUnsigned) return std::to_string(static_cast<uint64_t>(*i));
    return std::to_string(*i);
  }
  if (const double* d = std::get_if<double>(&value)) return StrDouble(*d);
  if (const ArrayRef* a = std::get_if<ArrayRef>(&value)) {
    if (printing) return *a ? "<array of " + std::to_string((*a)->items.size()) + ">" : "Nil";
    throw RunError(line, "an array cannot be used as a String");
  }
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const Str* s = std::get_if<Str>(&value)) return Utf8Of(*s);
  if (const PtrValue* p = std::get_if<PtrValue>(&value))
    return "Ptr " + Hex(reinterpret_cast<uintptr_t>(p->address));
  if (std::holds_alternative<std::monostate>(value)) return "";
  if (const ColorValue* c = std::get_if<ColorValue>(&value)) return ColorText(c->argb);
  if (const CurrencyValue* c = std::get_if<CurrencyValue>(&value)) return CurrencyText(c->scaled);
  if (std::holds_alternative<DictionaryRef>(value)) {
    if (printing) return "<Dictionary>";
    throw RunError(line, "a Dictionary cannot be used as a String");
  }
  if (const ScriptRef* o = std::get_if<ScriptRef>(&value)) {
    // A script exception shows its class and message; its class name comes from the script, since
    // the host part knows only the host's class.
    if (printing && (*o)->base) return ExceptionText((*o)->cls->name(), (*o)->base.get(), line);
    if (printing) return "<" + (*o)->cls->name() + ">";
    throw RunError(line, "a " + (*o)->cls->name() + " cannot be used as a String");
  }
  const REALobject object = ObjectOf(value);
  if (!object) {
    if (printing) return "Nil";
    RaiseNew("NilObjectException", "a Nil object cannot be used as a String", line);
  }
  const std::string name = Guarded(line, [&] { return host_.className(object); });
  const ClassInfo* cls = registry_.findClass(name);
  // A class with a conversion to String is shown by it, even when printing, so this comes before
  // the forms for MemoryBlocks and exceptions.
  if (cls && registry_.converter(*cls, TypeKind::String)) return ConvertToString(object, line);
  if (printing) {
    if (registry_.derivesFrom(name, "MemoryBlock")) {
      const std::span<uint8_t> bytes = BlockBytes(value, line);
      std::string text = "MemoryBlock(" + std::to_string(bytes.size()) + ")";
      if (!bytes.empty()) text += ": " + HexBytes(bytes.data(), bytes.size());
      return text;
    }
    if (registry_.derivesFrom(name, "RuntimeException")) return ExceptionText(name, object, line);
    return "<" + name + ">";
  }
  throw RunError(line, "a " + name + " cannot be used as a String: it has no Operator_Convert as String");
}

}  // namespace plughost
