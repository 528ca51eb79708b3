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

enum class Op {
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

enum class ExprKind { Integer, Double, String, Boolean, Nil, Name, Member, Call, New, Unary, Binary };

enum class Builtin { None, Print, Str, Abs, Sqrt, Floor, Ceiling, Round, Sin, Cos };

// What an expression turned out to mean.
enum class Target {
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
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind;
  Pos pos;
  int64_t integer = 0;
  double number = 0;
  bool boolean = false;
  std::string text;  // a name, a member name, a string's value, the class of New or IsA
  Op op = Op::Add;
  ExprPtr left, right;  // receiver or callee; operands
  std::vector<ExprPtr> args;
  bool parenthesised = false;  // a call written with ( )
  int height = 1;              // of the tree below, which the parser keeps bounded

  // Filled in by the binder.
  Type type;
  Target target = Target::None;
  int slot = -1;
  Builtin builtin = Builtin::None;
  const Method* method = nullptr;
  const PropertyInfo* property = nullptr;
  std::string owner;
  Expr* receiver = nullptr;                  // the object a member belongs to
  const ClassInfo* receiverClass = nullptr;  // its declared class
  Expr* other = nullptr;                     // the operand passed to an operator method
  bool viaConverter = false;                 // a String made from an object through its Operator_Convert

  Expr(ExprKind k, Pos p) : kind(k), pos(p) {}
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct Block {
  std::vector<StmtPtr> statements;
  std::vector<int> slots;  // variables declared right here, let go when the block ends
};

enum class StmtKind { Var, Assign, Call, If, For, While, Try };

struct VarItem {
  std::string name;
  Pos pos;
  std::string typeName;  // as written
  Pos typePos;
  ExprPtr init;  // "= expr", or the New of "As New"
  int slot = -1;
  Type type;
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

struct Stmt {
  StmtKind kind;
  Pos pos;

  std::vector<VarItem> vars;       // Var
  ExprPtr target, value;           // Assign; Call uses value
  std::vector<Branch> branches;    // If, While (one)
  std::optional<Block> otherwise;  // If's Else, Try's Finally

  // For.
  std::string loopName;
  Pos loopPos;
  std::string loopTypeName;  // empty: an existing variable
  Pos loopTypePos;
  ExprPtr from, to, step;
  bool downTo = false;
  int loopSlot = -1;
  Type loopType;
  Block body;  // For, Try

  std::vector<CatchClause> catches;

  Stmt(StmtKind k, Pos p) : kind(k), pos(p) {}
};

struct Program {
  Block main;
  int slotCount = 0;
  std::vector<Type> slotTypes;
};

}  // namespace plughost
