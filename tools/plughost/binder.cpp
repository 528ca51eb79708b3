/*
 * Binds a parsed script: each name, type, operator and call in the tree is resolved in place, so
 * that its node ends up with a target, a slot or method, and a type. Run sets the order: class
 * table, signatures, constants and the App object first, then class values, the top level, the
 * methods and the classes' methods, so that bodies can use what is declared further down.
 * Expressions go through BindValue and BindExpr, which hand names, members, calls and operators to
 * their own methods and end in the choice of an overload or a conversion. Scopes, slot lists, the
 * running method and its class are kept as shared state that each step sets before binding a body.
 * The first error is thrown as a ScriptError and ends the binding.
 */
#include "binder.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

#include "builtins.h"
#include "class_table.h"
#include "operators.h"
#include "text.h"

namespace plughost {

namespace {
// The class of test groups, which Assert.Group gives, and the framework's
// class of a group's Assert object.
constexpr const char* kTestGroupName = "TestGroup";
constexpr const char* kAssertName = "Assert";

// Both conditions count: a class of the script's own that happens to be called Assert is not a
// library class, so its members are bound like those of any other script class.
bool IsAssertClass(const ClassRecord& record) {
  return record.decl->library && EqualsNoCase(record.name(), kAssertName);
}
}  // namespace

namespace {

// Used only to suggest a spelling when BindType meets an unknown type. ScalarType decides which
// names really are types, so a name added here alone is suggested but not accepted.
constexpr const char* kScalarTypes[] = {"Integer", "Double", "Single", "Boolean",  "String", "Ptr",    "Color",
                                        "Currency", "Variant", "Auto", "Object",   "Int8",   "Int16",  "Int32",
                                        "Int64",   "UInt8",  "UInt16", "UInt32",   "UInt64", "UInteger", "Byte", "Short"};

// Only the Function form reserves a name: a builtin that exists just as a method of strings or
// arrays leaves the name free for a method of the script.
bool IsBuiltinFunction(std::string_view name) { return !BuiltinsNamed(name, Form::Function).empty(); }

// A params string has one letter for each parameter, and a ? after a letter marks that parameter
// as optional. This counts the letters without one: "ss?i?" gives 1, "si" gives 2. Looking at p[1]
// on the last letter reads the terminating zero, which is no ?.
size_t Required(const char* params) {
  size_t n = 0;
  for (const char* p = params; *p; ++p)
    if (p[1] != '?' && *p != '?') ++n;
  return n;
}

// Counts the letters whether optional or not, so "ss?i?" gives 3. With Required it bounds how many
// values an overload can be given, here from 1 to 3.
size_t Total(const char* params) {
  size_t n = 0;
  for (const char* p = params; *p; ++p)
    if (*p != '?') ++n;
  return n;
}

// Where an expression begins, for messages about the whole of it.
Pos Start(const Expr& expr) {
  // Follows the left operand down to the first token: for a.b + c the Binary leads to the Member
  // a.b and that to the Name a, whose position is the answer. A Call made by ConvertedTo has no
  // left and answers with its own position, which was copied from its operand.
  if ((expr.kind == ExprKind::Member || expr.kind == ExprKind::Call || expr.kind == ExprKind::Binary) &&
      expr.left)
    return Start(*expr.left);
  return expr.pos;
}

// The type's name with its article for messages, as in "an Integer" or "a String". Nil and Void
// stand without one.
std::string A(const Type& type) {
  const std::string name = type.name();
  if (type.is(TypeKind::Nil) || type.is(TypeKind::Void)) return name;
  return (std::string_view("AEIOU").find(name[0]) != std::string_view::npos ? "an " : "a ") + name;
}

// One Binder serves one program: its tables start empty and Run takes them through a single pass.
class Binder {
 public:
  Binder(Program& program, const Registry& registry) : program_(program), registry_(registry) {}

  void Run() {
    if (!program_.classes.empty()) {
      program_.classTable = std::make_shared<const ClassTable>(BuildClassTable(program_, [&](std::string_view name) {
        // Gives the registry's own spelling of a class the script names in any letter case, or an
        // empty string when the registry has no such class.
        const ClassInfo* cls = registry_.findClass(name);
        return cls ? cls->name : std::string();
      }));
      classes_ = program_.classTable.get();
      for (const auto& record : classes_->records()) OutsideSuper(*record);
    }
    // Signatures are bound before any body, since a body may call a method declared after it and
    // needs the parameter and result types to check the call.
    for (auto& function : program_.functions) Signature(*function);
    ClassSignatures();
    AppClass();
    // From here Declare puts its slots in the program's list; BindFunction switches to a method's
    // own list and back again.
    slotTypes_ = &program_.slotTypes;
    inMain_ = true;
    // The top level's own scope stays open while the methods are bound:
    // its variables are the script's globals, visible in every method.
    OpenScope();
    // Must come before any statement is bound, because ClassMember copies a shared property's slot
    // into the node that names it. No variable of the top level is declared yet, so an initial
    // value cannot name one.
    ClassValues();
    BindStatements(program_.main);
    // The methods come after the whole top level, so each sees every global still in scope there,
    // including those declared further down than the method. Variables of the top level's inner
    // blocks are already gone. With inMain_ off, what the methods declare is local.
    inMain_ = false;
    for (auto& function : program_.functions) BindFunction(*function);
    ClassMethods();
    CloseScope(&program_.main);
    // Read last, since class values, statics and the blocks of the top level have all been adding
    // global slots up to here.
    program_.slotCount = static_cast<int>(program_.slotTypes.size());
  }

 private:
  struct Variable {
    // A global's is held in the program's texts, which outlive the tree's
    // statements; a local's is its declaration's, which outlives its scope.
    Text name;
    int slot;
    Type type;
    Pos pos;
    // The number of open scopes when the variable was declared. A declaration of the same name at
    // the same depth is a duplicate; at a smaller depth it is merely hidden.
    uint32_t depth;
    int shadows;  // the declaration of the same name this one hides, or -1
    bool global;
    // Set for a ByRef parameter and copied to each Name node that reads or writes the variable.
    bool aliased;
    bool constant;
    bool kept = false;  // a Static, whose slot no block lets go
  };

  // Ends the binding at the first error. Since it does not return, a method with a result may end
  // in a call of it.
  [[noreturn]] static void Fail(Pos pos, const std::string& message) { throw ScriptError(pos, message); }

  // --- Scopes. Every name maps to its innermost declaration, which names
  // the one it hides, so a lookup costs the same however many variables the
  // script declares, and a script's globals take one Variable and a slot or
  // two of a flat table each.

  void OpenScope() { scopes_.push_back(declared_.size()); }

  // A null block is passed for scopes that hold a method's parameters, a loop variable or a caught
  // exception: their names go out of sight, but their slots are put on no block's list.
  void CloseScope(Block* block) {
    // In the order they were declared: the order the block lets them go.
    for (size_t i = scopes_.back(); i < declared_.size(); ++i) {
      // Either the name goes back to the declaration it was hiding, or its entry is emptied. Two
      // variables of one scope cannot share a name, so the order of the loop does not matter to
      // the table.
      const Variable& v = declared_[i];
      if (block && !v.kept) block->slots.push_back(v.slot);
      const size_t place = Place(v.name);
      if (v.shadows < 0) {
        Unplace(place);
      } else {
        names_[place] = v.shadows;
      }
    }
    // Dropped only after the loop, because Place and Unplace compare names by reading declared_
    // through the indices in the table.
    declared_.resize(scopes_.back());
    scopes_.pop_back();
  }

  // names_ is open addressing over declared_: each entry is the index of a
  // name's innermost declaration, -1 for none, and a name's entry is the
  // first from its hash on that is empty or holds it.
  size_t Home(std::string_view name) const { return NoCaseHash{}(name) & (names_.size() - 1); }

  // Ends at the name's entry or at the first empty one. MakeRoom keeps at least half of the
  // entries empty, so there is one to stop at. The table must not be of length zero: Declare makes
  // room first and Lookup tests for it.
  size_t Place(std::string_view name) const {
    for (size_t i = Home(name);; i = (i + 1) & (names_.size() - 1))
      if (names_[i] < 0 || EqualsNoCase(declared_[static_cast<size_t>(names_[i])].name.str(), name)) return i;
  }

  // Empties an entry and moves up the ones after it that would no longer be
  // found past the gap.
  void Unplace(size_t gap) {
    const size_t mask = names_.size() - 1;
    names_[gap] = -1;
    --namesUsed_;
    // An empty entry ends the run of neighbours: a probe that passed over the gap would have
    // stopped there, so nothing beyond it needs to move. Each move opens a new gap, and the scan
    // goes on from there.
    for (size_t i = (gap + 1) & mask; names_[i] >= 0; i = (i + 1) & mask) {
      // With the gap at 2, an entry at 3 whose home is 2 moves down, while one whose home is 3
      // stays. The second half of the test is for a run that wraps round: in a table of 64 with
      // the gap at 63, an entry at 0 with home 63 moves, and one with home 0 stays.
      const size_t home = Home(declared_[static_cast<size_t>(names_[i])].name.str());
      // Found from home only through the gap: it moves into it.
      const bool pastGap = gap <= i ? home <= gap || home > i : home <= gap && home > i;
      if (pastGap) {
        names_[gap] = names_[i];
        names_[i] = -1;
        gap = i;
      }
    }
  }

  // Twice as many entries once half are used.
  void MakeRoom() {
    // The first declaration makes 64 entries. The 33rd distinct name gives 2 * 33 = 66, more than
    // 64, and the table grows to 128. A declaration that hides another uses the same entry, so it
    // does not count towards this.
    if (2 * (namesUsed_ + 1) <= names_.size()) return;
    // The new table is in place before the names are entered again, so Place probes the new
    // length. Doubling keeps the length a power of two, on which the masks in Home, Place and
    // Unplace rely.
    std::vector<int> old = std::exchange(names_, std::vector<int>(names_.empty() ? 64 : 2 * names_.size(), -1));
    for (int index : old)
      if (index >= 0) names_[Place(declared_[static_cast<size_t>(index)].name.str())] = index;
  }

  // The scope is closed with the block itself, which collects the slots of the variables declared
  // directly in it. Those of inner blocks were collected by the inner blocks.
  void BindBlock(Block& block) {
    OpenScope();
    BindStatements(block);
    CloseScope(&block);
  }

  void BindStatements(Block& block) {
    for (StmtPtr& statement : block.statements) BindStatement(*statement);
  }

  const Variable& Declare(const std::string& name, Pos pos, const Type& type, bool aliased = false,
                          bool constant = false) {
    // Comes before Place, since growing the table would make a place found earlier meaningless.
    MakeRoom();
    const size_t place = Place(name);
    const int shadows = names_[place];
    const auto depth = static_cast<uint32_t>(scopes_.size());
    // Letter case does not tell names apart, so Count and count in one scope clash, while an inner
    // block may declare count again and hides the outer one until it closes.
    if (shadows >= 0 && declared_[static_cast<size_t>(shadows)].depth == depth)
      Fail(pos, name + " is already declared at line " + std::to_string(declared_[static_cast<size_t>(shadows)].pos.line));
    if (shadows < 0) ++namesUsed_;
    // Slots are handed out in order and not used again: two sibling blocks that each declare i get
    // two slots, so a slot has one type for good.
    const int slot = static_cast<int>(slotTypes_->size());
    slotTypes_->push_back(type);
    names_[place] = static_cast<int>(declared_.size());
    // A local keeps the address of name, so the string passed in must live as long as the variable
    // is in scope. Callers pass strings held by the tree, and the method's Me is a static string
    // for the same reason. A temporary would leave the table comparing against freed memory.
    const Text held = inMain_ ? program_.Hold(name) : Text(&name);
    return declared_.emplace_back(Variable{held, slot, type, pos, depth, shadows, inMain_, aliased, constant});
  }

  // A method's Static: its name is the method's, its slot a global one that
  // outlives each call.
  int DeclareKept(const std::string& name, Pos pos, const Type& type) {
    // Declare is made to act as if at the top level for one call, which gives a global slot and a
    // name held by the program. The scope stays the method's, so the name still goes out of sight
    // with the block it was declared in.
    std::vector<Type>* own = slotTypes_;
    const bool wasMain = inMain_;
    slotTypes_ = &program_.slotTypes;
    inMain_ = true;
    const int slot = Declare(name, pos, type).slot;
    // Declare has just added this entry at the end. The mark keeps CloseScope from listing the
    // slot among those the block lets go, which would lose the value between calls.
    declared_.back().kept = true;
    slotTypes_ = own;
    inMain_ = wasMain;
    return slot;
  }

  const Variable* Lookup(std::string_view name) const {
    // Before the first declaration the table has no entries, and Place needs at least one empty
    // one. The pointer returned stays good until the variable's scope closes.
    if (names_.empty()) return nullptr;
    const int index = names_[Place(name)];
    return index < 0 ? nullptr : &declared_[static_cast<size_t>(index)];
  }

  // Gives the first method of that name in the order of declaration; Signature depends on this to
  // notice a second one.
  const Function* FunctionNamed(std::string_view name) const {
    for (const auto& f : program_.functions)
      if (EqualsNoCase(f->name, name)) return f.get();
    return nullptr;
  }

  int FunctionIndex(const Function* f) const {
    for (size_t i = 0; i < program_.functions.size(); ++i)
      if (program_.functions[i].get() == f) return static_cast<int>(i);
    return -1;
  }

  // Gathered only to suggest a spelling once a name has already failed. It takes in variables,
  // builtins, methods of the script and the registry's names, but no members of the script's
  // classes.
  std::vector<std::string> VisibleNames() const {
    std::vector<std::string> names;
    for (int index : names_)
      if (index >= 0) names.push_back(declared_[static_cast<size_t>(index)].name);
    for (const BuiltinRow& b : Builtins())
      if (b.form == Form::Function) names.push_back(b.name);
    for (const auto& f : program_.functions) names.push_back(f->name);
    for (const std::string& n : registry_.globalNames()) names.push_back(n);
    for (const std::string& n : registry_.classNames()) names.push_back(n);
    for (const std::string& n : registry_.moduleNames()) names.push_back(n);
    return names;
  }

  // A protected member of a module is not reached by its bare name, so before giving up this looks
  // for one and tells the writer to put the module's name in front. A public one would have been
  // found by GlobalModule.
  [[noreturn]] void UnknownName(const Expr& name) const {
    if (classes_)
      for (const auto& record : classes_->records())
        if (record->decl->isModule && ModuleMemberScope(*record, name.text) == Scope::Protected)
          Fail(name.pos, name.text + " is a member of the module " + record->name() + ": write " + record->name() + "." +
                             name.text);
    Fail(name.pos, "unknown name " + name.text + DidYouMean(name.text, VisibleNames()));
  }

  Type BindType(const std::string& name, Pos pos) const {
    const Type scalar = ScalarType(name);
    // ScalarType answers Void for a name that is no scalar type. The order of what follows decides
    // who wins a shared name: a class of the script comes before Dictionary and before a class of
    // the registry.
    if (!scalar.is(TypeKind::Void)) return scalar;
    if (EqualsNoCase(name, "Object")) return Type::Class("Object");
    if (const ClassRecord* record = ScriptClass(name)) {
      if (record->decl->isModule) Fail(pos, record->name() + " is a module, not a type");
      // The name is taken from the record, not from the source text, so the type carries the
      // declared spelling whatever letter case the script used.
      return Type::Class(record->name());
    }
    if (EqualsNoCase(name, "Dictionary")) return Type::Class("Dictionary");
    if (const ClassInfo* cls = registry_.findClass(name)) return Type::Class(cls->name);
    std::vector<std::string> names(std::begin(kScalarTypes), std::end(kScalarTypes));
    for (const std::string& n : registry_.classNames()) names.push_back(n);
    Fail(pos, "unknown type " + name + DidYouMean(name, names));
  }

  Type BindType(const std::string& name, Pos pos, bool isArray) const {
    // The name is that of the element when isArray is set: v() As Integer is an array of Integer.
    const Type t = BindType(name, pos);
    return isArray ? Type::ArrayOf(t) : t;
  }

  // --- Conversions.

  // Whether a value of type from can be stored where to is declared.
  bool Assignable(const Type& to, const Type& from) const {
    // The third way needs a change to the tree: when it is the one that applies, MakeObject has to
    // wrap the value as well. CheckAssignable does both; code that only tests here, as
    // TakesArguments does, leaves the wrapping to CheckScriptArguments.
    return PlainAssignable(to, from) || ScriptConverter(from, to) || ScriptMaker(to, from);
  }

