// Splits a script into tokens. Comments (' // Rem) and line continuations
// (a lone "_" before the end of a line) are dropped here; line ends are
// tokens, because a Xojo statement ends with its line. The compiler's own
// lines are followed here too: #If, #ElseIf, #Else and #EndIf keep or drop
// the lines between them by the target constants (targets.h), and #Pragma
// lines are read and left out.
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
  AddHandler,
  AddressOf,
  And,
  As,
  Assigns,
  ByRef,
  ByVal,
  Call,
  Case,
  Catch,
  Class,
  Const,
  Continue,
  Dim,
  Do,
  DownTo,
  Each,
  Else,
  ElseIf,
  End,
  Event,
  Exit,
  False,
  Finally,
  For,
  Function,
  If,
  Implements,
  In,
  Inherits,
  Interface,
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
  RaiseEvent,
  ReDim,
  Rem,
  RemoveHandler,
  Return,
  Select,
  Static,
  Step,
  Sub,
  Then,
  To,
  True,
  Try,
  Until,
  Var,
  WeakAddressOf,
  Wend,
  While,
  Xor,
};

// A Color is &cRRGGBB or &cRRGGBBAA; its integer holds AA RR GG BB, high
// byte first (AA is the transparency, 00 for opaque).
enum class TokenKind { EndOfFile, EndOfLine, Identifier, Integer, Double, String, Color, Symbol };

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
  // start: where the source begins in its file, for a part of one.
  explicit TokenStream(std::string_view source, Pos start = {1, 1});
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

std::vector<Token> Tokenize(std::string_view source, Pos start = {1, 1});  // throws ScriptError
std::string Describe(const Token& token);              // for "expected X, found Y"
const char* KeywordText(Keyword keyword);

}  // namespace plughost
