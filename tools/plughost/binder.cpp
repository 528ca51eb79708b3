#include "binder.h"

#include <iterator>

#include "text.h"

namespace plughost {

namespace {

struct BuiltinName {
  const char* name;
  Builtin builtin;
};

constexpr BuiltinName kBuiltins[] = {
    {"Print", Builtin::Print}, {"Str", Builtin::Str},     {"Abs", Builtin::Abs},
    {"Sqrt", Builtin::Sqrt},   {"Floor", Builtin::Floor}, {"Ceiling", Builtin::Ceiling},
    {"Round", Builtin::Round}, {"Sin", Builtin::Sin},     {"Cos", Builtin::Cos},
};

constexpr const char* kScalarTypes[] = {"Integer", "Double", "Single", "Boolean", "String", "Ptr", "Object"};

Builtin BuiltinNamed(std::string_view name) {
  for (const BuiltinName& b : kBuiltins)
    if (EqualsNoCase(b.name, name)) return b.builtin;
  return Builtin::None;
}

const char* OperatorMethodName(Op op) {
  switch (op) {
    case Op::Add:
      return "Operator_Add";
    case Op::Subtract:
      return "Operator_Subtract";
    case Op::Multiply:
      return "Operator_Multiply";
    case Op::Divide:
      return "Operator_Divide";
    case Op::IntegerDivide:
      return "Operator_IntegerDivide";
    case Op::Modulo:
      return "Operator_Modulo";
    case Op::Power:
      return "Operator_Power";
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
      return "Operator_Compare";
    default:
      return nullptr;
  }
}

// Where an expression begins, for messages about the whole of it.
Pos Start(const Expr& expr) {
  if ((expr.kind == ExprKind::Member || expr.kind == ExprKind::Call || expr.kind == ExprKind::Binary) &&
      expr.left)
    return Start(*expr.left);
  return expr.pos;
}

bool IsComparison(Op op) {
  return op == Op::Equal || op == Op::NotEqual || op == Op::Less || op == Op::LessEqual ||
         op == Op::Greater || op == Op::GreaterEqual;
}

std::string A(const Type& type) {
  const std::string name = type.name();
  if (type.is(TypeKind::Nil) || type.is(TypeKind::Void)) return name;
  return (std::string_view("AEIOU").find(name[0]) != std::string_view::npos ? "an " : "a ") + name;
}

class Binder {
 public:
  Binder(Program& program, const Registry& registry) : program_(program), registry_(registry) {}

  void Run() {
    BindBlock(program_.main);
    program_.slotCount = static_cast<int>(program_.slotTypes.size());
  }

 private:
  struct Variable {
    std::string name;
    int slot;
    Type type;
    Pos pos;
  };

  [[noreturn]] static void Fail(Pos pos, const std::string& message) { throw ScriptError(pos, message); }

  // --- Scopes.

  void BindBlock(Block& block) {
    scopes_.emplace_back();
    for (StmtPtr& statement : block.statements) BindStatement(*statement);
    for (const Variable& v : scopes_.back()) block.slots.push_back(v.slot);
    scopes_.pop_back();
  }

  int Declare(const std::string& name, Pos pos, const Type& type) {
    for (const Variable& v : scopes_.back())
      if (EqualsNoCase(v.name, name))
        Fail(pos, name + " is already declared at line " + std::to_string(v.pos.line));
    const int slot = static_cast<int>(program_.slotTypes.size());
    program_.slotTypes.push_back(type);
    scopes_.back().push_back(Variable{name, slot, type, pos});
    return slot;
  }

  const Variable* Lookup(std::string_view name) const {
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
      for (const Variable& v : *scope)
        if (EqualsNoCase(v.name, name)) return &v;
    return nullptr;
  }

  std::vector<std::string> VisibleNames() const {
    std::vector<std::string> names;
    for (const auto& scope : scopes_)
      for (const Variable& v : scope) names.push_back(v.name);
    for (const BuiltinName& b : kBuiltins) names.push_back(b.name);
    for (const std::string& n : registry_.globalNames()) names.push_back(n);
    for (const std::string& n : registry_.classNames()) names.push_back(n);
    for (const std::string& n : registry_.moduleNames()) names.push_back(n);
    return names;
  }

  [[noreturn]] void UnknownName(const Expr& name) const {
    Fail(name.pos, "unknown name " + name.text + DidYouMean(name.text, VisibleNames()));
  }