  // The same without a script class's Operator_Convert.
  bool PlainAssignable(const Type& to, const Type& from) const {
    // A Variant's value is converted where it is stored, and anything goes into one.
    if ((from.is(TypeKind::Variant) || to.is(TypeKind::Variant)) && !to.is(TypeKind::Void) && !from.is(TypeKind::Void))
      return true;
    switch (to.kind) {
      case TypeKind::Integer:
      case TypeKind::Double:
        // Numbers go into each other without a cast, so a Double is accepted where an Integer is
        // declared and the other way round.
        return from.numeric() || from.is(TypeKind::Currency);
      case TypeKind::Currency:
        return from.numeric() || from.is(TypeKind::Currency);
      case TypeKind::Color:
        return from.is(TypeKind::Color);
      case TypeKind::Boolean:
        return from.is(TypeKind::Boolean);
      case TypeKind::String:
        return from.is(TypeKind::String) || HasConverter(from, TypeKind::String);
      case TypeKind::Ptr:
        // A Ptr also takes Nil and a MemoryBlock, but no other object.
        return from.is(TypeKind::Ptr) || from.is(TypeKind::Nil) ||
               (from.object() && registry_.derivesFrom(from.cls, "MemoryBlock"));
      case TypeKind::Object: {
        if (from.is(TypeKind::Nil)) return true;
        if (from.is(TypeKind::String)) return registry_.derivesFrom(to.cls, "MemoryBlock");  // its bytes
        if (!from.object()) return false;
        const ClassRecord* target = ScriptClass(to.cls.str());
        // A Dictionary goes only into a Dictionary or an Object. Deciding it here keeps the name
        // away from the class table and the registry below.
        if (EqualsNoCase(from.cls, "Dictionary") || EqualsNoCase(to.cls, "Dictionary"))
          return EqualsNoCase(from.cls, to.cls) || EqualsNoCase(to.cls, "Object");
        // An object of a script class fits Object, its own class and those it inherits, and, if
        // its chain ends in a class of the host, that class and its ancestors. So a script class
        // that inherits RuntimeException can be stored in a RuntimeException variable.
        if (const ClassRecord* source = ScriptClass(from.cls.str()))
          return EqualsNoCase(to.cls, "Object") || (target && source->IsA(*target)) ||
                 (!target && !source->outsideSuper.empty() && registry_.derivesFrom(source->outsideSuper, to.cls));
        // An object of a class of the registry does not fit a variable of a script class: with a
        // target found, the answer is no.
        return !target && registry_.derivesFrom(from.cls, to.cls);
      }
      case TypeKind::Array:
        // Elements are not converted one by one, so their types must be the same: an array of
        // Integer is refused where an array of Double is declared.
        return from.is(TypeKind::Nil) || (from.is(TypeKind::Array) && to.element->same(*from.element));
      case TypeKind::Void:
      case TypeKind::Nil:
      case TypeKind::Variant:
        break;
    }
    return false;
  }

  // A script class's Operator_Convert Function giving exactly to.
  const Function* ScriptConverter(const Type& from, const Type& to) const {
    // A Variant needs no converter, since PlainAssignable lets any value with a type into one.
    if (!from.object() || to.is(TypeKind::Variant)) return nullptr;
    const ClassRecord* source = ScriptClass(from.cls.str());
    if (!source) return nullptr;
    for (const MethodEntry* entry : source->Methods("Operator_Convert"))
      if (entry->method->returns && entry->method->params.empty() && entry->method->result.same(to))
        return entry->method;
    return nullptr;
  }

  // A script class's Operator_Convert Sub that makes one of its objects
  // from a value of type from: the one taking exactly that type, else one
  // whose parameter takes it.
  const Function* ScriptMaker(const Type& to, const Type& from) const {
    // Interfaces are left out because the result has to be a new object of the target class.
    const ClassRecord* target = ScriptClassOf(to);
    if (!target || target->isInterface() || from.is(TypeKind::Void)) return nullptr;
    const Function* near = nullptr;
    for (const MethodEntry* entry : target->Methods("Operator_Convert")) {
      const Function& maker = *entry->method;
      // Only an instance Sub with one parameter can fill a new object from a value. A ByRef
      // parameter is passed over, as the value need not be a variable.
      if (maker.returns || maker.shared || maker.params.size() != 1 || maker.params[0].byRef) continue;
      if (maker.params[0].type.same(from)) return &maker;
      // Tests with PlainAssignable and not Assignable, so a conversion does not lead to another
      // one and two classes that convert from each other cannot recurse. The first parameter that
      // takes the value is kept while the search for an exact one goes on.
      if (!near && PlainAssignable(maker.params[0].type, from)) near = &maker;
    }
    return near;
  }

  // A value stored where a script class is expected that only the class's
  // Operator_Convert Sub takes: a new object of the class, the Sub run
  // with the value, as New runs a constructor.
  void MakeObject(const Type& to, ExprPtr& value) {
    // Leaves the value alone when it fits directly or its own class converts it, in the same order
    // as Assignable, so it can be called on any value that has passed the check.
    if (PlainAssignable(to, value->type) || ScriptConverter(value->type, to)) return;
    const Function* maker = ScriptMaker(to, value->type);
    if (!maker) return;
    // For a class Money with Sub Operator_Convert(n As Integer), the 5 in Var m As Money = 5
    // becomes the argument of a New node of type Money whose script is that Sub. The node takes
    // the value's position, so messages still point at the 5.
    auto node = program_.NewExpr(ExprKind::New, value->pos);
    node->target = Target::NewScript;
    node->call().record = ScriptClassOf(to);
    node->call().script = maker;
    node->type = to;
    // One more than the value's height, held at 255: adding one to 255 would otherwise wrap to 0
    // in the byte.
    node->height = static_cast<uint8_t>(std::min(255, value->height + 1));
    // The value is moved last, after its position, type and height have been read, and the new
    // node then takes its place in the tree.
    node->call().args.push_back(std::move(value));
    value = std::move(node);
  }

  // Asks the registry's classes. Conversions written in the script are found by ScriptConverter
  // instead.
  bool HasConverter(const Type& type, TypeKind to) const {
    if (!type.object()) return false;
    const ClassInfo* cls = registry_.findClass(type.cls);
    return cls && registry_.converter(*cls, to);
  }

  // The pointer is taken by reference because the node may be replaced by a New node around it.
  // The old node lives on as that node's argument, so references to it stay good. A failure reads,
  // for example, "type mismatch: count is an Integer, given a String".
  void CheckAssignable(const Type& to, ExprPtr& value, const std::string& what) {
    if (!Assignable(to, value->type))
      Fail(Start(*value), "type mismatch: " + what + " is " + A(to) + ", given " + A(value->type));
    MakeObject(to, value);
  }

  // --- Methods of the script.

  void Signature(Function& function) {
    // Methods outside classes have no overloads. With two named Go at 0 and 3, FunctionNamed gives
    // the one at 0 for both, so the indices differ when the second is checked and it is refused.
    if (IsBuiltinFunction(function.name) || FunctionIndex(FunctionNamed(function.name)) !=
                                                FunctionIndex(&function))
      Fail(function.pos, function.name + " is already a method");
    Parameters(function);
  }

  // The types of a method's parameters and result, and its defaults.
  void Parameters(Function& function) {
    // Once a parameter can be left out, each one after it must be too. TakesArguments relies on
    // this when it judges a short call by the first parameter without an argument.
    bool optional = false;
    for (Parameter& p : function.params) {
      if (p.paramArray) {
        if (&p != &function.params.back()) Fail(p.pos, "a ParamArray parameter comes last");
        // "ParamArray v As T" and "ParamArray v() As T" both take the values as an array of T.
        if (p.byRef || p.defaultValue || p.optional)
          Fail(p.pos, "a ParamArray parameter takes no ByRef, Optional or default: its values arrive as an array");
        // The type becomes an array of the one written, and the checks of a call compare each
        // extra argument with its element type.
        p.isArray = true;
      }
      p.type = BindType(p.typeName, p.typePos, p.isArray);
      if (p.defaultValue) {
        // Bound while no parameter is declared, so a default cannot refer to another parameter of
        // the method.
        BindValue(*p.defaultValue);
        CheckAssignable(p.type, p.defaultValue, "the default of " + p.name);
        if (p.byRef) Fail(p.pos, "a ByRef parameter has no default");
      }
      if (p.defaultValue || p.optional) {
        optional = true;
      } else if (optional) {
        Fail(p.pos, p.name + " follows an optional parameter, so it needs a default too");
      }
    }
    // A Sub keeps its result type untouched, so returns has to be asked before result is read.
    if (function.returns) function.result = BindType(function.resultName, function.resultPos, function.resultArray);
  }

  void BindFunction(Function& function, const ClassRecord* of = nullptr) {
    // From here slots are counted in the method's own list. An instance method with parameters a
    // and b gets Me in 0, a in 1, b in 2, and its locals from 3 on.
    slotTypes_ = &function.slotTypes;
    current_ = &function;
    methodClass_ = of;
    loops_.clear();
    OpenScope();
    // An instance method's object is its first slot, Me (Self too).
    static const std::string kMe = "Me";
    if (of && !function.shared) function.selfSlot = Declare(kMe, function.pos, Type::Class(of->name())).slot;
    // The parameters have a scope of their own around the body's, so a variable of the body may
    // hide a parameter instead of clashing with it. ByRef ones are declared as aliased.
    for (Parameter& p : function.params) p.slot = Declare(p.name, p.pos, p.type, p.byRef).slot;
    BindBlock(function.body);
    // Closed without a block: Me and the parameters are not among the slots the body lets go.
    CloseScope(nullptr);
    // Counts each slot declared anywhere in the method, inner blocks included, since no slot is
    // used twice. Statics are not among them: theirs are in the program's list.
    function.frameSize = static_cast<int>(function.slotTypes.size());
    current_ = nullptr;
    methodClass_ = nullptr;
    slotTypes_ = &program_.slotTypes;
  }

  // --- Script classes.

  // A class whose chain ends in one the host registered inherits one of the
  // host's exception classes; its objects carry that exception. No other
  // class of the host or the plug-in can be a script class's superclass.
  void OutsideSuper(const ClassRecord& record) const {
    // Checked once, on the class that names the host's class itself; a class with a script
    // superclass is covered by the check of that superclass.
    if (record.outsideSuper.empty() || record.super) return;
    const ClassInfo* cls = registry_.findClass(record.outsideSuper);
    if (!cls->builtin || !registry_.derivesFrom(cls->name, "RuntimeException"))
      Fail(record.decl->superPos,
           "plughost does not run a script class that inherits from " + record.outsideSuper + " yet");
    // The host's exceptions have no events, so a handler written in such a class has nothing to
    // handle.
    for (const auto& method : record.decl->methods)
      if (method->role == MethodRole::Handler)
        Fail(method->pos, "no superclass of " + record.name() + " defines an event " + method->name);
  }

  // A class App of the program's own has one object, as in a Xojo
  // project, made before the top level runs, in a global slot.
  void AppClass() {
    const ClassRecord* record = ScriptClass("App");
    if (!record || record->decl->library || record->isInterface() || record->decl->isModule) return;
    // No class is being bound here, so Reachable lets through public constructors only and reports
    // any other as private or protected.
    const std::vector<const MethodEntry*> constructors = Reachable(record->Methods("Constructor"), record->decl->pos);
    if (!constructors.empty()) {
      // Stands in for a New expression to give messages a position. With no arguments passed, the
      // constructor chosen is one that can be called without any.
      Expr made(ExprKind::New, record->decl->pos);
      program_.appConstructor = ChooseScript(made, constructors, {}, record->name() + ".Constructor").method;
    }
    // Set before any body is bound: AppObject tells by it whether the word App means this object.
    program_.app = record;
    program_.appSlot = NewGlobalSlot(Type::Class(record->name()));
  }

  // App names that object.
  bool AppObject(Expr& name) {
    // Turns the name into a read of a global variable. BindName tries variables and members of the
    // running class first, so either of those named App wins over the object.
    const ClassRecord* record = program_.app;
    if (!record || !EqualsNoCase(name.text, "App")) return false;
    name.target = Target::Variable;
    name.slot = program_.appSlot;
    name.global = true;
    name.aliased = false;
    name.type = Type::Class(record->name());
    return true;
  }

  // Whether a type's objects can be raised and caught: the host's and the
  // plug-in's exceptions, and the script's classes that inherit one.
  bool IsException(const Type& type) const {
    if (!type.object() || EqualsNoCase(type.cls, "Object")) return false;
    // A non-empty outsideSuper is enough, because OutsideSuper has already refused chains that end
    // in anything but a RuntimeException.
    if (const ClassRecord* record = ScriptClass(type.cls.str())) return !record->outsideSuper.empty();
    return registry_.derivesFrom(type.cls, "RuntimeException");
  }

  // Gives null when the program has no classes, so callers need no test of their own.
  const ClassRecord* ScriptClass(std::string_view name) const { return classes_ ? classes_->Find(name) : nullptr; }
  const ClassRecord* ScriptClassOf(const Type& type) const {
    return type.object() ? ScriptClass(type.cls.str()) : nullptr;
  }

  // Every class's constants, with a global slot and their values, then the
  // types of its methods, events, accessors and properties.
  void ClassSignatures() {
    // The constants of all the classes come first, so that the types and the defaults bound in the
    // second pass can name them with their slots and types in place. methodClass_ is set for each
    // class so that its own names are seen without a prefix.
    for (auto& cls : program_.classes) {
      methodClass_ = classes_->Find(cls->name.str());
      for (ConstantDecl& constant : cls->constants) {
        VarItem& item = constant.item;
        BindValue(*item.init);
        // Without a written type the constant takes the type of its value.
        item.type = item.typeName.empty() ? item.init->type : BindType(item.typeName, item.typePos);
        CheckAssignable(item.type, item.init, item.name);
        item.slot = NewGlobalSlot(item.type);
        item.global = true;
        program_.classConstants.push_back(&item);
      }
    }
    for (auto& cls : program_.classes) {
      methodClass_ = classes_->Find(cls->name.str());
      for (auto& method : cls->methods) Parameters(*method);
      for (PropertyDecl& property : cls->properties) {
        property.type = BindType(property.typeName, property.typePos, property.isArray);
        if (property.bound) Fail(property.bound->pos, "a property's array starts empty: declare it as " + property.name + "()");
        // An accessor is a method with its own parameters and result, so it goes through
        // Parameters like the others. Either of the two may be null, for a read-only or write-only
        // property.
        for (Function* accessor : {property.getter.get(), property.setter.get()})
          if (accessor) Parameters(*accessor);
      }
    }
    methodClass_ = nullptr;
  }

  int NewGlobalSlot(const Type& type) {
    // A slot without a Variable: no lookup finds it by name and no scope puts it on a block's
    // list.
    program_.slotTypes.push_back(type);
    return static_cast<int>(program_.slotTypes.size() - 1);
  }

  // Shared properties get a global slot and their values, fields their
  // initial values, bound where the class's names are seen.
  void ClassValues() {
    for (auto& cls : program_.classes) {
      methodClass_ = classes_->Find(cls->name.str());
      for (PropertyDecl& property : cls->properties) {
        // A computed property holds nothing itself; its accessors do the work.
        if (property.computed()) continue;
        if (property.init) {
          // No method is running here, so there is no Me: an initial value that names a property
          // of each object is refused, while shared members and constants are in reach.
          BindValue(*property.init);
          CheckAssignable(property.type, property.init, property.name);
        }
        if (property.shared) {
          property.slot = NewGlobalSlot(property.type);
          program_.sharedProperties.push_back(&property);
        }
      }
    }
    methodClass_ = nullptr;
  }

  void ClassMethods() {
    // Events and signatures declare parameters but have no body to bind. The record passed along
    // gives the body its class, and an instance method its Me.
    for (auto& cls : program_.classes) {
      const ClassRecord* record = classes_->Find(cls->name.str());
      for (auto& method : cls->methods)
        if (method->role != MethodRole::Event && method->role != MethodRole::Signature) BindFunction(*method, record);
      for (PropertyDecl& property : cls->properties)
        for (Function* accessor : {property.getter.get(), property.setter.get()})
          if (accessor) BindFunction(*accessor, record);
    }
  }

