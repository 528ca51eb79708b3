// The objects of script classes as the interpreter runs them: made by New
// with their fields' defaults and initial values, their methods called
// through their class's method table, their events raised to the handler
// their class has, and their Destructor run when the last reference goes.
#include "class_table.h"
#include "interpreter.h"
#include "text.h"

namespace plughost {

namespace {

// Me is the first slot of an instance method's frame (the binder declares it first).
constexpr int kMeSlot = 0;

const std::vector<ExprPtr> kNoArguments;

// The method of an object's class that implements an interface's: the
// class table's entry of the same name and parameter types.
const Function& Implementation(const ClassRecord& cls, const Function& signature) {
  const std::string wanted = SignatureOf(signature);
  for (const MethodEntry& entry : cls.table)
    if (EqualsNoCase(entry.method->name, signature.name) && SignatureOf(*entry.method) == wanted) return *entry.method;
  return signature;  // the class table checks every interface's methods are there
}

}  // namespace

template <>
void ScriptRef::Release(ScriptObject* object) {
  if (--object->refs > 0) return;
  if (object->dying) {
    delete object;
  } else {
    object->run->Destroy(object);
  }
}

// Runs the Destructor of the object whose last reference went, holding it
// for the time; an exception the Destructor raises goes no further, as the
// release that ran it may be anywhere, also in the middle of unwinding.
void Interpreter::Destroy(ScriptObject* object) {
  object->dying = true;
  const Function* destructor = object->cls->destructor;
  if (!destructor) {
    delete object;
    return;
  }
  object->refs = 1;
  const Value self = ScriptRef(object);
  Value* const frame = frame_;
  const int depth = callDepth_;
  try {
    RunFunction(*destructor, &self, kNoArguments, nullptr, destructor->pos.line);
  } catch (...) {
    frame_ = frame;
    callDepth_ = depth;
  }
  returnValue_ = std::monostate{};
}

const Value& Interpreter::SelfOf(const Expr& expr, Value& holder) {
  if (expr.onMe) return frame_[kMeSlot];
  holder = Eval(*expr.call().receiver);
  if (!std::holds_alternative<ScriptRef>(holder))
    RaiseNew("NilObjectException", "the object is Nil", expr.pos.line);
  return holder;
}

Value& Interpreter::FieldOf(const Expr& expr, Value& holder) {
  return std::get<ScriptRef>(SelfOf(expr, holder))->fields[static_cast<size_t>(expr.slot)];
}

// A method of a script class: the entry of the object's own class in the
// method table, or the one method the binder chose (a shared method, a
// constructor, Super.M, an accessor).
Value Interpreter::CallScriptMethod(const Expr& expr) {
  const Function* function = expr.call().script;
  Value holder;
  const Value* self = nullptr;
  if (function->selfSlot >= 0 || function->role == MethodRole::Signature) {
    self = &SelfOf(expr, holder);
    const ClassRecord& cls = *std::get<ScriptRef>(*self)->cls;
    if (function->role == MethodRole::Signature) {
      function = &Implementation(cls, *function);
    } else if (expr.slot >= 0) {
      function = cls.table[static_cast<size_t>(expr.slot)].method;
    }
  }
  RunFunction(*function, self, expr.call().args, nullptr, expr.pos.line);
  return Result(*function);
}

Value Interpreter::NewScriptObject(const Expr& expr) {
  const ClassRecord& record = *expr.call().record;
  const int line = expr.pos.line;
  auto* object = new ScriptObject{1, false, &record, this, {}};
  const Value self = ScriptRef(object);
  object->fields.reserve(record.fields.size());
  for (const FieldSlot& field : record.fields) object->fields.push_back(Default(field.decl->type));
  for (const FieldSlot& field : record.fields)
    if (field.decl->init)
      object->fields[static_cast<size_t>(field.slot)] = Convert(Eval(*field.decl->init), field.decl->type, line);
  if (const Function* constructor = expr.call().script) {
    RunFunction(*constructor, &self, expr.call().args, nullptr, line);
    returnValue_ = std::monostate{};
  }
  return self;
}

// RaiseEvent in a method: the handler of the running object's own class,
// or the result type's default when it has none.
Value Interpreter::RaiseScriptEvent(const Expr& expr) {
  const Value self = frame_[kMeSlot];
  const Function* handler = std::get<ScriptRef>(self)->cls->handlers[static_cast<size_t>(expr.slot)];
  if (!handler) return expr.type.is(TypeKind::Void) ? Value{} : Default(expr.type);
  RunFunction(*handler, &self, expr.call().args, nullptr, expr.pos.line);
  return Result(*handler);
}

// Each class's constants and shared properties, before the top level runs.
void Interpreter::InitializeClasses() {
  for (const VarItem* constant : program_.classConstants)
    globals_[static_cast<size_t>(constant->slot)] = Convert(Eval(*constant->init), constant->type, constant->pos.line);
  for (const PropertyDecl* shared : program_.sharedProperties)
    globals_[static_cast<size_t>(shared->slot)] =
        shared->init ? Convert(Eval(*shared->init), shared->type, shared->pos.line) : Default(shared->type);
}

}  // namespace plughost
