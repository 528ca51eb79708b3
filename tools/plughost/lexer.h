// Splits a script into tokens. Comments (' // Rem) and line continuations
// (a lone "_" before the end of a line) are dropped here; line ends are
// tokens, because a Xojo statement ends with its line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"

namespace plughost {

enum class Keyword {
  None,
  And,
  As,
  ByRef,
  ByVal,
  Case,
  Catch,
  Const,
  Continue,
  Dim,
  Do,
  DownTo,
  Each,
  Else,
  ElseIf,
  End,
  Exit,
  False,
  Finally,
  For,
  Function,
  If,
  In,
  Is,
  IsA,
  Loop,
  Mod,
  New,
  Next,
  Nil,
  Not,
  Optional,
  Or,
  ParamArray,
  Raise,
  ReDim,
  Rem,
  Return,
  Select,
  Step,
  Sub,
  Then,
  To,
  True,
  Try,
  Until,
  Var,
  Wend,
  While,
  Xor,
};

enum class TokenKind { EndOfFile, EndOfLine, Identifier, Integer, Double, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::EndOfFile;
  Keyword keyword = Keyword::None;  // for identifiers that are reserved words
  std::string text;                 // as written; for strings the value
  int64_t integer = 0;
  double number = 0;
  Pos pos;
};

// The tokens of a source as the parser asks for them, so that only a few
// are held at a time. Peek and Take throw ScriptError for a malformed token.
class TokenStream {
 public:
  explicit TokenStream(std::string_view source);
  ~TokenStream();
  TokenStream(const TokenStream&) = delete;
  TokenStream& operator=(const TokenStream&) = delete;
  // The token ahead tokens on (0: the next); the end of file past the end.
  // The reference holds until the next token is taken.
  // The parser asks for the next token many times over before it takes it,
  // once at each level of precedence: that one is kept at hand.
  const Token& Peek(size_t ahead) { return ahead == 0 && next_ ? *next_ : Read(ahead); }
  Token Take();  // the end of file stays
  void Skip();   // Take without the copy

 private:
  const Token& Read(size_t ahead);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  const Token* next_ = nullptr;  // the next token once read, until it is taken
};

std::vector<Token> Tokenize(std::string_view source);  // throws ScriptError
std::string Describe(const Token& token);              // for "expected X, found Y"
const char* KeywordText(Keyword keyword);

}  // namespace plughost