  Type BindType(const std::string& name, Pos pos) const {
    if (EqualsNoCase(name, "Integer")) return Type::Of(TypeKind::Integer);
    if (EqualsNoCase(name, "Double") || EqualsNoCase(name, "Single")) return Type::Of(TypeKind::Double);
    if (EqualsNoCase(name, "Boolean")) return Type::Of(TypeKind::Boolean);
    if (EqualsNoCase(name, "String")) return Type::Of(TypeKind::String);
    if (EqualsNoCase(name, "Ptr")) return Type::Of(TypeKind::Ptr);
    if (EqualsNoCase(name, "Object")) return Type::Class("Object");
    if (const ClassInfo* cls = registry_.findClass(name)) return Type::Class(cls->name);
    std::vector<std::string> names(std::begin(kScalarTypes), std::end(kScalarTypes));
    for (const std::string& n : registry_.classNames()) names.push_back(n);
    Fail(pos, "unknown type " + name + DidYouMean(name, names));
  }

  // --- Conversions.

  // Whether a value of type from can be stored where to is declared.
  bool Assignable(const Type& to, const Type& from) const {
    switch (to.kind) {
      case TypeKind::Integer:
      case TypeKind::Double:
        return from.numeric();
      case TypeKind::Boolean:
        return from.is(TypeKind::Boolean);
      case TypeKind::String:
        return from.is(TypeKind::String) || HasConverter(from, TypeKind::String);
      case TypeKind::Ptr:
        return from.is(TypeKind::Ptr) || from.is(TypeKind::Nil) ||
               (from.object() && registry_.derivesFrom(from.cls, "MemoryBlock"));
      case TypeKind::Object:
        return from.is(TypeKind::Nil) || (from.object() && registry_.derivesFrom(from.cls, to.cls));
      case TypeKind::Void:
      case TypeKind::Nil:
        break;
    }
    return false;
  }

  bool HasConverter(const Type& type, TypeKind to) const {
    if (!type.object()) return false;
    const ClassInfo* cls = registry_.findClass(type.cls);
    return cls && registry_.converter(*cls, to);
  }

  void CheckAssignable(const Type& to, const Expr& value, const std::string& what) const {
    if (!Assignable(to, value.type))
      Fail(Start(value), "type mismatch: " + what + " is " + A(to) + ", given " + A(value.type));
  }

  // --- Statements.

  void BindStatement(Stmt& statement) {
    switch (statement.kind) {
      case StmtKind::Var:
        for (VarItem& item : statement.vars) {
          item.type = BindType(item.typeName, item.typePos);
          if (item.init) {
            BindValue(*item.init);
            CheckAssignable(item.type, *item.init, item.name);
          }
          item.slot = Declare(item.name, item.pos, item.type);
        }
        return;
      case StmtKind::Assign: {
        const Type to = BindTarget(*statement.target);
        BindValue(*statement.value);
        CheckAssignable(to, *statement.value, Spelling(*statement.target));
        return;
      }
      case StmtKind::Call:
        BindCallStatement(*statement.value);
        return;
      case StmtKind::If:
        for (Branch& branch : statement.branches) {
          BindCondition(*branch.condition);
          BindBlock(branch.body);
        }
        if (statement.otherwise) BindBlock(*statement.otherwise);
        return;
      case StmtKind::While:
        BindCondition(*statement.branches.front().condition);
        BindBlock(statement.branches.front().body);
        return;
      case StmtKind::For:
        return BindFor(statement);
      case StmtKind::Try:
        return BindTry(statement);
    }
  }

  void BindCondition(Expr& condition) {
    BindValue(condition);
    if (!condition.type.is(TypeKind::Boolean))
      Fail(Start(condition), "type mismatch: a condition is a Boolean, given " + A(condition.type));
  }

