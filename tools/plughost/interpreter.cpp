#include "interpreter.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#include "crash_report.h"
#include "text.h"

namespace plughost {

// A host exception on its way to a Catch.
struct Interpreter::Raised {
  xhost::ObjectRef exception;
  int line;
};

// Lets go of the values of a block's variables when the block ends, also
// when an exception leaves it.
class Interpreter::SlotsGuard {
 public:
  SlotsGuard(Interpreter& in, const std::vector<int>& slots) : in_(in), slots_(slots) {}
  ~SlotsGuard() {
    for (int slot : slots_) in_.slots_[static_cast<size_t>(slot)] = std::monostate{};
  }
  SlotsGuard(const SlotsGuard&) = delete;
  SlotsGuard& operator=(const SlotsGuard&) = delete;

 private:
  Interpreter& in_;
  const std::vector<int>& slots_;
};

namespace {

REALobject ObjectOf(const Value& value) {
  const xhost::ObjectRef* object = std::get_if<xhost::ObjectRef>(&value);
  return object ? object->get() : nullptr;
}

double AsNumber(const Value& value) {
  if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  return std::get<double>(value);
}

// Integer arithmetic wraps, as it does in Xojo.
int64_t Wrap(uint64_t value) { return static_cast<int64_t>(value); }

std::string Folded(const std::string& text) { return Lower(text); }

// A host call that the host refuses is a fault of the script or the plug-in
// that Xojo code could not catch either.
template <class F>
auto Guarded(int line, F&& f) -> decltype(f()) {
  xhost::crash::Current().scriptLine = line;  // for a crash or time-out report
  try {
    return f();
  } catch (const xhost::HostError& error) {
    throw RunError(line, error.what());
  }
}

}  // namespace

Interpreter::Interpreter(xhost::Host& host, const Registry& registry, const Program& program,
                         std::ostream& out, std::function<void()> beforePrint)
    : host_(host),
      registry_(registry),
      program_(program),
      out_(out),
      beforePrint_(std::move(beforePrint)),
      slots_(static_cast<size_t>(program.slotCount)) {}

Interpreter::~Interpreter() = default;

void Interpreter::Run() {
  try {
    ExecBlock(program_.main);
  } catch (Raised& raised) {
    const xhost::ExceptionInfo info = host_.exceptionInfo(raised.exception.get());
    std::string message = "uncaught " + info.className;
    if (info.message && !info.message->empty()) message += ": " + *info.message;
    const int line = raised.line;
    raised.exception = xhost::ObjectRef();
    slots_.assign(slots_.size(), std::monostate{});
    throw RunError(line, message);
  } catch (...) {
    slots_.assign(slots_.size(), std::monostate{});
    throw;
  }
  slots_.assign(slots_.size(), std::monostate{});
}

// --- Statements.

void Interpreter::ExecBlock(const Block& block) {
  SlotsGuard guard(*this, block.slots);
  for (const StmtPtr& statement : block.statements) Exec(*statement);
}

void Interpreter::Exec(const Stmt& statement) {
  xhost::crash::Current().scriptLine = statement.pos.line;  // for a crash or time-out report
  switch (statement.kind) {
    case StmtKind::Var:
      for (const VarItem& item : statement.vars)
        slots_[static_cast<size_t>(item.slot)] =
            item.init ? Convert(Eval(*item.init), item.type, item.init->pos.line) : Default(item.type);
      return;
    case StmtKind::Assign:
      return ExecAssign(statement);
    case StmtKind::Call:
      Eval(*statement.value);
      return;
    case StmtKind::If:
      for (const Branch& branch : statement.branches) {
        if (std::get<bool>(Eval(*branch.condition))) return ExecBlock(branch.body);
      }
      if (statement.otherwise) ExecBlock(*statement.otherwise);
      return;
    case StmtKind::While: {
      const Branch& loop = statement.branches.front();
      while (std::get<bool>(Eval(*loop.condition))) ExecBlock(loop.body);
      return;
    }
    case StmtKind::For:
      return ExecFor(statement);
    case StmtKind::Try:
      return ExecTry(statement);
  }
}

void Interpreter::ExecAssign(const Stmt& statement) {
  const Expr& target = *statement.target;
  const int line = statement.pos.line;
  switch (target.target) {
    case Target::Variable:
      slots_[static_cast<size_t>(target.slot)] = Convert(Eval(*statement.value), target.type, line);
      return;
    case Target::Property: {
      Value holder;
      const Value& self = Borrow(*target.receiver, holder);
      Value value = Convert(Eval(*statement.value), target.type, line);
      const PropertyInfo& property = *target.property;
      REALobject object = ObjectOf(self);
      Guarded(line, [&] {
        if (property.direct)
          return host_.setPropertyOf(target.owner, object, property.name, ToHost(std::move(value)));
        host_.invoke(property.record->setter, property.setter, &object,
                     {property.record->param, ToHost(std::move(value))});
      });
      return CheckRaised(target);
    }
    case Target::SharedProperty: {
      Value value = Convert(Eval(*statement.value), target.type, line);
      const REALproperty& record = *target.property->record;
      const xhost::Declaration setter{record.name, {{"value", record.type, false, std::nullopt}}, ""};
      Guarded(line, [&] { return host_.invoke(record.setter, setter, nullptr, {ToHost(std::move(value))}); });
      return CheckRaised(target);
    }
    case Target::ModuleProperty: {
      Value value = Convert(Eval(*statement.value), target.type, line);
      Guarded(line, [&] {
        host_.setModuleProperty(target.owner, target.property->name, ToHost(std::move(value)));
      });
      return CheckRaised(target);
    }
    case Target::BlockDouble:
    case Target::BlockByte: {
      Value holder;
      const Value& block = Borrow(*target.receiver, holder);
      const bool isDouble = target.target == Target::BlockDouble;
      const int64_t offset = Offset(target, block, isDouble ? 8 : 1);
      Value value = Convert(Eval(*statement.value), target.type, line);
      uint8_t* at = BlockBytes(block, line).data() + offset;
      if (isDouble) {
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

void Interpreter::ExecFor(const Stmt& statement) {
  const int line = statement.pos.line;
  const bool integer = statement.loopType.is(TypeKind::Integer);
  Value& variable = slots_[static_cast<size_t>(statement.loopSlot)];
  const std::vector<int> own =
      statement.loopTypeName.empty() ? std::vector<int>{} : std::vector<int>{statement.loopSlot};
  SlotsGuard guard(*this, own);
  Value start = Convert(Eval(*statement.from), statement.loopType, line);
  const Value end = Convert(Eval(*statement.to), statement.loopType, line);
  Value step = statement.step ? Convert(Eval(*statement.step), statement.loopType, line)
                              : (integer ? Value{int64_t{1}} : Value{1.0});
  const bool zero = integer ? std::get<int64_t>(step) == 0 : std::get<double>(step) == 0;
  if (zero) throw RunError(line, "a For loop with a Step of 0 never ends");
  if (statement.downTo)
    step = integer ? Value{Wrap(0 - static_cast<uint64_t>(std::get<int64_t>(step)))}
                   : Value{-std::get<double>(step)};
  variable = std::move(start);
  for (;;) {
    if (integer) {
      const int64_t i = std::get<int64_t>(variable), e = std::get<int64_t>(end), s = std::get<int64_t>(step);
      if (s > 0 ? i > e : i < e) break;
    } else {
      const double d = std::get<double>(variable), e = std::get<double>(end), s = std::get<double>(step);
      if (!(s > 0 ? d <= e : d >= e)) break;
    }
    ExecBlock(statement.body);
    if (integer)
      variable = Wrap(static_cast<uint64_t>(std::get<int64_t>(variable)) +
                      static_cast<uint64_t>(std::get<int64_t>(step)));
    else
      variable = std::get<double>(variable) + std::get<double>(step);
  }
}

void Interpreter::ExecTry(const Stmt& statement) {
  std::exception_ptr pending;
  try {
    try {
      ExecBlock(statement.body);
    } catch (Raised& raised) {
      const CatchClause* clause = nullptr;
      for (const CatchClause& c : statement.catches) {
        if (host_.isA(raised.exception.get(), c.className)) {
          clause = &c;
          break;
        }
      }
      if (!clause) throw;
      xhost::ObjectRef exception = std::move(raised.exception);
      const std::vector<int> own = clause->slot >= 0 ? std::vector<int>{clause->slot} : std::vector<int>{};
      SlotsGuard guard(*this, own);
      if (clause->slot >= 0) slots_[static_cast<size_t>(clause->slot)] = std::move(exception);
      exception = xhost::ObjectRef();
      ExecBlock(clause->body);
    }
  } catch (Raised&) {
    if (!statement.otherwise) throw;
    pending = std::current_exception();
  }
  if (statement.otherwise) ExecBlock(*statement.otherwise);
  if (pending) std::rethrow_exception(pending);
}

// --- Expressions.

const Value& Interpreter::Borrow(const Expr& expr, Value& holder) {
  if (expr.target == Target::Variable) return slots_[static_cast<size_t>(expr.slot)];
  holder = Eval(expr);
  return holder;
}

Value Interpreter::Eval(const Expr& expr) {
  const int line = expr.pos.line;
  switch (expr.target) {
    case Target::Primitive:
      return EvalPrimitive(expr);
    case Target::Variable:
      return slots_[static_cast<size_t>(expr.slot)];
    case Target::Method:
      return CallMethod(expr);
    case Target::SharedMethod:
    case Target::GlobalMethod: {
      std::vector<const Expr*> args;
      for (const ExprPtr& arg : expr.args) args.push_back(arg.get());
      return Invoke(expr, *expr.method, nullptr, HostArguments(*expr.method, args));
    }
    case Target::OperatorMethod:
      return CallOperator(expr);
    case Target::Construct:
      return Construct(expr);
    case Target::Property:
    case Target::SharedProperty:
    case Target::ModuleProperty:
      return GetProperty(expr);
    case Target::NewMemoryBlock: {
      const int64_t size = std::get<int64_t>(Eval(*expr.args.front()));
      if (size < 0) throw RunError(line, "a MemoryBlock cannot have " + std::to_string(size) + " bytes");
      return Guarded(line, [&] { return host_.newMemoryBlock(size); });
    }
    case Target::BlockSize: {
      Value holder;
      return static_cast<int64_t>(BlockBytes(Borrow(*expr.receiver, holder), line).size());
    }
    case Target::BlockDouble:
    case Target::BlockByte: {
      Value holder;
      const Value& block = Borrow(*expr.receiver, holder);
      const bool isDouble = expr.target == Target::BlockDouble;
      const uint8_t* at = BlockBytes(block, line).data() + Offset(expr, block, isDouble ? 8 : 1);
      if (!isDouble) return static_cast<int64_t>(*at);
      double d;
      std::memcpy(&d, at, sizeof d);
      return d;
    }
    case Target::ExceptionMessage:
    case Target::ExceptionErrorNumber: {
      Value holder;
      const REALobject exception = ObjectOf(Borrow(*expr.receiver, holder));
      if (!exception) throw RunError(line, "the exception is Nil");
      const xhost::ExceptionInfo info = Guarded(line, [&] { return host_.exceptionInfo(exception); });
      if (expr.target == Target::ExceptionErrorNumber) return info.errorNumber;
      return info.message.value_or(std::string());
    }
    case Target::Builtin:
      return EvalBuiltin(expr);
    case Target::None:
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
      return expr.text;
    case ExprKind::Boolean:
      return expr.boolean;
    case ExprKind::Nil:
      return xhost::ObjectRef();
    case ExprKind::Unary: {
      Value operand = Eval(*expr.left);
      if (expr.op == Op::Not) {
        if (const bool* b = std::get_if<bool>(&operand)) return !*b;
        return ~std::get<int64_t>(operand);
      }
      if (const int64_t* i = std::get_if<int64_t>(&operand)) return Wrap(0 - static_cast<uint64_t>(*i));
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
    const REALobject object = ObjectOf(Borrow(*expr.left, holder));
    return object != nullptr && Guarded(line, [&] { return host_.isA(object, expr.text); });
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
        return expr.op == Op::Xor ? *b != r : r;
      } else {
        const int64_t l = std::get<int64_t>(left), r = std::get<int64_t>(right);
        return expr.op == Op::And ? (l & r) : expr.op == Op::Or ? (l | r) : (l ^ r);
      }
    case Op::Is:
      return ObjectOf(left) == ObjectOf(right);
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
      return Compare(expr, left, right);
    default:
      return Arithmetic(expr, left, right);
  }
}

bool Interpreter::Compare(const Expr& expr, const Value& left, const Value& right) {
  int order = 0;  // <0, 0, >0; NaN compares as unordered
  bool unordered = false;
  if (std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right)) {
    const int64_t l = std::get<int64_t>(left), r = std::get<int64_t>(right);
    order = l < r ? -1 : l > r ? 1 : 0;
  } else if ((std::holds_alternative<int64_t>(left) || std::holds_alternative<double>(left)) &&
             (std::holds_alternative<int64_t>(right) || std::holds_alternative<double>(right))) {
    const double l = AsNumber(left), r = AsNumber(right);
    unordered = std::isnan(l) || std::isnan(r);
    order = l < r ? -1 : l > r ? 1 : 0;
  } else if (std::holds_alternative<std::string>(left)) {
    // Xojo compares text without regard to letter case.
    const int c = Folded(std::get<std::string>(left)).compare(Folded(std::get<std::string>(right)));
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  } else if (std::holds_alternative<bool>(left)) {
    order = std::get<bool>(left) == std::get<bool>(right) ? 0 : 1;
  } else {
    const auto address = [](const Value& v) -> const void* {
      if (const PtrValue* p = std::get_if<PtrValue>(&v)) return p->address;
      return ObjectOf(v);
    };
    order = address(left) == address(right) ? 0 : 1;
  }
  if (unordered) return expr.op == Op::NotEqual;
  switch (expr.op) {
    case Op::Equal:
      return order == 0;
    case Op::NotEqual:
      return order != 0;
    case Op::Less:
      return order < 0;
    case Op::LessEqual:
      return order <= 0;
    case Op::Greater:
      return order > 0;
    default:
      return order >= 0;
  }
}

Value Interpreter::Arithmetic(const Expr& expr, const Value& left, const Value& right) {
  const int line = expr.pos.line;
  if (expr.type.is(TypeKind::String)) return Text(left, line, false) + Text(right, line, false);
  const bool integers = std::holds_alternative<int64_t>(left) && std::holds_alternative<int64_t>(right);
  if (integers && expr.op != Op::Divide && expr.op != Op::Power) {
    const int64_t l = std::get<int64_t>(left), r = std::get<int64_t>(right);
    const uint64_t ul = static_cast<uint64_t>(l), ur = static_cast<uint64_t>(r);
    switch (expr.op) {
      case Op::Add:
        return Wrap(ul + ur);
      case Op::Subtract:
        return Wrap(ul - ur);
      case Op::Multiply:
        return Wrap(ul * ur);
      case Op::IntegerDivide:
      case Op::Modulo:
        if (r == 0) throw RunError(line, "division by zero");
        if (r == -1) return expr.op == Op::Modulo ? int64_t{0} : Wrap(0 - ul);
        return expr.op == Op::Modulo ? l % r : l / r;
      default:
        break;
    }
  }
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
    case Op::Modulo:
      return std::fmod(l, r);
    case Op::IntegerDivide: {
      // Xojo makes both sides Integers first.
      Value li = Convert(left, Type::Of(TypeKind::Integer), line),
            ri = Convert(right, Type::Of(TypeKind::Integer), line);
      const int64_t a = std::get<int64_t>(li), b = std::get<int64_t>(ri);
      if (b == 0) throw RunError(line, "division by zero");
      if (b == -1) return Wrap(0 - static_cast<uint64_t>(a));
      return a / b;
    }
    default:
      break;
  }
  throw RunError(line, std::string("cannot apply ") + OpText(expr.op));
}

Value Interpreter::EvalBuiltin(const Expr& expr) {
  const int line = expr.pos.line;
  if (expr.builtin == Builtin::Print) {
    std::string text;
    for (size_t i = 0; i < expr.args.size(); ++i) {
      if (i) text += '\t';
      text += Text(Eval(*expr.args[i]), line, true);
    }
    if (beforePrint_) beforePrint_();
    out_ << text << '\n';
    return std::monostate{};
  }
  Value arg = Eval(*expr.args.front());
  if (expr.builtin == Builtin::Str) {
    if (!std::holds_alternative<xhost::ObjectRef>(arg) || ObjectOf(arg)) return Text(arg, line, false);
    throw RunError(line, "Str was given Nil");
  }
  const double x = AsNumber(arg);
  switch (expr.builtin) {
    case Builtin::Abs:
      return std::fabs(x);
    case Builtin::Sqrt:
      return std::sqrt(x);
    case Builtin::Floor:
      return std::floor(x);
    case Builtin::Ceiling:
      return std::ceil(x);
    case Builtin::Round:
      return std::round(x);
    case Builtin::Sin:
      return std::sin(x);
    case Builtin::Cos:
      return std::cos(x);
    default:
      break;
  }
  throw RunError(line, "unknown builtin");
}

// --- Calls.

std::vector<xhost::Value> Interpreter::HostArguments(const Method& method,
                                                     const std::vector<const Expr*>& args) {
  std::vector<xhost::Value> values;
  values.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (method.decl.parameters[i].byRef) {
      Value& variable = slots_[static_cast<size_t>(args[i]->slot)];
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
    if (!method.record->function)
      throw xhost::HostError(method.owner + " \"" + method.record->declaration + "\" has no function");
    return host_.invoke(method.record->function, method.decl, self, std::move(args));
  });
  CheckRaised(expr);
  return FromHost(std::move(result), expr.pos.line);
}

void Interpreter::CheckRaised(const Expr& expr) {
  if (host_.exceptionPending()) throw Raised{host_.takeException(), expr.pos.line};
}

Value Interpreter::CallMethod(const Expr& expr) {
  Value holder;
  const Value& self = Borrow(*expr.receiver, holder);
  REALobject object = ObjectOf(self);
  const Method* method = expr.method;
  if (object) {
    if (expr.receiverClass && expr.receiverClass->subclassed) {
      const std::string actual = Guarded(expr.pos.line, [&] { return host_.className(object); });
      if (const ClassInfo* cls = registry_.findClass(actual)) method = registry_.overrideOf(*cls, *method);
    }
  }
  bool byRef = false;
  for (const xhost::Parameter& p : method->decl.parameters) byRef = byRef || p.byRef;
  // A ByRef argument may be the receiver's own variable, which the callee
  // can release: keep the receiver alive for the length of the call.
  const xhost::ObjectRef keep = byRef ? xhost::ObjectRef::retain(object) : xhost::ObjectRef();
  std::vector<const Expr*> args;
  for (const ExprPtr& arg : expr.args) args.push_back(arg.get());
  return Invoke(expr, *method, &object, HostArguments(*method, args));
}

Value Interpreter::CallOperator(const Expr& expr) {
  // Operands are worked out left to right, whichever of them receives the call.
  Value left = Eval(*expr.left);
  Value right = expr.right ? Eval(*expr.right) : Value{};
  const bool receiverIsLeft = expr.receiver == expr.left.get();
  REALobject object = ObjectOf(receiverIsLeft ? left : right);
  std::vector<xhost::Value> args;
  if (expr.other) args.push_back(ToHost(std::move(receiverIsLeft ? right : left)));
  Value result = Invoke(expr, *expr.method, &object, std::move(args));
  if (expr.kind != ExprKind::Binary) return result;
  // Operator_Compare: negative, zero or positive.
  const int64_t* order = std::get_if<int64_t>(&result);
  if (!order || !expr.type.is(TypeKind::Boolean)) return result;
  switch (expr.op) {
    case Op::Equal:
      return *order == 0;
    case Op::NotEqual:
      return *order != 0;
    case Op::Less:
      return *order < 0;
    case Op::LessEqual:
      return *order <= 0;
    case Op::Greater:
      return *order > 0;
    case Op::GreaterEqual:
      return *order >= 0;
    default:
      return result;
  }
}

Value Interpreter::Construct(const Expr& expr) {
  const int line = expr.pos.line;
  std::vector<xhost::Value> args;
  if (expr.method) {
    std::vector<const Expr*> given;
    for (const ExprPtr& arg : expr.args) given.push_back(arg.get());
    args = HostArguments(*expr.method, given);
  }
  xhost::ObjectRef object = Guarded(line, [&] { return host_.newInstance(expr.owner); });
  if (!object || !expr.method) return object;
  REALobject self = object.get();
  Invoke(expr, *expr.method, &self, std::move(args));
  return object;
}

Value Interpreter::GetProperty(const Expr& expr) {
  const int line = expr.pos.line;
  xhost::Value result;
  if (expr.target == Target::Property) {
    Value holder;
    const Value& self = Borrow(*expr.receiver, holder);
    const PropertyInfo& property = *expr.property;
    REALobject object = ObjectOf(self);
    result = Guarded(line, [&] {
      if (property.direct) return host_.getPropertyOf(expr.owner, object, property.name);
      return host_.invoke(property.record->getter, property.getter, &object, {property.record->param});
    });
  } else if (expr.target == Target::ModuleProperty) {
    result = Guarded(line, [&] { return host_.getModuleProperty(expr.owner, expr.property->name); });
  } else {
    const REALproperty& record = *expr.property->record;
    const xhost::Declaration getter{record.name, {}, record.type};
    result = Guarded(line, [&] { return host_.invoke(record.getter, getter, nullptr, {}); });
  }
  CheckRaised(expr);
  return FromHost(std::move(result), expr.pos.line);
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
    default:
      return xhost::ObjectRef();
  }
}

Value Interpreter::Convert(Value value, const Type& to, int line) {
  switch (to.kind) {
    case TypeKind::Integer:
      if (const double* d = std::get_if<double>(&value)) {
        // Xojo drops the fraction.
        const double t = std::trunc(*d);
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
          throw RunError(line, FormatDouble(*d) + " does not fit in an Integer");
        return static_cast<int64_t>(t);
      }
      return value;
    case TypeKind::Double:
      if (const int64_t* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
      return value;
    case TypeKind::Ptr:
      if (std::holds_alternative<xhost::ObjectRef>(value)) {
        if (!ObjectOf(value)) return PtrValue{};
        return PtrValue{BlockBytes(value, line).data()};
      }
      return value;
    case TypeKind::String:
      if (std::holds_alternative<xhost::ObjectRef>(value)) return Text(value, line, false);
      return value;
    default:
      return value;
  }
}

xhost::Value Interpreter::ToHost(Value value) {
  struct Visitor {
    xhost::Host& host;
    xhost::Value operator()(std::monostate) const { return xhost::Nothing{}; }
    xhost::Value operator()(int64_t i) const { return i; }
    xhost::Value operator()(double d) const { return d; }
    xhost::Value operator()(bool b) const { return b; }
    xhost::Value operator()(std::string& s) const { return host.newString(s, kREALTextEncodingUTF8); }
    xhost::Value operator()(PtrValue p) const { return xhost::Ptr{p.address}; }
    xhost::Value operator()(xhost::ObjectRef& o) const { return std::move(o); }
  };
  return std::visit(Visitor{host_}, value);
}

Value Interpreter::FromHost(xhost::Value value, int line) {
  struct Visitor {
    int line;
    Value operator()(xhost::Nothing) const { return std::monostate{}; }
    Value operator()(double d) const { return d; }
    Value operator()(int64_t i) const { return i; }
    Value operator()(bool b) const { return b; }
    Value operator()(xhost::Ptr p) const { return PtrValue{p.address}; }
    Value operator()(xhost::ObjectRef& o) const { return std::move(o); }
    Value operator()(xhost::StringRef& s) const {
      // A string without an encoding is bytes to Xojo; keep them as they are.
      if (s.encoding() == kREALTextEncodingUnknown) return s.bytes();
      return Guarded(line, [&] { return s.utf8(); });
    }
    Value operator()(xhost::ByRef) const { return std::monostate{}; }
  };
  return std::visit(Visitor{line}, value);
}

std::span<uint8_t> Interpreter::BlockBytes(const Value& block, int line) {
  const REALobject object = ObjectOf(block);
  if (!object) throw RunError(line, "the MemoryBlock is Nil");
  return Guarded(line, [&] { return host_.memoryBlockBytes(object); });
}

int64_t Interpreter::Offset(const Expr& expr, const Value& block, size_t width) {
  const int line = expr.pos.line;
  const int64_t offset = std::get<int64_t>(Eval(*expr.args.front()));
  const size_t size = BlockBytes(block, line).size();
  if (offset < 0 || static_cast<uint64_t>(offset) + width > size)
    throw RunError(line, "offset " + std::to_string(offset) + " is outside the MemoryBlock of " +
                             std::to_string(size) + " bytes");
  return offset;
}

std::string Interpreter::ConvertToString(REALobject object, int line) {
  const std::string name = Guarded(line, [&] { return host_.className(object); });
  const ClassInfo* cls = registry_.findClass(name);
  const Method* converter = cls ? registry_.converter(*cls, TypeKind::String) : nullptr;
  if (!converter) return "";
  Expr site(ExprKind::Call, Pos{line, 0});
  Value text = Invoke(site, *converter, &object, {});
  if (const std::string* s = std::get_if<std::string>(&text)) return *s;
  return "";
}

// The text of a value for Print (printing) and for Str and String contexts.
std::string Interpreter::Text(const Value& value, int line, bool printing) {
  if (const int64_t* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const double* d = std::get_if<double>(&value)) return FormatDouble(*d);
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
  if (const std::string* s = std::get_if<std::string>(&value)) return *s;
  if (const PtrValue* p = std::get_if<PtrValue>(&value))
    return "Ptr " + Hex(reinterpret_cast<uintptr_t>(p->address));
  if (std::holds_alternative<std::monostate>(value)) return "";
  const REALobject object = ObjectOf(value);
  if (!object) {
    if (printing) return "Nil";
    throw RunError(line, "a Nil object cannot be used as a String");
  }
  const std::string name = Guarded(line, [&] { return host_.className(object); });
  const ClassInfo* cls = registry_.findClass(name);
  if (cls && registry_.converter(*cls, TypeKind::String)) return ConvertToString(object, line);
  if (printing) {
    if (registry_.derivesFrom(name, "MemoryBlock")) {
      const std::span<uint8_t> bytes = BlockBytes(value, line);
      std::string text = "MemoryBlock(" + std::to_string(bytes.size()) + ")";
      if (!bytes.empty()) text += ": " + HexBytes(bytes.data(), bytes.size());
      return text;
    }
    if (registry_.derivesFrom(name, "RuntimeException")) {
      const xhost::ExceptionInfo info = Guarded(line, [&] { return host_.exceptionInfo(object); });
      return info.className + (info.message && !info.message->empty() ? ": " + *info.message : std::string());
    }
    return "<" + name + ">";
  }
  throw RunError(line, "a " + name + " cannot be used as a String: it has no Operator_Convert as String");
}

}  // namespace plughost
