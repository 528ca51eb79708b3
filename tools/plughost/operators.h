// The language's operators, one row each: how each is written, how tightly
// it binds, the method an object operand answers it with, and for a
// comparison which orders make it true. The parser, the binder and the
// interpreter all read this table.
#pragma once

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

const OperatorRow& OperatorOf(Op op);

// The binary operator a token is at one of the levels, or nullptr.
const OperatorRow* BinaryOperator(const Token& token);

// Whether a comparison holds for an order: negative, zero or positive.
inline bool Holds(const OperatorRow& row, int64_t order) {
  return order < 0 ? row.before : order == 0 ? row.same : row.after;
}

}  // namespace plughost
