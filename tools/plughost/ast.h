// The parsed script. The parser fills in the syntax; the binder fills in
// what each name means and each expression's type, so that running needs
// no lookups by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "item_list.h"
#include "text_table.h"
#include "types.h"

namespace plughost {

struct ClassInfo;
struct ClassRecord;
class ClassTable;
struct Function;
struct Method;
struct PropertyInfo;

enum class Op : uint8_t {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntegerDivide,
  Modulo,
  Power,
  Equal,
  NotEqual,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Is,
  IsA,
  And,
  Or,
  Xor,
  Not,
  Negate,
};
const char* OpText(Op op);

// Color: integer holds AA RR GG BB (lexer.h). Conditional: If(c, a, b),
// its three operands the arguments. AddressOf: of the method left names;
// boolean for WeakAddressOf. RaiseEvent: left names the event, a Call for
// one with arguments.
enum class ExprKind : uint8_t {
  Integer,
  Double,
  String,
  Boolean,
  Nil,
  Color,
  Name,
  Member,
  Call,
  New,
  Unary,
  Binary,
  Conditional,
  AddressOf,
  RaiseEvent,
};

// What an expression turned out to mean.
enum class Target : uint8_t {
  None,
  Variable,        // slot
  Method,          // receiver, method
  SharedMethod,    // method
  GlobalMethod,    // method
  Property,        // receiver, property, owner = class
  SharedProperty,  // property
  ModuleProperty,  // property, owner = module
  Construct,       // owner = class, method (nil: no constructor runs)
  NewMemoryBlock,
  NewDictionary,
  DictionaryStore,  // receiver; args[0] the key: d.Value(key) = value
  BlockSize,             // receiver
  BlockDouble,           // receiver, args[0]
  BlockByte,             // receiver, args[0]
  BlockString,           // receiver, args[0] the offset, args[1] the length
  BlockCompare,          // two MemoryBlocks compared by their bytes
  ExceptionMessage,      // receiver, or Me when onMe
  ExceptionErrorNumber,  // receiver, or Me when onMe
  ExceptionInit,         // Super.Constructor of a class that inherits a host exception: Me's message and error number
  Builtin,               // builtin (receiver: a method form's)
  OperatorMethod,        // method called on receiver with `other` as its argument
  Primitive,             // a literal or an operator on scalar values
  ScriptCall,            // func: a Sub or Function of the script
  ArrayElement,          // receiver, args[0]
  Cast,                  // owner = class; args[0] is tested with IsA
  NewException,          // owner = class; optional message and error number
  Conditional,           // If(c, a, b): args[0] picks args[1] or args[2]
  // Script classes: receiver, or the running method's Me when onMe.
  Field,         // receiver; slot: the field's
  ScriptMethod,  // receiver; slot: the method table's entry, or -1 for script (a shared method, Super.M)
  ScriptGetter,  // receiver; script: the getter of a computed property
  ScriptSetter,  // the same, as an assignment's target; script: the setter
  NewScript,     // record; script: the constructor, nullptr for none
  RaiseEvent,    // the running method's Me; slot: the event's index in its class record
  ScriptIsA,     // args[0] is tested against record
};

// A name or a literal's text, held once by the Program it belongs to: a
// script's tree names the same few variables over and over.
class Text {
 public:
  Text() = default;
  explicit Text(const std::string* held) : text_(held) {}

  const std::string& str() const { return text_ ? *text_ : None(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return str().empty(); }
  friend std::string operator+(const std::string& a, const Text& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const Text& b) { return a + b.str(); }
  friend std::string operator+(const Text& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const Text& a, const char* b) { return a.str() + b; }
  friend bool operator==(const Text& a, std::string_view b) { return a.str() == b; }

 private:
  static const std::string& None() {
    static const std::string empty;
    return empty;
  }
  const std::string* text_ = nullptr;  // nullptr: empty
};

// Where a Program's nodes live: chunks handed out in order, so a
// node costs its own size and no allocator header, and neighbours in the
// source sit together in memory. Nodes are never freed one by one; their
// destructors still run (they own strings and vectors), the memory goes
// back when the Program ends.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  NodeArena(NodeArena&& other) noexcept { *this = std::move(other); }
  // Keeps the chunks it had: the nodes of the Program assigned over are
  // destroyed after this member is assigned, and still need their memory.
  NodeArena& operator=(NodeArena&& other) noexcept {
    chunks_.insert(chunks_.end(), other.chunks_.begin(), other.chunks_.end());
    other.chunks_.clear();
    next_ = std::exchange(other.next_, nullptr);
    left_ = std::exchange(other.left_, 0);
    return *this;
  }
  ~NodeArena() {
    for (char* chunk : chunks_) ::operator delete(chunk);
  }