  // M(args) = value for a method of a script class whose last parameter is
  // Assigns: a call of M with the value as that parameter.
  bool AssignsCall(Stmt& statement) {
    // Returns true when the statement has been dealt with in full, whether it was turned into a
    // call or bound as a plain assignment. On false, BindStatement goes on to bind target and
    // value itself.
    Expr& target = *statement.target;
    if (target.kind == ExprKind::Member && LookupAssigns(statement)) return true;
    if (target.kind != ExprKind::Call || !target.left ||
        (target.left->kind != ExprKind::Member && target.left->kind != ExprKind::Name))
      return false;
    const std::string& name = target.left->text;
    const auto takesAssigns = [&](const Function& method) {
      return EqualsNoCase(method.name, name) && !method.params.empty() && method.params.back().assigns;
    };
    bool assigns = false;
    Expr* receiver = target.left->kind == ExprKind::Member ? target.left->left.get() : nullptr;
    // A receiver that names a class or module has no value, and binding it as one would fail, so
    // such receivers are picked out before BindValue is tried.
    const auto namesClass = [&](const Expr& e) {
      return e.kind == ExprKind::Name && !Visible(e.text) &&
             (ScriptClass(e.text) || registry_.findClass(e.text) || registry_.findModule(e.text));
    };
    if (receiver && !namesClass(*receiver)) {
      // A method of the receiver's class: another's of the same name
      // (a Dictionary's Value beside one of a class's) is not meant.
      if (const ClassRecord* record = ScriptClassOf(BindValue(*receiver)))
        for (const MethodEntry* entry : record->Methods(name)) assigns = assigns || takesAssigns(*entry->method);
    } else {
      // Without an object to ask, any class's method of that name with an Assigns parameter is
      // enough to treat the statement as a call. Which method is meant is settled when the call is
      // bound.
      for (const auto& cls : program_.classes)
        for (const auto& method : cls->methods) assigns = assigns || takesAssigns(*method);
    }
    if (!assigns) return false;
    // The value becomes the last argument, where the Assigns parameter stands: box.Item(3) = "x"
    // is bound as box.Item(3, "x"). Moving the target into statement.value keeps the same node,
    // now the expression of a call statement.
    target.call().args.push_back(std::move(statement.value));
    statement.kind = StmtKind::Call;
    statement.value = std::move(statement.target);
    BindCallStatement(*statement.value, false);
    return true;
  }

  // o.Name = value on an object of a script class that has no member Name
  // and an Operator_Lookup(name, Assigns value): a call of that.
  bool LookupAssigns(Stmt& statement) {
    Expr& member = *statement.target;
    bool any = false;
    for (const auto& cls : program_.classes)
      for (const auto& method : cls->methods)
        any = any || (EqualsNoCase(method->name, "Operator_Lookup") && !method->params.empty() &&
                      method->params.back().assigns);
    // The program is searched for a fitting Operator_Lookup first, so that without one no receiver
    // is bound here. A bare name that is no visible variable may be a class, a module or Super,
    // and is left to the usual path.
    if (!any || (member.left->kind == ExprKind::Name && !Visible(member.left->text))) return false;
    const ClassRecord* record = ScriptClassOf(BindValue(*member.left));
    if (!record || HasMember(*record, member.text)) {
      // Bound already: the assignment goes on from the member.
      BindMember(member, *member.left, member.text, false, true);
      BindValue(*statement.value);
      CheckAssignable(member.type, statement.value, Spelling(member));
      return true;
    }
    auto call = program_.NewExpr(ExprKind::Call, member.pos);
    // The value goes in as the only argument and ClassMember puts the member's name before it, so
    // o.Speed = 5 ends as Operator_Lookup("Speed", 5). The receiver is taken by reference before
    // the target moves under the new Call, which owns it from then on.
    const std::string name = member.text;
    call->call().args.push_back(std::move(statement.value));
    Expr& receiver = *member.left;
    call->left = std::move(statement.target);
    // Tells ClassMember to keep the overloads of Operator_Lookup whose last parameter is Assigns,
    // where a read or a call keeps the others.
    lookupAssigns_ = true;
    const bool found = ClassMember(*call, *record, &receiver, name, true, false, Way::Object);
    lookupAssigns_ = false;
    if (!found) Fail(call->pos, record->name() + " has no member " + name);
    statement.kind = StmtKind::Call;
    statement.value = std::move(call);
    return true;
  }

  // Class.Kind.Value, or Kind.Value in the class's own methods: a value of
  // one of its (or its superclasses') enums, an Integer constant.
  bool EnumValue(Expr& node, const ClassRecord& record, std::string_view kind, const std::string& name) {
    for (const ClassRecord* c = &record; c; c = c->super) {
      for (const EnumDecl& decl : c->decl->enums) {
        if (!EqualsNoCase(decl.name, kind)) continue;
        // Values count up by one from 0 or from the last one written: Red, Green = 5, Blue gives
        // 0, 5 and 6. Only a literal whole number may be written.
        int64_t value = 0;
        for (const auto& [item, pos] : decl.values) {
          if (item.init) {
            if (item.init->kind != ExprKind::Integer) Fail(item.init->pos, "an enum's value is a whole number");
            value = item.init->integer;
          }
          if (EqualsNoCase(item.name, name)) {
            // The node becomes an Integer literal. Dropping its left side destroys the receiver
            // the caller is still holding, which is why the callers return at once on true.
            node.kind = ExprKind::Integer;
            node.integer = value;
            node.target = Target::Primitive;
            node.type = Type::Of(TypeKind::Integer);
            node.left.reset();
            return true;
          }
          ++value;
        }
        // The nearest class with an enum of that name decides: a value it lacks is an error, and
        // the superclasses' enums of the same name are not tried.
        Fail(node.pos, "the enum " + decl.name + " has no value " + name);
      }
    }
    return false;
  }

  // Whether name is a member of the class (or its superclasses) a method
  // of it may write without Me.
  bool HasMember(const ClassRecord& record, std::string_view name) const {
    // Field and Methods are asked once for the class, while shared and computed properties and
    // constants are looked for in each class up the chain. Enums do not count as members here.
    if (record.Field(name) || !record.Methods(name).empty()) return true;
    if (!record.outsideSuper.empty() && (EqualsNoCase(name, "Message") || EqualsNoCase(name, "ErrorNumber")))
      return true;
    for (const ClassRecord* c = &record; c; c = c->super) {
      for (const PropertyDecl& p : c->decl->properties)
        if (EqualsNoCase(p.name, name)) return true;
      for (const ConstantDecl& k : c->decl->constants)
        if (EqualsNoCase(k.item.name, name)) return true;
    }
    return false;
  }

  // The scope a module's member of that name is declared with, if it has one.
  static std::optional<Scope> ModuleMemberScope(const ClassRecord& module, std::string_view name) {
    for (const auto& method : module.decl->methods)
      if (EqualsNoCase(method->name, name)) return method->scope;
    for (const PropertyDecl& p : module.decl->properties)
      if (EqualsNoCase(p.name, name)) return p.scope;
    for (const ConstantDecl& k : module.decl->constants)
      if (EqualsNoCase(k.item.name, name)) return k.scope;
    for (const EnumDecl& e : module.decl->enums)
      if (EqualsNoCase(e.name, name)) return e.scope;
    return std::nullopt;
  }

  // The module whose global (Public) member a bare name outside it means.
  const ClassRecord* GlobalModule(std::string_view name) const {
    // The class being bound is skipped, as its own members are tried before this. If two modules
    // have a public member of the name, the first in the table is taken.
    if (!classes_) return nullptr;
    for (const auto& record : classes_->records())
      if (record->decl->isModule && record.get() != methodClass_ && ModuleMemberScope(*record, name) == Scope::Public)
        return record.get();
    return nullptr;
  }

  // A name of the script's top level, or a local, that a member of the
  // running method's class does not hide.
  const Variable* Visible(std::string_view name) const {
    // Self is looked up as Me, the one name BindFunction declares for the object.
    const Variable* v = Lookup(methodClass_ && EqualsNoCase(name, "Self") ? "Me" : name);
    // Gives the order local, member, global: with a property count in the class and a global count
    // in the script, count inside a method is the property, but a parameter count hides both.
    if (v && v->global && methodClass_ && HasMember(*methodClass_, name)) return nullptr;
    return v;
  }

  // How a member is reached: through an object, as the running method's own
  // (Me, written or not), through Super, or through the class's name.
  enum class Way { Object, Own, Super, Shared };

  // A member of a script class: a field, a shared property, a constant, a
  // computed property or a method, bound into node; recv is the object for
  // Way::Object. False when the class has no member of that name.
  bool ClassMember(Expr& node, const ClassRecord& record, Expr* recv, const std::string& name, bool call,
                   bool assigning, Way way) {
    // False in a shared method and while constants and initial values are bound; there, members of
    // each object are refused when named without one.
    const bool hasMe = current_ && current_->selfSlot >= 0;
    const auto needsObject = [&](const char* what) {
      if (way == Way::Shared || ((way == Way::Own || way == Way::Super) && !hasMe))
        Fail(node.pos, name + " is " + what + " of each " + record.name() + ": reach it through an object");
    };
    // onMe says that the object is the running method's own; otherwise the receiver is the
    // expression that gives it. The receiver is a plain pointer to a node the tree owns.
    const auto reach = [&](Expr& at) {
      at.onMe = way != Way::Object;
      if (recv) at.call().receiver = recv;
    };
    // The name in front is bound first as the property itself, without a call, and then serves as
    // the array that BindElement indexes.
    if (call && node.left && (node.left->kind == ExprKind::Name || node.left->kind == ExprKind::Member)) {
      // name(i) of an array property is an element of it.
      const FieldSlot* field = record.Field(name);
      if (field && field->decl->isArray) {
        ClassMember(*node.left, record, recv, name, false, false, way);
        BindElement(node, *node.left);
        return true;
      }
    }
    // A field reached through the class's name is passed over here, so that the search ends with
    // no member found and the caller says that there is no shared one.
    if (const FieldSlot* field = record.Field(name); field && way != Way::Shared) {
      needsObject("a property");
      if (call) Fail(node.pos, name + " is a property, not a method");
      // Access is judged by the class that declared the field, which may be a superclass of
      // record.
      CheckReach(node.pos, field->decl->name, *field->owner, field->decl->scope);
      node.target = Target::Field;
      node.slot = field->slot;
      reach(node);
      node.type = field->decl->type;
      return true;
    }
    // Goes from the class upwards, so a property or constant of a subclass hides one of the same
    // name above it.
    for (const ClassRecord* c = &record; c; c = c->super) {
      for (const PropertyDecl& p : c->decl->properties) {
        if (!EqualsNoCase(p.name, name)) continue;
        CheckReach(node.pos, p.name, *c, p.scope);
        if (p.computed()) {
          // An assignment runs the Set and a read the Get. The property is refused if the one
          // needed was not written, even when the other exists.
          const Function* accessor = assigning ? p.setter.get() : p.getter.get();
          if (!accessor) Fail(node.pos, name + (assigning ? " has no Set: it is read-only" : " has no Get: it is write-only"));
          if (!p.shared) needsObject("a property");
          node.target = assigning ? Target::ScriptSetter : Target::ScriptGetter;
          node.call().script = accessor;
          if (!p.shared) reach(node);
          node.type = p.type;
          return true;
        }
        if (p.shared) {
          if (call && node.left && (node.left->kind == ExprKind::Name || node.left->kind == ExprKind::Member)) {
            // Items(i) of a shared array property is an element of it.
            if (!p.type.is(TypeKind::Array)) Fail(node.pos, name + " is a property, not a method");
            ClassMember(*node.left, record, recv, name, false, false, way);
            BindElement(node, *node.left);
            return true;
          }
          // A shared property is one global slot for the whole class, so it is read and written
          // like a global variable and needs no object.
          node.target = Target::Variable;
          node.slot = p.slot;
          node.global = true;
          node.type = p.type;
          return true;
        }
      }
      for (const ConstantDecl& k : c->decl->constants) {
        if (!EqualsNoCase(k.item.name, name)) continue;
        CheckReach(node.pos, k.item.name, *c, k.scope);
        if (assigning) Fail(node.pos, name + " is a constant");
        node.target = Target::Variable;
        node.slot = k.item.slot;
        node.global = true;
        node.type = k.item.type;
        return true;
      }
    }
    std::vector<const MethodEntry*> candidates = Reachable(record.Methods(name), node.pos);
    // Where there is no object to run a method on, only shared ones remain. If none is left, the
    // name counts as not found.
    if (way == Way::Shared || (way == Way::Own && !hasMe))
      std::erase_if(candidates, [](const MethodEntry* e) { return !e->method->shared; });
    // Asked only when the class and its superclasses have no method left to offer, so a
    // constructor written in the script comes before the host exception's.
    if (candidates.empty() && OutsideMember(node, record, recv, name, call, way)) return true;
    if (candidates.empty() && way == Way::Object && !assigning) {
      // Any other name goes to Operator_Lookup, with the name first.
      candidates = record.Methods("Operator_Lookup");
      // The form with an Assigns value for an assignment, the others for a read or a call.
      std::erase_if(candidates, [&](const MethodEntry* e) {
        // An overload without parameters cannot take the name and is dropped, as are those whose
        // last parameter does not match the use, reading or assigning.
        return e->method->params.empty() || e->method->params.back().assigns != lookupAssigns_;
      });
      if (!candidates.empty()) {
        auto spelled = program_.NewExpr(ExprKind::String, node.pos);
        spelled->text = program_.Hold(name);
        // o.Speed(3) becomes Operator_Lookup("Speed", 3): the name is put before the arguments the
        // call already had.
        node.call().args.insert(node.call().args.begin(), std::move(spelled));
      }
    }
    // Up to here the arguments have not been bound, so after a false the caller can try the name
    // as something else.
    if (candidates.empty()) return false;
    if (assigning) Fail(node.pos, "cannot assign to " + name + ": it is a method");
    std::vector<ExprPtr>& args = node.call().args;
    // The overload is picked by the arguments' types, so they must be bound before ChooseScript.
    // CheckScriptArguments comes after it, because wrapping a value in a new object is right only
    // for the overload chosen.
    for (ExprPtr& arg : args) BindValue(*arg);
    const MethodEntry& chosen = ChooseScript(node, candidates, args, record.name() + "." + name);
    const Function& method = *chosen.method;
    CheckScriptArguments(node, method);
    node.target = Target::ScriptMethod;
    node.call().script = &method;
    // With a vslot an override in a subclass may be the one that runs. Super means exactly the
    // method found here, and a shared method has no object to choose by, so both get -1.
    node.slot = way == Way::Super || method.shared ? -1 : chosen.vslot;
    if (!method.shared) reach(node);
    node.type = method.returns ? method.result : Type::Of(TypeKind::Void);
    return true;
  }

  // Whether the code being bound may reach a member of owner: a private
  // one only from owner's own methods, a protected one also from its
  // subclasses', a public one from anywhere.
  bool Reaches(const ClassRecord& owner, Scope scope) const {
    // A module's protected member is the IDE's Public one: reached through
    // the module's name from anywhere.
    if (scope == Scope::Public || (owner.decl->isModule && scope == Scope::Protected)) return true;
    // At the top level and in methods outside classes only public members are in reach.
    if (!methodClass_) return false;
    // Private compares the records themselves, so even a subclass is kept out; protected asks
    // whether the class being bound is the owner or inherits from it.
    return scope == Scope::Private ? methodClass_ == &owner : methodClass_->IsA(owner);
  }

  void CheckReach(Pos pos, const std::string& name, const ClassRecord& owner, Scope scope) const {
    if (Reaches(owner, scope)) return;
    if (scope == Scope::Private) Fail(pos, name + " is private to " + owner.name() + ": only its own methods reach it");
    Fail(pos, name + " is protected in " + owner.name() + ": only its methods and its subclasses' reach it");
  }

  // The methods of a name that the code being bound may call; a fault when
  // there are some and it may call none of them.
  std::vector<const MethodEntry*> Reachable(std::vector<const MethodEntry*> methods, Pos pos) const {
    if (methods.empty()) return methods;
    // The entry is remembered before the list is filtered, for the message. If nothing remains,
    // this entry was out of reach too, so CheckReach is sure to throw; an empty result therefore
    // means that there was no method of the name at all.
    const MethodEntry* first = methods.front();
    std::erase_if(methods, [&](const MethodEntry* e) { return !Reaches(*e->owner, e->method->scope); });
    if (methods.empty()) CheckReach(pos, first->method->name, *first->owner, first->method->scope);
    return methods;
  }

