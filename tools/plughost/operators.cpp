#include "operators.h"

#include <string_view>

namespace plughost {

namespace {

constexpr const char* kCompare = "Operator_Compare";

constexpr OperatorRow kOperators[] = {
    // op                text   word           level                   method                 < = >
    {Op::Add,           "+",   Keyword::None, Level::Additive,        "Operator_Add",          false, false, false},
    {Op::Subtract,      "-",   Keyword::None, Level::Additive,        "Operator_Subtract",     false, false, false},
    {Op::Multiply,      "*",   Keyword::None, Level::Multiplicative,  "Operator_Multiply",     false, false, false},
    {Op::Divide,        "/",   Keyword::None, Level::Multiplicative,  "Operator_Divide",       false, false, false},
    {Op::IntegerDivide, "\\",  Keyword::None, Level::Multiplicative,  "Operator_IntegerDivide", false, false, false},
    {Op::Modulo,        "Mod", Keyword::Mod,  Level::Multiplicative,  "Operator_Modulo",       false, false, false},
    {Op::Power,         "^",   Keyword::None, Level::None,            "Operator_Power",        false, false, false},
    {Op::Equal,         "=",   Keyword::None, Level::Comparison,      kCompare,                false, true,  false},
    {Op::NotEqual,      "<>",  Keyword::None, Level::Comparison,      kCompare,                true,  false, true},
    {Op::Less,          "<",   Keyword::None, Level::Comparison,      kCompare,                true,  false, false},
    {Op::LessEqual,     "<=",  Keyword::None, Level::Comparison,      kCompare,                true,  true,  false},
    {Op::Greater,       ">",   Keyword::None, Level::Comparison,      kCompare,                false, false, true},
    {Op::GreaterEqual,  ">=",  Keyword::None, Level::Comparison,      kCompare,                false, true,  true},
    {Op::Is,            "Is",  Keyword::Is,   Level::Comparison,      nullptr,                 false, false, false},
    {Op::IsA,           "IsA", Keyword::IsA,  Level::None,            nullptr,                 false, false, false},
    {Op::And,           "And", Keyword::And,  Level::And,             nullptr,                 false, false, false},
    {Op::Or,            "Or",  Keyword::Or,   Level::Or,              nullptr,                 false, false, false},
    {Op::Xor,           "Xor", Keyword::Xor,  Level::Or,              nullptr,                 false, false, false},
    {Op::Not,           "Not", Keyword::Not,  Level::None,            nullptr,                 false, false, false},
    {Op::Negate,        "-",   Keyword::None, Level::None,            "Operator_Negate",       false, false, false},
};

// Rows in the order of Op, so that a row is found by its operator.
constexpr bool InOrder() {
  for (size_t i = 0; i < std::size(kOperators); ++i)
    if (static_cast<size_t>(kOperators[i].op) != i) return false;
  return true;
}
static_assert(InOrder(), "kOperators lists the operators in the order of Op");

}  // namespace

const OperatorRow& OperatorOf(Op op) { return kOperators[static_cast<size_t>(op)]; }

const char* OpText(Op op) { return OperatorOf(op).text; }

const OperatorRow* BinaryOperator(const Token& token) {
  if (token.kind == TokenKind::Identifier) {
    if (token.keyword == Keyword::None) return nullptr;
    for (const OperatorRow& row : kOperators)
      if (row.word == token.keyword && row.level != Level::None) return &row;
    return nullptr;
  }
  if (token.kind != TokenKind::Symbol) return nullptr;
  for (const OperatorRow& row : kOperators)
    if (row.word == Keyword::None && row.level != Level::None && token.text == row.text) return &row;
  return nullptr;
}

}  // namespace plughost