  void BindFor(Stmt& statement) {
    for (Expr* bound : {statement.from.get(), statement.to.get(), statement.step.get()}) {
      if (!bound) continue;
      BindValue(*bound);
      if (!bound->type.numeric())
        Fail(Start(*bound), "type mismatch: a loop bound is a number, given " + A(bound->type));
    }
    scopes_.emplace_back();
    if (!statement.loopTypeName.empty()) {
      statement.loopType = BindType(statement.loopTypeName, statement.loopTypePos);
      if (!statement.loopType.numeric())
        Fail(statement.loopTypePos,
             "a loop variable is an Integer or a Double, not " + A(statement.loopType));
      statement.loopSlot = Declare(statement.loopName, statement.loopPos, statement.loopType);
    } else {
      const Variable* v = Lookup(statement.loopName);
      if (!v) {
        Expr name(ExprKind::Name, statement.loopPos);
        name.text = statement.loopName;
        UnknownName(name);
      }
      if (!v->type.numeric())
        Fail(statement.loopPos,
             "a loop variable is an Integer or a Double, and " + v->name + " is " + A(v->type));
      statement.loopSlot = v->slot;
      statement.loopType = v->type;
    }
    BindBlock(statement.body);
    scopes_.pop_back();
  }

  void BindTry(Stmt& statement) {
    BindBlock(statement.body);
    for (CatchClause& clause : statement.catches) {
      Type type = Type::Class("RuntimeException");
      if (!clause.className.empty()) {
        type = BindType(clause.className, clause.classPos);
        if (!type.object() || !registry_.derivesFrom(type.cls, "RuntimeException") ||
            EqualsNoCase(type.cls, "Object"))
          Fail(clause.classPos, type.name() + " is not an exception class");
      }
      clause.className = type.cls;
      scopes_.emplace_back();
      if (!clause.name.empty()) clause.slot = Declare(clause.name, clause.pos, type);
      BindBlock(clause.body);
      scopes_.pop_back();
    }
    if (statement.otherwise) BindBlock(*statement.otherwise);
  }

  void BindCallStatement(Expr& expr) {
    BindExpr(expr);
    switch (expr.target) {
      case Target::Method:
      case Target::SharedMethod:
      case Target::GlobalMethod:
      case Target::Builtin:
      case Target::Construct:
        return;
      default:
        Fail(expr.pos, "expected a call or an assignment, found a value");
    }
  }

  // The place an assignment stores to, and its type.
  Type BindTarget(Expr& target) {
    switch (target.kind) {
      case ExprKind::Name: {
        const Variable* v = Lookup(target.text);
        if (!v) {
          if (registry_.findClass(target.text) || registry_.findModule(target.text) ||
              !registry_.globals(target.text).empty())
            Fail(target.pos, "cannot assign to " + target.text);
          UnknownName(target);
        }
        target.target = Target::Variable;
        target.slot = v->slot;
        return target.type = v->type;
      }
      case ExprKind::Member:
        BindMember(target, *target.left, target.text, false, true);
        if (target.target != Target::Property && target.target != Target::SharedProperty &&
            target.target != Target::ModuleProperty)
          Fail(target.pos, "cannot assign to " + target.text + ": it is not a property");
        if (!target.property->writable) Fail(target.pos, target.text + " is read-only");
        return target.type;
      case ExprKind::Call:
        if (target.left->kind == ExprKind::Member) {
          BindExpr(target);
          if (target.target == Target::BlockDouble || target.target == Target::BlockByte) return target.type;
        }
        break;
      default:
        break;
    }
    Fail(target.pos, "cannot assign to this expression");
  }

  static std::string Spelling(const Expr& target) {
    if (target.kind == ExprKind::Name || target.kind == ExprKind::Member) return target.text;
    if (target.kind == ExprKind::Call && target.left) return Spelling(*target.left);
    return "the target";
  }

  // --- Expressions.

  Type BindValue(Expr& expr) {
    BindExpr(expr);
    if (expr.type.is(TypeKind::Void)) Fail(expr.pos, "this call gives no value");
    return expr.type;
  }

  std::vector<Argument> BindArguments(std::vector<ExprPtr>& args) {
    std::vector<Argument> result;
    for (ExprPtr& arg : args) {
      BindValue(*arg);
      result.push_back(Argument{arg->type, arg->target == Target::Variable});
    }
    return result;
  }

  void Choose(Expr& expr, const std::vector<const Method*>& candidates, const std::vector<Argument>& args,
              const std::string& what, Pos pos) {
    try {
      expr.method = &Resolve(registry_, candidates, args, what);
    } catch (const ResolveError& error) {
      // When the call would fit with variables in place of values, say so.
      std::vector<Argument> asVariables = args;
      for (Argument& a : asVariables) a.variable = true;
      const Method* fits = nullptr;
      try {
        fits = &Resolve(registry_, candidates, asVariables, what);
      } catch (const ResolveError&) {
      }
      for (size_t i = 0; fits && i < args.size(); ++i)
        if (fits->decl.parameters[i].byRef && !args[i].variable)
          Fail(Start(*expr.args[i]), "argument " + std::to_string(i + 1) + " of " +
                                         fits->record->declaration + " is ByRef: pass a variable");
      Fail(pos, error.what());
    }
    expr.type = expr.method->result;
  }