  // Whether a method takes these arguments: their count, and each value's
  // type where its parameter is declared.
  bool TakesArguments(const Function& f, const std::vector<ExprPtr>& args) const {
    // The arguments must be bound already, since their types and targets are compared. A
    // ParamArray lifts the upper limit on their number and may also receive none.
    const bool rest = !f.params.empty() && f.params.back().paramArray;
    if (!rest && args.size() > f.params.size()) return false;
    for (size_t i = 0; i < f.params.size(); ++i) {
      const Parameter& p = f.params[i];
      if (p.paramArray) {
        for (size_t j = i; j < args.size(); ++j)
          if (!Assignable(*p.type.element, args[j]->type)) return false;
        return true;
      }
      // The first parameter without an argument settles it, because Parameters has made sure that
      // those after an optional one can be left out too. For (a, b = "x") and one argument, b
      // decides and the answer is yes.
      if (i >= args.size()) return p.defaultValue || p.optional;
      // A ByRef parameter is written through, so it needs a variable of exactly its type; no
      // conversion is considered.
      if (p.byRef ? !args[i]->type.same(p.type) || args[i]->target != Target::Variable
                  : !Assignable(p.type, args[i]->type))
        return false;
    }
    return true;
  }

  // The overload that takes the arguments, the one whose parameters' types
  // are the arguments' own for the most of them; the nearest class's first.
  const MethodEntry& ChooseScript(const Expr& node, const std::vector<const MethodEntry*>& candidates,
                                  const std::vector<ExprPtr>& args, const std::string& what) const {
    const MethodEntry* best = nullptr;
    // One point for each argument whose type is the parameter's own. Given an Integer and a
    // String, (Integer, String) scores 2 and (Double, String) scores 1, so the first is taken.
    int bestExact = 0;
    // A call whose value is used is to a Function when one of that name is there.
    const bool functionsOnly = valueWanted_ && std::any_of(candidates.begin(), candidates.end(),
                                                           [](const MethodEntry* e) { return e->method->returns; });
    for (const MethodEntry* entry : candidates) {
      if (functionsOnly && !entry->method->returns) continue;
      if (!TakesArguments(*entry->method, args)) continue;
      // An argument an Operator_Convert Sub would have to make an object of
      // counts against an overload more than any exact type counts for it.
      int exact = 0;
      for (size_t i = 0; i < args.size() && i < entry->method->params.size(); ++i) {
        const Type& param = entry->method->params[i].type;
        exact += args[i]->type.same(param);
        // An argument that needs a new object costs 1000: such an overload with one exact argument
        // stands at 1 - 1000 = -999 and loses to one at 0 that merely converts numbers. It is
        // still chosen when nothing else takes the arguments.
        if (!entry->method->params[i].paramArray && !PlainAssignable(param, args[i]->type) &&
            !ScriptConverter(args[i]->type, param))
          exact -= 1000;
      }
      // Between equals, the Sub for a statement, the Function for a value.
      if (!best || exact > bestExact ||
          (exact == bestExact && best->method->returns != valueWanted_ && entry->method->returns == valueWanted_)) {
        // The score has to be higher to replace the best so far, so on a tie the earlier candidate
        // stays, except when only the later one fits the use as a statement or a value.
        best = entry;
        bestExact = exact;
      }
    }
    if (best) return *best;
    // Lists the types given and the signature of each candidate, so that the writer can see which
    // argument is at fault.
    std::string given;
    for (const ExprPtr& arg : args) given += (given.empty() ? "" : ", ") + arg->type.name();
    std::string message = "no " + what + " takes (" + given + ")";
    for (const MethodEntry* entry : candidates) message += "\n  candidate: " + SignatureOf(*entry->method);
    Fail(node.pos, message);
  }

  // The checks BindScriptCall makes, on arguments already bound.
  void CheckScriptArguments(Expr& expr, const Function& f) {
    // Run after an overload was chosen, as it changes the tree: arguments that need it are wrapped
    // into new objects. A constant can have the right type and be a variable to TakesArguments, so
    // it is refused here when passed ByRef.
    std::vector<ExprPtr>& args = expr.call().args;
    for (size_t i = 0; i < f.params.size() && i < args.size(); ++i) {
      const Parameter& p = f.params[i];
      if (p.paramArray) {
        for (size_t j = i; j < args.size(); ++j) MakeObject(*p.type.element, args[j]);
        break;
      }
      if (!p.byRef) MakeObject(p.type, args[i]);
      if (p.byRef) {
        if (const Variable* v = Lookup(expr.call().args[i]->text); v && v->constant)
          Fail(Start(*expr.call().args[i]), v->name + " is a constant");
      }
    }
  }

  // RaiseEvent Name(args) in a method of a class's objects: the event one
  // of its classes defines.
  Type BindRaiseEvent(Expr& expr) {
    // The event is raised by the running object, so a shared method or the top level has nothing
    // to raise it on.
    if (!methodClass_ || !current_ || current_->selfSlot < 0)
      Fail(expr.pos, "RaiseEvent belongs in a method of a class's objects");
    Expr& raised = *expr.left;
    const Expr& name = raised.kind == ExprKind::Call ? *raised.left : raised;
    const int index = methodClass_->Event(name.text);
    if (index < 0) Fail(name.pos, methodClass_->name() + " defines no event " + name.text);
    const Function& event = *methodClass_->events[static_cast<size_t>(index)].definition;
    // In RaiseEvent Name(args) the arguments belong to the inner Call and are moved to the
    // RaiseEvent node. Without parentheses there is no inner Call and the event gets none.
    if (raised.kind == ExprKind::Call) expr.call().args = std::move(raised.call().args);
    for (ExprPtr& arg : expr.call().args) BindValue(*arg);
    if (!TakesArguments(event, expr.call().args))
      Fail(expr.pos, "the event " + event.name + " takes " + SignatureOf(event));
    CheckScriptArguments(expr, event);
    expr.target = Target::RaiseEvent;
    // The index of the event within the class, not a variable's slot.
    expr.slot = index;
    return expr.type = event.returns ? event.result : Type::Of(TypeKind::Void);
  }

  // AddHandler object.Event, AddressOf method (or WeakAddressOf), and
  // RemoveHandler: an event of a script object, handled by a method whose
  // first parameter takes the object and whose others and result are the
  // event's. The method is one of the running object's (Me is its
  // receiver), one of another object's (object.Method) or a global one.
  void BindHandler(Stmt& statement) {
    Expr& event = *statement.target;
    if (event.kind != ExprKind::Member) Fail(event.pos, "AddHandler and RemoveHandler take an object's event: object.Event");
    const Type objectType = BindValue(*event.left);
    const ClassRecord* record = ScriptClassOf(objectType);
    if (!record) Fail(event.pos, "plughost handles the events of script objects, not of " + A(objectType));
    const int index = record->Event(event.text);
    if (index < 0) Fail(event.pos, record->name() + " defines no event " + event.text);
    const Function& definition = *record->events[static_cast<size_t>(index)].definition;
    Expr& address = *statement.value;
    if (address.kind != ExprKind::AddressOf) Fail(address.pos, "the handler is AddressOf or WeakAddressOf a method");
    Expr& method = *address.left;
    std::vector<const Function*> candidates;
    bool ofClass = true;  // the candidates are a class's methods, not global ones
    const ClassRecord* sharedOwner = nullptr;  // Class.Method: a shared method named through its class
    // A bare name that is a visible variable is an object; otherwise it may be a class of the
    // script, through which a shared method is named.
    if (method.kind == ExprKind::Member && method.left->kind == ExprKind::Name && !Visible(method.left->text))
      sharedOwner = ScriptClass(method.left->text);
    if (sharedOwner) {
      for (const MethodEntry* entry : Reachable(sharedOwner->Methods(method.text), method.pos))
        if (entry->method->shared) candidates.push_back(entry->method);
    } else if (method.kind == ExprKind::Member) {
      const ClassRecord* owner = ScriptClassOf(BindValue(*method.left));
      if (!owner) Fail(method.pos, "AddressOf takes a method of a script object");
      for (const MethodEntry* entry : Reachable(owner->Methods(method.text), method.pos)) candidates.push_back(entry->method);
      // The object whose method handles the event is the expression before the dot, which stays
      // owned by the AddressOf node's left side.
      address.call().receiver = method.left.get();
    } else if (method.kind == ExprKind::Name) {
      if (methodClass_)
        for (const MethodEntry* entry : methodClass_->Methods(method.text)) candidates.push_back(entry->method);
      // A method of the running class hides a global one of the same name; the global is tried
      // only if the class has none at all.
      if (candidates.empty())
        if (const Function* global = FunctionNamed(method.text)) {
          candidates.push_back(global);
          ofClass = false;
        }
    } else {
      Fail(method.pos, "AddressOf takes the name of a method");
    }
    // For an event Changed(value As Integer) of a Button, Sub H(sender As Button, value As
    // Integer) fits: one parameter more than the event, the first taking the object, the rest of
    // the same types and none of those ByRef. The result must match exactly as well.
    const auto fits = [&](const Function& f) {
      if (f.params.size() != definition.params.size() + 1 || !Assignable(f.params[0].type, objectType) ||
          f.returns != definition.returns || (f.returns && !f.result.same(definition.result)))
        return false;
      for (size_t i = 0; i < definition.params.size(); ++i)
        if (!f.params[i + 1].type.same(definition.params[i].type) || f.params[i + 1].byRef) return false;
      return true;
    };
    // There is no scoring between overloads: the first that fits is taken.
    const auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const Function* f) { return fits(*f); });
    if (chosen == candidates.end())
      Fail(method.pos, (candidates.empty() ? "no method " + method.text.str() : method.text.str() + " cannot handle " + event.text.str()) +
                           ": a handler of " + record->name() + "." + event.text.str() + " takes the " + record->name() +
                           " first, then " + SignatureOf(definition));
    // Whether the method has a Me (its selfSlot may not be given yet).
    const bool instance = ofClass && !(*chosen)->shared;
    if (instance && method.kind == ExprKind::Name) {
      if (!current_ || current_->selfSlot < 0) Fail(method.pos, method.text + " is a method of an object, and here is no Me");
      address.onMe = true;
    }
    // A shared or global method runs without an object, so a receiver noted above, as for
    // object.SharedMethod, is taken back.
    if (!instance) address.call().receiver = nullptr;
    address.call().script = *chosen;
    // Holds the index of the event, while script says which method handles it.
    address.slot = index;
  }

  // New of a script class: its constructor, or the nearest superclass's.
  Type BindNewScript(Expr& expr, const ClassRecord& record) {
    if (record.isInterface()) Fail(expr.pos, record.name() + " is an interface: New makes objects of classes");
    if (record.decl->isModule) Fail(expr.pos, record.name() + " is a module: New makes objects of classes");
    for (ExprPtr& arg : expr.call().args) BindValue(*arg);
    expr.target = Target::NewScript;
    expr.call().record = &record;
    // Private and protected constructors count only where the code being bound may reach them. If
    // there are some but none in reach, Reachable reports it.
    const std::vector<const MethodEntry*> constructors = Reachable(record.Methods("Constructor"), expr.pos);
    if (constructors.empty() && !record.outsideSuper.empty()) {
      // The host exception's own constructor: a message and an error number.
      CheckExceptionArguments(expr.call().args, expr.pos, "New " + record.name());
    } else if (constructors.empty()) {
      // Without a constructor the node's script is not set, and New takes no arguments.
      if (!expr.call().args.empty()) Fail(expr.pos, record.name() + " has no constructor that takes arguments");
    } else {
      const Function& constructor = *ChooseScript(expr, constructors, expr.call().args, record.name() + ".Constructor").method;
      CheckScriptArguments(expr, constructor);
      expr.call().script = &constructor;
    }
    return expr.type = Type::Class(record.name());
  }

  // --- Statements.

  void BindStatement(Stmt& statement) {
    switch (statement.kind) {
      case StmtKind::Var:
        for (VarItem& item : statement.vars) BindVar(item);
        return;
      case StmtKind::Assign: {
        // Tried before the target is bound, because it may turn the whole statement into a call.
        // After it, a value that does not fit the target's type can still be converted or wrapped
        // by CheckAssignable.
        if (AssignsCall(statement)) return;
        const Type to = BindTarget(*statement.target);
        BindValue(*statement.value);
        CheckAssignable(to, statement.value, Spelling(*statement.target));
        return;
      }
      case StmtKind::Call:
        BindCallStatement(*statement.value, statement.discardsResult);
        return;
      case StmtKind::AddHandler:
      case StmtKind::RemoveHandler:
        return BindHandler(statement);
      case StmtKind::If:
        // Each condition is bound outside its branch's scope, and each branch has its own, so
        // variables of one branch are not seen in the next.
        for (Branch& branch : statement.blocks().branches) {
          BindCondition(*branch.condition);
          BindBlock(branch.body);
        }
        if (statement.blocks().otherwise) BindBlock(*statement.blocks().otherwise);
        return;
      case StmtKind::While:
        BindCondition(*statement.blocks().branches.front().condition);
        BindLoopBody(LoopKind::While, statement.blocks().branches.front().body);
        return;
      case StmtKind::Do:
        if (statement.blocks().topCondition) BindCondition(*statement.blocks().topCondition);
        BindLoopBody(LoopKind::Do, statement.blocks().body);
        // Bound after the body's scope has closed, so the condition at the bottom cannot name a
        // variable declared inside the loop.
        if (statement.blocks().bottomCondition) BindCondition(*statement.blocks().bottomCondition);
        return;
      case StmtKind::For:
        return BindFor(statement);
      case StmtKind::ForEach:
        return BindForEach(statement);
      case StmtKind::Select:
        return BindSelect(statement);
      case StmtKind::Try:
        return BindTry(statement);
      case StmtKind::Exit:
      case StmtKind::Continue:
        return BindJump(statement);
      case StmtKind::Return:
        return BindReturn(statement);
      case StmtKind::Raise:
        BindValue(*statement.value);
        if (!IsException(statement.value->type))
          Fail(Start(*statement.value), "Raise takes a RuntimeException, given " + A(statement.value->type));
        return;
      case StmtKind::ReDim: {
        // Array variables and shared array properties both have a Variable target and can be
        // resized; an array held as a field of an object is refused.
        BindValue(*statement.target);
        if (!statement.target->type.is(TypeKind::Array) || statement.target->target != Target::Variable)
          Fail(statement.target->pos, "ReDim resizes an array variable");
        BindValue(*statement.value);
        if (!statement.value->type.is(TypeKind::Integer))
          Fail(Start(*statement.value), "type mismatch: an upper bound is an Integer, given " + A(statement.value->type));
        return;
      }
    }
  }

  void BindVar(VarItem& item) {
    item.isStatic = item.isStatic && current_;  // at the top level, a Static is a Var
    // Without a type in the source the value gives it, so Nil, which has none of its own to give,
    // is not accepted.
    if (item.typeName.empty()) {
      BindValue(*item.init);
      item.type = item.init->type;
      if (item.type.is(TypeKind::Nil) || item.type.is(TypeKind::Void))
        Fail(Start(*item.init), "a constant needs a value with a type");
    } else {
      item.type = BindType(item.typeName, item.typePos, item.isArray);
      if (item.init) {
        // The value is bound before the name is declared, so in Var x As Integer = x the second x
        // is the one of an outer scope.
        BindValue(*item.init);
        CheckAssignable(item.type, item.init, item.name);
      }
    }
    if (item.bound) {
      BindValue(*item.bound);
      if (!item.bound->type.is(TypeKind::Integer))
        Fail(Start(*item.bound), "type mismatch: an upper bound is an Integer, given " + A(item.bound->type));
    }
    if (item.isStatic) {
      // A global slot the method's calls share, given its value the first time.
      item.slot = DeclareKept(item.name, item.pos, item.type);
      // Marked global so that the declaration uses the program's slots although it stands in a
      // method.
      item.global = true;
      // A Boolean of its own beside the value's slot, since no value of the variable itself could
      // tell whether it has been set.
      item.onceSlot = NewGlobalSlot(Type::Of(TypeKind::Boolean));
      return;
    }
    const Variable& v = Declare(item.name, item.pos, item.type, false, item.constant);
    item.slot = v.slot;
    item.global = v.global;
  }