  template <typename T, typename... Args>
  T* New(Args&&... args) {
    static_assert(sizeof(T) <= kFirstChunk && alignof(T) <= alignof(std::max_align_t));
    const std::size_t skip = (alignof(T) - reinterpret_cast<std::uintptr_t>(next_) % alignof(T)) % alignof(T);
    if (!next_ || left_ < skip + sizeof(T)) {
      // Chunks double up to the largest size: a short script takes a few
      // kilobytes, not a megabyte it would never touch.
      std::size_t size = kFirstChunk;
      for (std::size_t i = 0; i < chunks_.size() && size < kLargestChunk; ++i) size *= 2;
      chunks_.push_back(static_cast<char*>(::operator new(size)));
      next_ = chunks_.back();
      left_ = size;
      return Place<T>(0, std::forward<Args>(args)...);
    }
    return Place<T>(skip, std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t kFirstChunk = std::size_t{4} << 10;
  static constexpr std::size_t kLargestChunk = std::size_t{1} << 20;

  template <typename T, typename... Args>
  T* Place(std::size_t skip, Args&&... args) {
    T* node = new (next_ + skip) T(std::forward<Args>(args)...);
    next_ += skip + sizeof(T);
    left_ -= skip + sizeof(T);
    return node;
  }

  std::vector<char*> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

// Ends a node made by a NodeArena: runs its destructor, leaves the memory
// to the arena.
struct EndNode {
  template <typename T>
  void operator()(T* node) const {
    node->~T();
  }
};

struct Expr;
struct CallParts;
using ExprPtr = std::unique_ptr<Expr, EndNode>;

// Fields are ordered to pack, the flags in bits: a script holds one of
// these per operand.
struct Expr {
  ExprKind kind;
  Op op = Op::Add;
  // Filled in by the binder (with the others below the position).
  Target target = Target::None;
  uint8_t builtin = 0;  // Builtin: its row in the table of builtins.h
  uint8_t height = 1;   // of the tree below, which the parser keeps within kMaxDepth + 1
  bool boolean : 1 = false;
  bool parenthesised : 1 = false;  // a call written with ( ); from the parser
  bool viaConverter : 1 = false;   // a String made from an object through its Operator_Convert
  bool global : 1 = false;         // a variable of the script's top level
  bool aliased : 1 = false;        // a ByRef parameter: the slot holds the caller's variable
  bool onMe : 1 = false;           // a member of the running method's own object, written without Me.
  Pos pos;
  int slot = -1;
  Type type;
  union {
    int64_t integer = 0;
    double number;
    int func;  // ScriptCall: index into Program::functions
  };
  Text text;  // a name, a member name, a string's value, the class of New or IsA
  ExprPtr left, right;  // receiver or callee; operands
  std::unique_ptr<CallParts> parts;

  Expr(ExprKind k, Pos p) : kind(k), pos(p) {}

  // The parts, made when first asked for; any other node reads as one with
  // no arguments and nothing chosen.
  CallParts& call() {
    if (!parts) parts = std::make_unique<CallParts>();
    return *parts;
  }
  const CallParts& call() const;
};

// What only calls, members, New and operator methods carry, apart from the
// node: most nodes of a script are names, literals and operators.
struct CallParts {
  std::vector<ExprPtr> args;
  Expr* receiver = nullptr;  // the object a member belongs to
  const Method* method = nullptr;
  const PropertyInfo* property = nullptr;
  const std::string* owner = nullptr;        // a class's or module's name, held by the registry
  const ClassInfo* receiverClass = nullptr;  // the declared class of the receiver
  Expr* other = nullptr;                     // the operand passed to an operator method
  const Function* script = nullptr;          // a script class's method, getter, setter or constructor
  const ClassRecord* record = nullptr;       // the script class New makes or IsA tests
};

extern const CallParts kNoCallParts;  // what a node that is not a call reads
inline const CallParts& Expr::call() const { return parts ? *parts : kNoCallParts; }

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt, EndNode>;

struct Block {
  std::vector<StmtPtr> statements;
  std::vector<int> slots;  // variables declared right here, let go when the block ends
};

enum class StmtKind : uint8_t {
  Var,
  Assign,
  Call,
  If,
  For,
  ForEach,
  While,
  Do,
  Select,
  Try,
  Exit,
  Continue,
  Return,
  Raise,
  ReDim,
  AddHandler,     // target: the event (a member); value: the AddressOf
  RemoveHandler,  // the same
};

// Which loop Exit and Continue mean; Method for Exit Sub and Exit Function.
enum class LoopKind : uint8_t { Any, For, While, Do, Method };

// Fields are ordered to pack: a script of declarations holds one per line.
struct VarItem {
  Text name;
  Text typeName;  // as written; empty for a Const without As
  ExprPtr init;   // "= expr", or the New of "As New"
  ExprPtr bound;  // the upper bound of "a(n) As T"
  Pos pos;
  Pos typePos;
  int slot = -1;
  int onceSlot = -1;  // a Static's global Boolean: whether it has been given its value
  Type type;
  bool isArray = false;  // "a() As T", "a(n) As T" or "a As T()"
  bool constant = false;
  bool global = false;
  bool isStatic = false;  // Static: keeps its value from one call of the method to the next
};

// One test of a Case line: a value, a range, "Is op value" or "IsA Class".
struct CaseTest {
  enum Kind { Value, Range, Compare, IsA } kind = Value;
  Op op = Op::Equal;
  ExprPtr low, high;
  Pos pos;
  std::string className;
  const ClassRecord* record = nullptr;  // for IsA of a script class
};

struct CaseClause {
  std::vector<CaseTest> tests;
  Block body;
};

struct Branch {
  ExprPtr condition;
  Block body;
};

struct CatchClause {
  std::string name;  // empty: no variable
  Pos pos;
  std::string className;  // empty: any exception
  Pos classPos;
  const ClassRecord* record = nullptr;  // a script class's exceptions only
  int slot = -1;
  Block body;
};

// What a For or For Each says about its variable and its range.
struct LoopHead {
  std::string loopName;
  Pos loopPos;
  std::string loopTypeName;  // empty: an existing variable
  Pos loopTypePos;
  ExprPtr from, to, step;  // For Each: from is the array
  bool downTo = false;
  int loopSlot = -1;
  Type loopType;
  ExprPtr loopVar;  // the loop variable, bound
};

// The blocks and clauses of a compound statement, and a Return's result
// type, apart from the statement itself: most statements of a script are
// simple and carry none of them.
struct StmtParts {
  std::vector<Branch> branches;    // If, While (one)
  std::optional<Block> otherwise;  // If's Else, Try's Finally, Select's Else
  Block body;                      // For, For Each, Do, Try
  std::vector<CatchClause> catches;
  // Do: the conditions at the top and at the bottom, either may be missing.
  ExprPtr topCondition, bottomCondition;
  std::vector<CaseClause> cases;  // Select
  const Type* result = nullptr;   // Return in a Function: its result type
};

extern const StmtParts kNoStmtParts;  // what a simple statement reads

// Fields are ordered to pack; what only a loop needs is in head, what only
// a compound statement needs in parts.
struct Stmt {
  StmtKind kind;
  LoopKind loop = LoopKind::Any;  // Exit, Continue
  bool topUntil = true, bottomUntil = true;
  bool discardsResult = false;  // Call f(x): a Function run for what it does
  uint16_t levels = 0;          // Exit For i, Continue For i: the loops inside i's that end too
  Pos pos;

  ItemList<VarItem> vars;  // Var, Static, Const
  // Assign; Call uses value; Return, Raise, Select; Exit For x and
  // Continue For x name their loop's variable in target.
  ExprPtr target, value;
  std::unique_ptr<LoopHead> head;  // For, For Each
  std::unique_ptr<StmtParts> parts;

  Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}

  // The parts, made when first asked for; a simple statement reads as one
  // with no blocks.
  StmtParts& blocks() {
    if (!parts) parts = std::make_unique<StmtParts>();
    return *parts;
  }
  const StmtParts& blocks() const { return parts ? *parts : kNoStmtParts; }
};

// A script's memory is mostly these two (docs/benchmarks.md): a field added
// to either is paid once per operand or line of every script.
static_assert(sizeof(Expr) <= 72 && sizeof(Stmt) <= 56, "a tree node grew");

struct Parameter {
  std::string name;
  Pos pos;
  std::string typeName;
  Pos typePos;
  bool isArray = false;
  bool byRef = false;
  bool optional = false;
  bool paramArray = false;  // the last parameter: the remaining arguments as an array
  bool assigns = false;     // the last parameter: the value of "Method(args) = value"
  ExprPtr defaultValue;
  Type type;
  int slot = -1;
};

enum class Scope : uint8_t { Public, Protected, Private };

// What a class's method is beside a plain Sub or Function. Constructors,
// destructors and Operator_ methods are plain ones known by their names.
enum class MethodRole : uint8_t {
  Plain,
  Handler,     // handles an event of a superclass (#tag Event, or "Event Sub" in a script)
  Event,       // defines an event the class raises: a signature, no body
  Signature,   // a method of an interface: no body
  Getter,      // of a computed property, which it is named after
  Setter,      // the same; its one parameter is "value"
};

// A Sub or Function the script declares, or a method of a class.
struct Function {
  std::string name;
  Pos pos;
  Scope scope = Scope::Public;
  bool shared = false;
  MethodRole role = MethodRole::Plain;
  bool returns = false;  // a Function
  std::vector<Parameter> params;
  std::string resultName;
  Pos resultPos;
  bool resultArray = false;
  Type result;
  Block body;
  int frameSize = 0;
  std::vector<Type> slotTypes;
  int selfSlot = -1;  // a class's instance method: the slot of Me
};

// A stored or computed property of a class.
struct PropertyDecl {
  Text name;
  Pos pos;
  Scope scope = Scope::Public;
  bool shared = false;
  Text typeName;
  Pos typePos;
  bool isArray = false;
  ExprPtr bound;  // the upper bound of "p(n) As T"
  ExprPtr init;   // "= value": the value each new object (or the class, if shared) starts with
  std::unique_ptr<Function> getter, setter;  // either set: computed
  bool computed() const { return getter || setter; }
  // Filled in by the binder.
  Type type;
  int slot = -1;  // a shared property's global slot
};

struct ConstantDecl {
  Scope scope = Scope::Public;
  VarItem item;  // constant, with its value in init; the binder gives it a global slot
};

// An Enum of a class: names in order, each with its value (nullptr: one
// more than the one before, from 0).
struct EnumDecl {
  Text name;
  Pos pos;
  Scope scope = Scope::Public;
  Text typeName;  // empty: Integer
  std::vector<std::pair<VarItem, Pos>> values;
};

struct InterfaceName {
  Text name;
  Pos pos;
};

// A class, an interface or a module, from a script's Class ... End Class
// (Interface, Module) or from a text project file; members in source order within each kind.
struct ClassDecl {
  Text name;
  Pos pos;
  Scope scope = Scope::Public;  // Protected Class: the files Xojo writes
  bool isInterface = false;
  // A module: every member shared, reached as Module.Member; a Public one
  // (Global, or written without a scope) by its bare name too, a Protected
  // one (Public in a script) only so, a Private one only in the module.
  bool isModule = false;
  bool library = false;  // one of plughost's own library classes, which may call the Library builtins
  Text superName;  // Inherits; empty for a class of its own
  Pos superPos;
  std::vector<InterfaceName> interfaces;  // Implements; for an interface, the interfaces it extends
  std::vector<std::unique_ptr<Function>> methods;  // also handlers, event definitions and signatures
  std::vector<PropertyDecl> properties;
  std::vector<ConstantDecl> constants;
  std::vector<EnumDecl> enums;
};

struct Program {
  // First, so that it ends last, after every node in it.
  NodeArena nodes;
  ExprPtr NewExpr(ExprKind kind, Pos pos) { return ExprPtr(nodes.New<Expr>(kind, pos)); }
  StmtPtr NewStmt(StmtKind kind, Pos pos) { return StmtPtr(nodes.New<Stmt>(kind, pos)); }

  // The texts of the tree's nodes, each once; a node's Text points here.
  TextTable texts;
  Text Hold(std::string_view text) { return Text(&texts.Hold(text)); }

  Block main;
  int slotCount = 0;
  std::vector<Type> slotTypes;
  std::vector<std::unique_ptr<Function>> functions;  // in source order
  std::vector<std::unique_ptr<ClassDecl>> classes;   // in source order, then file by file
  std::shared_ptr<const ClassTable> classTable;      // their records, made by the binder
  // What the binder found to do before the top level runs: each class's
  // shared properties and constants, given their values.
  std::vector<const VarItem*> classConstants;
  std::vector<const PropertyDecl*> sharedProperties;
  // The one object of a class App of the program's own, in a global slot,
  // made with its constructor (nullptr: none) once those have their values.
  const ClassRecord* app = nullptr;
  const Function* appConstructor = nullptr;
  int appSlot = -1;
};

}  // namespace plughost
