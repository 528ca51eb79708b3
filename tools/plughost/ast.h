// The parsed script. The parser fills in the syntax; the binder fills in
// what each name means and each expression's type, so that running needs
// no lookups by name.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "types.h"

namespace plughost {

struct ClassInfo;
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

enum class ExprKind : uint8_t { Integer, Double, String, Boolean, Nil, Name, Member, Call, New, Unary, Binary };

// Functions of the language itself. The string and array methods take
// their receiver as the first argument.
enum class Builtin : uint8_t {
  None,
  Print,
  Str,
  CStr,
  Format,
  Val,
  CDbl,
  Abs,
  Sqrt,
  Floor,
  Ceiling,
  Round,
  Sin,
  Cos,
  Tan,
  Atan,
  Atan2,
  Exp,
  Log,
  Pow,
  Min,
  Max,
  // Strings, API 1: 1-based positions.
  Len,
  Left,
  Right,
  Mid,
  InStr,
  Uppercase,
  Lowercase,
  Titlecase,
  Trim,
  LTrim,
  RTrim,
  Replace,
  ReplaceAll,
  NthField,
  CountFields,
  LastField,
  Chr,
  ChrByte,
  Asc,
  StrComp,
  // Strings, API 2: 0-based positions.
  Middle,
  IndexOf,
  BeginsWith,
  EndsWith,
  Contains,
  IsEmpty,
  Compare,
  ToInteger,
  ToDouble,
  ToString,  // Integer.ToString, Double.ToString, Boolean.ToString
  // Arrays.
  ArrayOf,
  Join,
  Split,
  Ubound,
  Add,
  AddAt,
  RemoveAt,
  RemoveAll,
  Count,
  FirstIndex,
  ArrayIndexOf,
  Pop,
  ResizeTo,
  Sort,
  SortWith,
  Shuffle,
  // Others.
  DebugLog,
  CType,
  AssertAreEqual,
  AssertAreNotEqual,
  AssertIsTrue,
  AssertIsFalse,
  AssertIsNil,
  AssertIsNotNil,
  AssertAreSame,
  AssertAreDifferent,
  AssertFail,
  AssertPass,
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
  BlockSize,             // receiver
  BlockDouble,           // receiver, args[0]
  BlockByte,             // receiver, args[0]
  ExceptionMessage,      // receiver
  ExceptionErrorNumber,  // receiver
  Builtin,               // builtin
  OperatorMethod,        // method called on receiver with `other` as its argument
  Primitive,             // a literal or an operator on scalar values
  ScriptCall,            // func: a Sub or Function of the script
  ArrayElement,          // receiver, args[0]
  Cast,                  // owner = class; args[0] is tested with IsA
  NewException,          // owner = class; optional message and error number
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// Fields are ordered to pack: a script holds one of these per operand.
struct Expr {
  ExprKind kind;
  Op op = Op::Add;
  bool boolean = false;
  bool parenthesised = false;  // a call written with ( )
  // Filled in by the binder (with the others below the type).
  Target target = Target::None;
  Builtin builtin = Builtin::None;
  bool viaConverter = false;  // a String made from an object through its Operator_Convert
  bool global = false;        // a variable of the script's top level
  bool aliased = false;       // a ByRef parameter: the slot holds the caller's variable
  Pos pos;
  int height = 1;  // of the tree below, which the parser keeps bounded
  int slot = -1;
  int func = -1;  // ScriptCall: index into Program::functions
  union {
    int64_t integer = 0;
    double number;
  };
  std::string text;  // a name, a member name, a string's value, the class of New or IsA
  ExprPtr left, right;  // receiver or callee; operands
  std::vector<ExprPtr> args;

  Type type;
  const Method* method = nullptr;
  const PropertyInfo* property = nullptr;
  std::string owner;
  Expr* receiver = nullptr;                  // the object a member belongs to
  const ClassInfo* receiverClass = nullptr;  // its declared class
  Expr* other = nullptr;                     // the operand passed to an operator method

  Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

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
};

// Which loop Exit and Continue mean; Method for Exit Sub and Exit Function.
enum class LoopKind : uint8_t { Any, For, While, Do, Method };

struct VarItem {
  std::string name;
  Pos pos;
  std::string typeName;  // as written; empty for a Const without As
  Pos typePos;
  ExprPtr init;  // "= expr", or the New of "As New"
  int slot = -1;
  Type type;
  bool isArray = false;  // "a() As T", "a(n) As T" or "a As T()"
  ExprPtr bound;         // the upper bound of "a(n) As T"
  bool constant = false;
  bool global = false;
};

// One test of a Case line: a value, a range, "Is op value" or "IsA Class".
struct CaseTest {
  enum Kind { Value, Range, Compare, IsA } kind = Value;
  Op op = Op::Equal;
  ExprPtr low, high;
  Pos pos;
  std::string className;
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

// Fields are ordered to pack; what only a loop needs is in head.
struct Stmt {
  StmtKind kind;
  LoopKind loop = LoopKind::Any;  // Exit, Continue
  bool topUntil = true, bottomUntil = true;
  Pos pos;

  std::vector<VarItem> vars;       // Var
  ExprPtr target, value;           // Assign; Call uses value; Return, Raise, Select
  std::vector<Branch> branches;    // If, While (one)
  std::optional<Block> otherwise;  // If's Else, Try's Finally, Select's Else
  Block body;                      // For, For Each, Do, Try
  std::unique_ptr<LoopHead> head;  // For, For Each
  std::vector<CatchClause> catches;
  // Do: the conditions at the top and at the bottom, either may be missing.
  ExprPtr topCondition, bottomCondition;
  std::vector<CaseClause> cases;  // Select
  const Type* result = nullptr;   // Return in a Function: its result type

  Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}
};

struct Parameter {
  std::string name;
  Pos pos;
  std::string typeName;
  Pos typePos;
  bool isArray = false;
  bool byRef = false;
  bool optional = false;
  bool paramArray = false;  // the last parameter: the remaining arguments as an array
  ExprPtr defaultValue;
  Type type;
  int slot = -1;
};

// A Sub or Function the script declares.
struct Function {
  std::string name;
  Pos pos;
  bool returns = false;  // a Function
  std::vector<Parameter> params;
  std::string resultName;
  Pos resultPos;
  bool resultArray = false;
  Type result;
  Block body;
  int frameSize = 0;
  std::vector<Type> slotTypes;
};

struct Program {
  Block main;
  int slotCount = 0;
  std::vector<Type> slotTypes;
  std::vector<std::unique_ptr<Function>> functions;  // in source order
};

}  // namespace plughost