  void BindCondition(Expr& condition) {
    BindValue(condition);
    if (condition.type.is(TypeKind::Variant)) {
      // Its value is made a Boolean: the node is put below one that converts it.
      ExprPtr inner(program_.NewExpr(condition.kind, condition.pos));
      // The caller's pointer to the node must stay good, so contents are swapped and not pointers.
      // The condition moves into a new node, ConvertedTo wraps that one, and the wrapper's
      // contents are put where the condition was. The placeholder left in holder is then dropped.
      std::swap(*inner, condition);
      ExprPtr holder = std::move(inner);
      ConvertedTo(holder, Type::Of(TypeKind::Boolean));
      std::swap(condition, *holder);
      return;
    }
    if (!condition.type.is(TypeKind::Boolean))
      Fail(Start(condition), "type mismatch: a condition is a Boolean, given " + A(condition.type));
  }

  void BindLoopBody(LoopKind kind, Block& body, std::string_view variable = {}) {
    // The entry is there only while the body is bound, so loops_ lists exactly the loops around
    // the statement at hand, innermost last. variable is a view of the loop's name, which the
    // statement keeps.
    loops_.push_back({kind, variable});
    BindBlock(body);
    loops_.pop_back();
  }

  void BindJump(Stmt& statement) {
    const char* what = statement.kind == StmtKind::Exit ? "Exit" : "Continue";
    if (statement.target) {
      // Exit For i: the For loop of i, and every loop inside it, end.
      for (size_t i = loops_.size(); i-- > 0;) {
        if (loops_[i].kind == LoopKind::For && EqualsNoCase(loops_[i].variable, statement.target->text)) {
          statement.levels = static_cast<uint16_t>(loops_.size() - 1 - i);
          return;
        }
      }
      Fail(statement.target->pos, std::string(what) + " For " + statement.target->text + " is not inside a For loop of " +
                                      statement.target->text);
    }
    if (statement.loop == LoopKind::Method) {
      if (!current_) Fail(statement.pos, "Exit Sub and Exit Function belong inside a method");
      return;
    }
    // It is enough that some enclosing loop has the kind asked for; it need not be the innermost.
    for (const Loop& loop : loops_)
      if (statement.loop == LoopKind::Any || statement.loop == loop.kind) return;
    if (statement.loop == LoopKind::Any && statement.kind == StmtKind::Exit && current_) {
      statement.loop = LoopKind::Method;  // a plain Exit outside a loop leaves the method
      return;
    }
    // Indexed by the value of LoopKind, so the texts must stay in the order of that enum.
    static constexpr const char* kLoops[] = {"a loop", "a For loop", "a While loop", "a Do loop", "a method"};
    Fail(statement.pos, std::string(what) + " is not inside " + kLoops[static_cast<int>(statement.loop)]);
  }

  void BindReturn(Stmt& statement) {
    // At the top level a bare Return is allowed, and one with a value is not.
    if (!current_) {
      if (statement.value) Fail(statement.value->pos, "the top level of the script returns no value");
      return;
    }
    if (current_->returns) {
      if (!statement.value) Fail(statement.pos, current_->name + " is a Function: Return gives its value");
      BindValue(*statement.value);
      CheckAssignable(current_->result, statement.value, "the result of " + current_->name);
      // Points at the result type held by the method itself, so the statement carries the type its
      // value is to have without a copy.
      statement.blocks().result = &current_->result;
    } else if (statement.value) {
      Fail(statement.value->pos, current_->name + " is a Sub: Return takes no value");
    }
  }

  // The loop variable as an expression the interpreter can store to.
  ExprPtr LoopVariable(const Variable& v, Pos pos) {
    auto e = program_.NewExpr(ExprKind::Name, pos);
    e->text = program_.Hold(v.name);
    e->target = Target::Variable;
    e->slot = v.slot;
    e->global = v.global;
    e->aliased = v.aliased;
    e->type = v.type;
    return e;
  }

  const Variable& LoopVariableOf(Stmt& statement, bool numeric) {
    // With a type written, the variable is new and goes into the scope the caller has just opened,
    // so it ends with the loop. Without one, the loop uses a variable already in sight. The scope
    // must therefore be open before this is called.
    if (!statement.head->loopTypeName.empty()) {
      statement.head->loopType = BindType(statement.head->loopTypeName, statement.head->loopTypePos);
      if (numeric && !statement.head->loopType.numeric())
        Fail(statement.head->loopTypePos, "a loop variable is an Integer or a Double, not " + A(statement.head->loopType));
      return Declare(statement.head->loopName, statement.head->loopPos, statement.head->loopType);
    }
    // Looks among variables only, so a property of the running object does not serve as a loop
    // variable.
    const Variable* v = Lookup(statement.head->loopName);
    if (!v) {
      // A Name made just for the message, since the loop header holds a string and UnknownName
      // needs a node with a position.
      Expr name(ExprKind::Name, statement.head->loopPos);
      name.text = program_.Hold(statement.head->loopName);
      UnknownName(name);
    }
    if (v->constant) Fail(statement.head->loopPos, v->name + " is a constant");
    if (numeric && !v->type.numeric())
      Fail(statement.head->loopPos, "a loop variable is an Integer or a Double, and " + v->name + " is " + A(v->type));
    statement.head->loopType = v->type;
    return *v;
  }

  void BindFor(Stmt& statement) {
    // Bound before the loop's scope opens, so in For i As Integer = i To 9 the start is the i
    // outside. The step may be absent and is then skipped.
    for (Expr* bound : {statement.head->from.get(), statement.head->to.get(), statement.head->step.get()}) {
      if (!bound) continue;
      BindValue(*bound);
      if (!bound->type.numeric())
        Fail(Start(*bound), "type mismatch: a loop bound is a number, given " + A(bound->type));
    }
    OpenScope();
    const Variable& v = LoopVariableOf(statement, true);
    statement.head->loopSlot = v.slot;
    statement.head->loopVar = LoopVariable(v, statement.head->loopPos);
    BindLoopBody(LoopKind::For, statement.blocks().body, statement.head->loopName);
    // The scope held nothing but the loop variable, which belongs to no block's list. The body's
    // own variables were closed with the body.
    CloseScope(nullptr);
  }

  void BindForEach(Stmt& statement) {
    BindValue(*statement.head->from);
    if (!statement.head->from->type.is(TypeKind::Array))
      Fail(Start(*statement.head->from), "For Each goes through an array, given " + A(statement.head->from->type));
    OpenScope();
    const Variable& v = LoopVariableOf(statement, false);
    // ScriptMaker is not accepted here: the elements are read from the array while the loop runs,
    // so there is no expression that MakeObject could wrap.
    if (!PlainAssignable(v.type, *statement.head->from->type.element) &&
        !ScriptConverter(*statement.head->from->type.element, v.type))
      Fail(statement.head->loopPos, "type mismatch: " + v.name + " is " + A(v.type) + ", the array holds " +
                                  statement.head->from->type.element->name() + " values");
    statement.head->loopSlot = v.slot;
    statement.head->loopVar = LoopVariable(v, statement.head->loopPos);
    // Entered as a For loop, so Exit For and Continue For, with or without the variable's name,
    // work in a For Each too.
    BindLoopBody(LoopKind::For, statement.blocks().body, statement.head->loopName);
    CloseScope(nullptr);
  }

  void BindSelect(Stmt& statement) {
    const Type subject = BindValue(*statement.value);
    for (CaseClause& clause : statement.blocks().cases) {
      for (CaseTest& test : clause.tests) {
        if (test.kind == CaseTest::IsA) {
          const Type of = BindType(test.className, test.pos);
          if (!of.object() || !subject.object())
            Fail(test.pos, "Case IsA tests an object against a class");
          // Replaced by the spelling the type carries. The record stays null when the class is not
          // one of the script's.
          test.className = of.cls;
          test.record = ScriptClass(of.cls.str());
          continue;
        }
        // A single value has no high end and a test open at one side lacks one of the two, so each
        // may be null.
        for (Expr* e : {test.low.get(), test.high.get()}) {
          if (!e) continue;
          BindValue(*e);
          // Numbers and strings can be tested as values, ranges or comparisons. Booleans and
          // objects have no order, so only the plain value form is allowed for them.
          const bool fits = (subject.numeric() && e->type.numeric()) ||
                            (subject.is(TypeKind::String) && e->type.is(TypeKind::String)) ||
                            (subject.is(TypeKind::Boolean) && e->type.is(TypeKind::Boolean) &&
                             test.kind == CaseTest::Value) ||
                            ((subject.object() || subject.is(TypeKind::Nil)) &&
                             (e->type.object() || e->type.is(TypeKind::Nil)) && test.kind == CaseTest::Value);
          if (!fits) Fail(Start(*e), "cannot compare " + A(subject) + " with " + A(e->type));
        }
      }
      BindBlock(clause.body);
    }
    if (statement.blocks().otherwise) BindBlock(*statement.blocks().otherwise);
  }

  void BindTry(Stmt& statement) {
    BindBlock(statement.blocks().body);
    for (CatchClause& clause : statement.blocks().catches) {
      // A Catch without a class takes any exception, as if RuntimeException had been written.
      Type type = Type::Class("RuntimeException");
      if (!clause.className.empty()) {
        type = BindType(clause.className, clause.classPos);
        if (!IsException(type)) Fail(clause.classPos, type.name() + " is not an exception class");
      }
      clause.className = type.cls;
      clause.record = ScriptClass(type.cls.str());
      // The exception's variable has a scope around that of the body, so the body sees it and the
      // next Catch may use the same name.
      OpenScope();
      if (!clause.name.empty()) {
        const Variable& v = Declare(clause.name, clause.pos, type);
        clause.slot = v.slot;
      }
      BindBlock(clause.body);
      CloseScope(nullptr);
    }
    if (statement.blocks().otherwise) BindBlock(*statement.blocks().otherwise);
  }

  void BindCallStatement(Expr& expr, bool discardsResult) {
    // When the result is explicitly discarded a Function is wanted; a plain statement prefers the
    // Sub among overloads that fit equally well. BindExpr is used instead of BindValue because a
    // call without a result is right here.
    const bool outer = std::exchange(valueWanted_, discardsResult);
    BindExpr(expr);
    valueWanted_ = outer;
    switch (expr.target) {
      case Target::Method:
      case Target::SharedMethod:
      case Target::GlobalMethod:
      case Target::Builtin:
      case Target::Construct:
      case Target::ScriptCall:
      case Target::ScriptMethod:
      case Target::NewScript:
      case Target::RaiseEvent:
      case Target::ExceptionInit:
        break;
      default:
        Fail(expr.pos, "expected a call or an assignment, found a value");
    }
    // Xojo does not let a function's result go unused, unless Call says so.
    if (!discardsResult && !expr.type.is(TypeKind::Void))
      Fail(Start(expr), "the result of " + Spelling(expr) + " is not used: assign it or pass it on");
  }

