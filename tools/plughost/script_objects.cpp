// The objects of script classes as the interpreter runs them: made by New
// with their fields' defaults and initial values, their methods called
// through their class's method table, their events raised to the handler
// their class has, and their Destructor run when the last reference goes.
#include <algorithm>

#include "class_table.h"
#include "interpreter.h"
#include "text.h"

namespace plughost {

namespace {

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

namespace {

// The end of an object whose Destructor has run: its allocation stays while
// a ScriptWeak points at it.
void Release(ScriptObject* object) {
  if (object->weaks == 0) {
    delete object;
    return;
  }
  object->gone = true;
  std::vector<Value> fields = std::move(object->fields);
  std::vector<AddedHandler> handlers = std::move(object->handlers);
  xhost::ObjectRef base = std::move(object->base);
}

}  // namespace

template <>
void ScriptRef::Release(ScriptObject* object) {
  if (--object->refs > 0) return;
  if (object->dying) {
    object->run->Free(object);
  } else {
    object->run->Destroy(object);
  }
}

void Interpreter::Free(ScriptObject* object) {
  objects_.erase(object);
  Release(object);
}

// At the end of the run, objects that hold each other in a cycle (and so
// never reach a count of zero, as in Xojo) let go of their fields and
// handlers, so that each goes; their Destructors do not run.
void Interpreter::FreeCycles() {
  const std::vector<ScriptObject*> left(objects_.begin(), objects_.end());
  for (ScriptObject* object : left) {
    if (!objects_.count(object)) continue;  // gone with one freed before it
    ++object->refs;
    const ScriptRef hold(object);
    std::vector<Value>().swap(object->fields);
    std::vector<AddedHandler>().swap(object->handlers);
  }
}

ScriptWeak::ScriptWeak(const ScriptRef& object) : object_(object.get()) {
  if (object_) ++object_->weaks;
}

ScriptWeak::~ScriptWeak() {
  if (object_ && --object_->weaks == 0 && object_->gone) delete object_;
}

ScriptRef ScriptWeak::Lock() const {
  if (!object_ || object_->dying) return ScriptRef();
  ++object_->refs;
  return ScriptRef(object_);
}

// Runs the Destructor of the object whose last reference went, holding it
// for the time; an exception the Destructor raises goes no further, as the
// release that ran it may be anywhere, also in the middle of unwinding.
void Interpreter::Destroy(ScriptObject* object) {
  object->dying = true;
  const Function* destructor = object->cls->destructor;
  if (!destructor || closing_) {
    Free(object);
    return;
  }
  object->refs = 1;
  const Value self = ScriptRef(object);
  Value* const frame = frame_;
  const int depth = callDepth_;
  // The object may be a local of a method on its way out with a Return's
  // value, which its Destructor leaves as it was.
  Value returning = std::move(returnValue_);
  try {
    RunFunction(*destructor, &self, kNoArguments, nullptr, destructor->pos.line);
  } catch (...) {
    frame_ = frame;
    callDepth_ = depth;
  }
  returnValue_ = std::move(returning);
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
  return NewScriptObject(*expr.call().record, expr.call().script, expr.call().args, nullptr, expr.pos.line);
}

Value Interpreter::NewScriptObject(const ClassRecord& record, const Function* constructor,
                                   const std::vector<ExprPtr>& args, Value* given, int line) {
  auto* object = new ScriptObject{1, false, &record, this, {}, {}, 0, false, {}};
  objects_.insert(object);
  const Value self = ScriptRef(object);
  if (!record.outsideSuper.empty()) {
    object->base = host_.newInstance(record.outsideSuper);
    if (!object->base) throw RunError(line, "the host made no " + record.outsideSuper + " for a " + record.name());
  }
  object->fields.reserve(record.fields.size());
  for (const FieldSlot& field : record.fields) object->fields.push_back(Default(field.decl->type));
  for (const FieldSlot& field : record.fields)
    if (field.decl->init)
      object->fields[static_cast<size_t>(field.slot)] = Convert(Eval(*field.decl->init), field.decl->type, line);
  if (constructor) {
    RunFunction(*constructor, &self, args, given, line);
    returnValue_ = std::monostate{};
  } else if (object->base) {
    InitException(object->base.get(), args, line);
  }
  return self;
}

std::optional<Value> Interpreter::ConvertScriptObject(const ScriptRef& object, const Type& to, int line) {
  if (to.is(TypeKind::Variant)) return std::nullopt;
  if (to.is(TypeKind::Object))
    for (const ClassRecord* c = object->cls; c; c = c->super)
      if (EqualsNoCase(c->name(), to.cls.str()) || EqualsNoCase(to.cls.str(), "Object")) return std::nullopt;
  for (const MethodEntry* entry : object->cls->Methods("Operator_Convert")) {
    const Function& converter = *entry->method;
    if (!converter.returns || !converter.params.empty() || !converter.result.same(to)) continue;
    const Value self = object;
    RunFunction(converter, &self, kNoArguments, nullptr, line);
    return Result(converter);
  }
  return std::nullopt;
}

// RaiseEvent in a method: the handler of the running object's own class,
// or the result type's default when it has none.
Value Interpreter::RaiseScriptEvent(const Expr& expr) {
  const Value self = frame_[kMeSlot];
  const ScriptObject& object = *std::get<ScriptRef>(self).get();
  ScriptRef receiver;
  if (const Function* added = AddedHandlerOf(object, expr.slot, receiver)) {
    // AddHandler's method: the object first, then the event's arguments.
    std::vector<Value> given;
    given.reserve(expr.call().args.size() + 1);
    given.push_back(self);
    for (const ExprPtr& arg : expr.call().args) given.push_back(Eval(*arg));
    const Value me = std::move(receiver);
    RunFunction(*added, added->selfSlot >= 0 ? &me : nullptr, kNoArguments, given.data(), expr.pos.line);
    return Result(*added);
  }
  const Function* handler = object.cls->handlers[static_cast<size_t>(expr.slot)];
  if (!handler) return expr.type.is(TypeKind::Void) ? Value{} : Default(expr.type);
  RunFunction(*handler, &self, expr.call().args, nullptr, expr.pos.line);
  return Result(*handler);
}

// The method AddHandler gave the event and its receiver; nil when none was
// given, or when a WeakAddressOf's object has gone (the class's own
// handler, if any, runs then).
const Function* Interpreter::AddedHandlerOf(const ScriptObject& object, int event, ScriptRef& receiver) const {
  for (const AddedHandler& added : object.handlers) {
    if (added.event != event) continue;
    if (added.method->selfSlot < 0) return added.method;
    receiver = added.weak ? added.weakReceiver.Lock() : added.receiver;
    return receiver.get() ? added.method : nullptr;
  }
  return nullptr;
}

// AddHandler and RemoveHandler. An event takes one added handler at a
// time; removing one that was not added is an error, as in Xojo.
void Interpreter::ExecHandler(const Stmt& statement) {
  const int line = statement.pos.line;
  const Expr& address = *statement.value;
  const Value target = Eval(*statement.target->left);
  const ScriptRef* object = std::get_if<ScriptRef>(&target);
  if (!object || !object->get()) RaiseNew("NilObjectException", "the object whose event is handled is Nil", line);
  ScriptRef receiver;
  if (address.onMe) {
    receiver = std::get<ScriptRef>(frame_[kMeSlot]);
  } else if (address.call().receiver) {
    const Value of = Eval(*address.call().receiver);
    if (!std::holds_alternative<ScriptRef>(of) || !std::get<ScriptRef>(of).get())
      RaiseNew("NilObjectException", "the object whose method handles the event is Nil", line);
    receiver = std::get<ScriptRef>(of);
  }
  std::vector<AddedHandler>& handlers = (*object)->handlers;
  const auto same = std::find_if(handlers.begin(), handlers.end(), [&](const AddedHandler& h) { return h.event == address.slot; });
  const std::string& event = statement.target->text.str();
  if (statement.kind == StmtKind::AddHandler) {
    if (same != handlers.end()) RaiseNew("RuntimeException", "the event " + event + " already has a handler", line);
    AddedHandler added{address.slot, address.call().script, {}, {}, address.boolean};
    if (added.weak)
      added.weakReceiver = ScriptWeak(receiver);
    else
      added.receiver = receiver;
    handlers.push_back(std::move(added));
    return;
  }
  const bool found = same != handlers.end() && same->method == address.call().script &&
                     (same->weak ? same->weakReceiver.get() : same->receiver.get()) == receiver.get();
  if (!found) RaiseNew("RuntimeException", "the event " + event + " has no such handler to remove", line);
  const AddedHandler removed = std::move(*same);
  handlers.erase(same);
}

// Each class's constants and shared properties, before the top level runs.
void Interpreter::InitializeClasses() {
  for (const VarItem* constant : program_.classConstants)
    globals_[static_cast<size_t>(constant->slot)] = Convert(Eval(*constant->init), constant->type, constant->pos.line);
  for (const PropertyDecl* shared : program_.sharedProperties)
    globals_[static_cast<size_t>(shared->slot)] =
        shared->init ? Convert(Eval(*shared->init), shared->type, shared->pos.line) : Default(shared->type);
  if (program_.app)
    globals_[static_cast<size_t>(program_.appSlot)] = NewScriptObject(
        *program_.app, program_.appConstructor, kNoArguments, nullptr, program_.app->decl->pos.line);
}

}  // namespace plughost