  Type BindExpr(Expr& expr) {
    switch (expr.kind) {
      case ExprKind::Integer:
        return Primitive(expr, TypeKind::Integer);
      case ExprKind::Double:
        return Primitive(expr, TypeKind::Double);
      case ExprKind::String:
        return Primitive(expr, TypeKind::String);
      case ExprKind::Boolean:
        return Primitive(expr, TypeKind::Boolean);
      case ExprKind::Nil:
        return Primitive(expr, TypeKind::Nil);
      case ExprKind::Name:
        return BindName(expr);
      case ExprKind::Member:
        BindMember(expr, *expr.left, expr.text, false, false);
        return expr.type;
      case ExprKind::Call:
        return BindCall(expr);
      case ExprKind::New:
        return BindNew(expr);
      case ExprKind::Unary:
        return BindUnary(expr);
      case ExprKind::Binary:
        return BindBinary(expr);
    }
    return expr.type;
  }

  Type Primitive(Expr& expr, TypeKind kind) {
    expr.target = Target::Primitive;
    return expr.type = Type::Of(kind);
  }

  Type BindName(Expr& expr) {
    if (const Variable* v = Lookup(expr.text)) {
      expr.target = Target::Variable;
      expr.slot = v->slot;
      return expr.type = v->type;
    }
    if (BuiltinNamed(expr.text) != Builtin::None) return BindBuiltin(expr, BuiltinNamed(expr.text));
    const std::vector<const Method*> globals = registry_.globals(expr.text);
    if (!globals.empty()) {
      expr.target = Target::GlobalMethod;
      Choose(expr, globals, {}, globals.front()->decl.name, expr.pos);
      return expr.type;
    }
    if (const ClassInfo* cls = registry_.findClass(expr.text))
      Fail(expr.pos, cls->name + " is a class: use New " + cls->name + " or one of its shared members");
    if (const ModuleInfo* module = registry_.findModule(expr.text))
      Fail(expr.pos, module->name + " is a module: use one of its members");
    UnknownName(expr);
  }

  Type BindCall(Expr& expr) {
    Expr& callee = *expr.left;
    if (callee.kind == ExprKind::Member) {
      BindMember(expr, *callee.left, callee.text, true, false);
      return expr.type;
    }
    if (callee.kind != ExprKind::Name) Fail(expr.pos, "this cannot be called");
    if (const Variable* v = Lookup(callee.text)) Fail(callee.pos, v->name + " is a variable, not a method");
    if (BuiltinNamed(callee.text) != Builtin::None) return BindBuiltin(expr, BuiltinNamed(callee.text));
    const std::vector<const Method*> globals = registry_.globals(callee.text);
    if (globals.empty()) {
      BindName(callee);  // reports what the name is instead
      Fail(callee.pos, callee.text + " is not a method");
    }
    const std::vector<Argument> args = BindArguments(expr.args);
    expr.target = Target::GlobalMethod;
    Choose(expr, globals, args, globals.front()->decl.name, expr.pos);
    return expr.type;
  }

  Type BindBuiltin(Expr& expr, Builtin builtin) {
    expr.target = Target::Builtin;
    expr.builtin = builtin;
    for (ExprPtr& arg : expr.args) BindValue(*arg);
    const std::string name = expr.kind == ExprKind::Call ? expr.left->text : expr.text;
    if (builtin == Builtin::Print) return expr.type = Type::Of(TypeKind::Void);
    if (expr.args.size() != 1) Fail(expr.pos, name + " takes one argument");
    const Expr& arg = *expr.args.front();
    if (builtin == Builtin::Str) {
      if (arg.type.object() && !HasConverter(arg.type, TypeKind::String))
        Fail(arg.pos, "Str cannot convert " + A(arg.type) + ": it has no Operator_Convert as String");
      if (arg.type.is(TypeKind::Nil)) Fail(arg.pos, "Str cannot convert Nil");
      return expr.type = Type::Of(TypeKind::String);
    }
    if (!arg.type.numeric())
      Fail(arg.pos, "type mismatch: " + name + " takes a number, given " + A(arg.type));
    return expr.type = Type::Of(TypeKind::Double);
  }