  // The place an assignment stores to, and its type.
  Type BindTarget(Expr& target) {
    switch (target.kind) {
      case ExprKind::Name: {
        // Follows the order in which BindName reads a name, variable, then member of the class,
        // then a module's public member, so a name means the same on both sides of an assignment.
        const Variable* v = Visible(target.text);
        if (!v && methodClass_ && ClassMember(target, *methodClass_, nullptr, target.text, false, true, Way::Own))
          return target.type;
        if (const ClassRecord* module = v ? nullptr : GlobalModule(target.text);
            module && ClassMember(target, *module, nullptr, target.text, false, true, Way::Shared))
          return target.type;
        if (!v) {
          // The name exists but is no place to store to, so the message says so instead of calling
          // it unknown.
          if (registry_.findClass(target.text) || registry_.findModule(target.text) ||
              !registry_.globals(target.text).empty() || FunctionNamed(target.text))
            Fail(target.pos, "cannot assign to " + target.text);
          UnknownName(target);
        }
        if (v->constant) Fail(target.pos, v->name + " is a constant");
        BindName(target);
        return target.type;
      }
      case ExprKind::Member:
        BindMember(target, *target.left, target.text, false, true);
        // These are places ClassMember and the exceptions' members have already checked for
        // assigning. Properties of the registry's classes and modules still need the test for
        // being writable.
        if (target.target == Target::ExceptionMessage || target.target == Target::ExceptionErrorNumber ||
            target.target == Target::Field || target.target == Target::ScriptSetter || target.target == Target::Variable)
          return target.type;
        if (target.target != Target::Property && target.target != Target::SharedProperty &&
            target.target != Target::ModuleProperty)
          Fail(target.pos, "cannot assign to " + target.text + ": it is not a property");
        if (!target.call().property->writable) Fail(target.pos, target.text + " is read-only");
        return target.type;
      case ExprKind::Call:
        if (target.left && target.left->kind == ExprKind::Member && EqualsNoCase(target.left->text, "Value") &&
            target.call().args.size() == 1) {
          // d.Value(key) = value: the Dictionary's entry for the key.
          Expr& dictionary = *target.left->left;
          if (BindValue(dictionary).object() && EqualsNoCase(dictionary.type.cls, "Dictionary")) {
            BindValue(*target.call().args.front());
            target.target = Target::DictionaryStore;
            target.call().receiver = &dictionary;
            // The entry is typed as a Variant, so the value assigned may be of any type.
            return target.type = Type::Of(TypeKind::Variant);
          }
        }
        // Bound like a read; of what can result, only an element of an array and a number in a
        // MemoryBlock are places that can be stored to.
        BindExpr(target);
        if (target.target == Target::BlockDouble || target.target == Target::BlockByte ||
            target.target == Target::ArrayElement)
          return target.type;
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
    // The wish for a value holds for this expression alone and is put back afterwards, so binding
    // the arguments of a call statement does not change which overload the statement itself
    // prefers.
    const bool outer = std::exchange(valueWanted_, true);
    BindExpr(expr);
    valueWanted_ = outer;
    if (expr.type.is(TypeKind::Void)) Fail(expr.pos, "this call gives no value");
    return expr.type;
  }

  std::vector<Argument> BindArguments(std::vector<ExprPtr>& args) {
    std::vector<Argument> result;
    for (ExprPtr& arg : args) {
      BindValue(*arg);
      // Notes for each argument whether a ByRef parameter could take it, which Resolve needs
      // beside the type.
      result.push_back(Argument{arg->type, arg->target == Target::Variable});
    }
    return result;
  }

  void Choose(Expr& expr, const std::vector<const Method*>& candidates, const std::vector<Argument>& args,
              const std::string& what, Pos pos) {
    // Once resolving has failed, the rest of the handler only looks for the most helpful message:
    // first a value given to a ByRef parameter, then a declaration with a type that cannot be
    // passed, and last the resolver's own text.
    try {
      expr.call().method = &Resolve(registry_, candidates, args, what);
    } catch (const ResolveError& error) {
      // When the call would fit with variables in place of values, say so.
      std::vector<Argument> asVariables = args;
      // Resolves again as if each argument were a variable. If that works, the first argument that
      // is no variable but meets a ByRef parameter is the reason.
      for (Argument& a : asVariables) a.variable = true;
      const Method* fits = nullptr;
      try {
        fits = &Resolve(registry_, candidates, asVariables, what);
      } catch (const ResolveError&) {
      }
      for (size_t i = 0; fits && i < args.size(); ++i)
        if (fits->decl.parameters[i].byRef && !args[i].variable)
          Fail(Start(*expr.call().args[i]), "argument " + std::to_string(i + 1) + " of " +
                                         fits->record->declaration + " is ByRef: pass a variable");
      // A declaration that might have fitted but uses a type plughost
      // cannot pass is what the script writer needs to hear about.
      for (const Method* m : candidates)
        if (!m->unpassable.empty() && m->decl.parameters.size() >= args.size())
          Fail(pos, std::string(m->record->declaration) + " uses the type " + m->unpassable +
                        ", which plughost cannot pass to a plug-in yet");
      Fail(pos, error.what());
    }
    // A method can fit and still have a type that cannot be passed, so the one chosen is checked
    // as well.
    if (!expr.call().method->unpassable.empty())
      Fail(pos, std::string(expr.call().method->record->declaration) + " uses the type " + expr.call().method->unpassable +
                    ", which plughost cannot pass to a plug-in yet");
    expr.type = expr.call().method->result;
  }

  // If(condition, a, b): of the type both values have; an Integer and a
  // Double give a Double, Nil and an object the object's class.
  Type BindConditional(Expr& expr) {
    auto& args = expr.call().args;
    BindCondition(*args[0]);
    const Type a = BindValue(*args[1]), b = BindValue(*args[2]);
    expr.target = Target::Conditional;
    if (a.same(b)) return expr.type = a;
    if (a.numeric() && b.numeric()) {
      // Two Integers get here when their widths differ, as same was false above; they give a plain
      // Integer, where an Integer beside a Double gives a Double.
      const bool integers = a.is(TypeKind::Integer) && b.is(TypeKind::Integer);
      return expr.type = integers ? Type::Of(TypeKind::Integer) : Type::Of(TypeKind::Double);
    }
    if (a.is(TypeKind::Nil) && b.object()) return expr.type = b;
    if (b.is(TypeKind::Nil) && a.object()) return expr.type = a;
    Fail(Start(*args[2]), "If( ) gives one type of value, and " + A(a) + " and " + A(b) + " are two");
  }

  // Fills in the node's target and type and returns the type. Unlike BindValue it lets a call
  // without a result through.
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
      case ExprKind::Color:
        return Primitive(expr, TypeKind::Color);
      case ExprKind::Conditional:
        return BindConditional(expr);
      case ExprKind::AddressOf:
        // An AddressOf is valid only as the handler of AddHandler and RemoveHandler, which
        // BindHandler reads without coming through here.
        Fail(expr.pos, "plughost does not run AddressOf yet");
      case ExprKind::RaiseEvent:
        return BindRaiseEvent(expr);
    }
    return expr.type;
  }

  Type Primitive(Expr& expr, TypeKind kind) {
    expr.target = Target::Primitive;
    return expr.type = Type::Of(kind);
  }

  Type BindName(Expr& expr) {
    // The first meaning found wins: variable, member of the running class, the App object, class
    // of the script, method of the script, public member of a module, builtin, then the registry's
    // globals. A class or module alone is no value, so it ends in a message and not in a result.
    if (const Variable* v = Visible(expr.text)) {
      expr.target = Target::Variable;
      expr.slot = v->slot;
      expr.global = v->global;
      expr.aliased = v->aliased;
      return expr.type = v->type;
    }
    if (methodClass_ && ClassMember(expr, *methodClass_, nullptr, expr.text, false, false, Way::Own)) return expr.type;
    if (AppObject(expr)) return expr.type;
    if (const ClassRecord* record = ScriptClass(expr.text))
      Fail(expr.pos, record->name() + " is a class: use New " + record->name() + " or one of its shared members");
    // A method's name without parentheses is a call without arguments, and the same checks apply.
    if (const Function* f = FunctionNamed(expr.text)) return BindScriptCall(expr, *f);
    if (const ClassRecord* module = GlobalModule(expr.text);
        module && ClassMember(expr, *module, nullptr, expr.text, false, false, Way::Shared))
      return expr.type;
    if (IsBuiltinFunction(expr.text)) return BindBuiltin(expr, Form::Function, expr.text, nullptr);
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

  Type BindScriptCall(Expr& expr, const Function& f) {
    expr.target = Target::ScriptCall;
    // The call refers to the method by its place in the program's list, so that list must not be
    // reordered after binding.
    expr.func = FunctionIndex(&f);
    const bool rest = !f.params.empty() && f.params.back().paramArray;
    if (!rest && expr.call().args.size() > f.params.size())
      Fail(expr.pos, f.name + " takes " + std::to_string(f.params.size()) + " arguments, given " +
                         std::to_string(expr.call().args.size()));
    for (size_t i = 0; i < f.params.size(); ++i) {
      const Parameter& p = f.params[i];
      if (p.paramArray) {
        for (size_t j = i; j < expr.call().args.size(); ++j) {
          BindValue(*expr.call().args[j]);
          CheckAssignable(*p.type.element, expr.call().args[j], p.name + "'s values");
        }
        break;
      }
      // A parameter left out gets no argument here: the list stays shorter than the parameters,
      // and the default remains with the parameter.
      if (i >= expr.call().args.size()) {
        if (!p.defaultValue && !p.optional)
          Fail(expr.pos, f.name + " needs a value for " + p.name);
        continue;
      }
      Expr& arg = *expr.call().args[i];
      // The argument is bound before the checks, which read its type and target. A global method
      // has no overloads, so each mismatch can be reported for its own parameter.
      BindValue(arg);
      if (p.byRef) {
        if (arg.target != Target::Variable)
          Fail(Start(arg), "argument " + std::to_string(i + 1) + " of " + f.name + " is ByRef: pass a variable");
        if (!arg.type.same(p.type))
          Fail(Start(arg), "type mismatch: ByRef " + p.name + " is " + A(p.type) + ", given " + A(arg.type));
        if (const Variable* v = Lookup(arg.text); v && v->constant)
          Fail(Start(arg), v->name + " is a constant");
      } else {
        CheckAssignable(p.type, expr.call().args[i], p.name);
      }
    }
    return expr.type = f.returns ? f.result : Type::Of(TypeKind::Void);
  }

  Type BindCall(Expr& expr) {
    Expr& callee = *expr.left;
    if (callee.kind == ExprKind::Member) {
      BindMember(expr, *callee.left, callee.text, true, false);
      return expr.type;
    }
    if (callee.kind != ExprKind::Name) {
      // An element of an array that a call or a member gives.
      BindValue(callee);
      if (callee.type.is(TypeKind::Array)) return BindElement(expr, callee);
      Fail(expr.pos, "this cannot be called");
    }
    // A variable hides a method of its name, so x(1) with x a variable is an element or an error
    // and is not tried as a call.
    if (const Variable* v = Visible(callee.text)) {
      BindName(callee);
      if (v->type.is(TypeKind::Array)) return BindElement(expr, callee);
      Fail(callee.pos, v->name + " is a variable, not a method");
    }
    if (methodClass_ && ClassMember(expr, *methodClass_, nullptr, callee.text, true, false, Way::Own))
      return expr.type;
    // Only with exactly one argument is the name taken as a cast. The class's own methods were
    // tried before, so one of the same name goes first. Nil may be cast too.
    if (const ClassRecord* record = ScriptClass(callee.text); record && expr.call().args.size() == 1) {
      // A cast: Square(shape).
      BindValue(*expr.call().args.front());
      const Type& from = expr.call().args.front()->type;
      if (!from.object() && !from.is(TypeKind::Nil)) Fail(expr.pos, "a cast to " + record->name() + " takes an object");
      expr.target = Target::Cast;
      expr.call().record = record;
      return expr.type = Type::Class(record->name());
    }
    if (const Function* f = FunctionNamed(callee.text)) {
      // The callee's declared spelling replaces what the script wrote.
      expr.text = program_.Hold(f->name);
      return BindScriptCall(expr, *f);
    }
    if (const ClassRecord* module = GlobalModule(callee.text);
        module && ClassMember(expr, *module, nullptr, callee.text, true, false, Way::Shared))
      return expr.type;
    if (EqualsNoCase(callee.text, "GetTypeInfo")) {
      // Without the library's TypeInfo class in the program, the name is treated like any other
      // below.
      if (const ClassRecord* record = ScriptClass("TypeInfo"); record && record->decl->library) return BindGetTypeInfo(expr);
    }
    if (IsBuiltinFunction(callee.text)) return BindBuiltin(expr, Form::Function, callee.text, nullptr);
    if (const ClassInfo* cls = registry_.findClass(callee.text); cls && expr.call().args.size() == 1) {
      // A cast: CGPointVOK(o).
      BindValue(*expr.call().args.front());
      const Type& from = expr.call().args.front()->type;
      if (!from.object() && !from.is(TypeKind::Nil)) Fail(expr.pos, "a cast to " + cls->name + " takes an object");
      expr.target = Target::Cast;
      expr.call().owner = &cls->name;
      return expr.type = Type::Class(cls->name);
    }
    const std::vector<const Method*> globals = registry_.globals(callee.text);
    // Reached when the name means nothing that can be called; binding it as a plain name gives the
    // more exact message for a class, a module or an unknown name.
    if (globals.empty()) {
      BindName(callee);  // reports what the name is instead
      Fail(callee.pos, callee.text + " is not a method");
    }
    const std::vector<Argument> args = BindArguments(expr.call().args);
    expr.target = Target::GlobalMethod;
    Choose(expr, globals, args, globals.front()->decl.name, expr.pos);
    return expr.type;
  }

  // GetTypeInfo(Integer), GetTypeInfo(Dog()): the TypeInfo of the type the
  // argument names, as New TypeInfo("Integer") makes it.
  Type BindGetTypeInfo(Expr& expr) {
    std::vector<ExprPtr>& args = expr.call().args;
    const Expr* named = args.size() == 1 ? args.front().get() : nullptr;
    // Dog() is parsed as a call without arguments, and here it stands for an array of Dog.
    const bool isArray = named && named->kind == ExprKind::Call && named->left && named->call().args.empty();
    if (isArray) named = named->left.get();
    if (!named || named->kind != ExprKind::Name) Fail(expr.pos, "GetTypeInfo takes a type");
    // Checks that the type exists; the text handed to the constructor is the type's own name, not
    // the script's spelling.
    const Type type = BindType(named->text, named->pos, isArray);
    auto spelled = program_.NewExpr(ExprKind::String, named->pos);
    spelled->text = program_.Hold(type.name());
    // Frees the node that named points to, so its position had to be read before. The expression
    // is then rewritten as New TypeInfo with the string as its argument and bound again as that.
    args.front() = std::move(spelled);
    expr.kind = ExprKind::New;
    expr.text = program_.Hold("TypeInfo");
    expr.left.reset();
    return BindNew(expr);
  }

  Type BindElement(Expr& expr, Expr& array) {
    if (expr.call().args.size() != 1) Fail(expr.pos, "an array takes one index");
    BindValue(*expr.call().args.front());
    if (!expr.call().args.front()->type.is(TypeKind::Integer))
      Fail(Start(*expr.call().args.front()), "type mismatch: an index is an Integer, given " + A(expr.call().args.front()->type));
    expr.target = Target::ArrayElement;
    // The array expression remains where it was, under the node's left side; the receiver just
    // points at it. The element's type is copied from the array's type.
    expr.call().receiver = &array;
    return expr.type = *array.type.element;
  }

  // A builtin of the given form; self is the receiver of a method form.
  Type BindBuiltin(Expr& expr, Form form, const std::string& name, Expr* self) {
    // Callers have made sure that the name exists in this form, so the list has at least one row.
    const std::vector<const BuiltinRow*> overloads = BuiltinsNamed(name, form);
    expr.target = Target::Builtin;
    expr.call().receiver = self;
    std::vector<ExprPtr> none;
    // A function named without parentheses is a Name node and uses an empty list instead of its
    // own arguments.
    std::vector<ExprPtr>& args = expr.kind == ExprKind::Call || form != Form::Function ? expr.call().args : none;
    const BuiltinRow& first = *overloads.front();
    // Set for the bindings that return from the switch below; where overloads are compared it is
    // replaced by the index of the row chosen.
    expr.builtin = BuiltinIndex(first);
    switch (first.binding) {
      case Binding::Values:
        for (ExprPtr& arg : args) BindValue(*arg);
        return expr.type = Type::Of(TypeKind::Void);
      case Binding::ArrayOf:
        return BindArrayOf(expr);
      case Binding::CType:
        return BindCType(expr);
      case Binding::Params:
        break;
    }
    // The values in parameter order: the receiver, then the arguments. An
    // Assert object is not one of them: it says whose results they fill.
    std::vector<const Type*> types;
    // The receiver takes the place of the first parameter, so it counts towards the number of
    // values and is checked against the first letter.
    const bool selfIsValue = self && form != Form::Assert;
    if (selfIsValue) types.push_back(&self->type);
    for (ExprPtr& arg : args) {
      BindValue(*arg);
      types.push_back(&arg->type);
    }
    const BuiltinRow* chosen = nullptr;
    for (const BuiltinRow* b : overloads)
      if (types.size() >= Required(b->params) && types.size() <= Total(b->params) && Fits(*b, types, self)) {
        chosen = b;
        break;
      }
    if (!chosen) {
      std::string given = "(";
      for (size_t i = selfIsValue ? 1 : 0; i < types.size(); ++i) given += (given.size() > 1 ? ", " : "") + types[i]->name();
      Fail(expr.pos, std::string("no form of ") + first.name + " takes " + given + ")");
    }
    expr.builtin = BuiltinIndex(*chosen);
    if (self && self->type.is(TypeKind::Array)) {
      // An element its class's Operator_Convert Sub makes (a.Add(5)); the
      // receiver is the first of the params.
      size_t at = 0;
      for (const char* p = chosen->params; *p; ++p) {
        if (*p == '?') continue;
        // The position counts letters, not marks, and the receiver has position 0. With the params
        // "Ae" and a.Add(5), the e is at position 1 and means args[0], the 5.
        if (*p == 'e' && at >= 1 && at - 1 < args.size()) MakeObject(*self->type.element, args[at - 1]);
        ++at;
      }
    }
    // The e result is the element type of the receiver's array.
    const Type element = self && self->type.is(TypeKind::Array) ? *self->type.element : Type();
    switch (chosen->result) {
      case 's':
        return expr.type = Type::Of(TypeKind::String);
      case 'i':
        return expr.type = Type::Of(TypeKind::Integer);
      case 'd':
        return expr.type = Type::Of(TypeKind::Double);
      case 'b':
        return expr.type = Type::Of(TypeKind::Boolean);
      case 'c':
        return expr.type = Type::Of(TypeKind::Color);
      case 'a':
        return expr.type = Type::Of(TypeKind::Variant);
      case 'K':
        return expr.type = Type::ArrayOf(Type::Of(TypeKind::Variant));
      case 'v':
        return expr.type = Type::Of(TypeKind::Void);
      case 'e':
        return expr.type = element;
      case 'S':
        return expr.type = Type::ArrayOf(Type::Of(TypeKind::String));
      case 'I':
        return expr.type = Type::ArrayOf(Type::Of(TypeKind::Integer));
      case 'T':
        return expr.type = Type::Class("TextEncoding");
      case 'G':
        if (!ScriptClass(kTestGroupName)) Fail(expr.pos, std::string(first.name) + " belongs in a test group's test");
        return expr.type = Type::Class(kTestGroupName);
      default:
        break;
    }
    // Min and Max: Integers stay Integers.
    const bool integers = types[0]->is(TypeKind::Integer) && types[1]->is(TypeKind::Integer);
    return expr.type = Type::Of(integers ? TypeKind::Integer : TypeKind::Double);
  }

  // Each letter is compared with the value at the same position, skipping the optional marks. It
  // stops when the values run out; whether enough were given is checked by the caller through
  // Required.
  bool Fits(const BuiltinRow& b, const std::vector<const Type*>& types, const Expr* self) const {
    size_t i = 0;
    for (const char* p = b.params; *p && i < types.size(); ++p) {
      if (*p == '?') continue;
      const Type& t = *types[i++];
      bool ok = false;
      switch (*p) {
        case 's':
          ok = t.is(TypeKind::String) || HasConverter(t, TypeKind::String);
          break;
        case 'i':
          ok = t.is(TypeKind::Integer);
          break;
        case 'n':
          ok = t.numeric();
          break;
        case 'b':
          ok = t.is(TypeKind::Boolean);
          break;
        case 'c':
          ok = t.is(TypeKind::Color);
          break;
        case 'o':
          ok = t.object() || t.is(TypeKind::Nil) || t.is(TypeKind::Array);
          break;
        case 'A':
          ok = t.is(TypeKind::Array);
          break;
        case 'S':
          ok = t.is(TypeKind::Array) && t.element->is(TypeKind::String);
          break;
        case 'e':
          // An element is accepted also if a conversion written in a script class is needed;
          // BindBuiltin then wraps the argument.
          ok = self && self->type.is(TypeKind::Array) && Assignable(*self->type.element, t);
          break;
        default:  // 'a'
          ok = !t.is(TypeKind::Void);
          break;
      }
      if (!ok) return false;
    }
    return true;
  }

  // Array(1, 2, 3): the lowest type that holds every value.
  Type BindArrayOf(Expr& expr) {
    if (expr.call().args.empty()) Fail(expr.pos, "Array needs at least one value");
    Type element = BindValue(*expr.call().args.front());
    for (size_t i = 1; i < expr.call().args.size(); ++i) {
      const Type& t = BindValue(*expr.call().args[i]);
      // Array(1, 2.5) becomes an array of Double, and Nil beside an object takes the object's
      // class in either order. Two different classes, or a number and a string, are refused.
      if (element.same(t)) continue;
      if (element.numeric() && t.numeric()) {
        element = Type::Of(TypeKind::Double);
      } else if (element.is(TypeKind::Nil) && t.object()) {
        element = t;
      } else if (!(element.object() && t.is(TypeKind::Nil))) {
        Fail(Start(*expr.call().args[i]), "type mismatch: Array was given " + A(element) + " and " + A(t));
      }
    }
    if (element.is(TypeKind::Nil)) Fail(expr.pos, "Array cannot tell the type of Nil");
    return expr.type = Type::ArrayOf(element);
  }

  // CType(value, Type): a number converted to another number type or to a
  // Currency and back, a Color to its Integer &hAARRGGBB and back, an object
  // cast to a class.
  Type BindCType(Expr& expr) {
    if (expr.call().args.size() != 2 || expr.call().args[1]->kind != ExprKind::Name)
      Fail(expr.pos, "CType takes a value and a type");
    BindValue(*expr.call().args[0]);
    // The type converted to is the expression's own; the value is left as
    // the one argument.
    expr.type = BindType(expr.call().args[1]->text, expr.call().args[1]->pos);
    // The type's name was an argument only in the source; it is read before it is removed. The
    // reference taken next is to the first argument, which stays.
    expr.call().args.pop_back();
    const Type& from = expr.call().args[0]->type;
    const auto number = [](const Type& t) { return t.numeric() || t.is(TypeKind::Currency); };
    if (number(expr.type) && number(from)) return expr.type;
    if ((expr.type.is(TypeKind::Color) && (from.is(TypeKind::Color) || from.is(TypeKind::Integer))) ||
        (from.is(TypeKind::Color) && expr.type.is(TypeKind::Integer)))
      return expr.type;
    if (expr.type.object() && (from.object() || from.is(TypeKind::Nil))) {
      expr.target = Target::Cast;
      // Points into the node's own type, so it lives as long as the node does.
      expr.call().owner = &expr.type.cls.str();
      return expr.type;
    }
    Fail(expr.pos, "CType cannot convert " + A(from) + " to " + A(expr.type));
  }

  Type BindNew(Expr& expr) {
    // A class of the script comes first and so hides one of the registry with the same name.
    if (const ClassRecord* record = ScriptClass(expr.text)) return BindNewScript(expr, *record);
    if (EqualsNoCase(expr.text, "Dictionary")) {
      // The parser gave the keys and values in turn; each is kept as a Variant.
      for (ExprPtr& item : expr.call().args) BindValue(*item);
      expr.target = Target::NewDictionary;
      return expr.type = Type::Class("Dictionary");
    }
    const Type type = BindType(expr.text, expr.pos);
    if (!type.object() || EqualsNoCase(type.cls, "Object"))
      Fail(expr.pos, "New makes objects, not " + A(type));
    const std::vector<Argument> args = BindArguments(expr.call().args);
    expr.type = type;
    if (EqualsNoCase(type.cls, "MemoryBlock")) {
      if (args.size() != 1 || !args.front().type.is(TypeKind::Integer))
        Fail(expr.pos, "New MemoryBlock takes the size in bytes, an Integer");
      expr.target = Target::NewMemoryBlock;
      return type;
    }
    // Script classes, Object, Dictionary and MemoryBlock were dealt with above, so a type that
    // gets here came from the registry and is found there.
    const ClassInfo& cls = *registry_.findClass(type.cls);
    if (cls.builtin && registry_.derivesFrom(cls.name, "RuntimeException")) {
      CheckExceptionArguments(expr.call().args, expr.pos, "New " + cls.name);
      expr.target = Target::NewException;
      expr.call().owner = &cls.name;
      return type;
    }
    expr.target = Target::Construct;
    expr.call().owner = &cls.name;
    const std::vector<const Method*> constructors = registry_.methods(cls, "Constructor");
    // A constructor is chosen if arguments were given or if one can be called without any. If each
    // needs arguments and none were given, the object is made with no constructor noted in the
    // node.
    bool needed = !args.empty();
    for (const Method* c : constructors) needed = needed || c->decl.requiredCount() == 0;
    if (!needed) return type;  // no constructor runs, as the host makes it
    if (constructors.empty()) Fail(expr.pos, cls.name + " has no constructor that takes arguments");
    Choose(expr, constructors, args, cls.name + ".Constructor", expr.pos);
    // Choose set the type to the constructor's own result, so the class is put back.
    expr.type = type;
    return type;
  }

  // Member access: recv.name, a call with arguments when call is true.
  void BindMember(Expr& node, Expr& recv, const std::string& name, bool call, bool assigning) {
    // A member of the running method's class hides a class, a module or a
    // builtin word of the same name (a property Assert As Assert).
    // A shared method has no group of its own: its Assert is the word.
    const bool member = methodClass_ && recv.kind == ExprKind::Name && HasMember(*methodClass_, recv.text) &&
                        !(EqualsNoCase(recv.text, kAssertName) && !(current_ && current_->selfSlot >= 0));
    // Class.Kind.Value is tried before the receiver is bound, since an enum's name has no value of
    // its own and binding it would fail.
    if (recv.kind == ExprKind::Member && recv.left->kind == ExprKind::Name && !Visible(recv.left->text))
      if (const ClassRecord* record = ScriptClass(recv.left->text); record && EnumValue(node, *record, recv.text, name))
        return;
    // Here the receiver is a bare word that is neither a variable nor a member, so it may be a
    // class, a module, Super or one of the builtin words. They are tried in that spirit from the
    // script's own names to the host's, and a word that is none of them falls through to be bound
    // as a value.
    if (recv.kind == ExprKind::Name && !Visible(recv.text) && !member) {
      if (methodClass_ && EnumValue(node, *methodClass_, recv.text, name)) return;
      if (const ClassRecord* module = GlobalModule(recv.text); module && EnumValue(node, *module, recv.text, name))
        return;
      if (methodClass_ && EqualsNoCase(recv.text, "Super")) {
        // A class without a script superclass may still inherit a host exception, whose few
        // members answer to Super.
        if (!methodClass_->super && OutsideMember(node, *methodClass_, nullptr, name, call, Way::Super)) return;
        if (!methodClass_->super) Fail(recv.pos, methodClass_->name() + " has no superclass");
        if (!ClassMember(node, *methodClass_->super, nullptr, name, call, assigning, Way::Super))
          Fail(node.pos, methodClass_->super->name() + " has no member " + name);
        return;
      }
      // The framework's class Assert, named where no group's Assert is in
      // reach, is the word whose members are the assertions.
      const ClassRecord* record = ScriptClass(recv.text);
      if (record && IsAssertClass(*record) && !BuiltinsNamed(name, Form::Assert).empty()) record = nullptr;
      // A class of the script's own named App keeps the application's
      // members beside its own (App.DoEvents).
      if (record && EqualsNoCase(recv.text, "App") && !HasMember(*record, name) &&
          !BuiltinsNamed(name, Form::App).empty())
        record = nullptr;
      // App is an object and not just a class name, so its members are reached through that object
      // and instance methods are allowed.
      if (record && AppObject(recv)) {
        node.call().receiver = &recv;
        if (!ClassMember(node, *record, &recv, name, call, assigning, Way::Object))
          Fail(call ? node.left->pos : node.pos, record->name() + " has no member " + name);
        return;
      }
      if (record) {
        if (!ClassMember(node, *record, nullptr, name, call, assigning, Way::Shared))
          Fail(node.pos, record->name() + " has no shared member " + name);
        return;
      }
      if (const ClassInfo* cls = registry_.findClass(recv.text))
        return SharedMember(node, *cls, name, call, assigning);
      if (const ModuleInfo* module = registry_.findModule(recv.text))
        return ModuleMember(node, *module, name, call, assigning);
      // The words whose members are builtins.
      static constexpr std::pair<const char*, Form> kOwners[] = {
          {"System", Form::System}, {"Assert", Form::Assert}, {"EndOfLine", Form::EndOfLine},
          {"ComparisonOptions", Form::ComparisonOptions}, {"App", Form::App},
          {"Library", Form::Library}};
      const auto owner = std::find_if(std::begin(kOwners), std::end(kOwners), [&](const auto& o) {
        // Library is a word only in plughost's own library classes.
        return EqualsNoCase(recv.text, o.first) &&
               (o.second != Form::Library || (methodClass_ && methodClass_->decl->library));
      });
      if (owner != std::end(kOwners)) {
        const Form form = owner->second;
        // The word is known, so an unknown member is an error at once, with suggestions from the
        // same form only.
        if (BuiltinsNamed(name, form).empty()) {
          std::vector<std::string> names;
          for (const BuiltinRow& b : Builtins())
            if (b.form == form) names.push_back(b.name);
          Fail(node.pos, recv.text + " has no member " + name + DidYouMean(name, names));
        }
        BindBuiltin(node, form, name, nullptr);
        return;
      }
      if (EqualsNoCase(recv.text, "String") && !BuiltinsNamed(name, Form::StringShared).empty()) {
        BindBuiltin(node, Form::StringShared, name, nullptr);
        return;
      }
    }
    // From here on the receiver is a value, and its type decides where the member is looked for.
    const Type type = BindValue(recv);
    node.call().receiver = &recv;
    if (const ClassRecord* record = ScriptClassOf(type)) {
      // A group's Assert object: the assertions, recorded for its group.
      if (IsAssertClass(*record) && !HasMember(*record, name) && !BuiltinsNamed(name, Form::Assert).empty()) {
        if (assigning) Fail(node.pos, "cannot assign to Assert." + name);
        BindBuiltin(node, Form::Assert, name, &recv);
        return;
      }
      if (!ClassMember(node, *record, &recv, name, call, assigning, Way::Object))
        Fail(call ? node.left->pos : node.pos, record->name() + " has no member " + name);
      return;
    }
    if (type.object() && EqualsNoCase(type.cls, "Dictionary")) {
      if (BuiltinsNamed(name, Form::DictionaryMethod).empty()) {
        std::vector<std::string> names;
        for (const BuiltinRow& b : Builtins())
          if (b.form == Form::DictionaryMethod) names.push_back(b.name);
        Fail(call ? node.left->pos : node.pos, "Dictionary has no member " + name + DidYouMean(name, names));
      }
      // The entry of a Dictionary is stored through Value(key) = value, which BindTarget
      // recognises before it would come here.
      if (assigning) Fail(node.pos, "cannot assign to " + name + ": write Value(key) = value");
      BindBuiltin(node, Form::DictionaryMethod, name, &recv);
      return;
    }
    const Pos at = call ? node.left->pos : node.pos;
    const Form form = type.is(TypeKind::String)  ? Form::StringMethod
                      : type.is(TypeKind::Array) ? Form::ArrayMethod
                      : type.is(TypeKind::Color) ? Form::ColorMethod
                      : type.is(TypeKind::Variant) ? Form::VariantMethod
                                                 : Form::NumberMethod;
    if (!type.object()) {
      // NumberMethod is also what is left over for types such as Nil or Ptr, so the last part of
      // the test keeps numbers' methods to numbers and Booleans.
      if (!BuiltinsNamed(name, form).empty() && !assigning &&
          (form != Form::NumberMethod || type.numeric() || type.is(TypeKind::Boolean))) {
        BindBuiltin(node, form, name, &recv);
        return;
      }
      std::vector<std::string> names;
      for (const BuiltinRow& b : Builtins())
        if (b.form == form) names.push_back(b.name);
      Fail(at, A(type) + " has no member " + name + DidYouMean(name, names));
    }
    const ClassInfo* cls = registry_.findClass(type.cls);
    if (!cls) Fail(at, type.cls + " has no members that plughost knows");
    if (!call) {
      // Properties are looked up before methods, and only without parentheses; with them, a
      // property of the name is reported instead.
      if (const PropertyInfo* p = registry_.property(*cls, name)) {
        if (!assigning && !p->readable) Fail(at, name + " is write-only");
        if (!p->unpassable.empty())
          Fail(at, cls->name + "." + p->name + " is " + A(Type::Class(p->unpassable)) +
                       ", which plughost cannot pass to a plug-in yet");
        node.target = Target::Property;
        node.call().property = p;
        node.call().owner = &cls->name;
        node.type = p->type;
        return;
      }
    } else if (registry_.property(*cls, name)) {
      Fail(at, name + " is a property of " + cls->name + " and takes no arguments");
    }
    const std::vector<const Method*> methods = registry_.methods(*cls, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.call().args);
      node.target = Target::Method;
      node.call().receiverClass = cls;
      Choose(node, methods, args, cls->name + "." + methods.front()->decl.name, at);
      return;
    }
    // The registry's own members go first; the members built in for MemoryBlock and the exceptions
    // are tried when it has none of the name.
    if (BuiltinMember(node, *cls, name, call, at)) return;
    std::vector<std::string> names = registry_.memberNames(*cls, false);
    // The builtin members are not in the registry, so they are added by hand to the names that can
    // be suggested.
    if (EqualsNoCase(cls->name, "MemoryBlock")) names.insert(names.end(), {"Size", "DoubleValue", "Byte"});
    if (registry_.derivesFrom(cls->name, "RuntimeException"))
      names.insert(names.end(), {"Message", "ErrorNumber"});
    Fail(at, cls->name + " has no member " + name + DidYouMean(name, names));
  }
  // The host exceptions' Constructor(message As String = "", errorNumber As Integer = 0).
  static void CheckExceptionArguments(const std::vector<ExprPtr>& args, Pos pos, const std::string& what) {
    if (args.size() > 2 || (!args.empty() && !args[0]->type.is(TypeKind::String)) ||
        (args.size() == 2 && !args[1]->type.is(TypeKind::Integer)))
      Fail(pos, what + " takes a message (a String) and an error number (an Integer)");
  }

  // Message and ErrorNumber, which every exception has.
  static bool ExceptionProperty(Expr& node, const std::string& name) {
    const bool message = EqualsNoCase(name, "Message");
    if (!message && !EqualsNoCase(name, "ErrorNumber")) return false;
    node.target = message ? Target::ExceptionMessage : Target::ExceptionErrorNumber;
    node.type = Type::Of(message ? TypeKind::String : TypeKind::Integer);
    return true;
  }

  // What a script class that inherits a host exception has of it: Message,
  // ErrorNumber and the Constructor its own constructors call as
  // Super.Constructor. recv is the object for Way::Object.
  bool OutsideMember(Expr& node, const ClassRecord& record, Expr* recv, const std::string& name, bool call, Way way) {
    // Message and ErrorNumber belong to an object, so the class's name alone does not reach them.
    if (record.outsideSuper.empty() || way == Way::Shared) return false;
    if (EqualsNoCase(name, "Constructor")) {
      // The constructor is called by the object's own methods through Super or by its bare name,
      // not on some other object.
      if (way == Way::Object) return false;
      for (ExprPtr& arg : node.call().args) BindValue(*arg);
      CheckExceptionArguments(node.call().args, node.pos, record.outsideSuper + ".Constructor");
      node.target = Target::ExceptionInit;
      node.type = Type::Of(TypeKind::Void);
    } else if (call || !ExceptionProperty(node, name)) {
      return false;
    }
    // Me is required, so a shared method is turned away even though the member exists.
    if (way != Way::Object && (!current_ || current_->selfSlot < 0))
      Fail(node.pos, name + " is a member of each " + record.name() + ": reach it through an object");
    node.onMe = way != Way::Object;
    if (recv) node.call().receiver = recv;
    return true;
  }

  bool BuiltinMember(Expr& node, const ClassInfo& cls, const std::string& name, bool call, Pos at) {
    if (registry_.derivesFrom(cls.name, "MemoryBlock")) {
      if (EqualsNoCase(name, "Size") && !call) {
        node.target = Target::BlockSize;
        node.type = Type::Of(TypeKind::Integer);
        return true;
      }
      if (EqualsNoCase(name, "StringValue")) {
        // Called to bind the arguments so that their types can be tested; the list it returns is
        // not needed, as there are no overloads.
        BindArguments(node.call().args);
        if (node.call().args.size() != 2 || !node.call().args[0]->type.is(TypeKind::Integer) ||
            !node.call().args[1]->type.is(TypeKind::Integer))
          Fail(at, "StringValue takes the offset and the length in bytes, two Integers");
        node.target = Target::BlockString;
        node.type = Type::Of(TypeKind::String);
        return true;
      }
      const bool isDouble = EqualsNoCase(name, "DoubleValue");
      if (isDouble || EqualsNoCase(name, "Byte")) {
        BindArguments(node.call().args);
        if (node.call().args.size() != 1 || !node.call().args.front()->type.is(TypeKind::Integer))
          Fail(at, name + " takes the offset in bytes, an Integer");
        // Both can be read and, by BindTarget, also assigned to.
        node.target = isDouble ? Target::BlockDouble : Target::BlockByte;
        node.type = Type::Of(isDouble ? TypeKind::Double : TypeKind::Integer);
        return true;
      }
    }
    return registry_.derivesFrom(cls.name, "RuntimeException") && !call && ExceptionProperty(node, name);
  }

  void SharedMember(Expr& node, const ClassInfo& cls, const std::string& name, bool call, bool assigning) {
    const Pos at = call ? node.left->pos : node.pos;
    if (!call) {
      if (const PropertyInfo* p = registry_.sharedProperty(cls, name)) {
        if (!assigning && !p->readable) Fail(at, name + " is write-only");
        node.target = Target::SharedProperty;
        node.call().property = p;
        node.call().owner = &cls.name;
        node.type = p->type;
        return;
      }
    }
    const std::vector<const Method*> methods = registry_.sharedMethods(cls, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.call().args);
      node.target = Target::SharedMethod;
      Choose(node, methods, args, cls.name + "." + methods.front()->decl.name, at);
      return;
    }
    std::string hint = DidYouMean(name, registry_.memberNames(cls, true));
    // When nothing is spelled alike but instances have a member of exactly this name, the message
    // says that an object is needed.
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
        node.call().property = p;
        node.call().owner = &module.name;
        node.type = p->type;
        return;
      }
    }
    const std::vector<const Method*> methods = registry_.moduleMethods(module, name);
    if (!methods.empty()) {
      const std::vector<Argument> args = BindArguments(node.call().args);
      // A module's method needs no receiver, so it has the same target as a global method of the
      // registry.
      node.target = Target::GlobalMethod;
      Choose(node, methods, args, module.name + "." + methods.front()->decl.name, at);
      return;
    }
    Fail(at, module.name + " has no member " + name + DidYouMean(name, registry_.memberNames(module)));
  }

  Type BindUnary(Expr& expr) {
    const Type operand = BindValue(*expr.left);
    // A script class's own operator is asked first. The tests after it deal with Booleans and
    // numbers, then with a class of the registry.
    if (UnaryOperatorMethod(expr, operand)) return expr.type;
    if (expr.op == Op::Not) {
      if (!operand.is(TypeKind::Boolean) && !operand.is(TypeKind::Integer))
        Fail(expr.pos, "Not takes a Boolean or an Integer, given " + A(operand));
      expr.target = Target::Primitive;
      // Not keeps the operand's type, so on an Integer it gives an Integer.
      return expr.type = operand;
    }
    if (operand.numeric()) {
      expr.target = Target::Primitive;
      return expr.type = operand;
    }
    if (operand.object()) {
      if (const ClassInfo* cls = registry_.findClass(operand.cls)) {
        const char* name = OperatorOf(Op::Negate).method;
        const std::vector<const Method*> methods = registry_.methods(*cls, name);
        if (!methods.empty()) {
          expr.target = Target::OperatorMethod;
          expr.call().receiver = expr.left.get();
          Choose(expr, methods, {}, cls->name + "." + name, expr.pos);
          return expr.type;
        }
      }
    }
    Fail(expr.pos, "cannot negate " + A(operand));
  }

  // -x and Not x of a script object: its class's Operator_Negate or
  // Operator_Not, a Function without parameters.
  bool UnaryOperatorMethod(Expr& expr, const Type& operand) {
    const ClassRecord* record = operand.object() ? ScriptClassOf(operand) : nullptr;
    if (!record) return false;
    const char* name = OperatorOf(expr.op).method;
    for (const MethodEntry* entry : record->Methods(name)) {
      const Function& method = *entry->method;
      // Overloads that are shared, take parameters or give nothing do not fit a unary operator and
      // are passed over.
      if (method.shared || !method.params.empty() || !method.returns) continue;
      expr.target = Target::OperatorMethod;
      expr.call().receiver = expr.left.get();
      expr.call().script = &method;
      expr.slot = entry->vslot;
      expr.type = method.result;
      return true;
    }
    return false;
  }

  // An operator method of the left operand, else the "Right" one of the
  // right operand, as Xojo looks for them.
  bool OperatorMethod(Expr& expr, const Type& left, const Type& right) {
    const char* name = OperatorOf(expr.op).method;
    if (!name) return false;
    struct Side {
      const Type& self;
      Expr* receiver;
      const Type& other;
      Expr* operand;
      std::string method;
    };
    // In 5 - v the number has no methods, so v is asked for the operator's name with Right on its
    // end and gets 5 as the argument. With objects on both sides the left one is asked first.
    const Side sides[] = {{left, expr.left.get(), right, expr.right.get(), name},
                          {right, expr.right.get(), left, expr.left.get(), std::string(name) + "Right"}};
    for (const Side& side : sides) {
      // Comparisons have no Right form, so only the left operand is asked for them.
      if (!side.self.object() || (OperatorOf(expr.op).comparison() && &side == &sides[1])) continue;
      if (const ClassRecord* record = ScriptClassOf(side.self)) {
        // Of the script's classes, the method of one parameter that takes the other operand.
        for (const MethodEntry* entry : record->Methods(side.method)) {
          const Function& method = *entry->method;
          // The first method that takes the operand is used, without scoring. A conversion that
          // would need a new object is not considered, as the operand is not wrapped here.
          if (method.shared || method.params.size() != 1 || !method.returns ||
              (!PlainAssignable(method.params[0].type, side.other) && !ScriptConverter(side.other, method.params[0].type)))
            continue;
          expr.target = Target::OperatorMethod;
          expr.call().receiver = side.receiver;
          expr.call().other = side.operand;
          expr.call().script = &method;
          expr.slot = entry->vslot;
          expr.type = method.result;
          if (OperatorOf(expr.op).comparison()) {
            // The compare method answers with an Integer, while the whole expression is a Boolean,
            // so the type is checked first and then replaced.
            if (!expr.type.is(TypeKind::Integer))
              Fail(expr.pos, record->name() + ".Operator_Compare does not give an Integer");
            expr.type = Type::Of(TypeKind::Boolean);
          }
          return true;
        }
        // A script class without a fitting method is not looked for in the registry; the other
        // side gets its turn.
        continue;
      }
      const ClassInfo* cls = registry_.findClass(side.self.cls);
      if (!cls) continue;
      const std::vector<const Method*> methods = registry_.methods(*cls, side.method);
      if (methods.empty()) continue;
      try {
        expr.call().method =
            &Resolve(registry_, methods, {Argument{side.other, false}}, cls->name + "." + side.method);
      } catch (const ResolveError&) {
        // Failing to resolve is no error at this point: the other operand may have a method, and
        // if not, BindBinary reports the pair of types.
        continue;
      }
      expr.target = Target::OperatorMethod;
      expr.call().receiver = side.receiver;
      expr.call().other = side.operand;
      expr.type = expr.call().method->result;
      if (OperatorOf(expr.op).comparison()) {
        if (!expr.type.is(TypeKind::Integer))
          Fail(expr.pos, cls->name + ".Operator_Compare does not give an Integer");
        expr.type = Type::Of(TypeKind::Boolean);
      }
      return true;
    }
    return false;
  }

  // The operand converted to a type where it is worked out: a Variant's
  // value in an operation with a value of a type.
  void ConvertedTo(ExprPtr& operand, const Type& to) {
    // Looked up once and kept, since each conversion uses the same builtin. The node is built in
    // the shape BindCType leaves behind, one argument and the target type on the node, but without
    // its checks, so the caller decides what may be converted.
    static const uint8_t kCType = BuiltinIndex(*BuiltinsNamed("CType", Form::Function).front());
    auto node = program_.NewExpr(ExprKind::Call, operand->pos);
    node->target = Target::Builtin;
    node->builtin = kCType;
    node->type = to;
    node->height = static_cast<uint8_t>(std::min(255, operand->height + 1));
    node->call().args.push_back(std::move(operand));
    operand = std::move(node);
  }

  Type BindBinary(Expr& expr) {
    Type left = BindValue(*expr.left);
    expr.target = Target::Primitive;
    if (expr.op == Op::IsA) {
      // The right side of IsA is a type and is not bound as an expression; it gives just its
      // position for messages.
      const Type of = BindType(expr.text, expr.right->pos);
      if (!of.object()) Fail(expr.right->pos, "IsA takes a class, not " + A(of));
      if (!left.object() && !left.is(TypeKind::Nil))
        Fail(expr.left->pos, "IsA tests objects, given " + A(left));
      if (const ClassRecord* record = ScriptClass(of.cls.str()); record || EqualsNoCase(of.cls, "Object")) {
        // Object takes any object, a script class's own and its subclasses'.
        expr.target = Target::ScriptIsA;
        // The record is null when the class is Object.
        expr.call().record = record;
        return expr.type = Type::Of(TypeKind::Boolean);
      }
      expr.text = program_.Hold(of.cls.str());
      return expr.type = Type::Of(TypeKind::Boolean);
    }
    Type right = BindValue(*expr.right);
    // With v a Variant, v + 1 converts v to a Double and the sum is a Double, and v = "a" converts
    // it to a String. Beside Nil nothing is converted, so v = Nil still tests the Variant itself.
    // Is compares the objects as they are.
    if (expr.op != Op::Is && left.is(TypeKind::Variant) != right.is(TypeKind::Variant)) {
      // A Variant meets a value of a type: its value is made one of that type
      // first, a Double where the type is a number (so its fraction stays).
      const auto as = [](const Type& t) { return t.numeric() ? Type::Of(TypeKind::Double) : t; };
      if (left.is(TypeKind::Variant) && !right.is(TypeKind::Nil)) ConvertedTo(expr.left, left = as(right));
      if (right.is(TypeKind::Variant) && !left.is(TypeKind::Nil)) ConvertedTo(expr.right, right = as(left));
    }
    const auto objectOrNil = [](const Type& t) {
      return t.object() || t.is(TypeKind::Nil) || t.is(TypeKind::Variant);
    };
    // Worked out after the conversions, so the message names the types the operator would really
    // have met.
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
        if (left.is(TypeKind::Integer) && right.is(TypeKind::Integer)) return expr.type = IntegerResult(left, right);
        Fail(expr.pos, mismatch);
      default:
        break;
    }
    // Objects' own operators come before the built-in rules. If none fits, equality of two objects
    // can still be decided below.
    if ((left.object() || right.object()) && OperatorMethod(expr, left, right)) return expr.type;
    if ((expr.op == Op::Equal || expr.op == Op::NotEqual) && left.object() && right.object() &&
        registry_.derivesFrom(left.cls, "MemoryBlock") && registry_.derivesFrom(right.cls, "MemoryBlock")) {
      // Two MemoryBlocks are equal when their bytes are (two Nils too).
      expr.target = Target::BlockCompare;
      return expr.type = Type::Of(TypeKind::Boolean);
    }
    if (OperatorOf(expr.op).comparison()) {
      // Colors, Booleans, objects and Ptrs can be tested for equality but have no order. Numbers,
      // Currency, Strings and two Variants can be compared either way.
      const bool equality = expr.op == Op::Equal || expr.op == Op::NotEqual;
      const auto money = [](const Type& t) { return t.numeric() || t.is(TypeKind::Currency); };
      const bool comparable = (left.numeric() && right.numeric()) ||
                              ((left.is(TypeKind::Currency) || right.is(TypeKind::Currency)) && money(left) &&
                               money(right)) ||
                              (equality && left.is(TypeKind::Color) && right.is(TypeKind::Color)) ||
                              (left.is(TypeKind::Variant) && right.is(TypeKind::Variant)) ||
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
    // Only these four operators take a Currency. With another one the checks for two numbers below
    // do not hold, and the mismatch is reported.
    if ((left.is(TypeKind::Currency) || right.is(TypeKind::Currency)) &&
        (left.numeric() || left.is(TypeKind::Currency)) && (right.numeric() || right.is(TypeKind::Currency)) &&
        (expr.op == Op::Add || expr.op == Op::Subtract || expr.op == Op::Multiply || expr.op == Op::Divide))
      return expr.type = Type::Of(TypeKind::Currency);  // four decimals kept, as Xojo keeps them
    switch (expr.op) {
      case Op::Add:
        if (bothNumbers) return expr.type = integers ? IntegerResult(left, right) : Type::Of(TypeKind::Double);
        // At least one side must be a real String: two objects that could both be converted to one
        // are not joined.
        if ((left.is(TypeKind::String) || HasConverter(left, TypeKind::String)) &&
            (right.is(TypeKind::String) || HasConverter(right, TypeKind::String)) &&
            (left.is(TypeKind::String) || right.is(TypeKind::String))) {
          // Notes that one side is an object whose class converts it to a String, so it has to be
          // converted before joining.
          expr.viaConverter = !left.is(TypeKind::String) || !right.is(TypeKind::String);
          return expr.type = Type::Of(TypeKind::String);
        }
        break;
      case Op::Subtract:
      case Op::Multiply:
        if (bothNumbers) return expr.type = integers ? IntegerResult(left, right) : Type::Of(TypeKind::Double);
        break;
      // Gives a Double even for two Integers, so 6 / 2 is a Double; the integer division is the
      // operator that keeps Integers.
      case Op::Divide:
      case Op::Power:
        if (bothNumbers) return expr.type = Type::Of(TypeKind::Double);
        break;
      case Op::IntegerDivide:
      case Op::Modulo:
        // Xojo makes Integers of both sides first.
        if (bothNumbers) return expr.type = integers ? IntegerResult(left, right) : Type::Of(TypeKind::Integer);
        break;
      default:
        break;
    }
    Fail(expr.pos, mismatch);
  }

  // Integers of one type keep it; mixed widths meet in Integer.
  static Type IntegerResult(const Type& left, const Type& right) {
    return left.same(right) ? left : Type::Of(TypeKind::Integer);
  }

  Program& program_;
  const Registry& registry_;
  // Names as Xojo compares them: letter case aside.
  struct NoCaseHash {
    size_t operator()(std::string_view name) const {
      // Capital letters A to Z are hashed as small ones, so Count and COUNT start from the same
      // home. This has to agree with EqualsNoCase: two names it holds equal but that hashed
      // differently would be taken for two variables.
      size_t h = 14695981039346656037u;
      for (char c : name) h = (h ^ static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 1099511628211u;
      return h;
    }
  };

  // Every declaration in sight, innermost scope last: a deque, so that a
  // Variable found stays where it is while more are declared.
  std::deque<Variable> declared_;
  std::vector<size_t> scopes_;  // where each open scope's declarations begin in declared_
  std::vector<int> names_;  // a power of two long, or empty; see Place
  // Counts distinct names in the table, not declarations; MakeRoom compares it with the length.
  size_t namesUsed_ = 0;
  // Where Declare adds types and numbers slots: the program's list at the top level, the method's
  // own inside one.
  std::vector<Type>* slotTypes_ = nullptr;
  // Also turned on for a moment by DeclareKept, to give a Static a global slot.
  bool inMain_ = true;
  // Null at the top level and while constants, defaults and initial values are bound, which is how
  // those places are known to have no Me and no Return value.
  const Function* current_ = nullptr;
  const ClassTable* classes_ = nullptr;       // the program's classes, if it has any
  const ClassRecord* methodClass_ = nullptr;  // the class whose method (or values) is being bound
  bool lookupAssigns_ = false;                // binding o.Name = value through Operator_Lookup
  bool valueWanted_ = false;                  // the expression being bound is to give a value
  struct Loop {
    LoopKind kind;
    std::string_view variable;  // a For loop's
  };
  // Cleared at the start of each method, so a jump cannot refer to a loop outside it.
  std::vector<Loop> loops_;
};

}  // namespace

// Works on the program in place. If it throws, the tree is left partly bound and is not fit to
// run.
void Bind(Program& program, const Registry& registry) { Binder(program, registry).Run(); }

}  // namespace plughost
