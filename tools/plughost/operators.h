// The language's operators, one row each: how each is written, how tightly
// it binds, the method an object operand answers it with, and for a
// comparison which orders make it true. The parser, the binder and the
// interpreter all read this table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ast.h"
#include "lexer.h"

namespace plughost {

// How loosely a binary operator binds, each level grouping to the left.
// Power, IsA and the unary operators are parsed at places of their own.
enum class Level : uint8_t { None, Or, And, Comparison, Additive, Multiplicative };

struct OperatorRow {
  Op op;
  const char* text;  // as written
  Keyword word;      // a reserved word's operator; None for a symbol
  Level level;
  const char* method;  // what an object operand implements it with, or nullptr
  // For comparisons: whether it holds when the left side orders before,
  // the same as, or after the right side.
  bool before, same, after;
  bool comparison() const { return before || same || after; }
};

inline constexpr const char* kOperatorCompare = "Operator_Compare";

inline constexpr OperatorRow kOperators[] = {
    // op                text   word           level                   method                 < = >
    {Op::Add,           "+",   Keyword::None, Level::Additive,        "Operator_Add",          false, false, false},
    {Op::Subtract,      "-",   Keyword::None, Level::Additive,        "Operator_Subtract",     false, false, false},
    {Op::Multiply,      "*",   Keyword::None, Level::Multiplicative,  "Operator_Multiply",     false, false, false},
    {Op::Divide,        "/",   Keyword::None, Level::Multiplicative,  "Operator_Divide",       false, false, false},
    {Op::IntegerDivide, "\\",  Keyword::None, Level::Multiplicative,  "Operator_IntegerDivide", false, false, false},
    {Op::Modulo,        "Mod", Keyword::Mod,  Level::Multiplicative,  "Operator_Modulo",       false, false, false},
    {Op::Power,         "^",   Keyword::None, Level::None,            "Operator_Power",        false, false, false},
    {Op::Equal,         "=",   Keyword::None, Level::Comparison,      kOperatorCompare,                false, true,  false},
    {Op::NotEqual,      "<>",  Keyword::None, Level::Comparison,      kOperatorCompare,                true,  false, true},
    {Op::Less,          "<",   Keyword::None, Level::Comparison,      kOperatorCompare,                true,  false, false},
    {Op::LessEqual,     "<=",  Keyword::None, Level::Comparison,      kOperatorCompare,                true,  true,  false},
    {Op::Greater,       ">",   Keyword::None, Level::Comparison,      kOperatorCompare,                false, false, true},
    {Op::GreaterEqual,  ">=",  Keyword::None, Level::Comparison,      kOperatorCompare,                false, true,  true},
    {Op::Is,            "Is",  Keyword::Is,   Level::Comparison,      nullptr,                 false, false, false},
    {Op::IsA,           "IsA", Keyword::IsA,  Level::None,            nullptr,                 false, false, false},
    {Op::And,           "And", Keyword::And,  Level::And,             nullptr,                 false, false, false},
    {Op::Or,            "Or",  Keyword::Or,   Level::Or,              nullptr,                 false, false, false},
    {Op::Xor,           "Xor", Keyword::Xor,  Level::Or,              nullptr,                 false, false, false},
    {Op::Not,           "Not", Keyword::Not,  Level::None,            "Operator_Not",          false, false, false},
    {Op::Negate,        "-",   Keyword::None, Level::None,            "Operator_Negate",       false, false, false},
};

// Rows in the order of Op, so that a row is found by its operator.
constexpr bool OperatorsInOrder() {
  for (size_t i = 0; i < sizeof kOperators / sizeof kOperators[0]; ++i)
    if (static_cast<size_t>(kOperators[i].op) != i) return false;
  return true;
}
static_assert(OperatorsInOrder(), "kOperators lists the operators in the order of Op");

inline const OperatorRow& OperatorOf(Op op) { return kOperators[static_cast<size_t>(op)]; }

// The binary operator a token is at one of the levels, or nullptr.
const OperatorRow* BinaryOperator(const Token& token);

// The operators the typed paths work out on two Integers (And, Or and Xor
// on Integers are bitwise and take the general path), and on two Doubles.
inline bool IntegerOperator(Op op) {
  return op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Modulo || op == Op::IntegerDivide;
}
inline bool DoubleOperator(Op op) {
  return op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide;
}

// Whether a comparison holds for an order: negative, zero or positive.
inline bool Holds(const OperatorRow& row, int64_t order) {
  return order < 0 ? row.before : order == 0 ? row.same : row.after;
}

}  // namespace plughost