  Type BindNew(Expr& expr) {
    const Type type = BindType(expr.text, expr.pos);
    if (!type.object() || EqualsNoCase(type.cls, "Object"))
      Fail(expr.pos, "New makes objects, not " + A(type));
    const std::vector<Argument> args = BindArguments(expr.args);
    expr.type = type;
    if (EqualsNoCase(type.cls, "MemoryBlock")) {
      if (args.size() != 1 || !args.front().type.is(TypeKind::Integer))
        Fail(expr.pos, "New MemoryBlock takes the size in bytes, an Integer");
      expr.target = Target::NewMemoryBlock;
      return type;
    }
    expr.target = Target::Construct;
    expr.owner = type.cls;
    const ClassInfo& cls = *registry_.findClass(type.cls);
    const std::vector<const Method*> constructors = registry_.methods(cls, "Constructor");
    bool needed = !args.empty();
    for (const Method* c : constructors) needed = needed || c->decl.requiredCount() == 0;
    if (!needed) return type;  // no constructor runs, as the host makes it
    if (constructors.empty()) Fail(expr.pos, cls.name + " has no constructor that takes arguments");
    Choose(expr, constructors, args, cls.name + ".Constructor", expr.pos);
    expr.type = type;
    return type;
  }

  // Member access: recv.name, a call with arguments when call is true.
  void BindMember(Expr& node, Expr& recv, const std::string& name, bool call, bool assigning) {
    if (recv.kind == ExprKind::Name && !Lookup(recv.text)) {
      if (const ClassInfo* cls = registry_.findClass(recv.text))
        return SharedMember(node, *cls, name, call, assigning);
      if (const ModuleInfo* module = registry_.findModule(recv.text))
        return ModuleMember(node, *module, name, call, assigning);
    }
    const Type type = BindValue(recv);
    node.receiver = &recv;
    const Pos at = call ? node.left->pos : node.pos;
    if (!type.object()) Fail(at, A(type) + " has no member " + name);
    const ClassInfo* cls = registry_.findClass(type.cls);
    if (!cls) Fail(at, type.cls + " has no members that plughost knows");
    if (!call) {
      if (const PropertyInfo* p = registry_.property(*cls, name)) {
        if (!assigning && !p->readable) Fail(at, name + " is write-only");
        node.target = Target::Property;
        node.property = p;
        node.owner = cls->name;
        node.type = p->type;
        return;
      }
    } else if (registry_.property(*cls, name)) {
      Fail(at, name + " is a property of " + cls->name + " and takes no arguments");
    }
    const std::vector<const Method*> methods = registry_.methods(*cls, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.args);
      node.target = Target::Method;
      node.receiverClass = cls;
      Choose(node, methods, args, cls->name + "." + methods.front()->decl.name, at);
      return;
    }
    if (BuiltinMember(node, *cls, name, call, at)) return;
    std::vector<std::string> names = registry_.memberNames(*cls, false);
    if (EqualsNoCase(cls->name, "MemoryBlock")) names.insert(names.end(), {"Size", "DoubleValue", "Byte"});
    if (registry_.derivesFrom(cls->name, "RuntimeException"))
      names.insert(names.end(), {"Message", "ErrorNumber"});
    Fail(at, cls->name + " has no member " + name + DidYouMean(name, names));
  }

  bool BuiltinMember(Expr& node, const ClassInfo& cls, const std::string& name, bool call, Pos at) {
    if (registry_.derivesFrom(cls.name, "MemoryBlock")) {
      if (EqualsNoCase(name, "Size") && !call) {
        node.target = Target::BlockSize;
        node.type = Type::Of(TypeKind::Integer);
        return true;
      }
      const bool isDouble = EqualsNoCase(name, "DoubleValue");
      if (isDouble || EqualsNoCase(name, "Byte")) {
        BindArguments(node.args);
        if (node.args.size() != 1 || !node.args.front()->type.is(TypeKind::Integer))
          Fail(at, name + " takes the offset in bytes, an Integer");
        node.target = isDouble ? Target::BlockDouble : Target::BlockByte;
        node.type = Type::Of(isDouble ? TypeKind::Double : TypeKind::Integer);
        return true;
      }
    }
    if (registry_.derivesFrom(cls.name, "RuntimeException") && !call) {
      if (EqualsNoCase(name, "Message")) {
        node.target = Target::ExceptionMessage;
        node.type = Type::Of(TypeKind::String);
        return true;
      }
      if (EqualsNoCase(name, "ErrorNumber")) {
        node.target = Target::ExceptionErrorNumber;
        node.type = Type::Of(TypeKind::Integer);
        return true;
      }
    }
    return false;
  }

