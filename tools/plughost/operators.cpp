/*
 * Finds rows of the operator table, from an operator or from a token of the source.
 */
#include "operators.h"

#include <iterator>
#include <string_view>

namespace plughost {


const char* OpText(Op op) { return OperatorOf(op).text; }

const OperatorRow* BinaryOperator(const Token& token) {
  if (token.kind == TokenKind::Identifier) {
    if (token.keyword == Keyword::None) return nullptr;
    for (const OperatorRow& row : kOperators)
      if (row.word == token.keyword && row.level != Level::None) return &row;
    return nullptr;
  }
  if (token.kind != TokenKind::Symbol) return nullptr;
  // The level test makes "-" find Subtract and not Negate, and keeps "^" from matching.
  for (const OperatorRow& row : kOperators)
    if (row.word == Keyword::None && row.level != Level::None && token.text == row.text) return &row;
  return nullptr;
}

}  // namespace plughost