  void SharedMember(Expr& node, const ClassInfo& cls, const std::string& name, bool call, bool assigning) {
    const Pos at = call ? node.left->pos : node.pos;
    if (!call) {
      if (const PropertyInfo* p = registry_.sharedProperty(cls, name)) {
        if (!assigning && !p->readable) Fail(at, name + " is write-only");
        node.target = Target::SharedProperty;
        node.property = p;
        node.owner = cls.name;
        node.type = p->type;
        return;
      }
    }
    const std::vector<const Method*> methods = registry_.sharedMethods(cls, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.args);
      node.target = Target::SharedMethod;
      Choose(node, methods, args, cls.name + "." + methods.front()->decl.name, at);
      return;
    }
    std::string hint = DidYouMean(name, registry_.memberNames(cls, true));
    if (hint.empty() && (!registry_.methods(cls, name).empty() || registry_.property(cls, name)))
      hint = "; " + name + " belongs to instances";
    Fail(at, cls.name + " has no shared member " + name + hint);
  }

  void ModuleMember(Expr& node, const ModuleInfo& module, const std::string& name, bool call,
                    bool assigning) {
    const Pos at = call ? node.left->pos : node.pos;
    if (!call) {
      if (const PropertyInfo* p = registry_.moduleProperty(module, name)) {
        if (!assigning && !p->readable) Fail(at, name + " is write-only");
        node.target = Target::ModuleProperty;
        node.property = p;
        node.owner = module.name;
        node.type = p->type;
        return;
      }
    }
    const std::vector<const Method*> methods = registry_.moduleMethods(module, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.args);
      node.target = Target::GlobalMethod;
      Choose(node, methods, args, module.name + "." + methods.front()->decl.name, at);
      return;
    }
    Fail(at, module.name + " has no member " + name + DidYouMean(name, registry_.memberNames(module)));
  }

  Type BindUnary(Expr& expr) {
    const Type operand = BindValue(*expr.left);
    if (expr.op == Op::Not) {
      if (!operand.is(TypeKind::Boolean) && !operand.is(TypeKind::Integer))
        Fail(expr.pos, "Not takes a Boolean or an Integer, given " + A(operand));
      expr.target = Target::Primitive;
      return expr.type = operand;
    }
    if (operand.numeric()) {
      expr.target = Target::Primitive;
      return expr.type = operand;
    }
    if (operand.object()) {
      if (const ClassInfo* cls = registry_.findClass(operand.cls)) {
        const std::vector<const Method*> methods = registry_.methods(*cls, "Operator_Negate");
        if (!methods.empty()) {
          expr.target = Target::OperatorMethod;
          expr.receiver = expr.left.get();
          Choose(expr, methods, {}, cls->name + ".Operator_Negate", expr.pos);
          return expr.type;
        }
      }
    }
    Fail(expr.pos, "cannot negate " + A(operand));
  }

  // An operator method of the left operand, else the "Right" one of the
  // right operand, as Xojo looks for them.
  bool OperatorMethod(Expr& expr, const Type& left, const Type& right) {
    const char* name = OperatorMethodName(expr.op);
    if (!name) return false;
    struct Side {
      const Type& self;
      Expr* receiver;
      const Type& other;
      Expr* operand;
      std::string method;
    };
    const Side sides[] = {{left, expr.left.get(), right, expr.right.get(), name},
                          {right, expr.right.get(), left, expr.left.get(), std::string(name) + "Right"}};
    for (const Side& side : sides) {
      if (!side.self.object() || (IsComparison(expr.op) && &side == &sides[1])) continue;
      const ClassInfo* cls = registry_.findClass(side.self.cls);
      if (!cls) continue;
      const std::vector<const Method*> methods = registry_.methods(*cls, side.method);
      if (methods.empty()) continue;
      try {
        expr.method =
            &Resolve(registry_, methods, {Argument{side.other, false}}, cls->name + "." + side.method);
      } catch (const ResolveError&) {
        continue;
      }
      expr.target = Target::OperatorMethod;
      expr.receiver = side.receiver;
      expr.other = side.operand;
      expr.type = expr.method->result;
      if (IsComparison(expr.op)) {
        if (!expr.type.is(TypeKind::Integer))
          Fail(expr.pos, cls->name + ".Operator_Compare does not give an Integer");
        expr.type = Type::Of(TypeKind::Boolean);
      }
      return true;
    }
    return false;
  }

  Type BindBinary(Expr& expr) {
    const Type left = BindValue(*expr.left);
    expr.target = Target::Primitive;
    if (expr.op == Op::IsA) {
      const Type of = BindType(expr.text, expr.right->pos);
      if (!of.object()) Fail(expr.right->pos, "IsA takes a class, not " + A(of));
      if (!left.object() && !left.is(TypeKind::Nil))
        Fail(expr.left->pos, "IsA tests objects, given " + A(left));
      expr.text = of.cls;
      return expr.type = Type::Of(TypeKind::Boolean);
    }
    const Type right = BindValue(*expr.right);
    const auto objectOrNil = [](const Type& t) { return t.object() || t.is(TypeKind::Nil); };
    const std::string mismatch =
        std::string("cannot apply ") + OpText(expr.op) + " to " + A(left) + " and " + A(right);
    switch (expr.op) {
      case Op::Is:
        if (!objectOrNil(left) || !objectOrNil(right))
          Fail(expr.pos, "Is compares objects, given " + A(left) + " and " + A(right));
        return expr.type = Type::Of(TypeKind::Boolean);
      case Op::And:
      case Op::Or:
      case Op::Xor:
        if (left.is(TypeKind::Boolean) && right.is(TypeKind::Boolean)) return expr.type = left;
        if (left.is(TypeKind::Integer) && right.is(TypeKind::Integer)) return expr.type = left;
        Fail(expr.pos, mismatch);
      default:
        break;
    }
    if ((left.object() || right.object()) && OperatorMethod(expr, left, right)) return expr.type;
    if (IsComparison(expr.op)) {
      const bool equality = expr.op == Op::Equal || expr.op == Op::NotEqual;
      const bool comparable = (left.numeric() && right.numeric()) ||
                              (left.is(TypeKind::String) && right.is(TypeKind::String)) ||
                              (equality && left.is(TypeKind::Boolean) && right.is(TypeKind::Boolean)) ||
                              (equality && objectOrNil(left) && objectOrNil(right)) ||
                              (equality && (left.is(TypeKind::Ptr) || right.is(TypeKind::Ptr)) &&
                               (left.is(TypeKind::Ptr) || left.is(TypeKind::Nil)) &&
                               (right.is(TypeKind::Ptr) || right.is(TypeKind::Nil)));
      if (!comparable) Fail(expr.pos, "cannot compare " + A(left) + " with " + A(right));
      return expr.type = Type::Of(TypeKind::Boolean);
    }
    const bool bothNumbers = left.numeric() && right.numeric();
    const bool integers = left.is(TypeKind::Integer) && right.is(TypeKind::Integer);
    switch (expr.op) {
      case Op::Add:
        if (bothNumbers) return expr.type = integers ? left : Type::Of(TypeKind::Double);
        if ((left.is(TypeKind::String) || HasConverter(left, TypeKind::String)) &&
            (right.is(TypeKind::String) || HasConverter(right, TypeKind::String)) &&
            (left.is(TypeKind::String) || right.is(TypeKind::String))) {
          expr.viaConverter = !left.is(TypeKind::String) || !right.is(TypeKind::String);
          return expr.type = Type::Of(TypeKind::String);
        }
        break;
      case Op::Subtract:
      case Op::Multiply:
        if (bothNumbers) return expr.type = integers ? left : Type::Of(TypeKind::Double);
        break;
      case Op::Divide:
      case Op::Power:
        if (bothNumbers) return expr.type = Type::Of(TypeKind::Double);
        break;
      case Op::IntegerDivide:
        if (bothNumbers) return expr.type = Type::Of(TypeKind::Integer);
        break;
      case Op::Modulo:
        if (bothNumbers) return expr.type = integers ? left : Type::Of(TypeKind::Double);
        break;
      default:
        break;
    }
    Fail(expr.pos, mismatch);
  }

  Program& program_;
  const Registry& registry_;
  std::vector<std::vector<Variable>> scopes_;
};

}  // namespace

void Bind(Program& program, const Registry& registry) { Binder(program, registry).Run(); }

}  // namespace plughost
