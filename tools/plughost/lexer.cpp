#include "lexer.h"

#include <charconv>
#include <memory>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "targets.h"
#include "text.h"

namespace plughost {

namespace {

struct KeywordName {
  std::string_view text;  // a literal, so data() ends with a NUL
  Keyword keyword;
};

constexpr KeywordName kKeywords[] = {
    {"AddHandler", Keyword::AddHandler},
    {"AddressOf", Keyword::AddressOf},
    {"And", Keyword::And},
    {"As", Keyword::As},
    {"Assigns", Keyword::Assigns},
    {"ByRef", Keyword::ByRef},
    {"ByVal", Keyword::ByVal},
    {"Call", Keyword::Call},
    {"Case", Keyword::Case},
    {"Catch", Keyword::Catch},
    {"Class", Keyword::Class},
    {"Const", Keyword::Const},
    {"Continue", Keyword::Continue},
    {"Dim", Keyword::Dim},
    {"Do", Keyword::Do},
    {"DownTo", Keyword::DownTo},
    {"Each", Keyword::Each},
    {"Else", Keyword::Else},
    {"ElseIf", Keyword::ElseIf},
    {"End", Keyword::End},
    {"Event", Keyword::Event},
    {"Exit", Keyword::Exit},
    {"False", Keyword::False},
    {"Finally", Keyword::Finally},
    {"For", Keyword::For},
    {"Function", Keyword::Function},
    {"If", Keyword::If},
    {"Implements", Keyword::Implements},
    {"In", Keyword::In},
    {"Inherits", Keyword::Inherits},
    {"Interface", Keyword::Interface},
    {"Is", Keyword::Is},
    {"IsA", Keyword::IsA},
    {"Loop", Keyword::Loop},
    {"Mod", Keyword::Mod},
    {"New", Keyword::New},
    {"Next", Keyword::Next},
    {"Nil", Keyword::Nil},
    {"Not", Keyword::Not},
    {"Optional", Keyword::Optional},
    {"Or", Keyword::Or},
    {"ParamArray", Keyword::ParamArray},
    {"Raise", Keyword::Raise},
    {"RaiseEvent", Keyword::RaiseEvent},
    {"ReDim", Keyword::ReDim},
    {"Rem", Keyword::Rem},
    {"RemoveHandler", Keyword::RemoveHandler},
    {"Return", Keyword::Return},
    {"Select", Keyword::Select},
    {"Static", Keyword::Static},
    {"Step", Keyword::Step},
    {"Sub", Keyword::Sub},
    {"Then", Keyword::Then},
    {"To", Keyword::To},
    {"True", Keyword::True},
    {"Try", Keyword::Try},
    {"Until", Keyword::Until},
    {"Var", Keyword::Var},
    {"WeakAddressOf", Keyword::WeakAddressOf},
    {"Wend", Keyword::Wend},
    {"While", Keyword::While},
    {"Xor", Keyword::Xor},
};

// Keywords by a hash of their lowered letters into a table where no two
// collide (the seed is searched at compile time), so a word costs one hash
// and at most one comparison: the lexer meets a word in most tokens.
constexpr size_t kKeywordSlots = 256;
constexpr size_t kLongestKeyword = 13;  // RemoveHandler, WeakAddressOf

constexpr uint32_t KeywordHash(std::string_view word, uint32_t seed) {
  uint32_t h = seed;
  for (char c : word) h = (h ^ static_cast<uint8_t>(c | 0x20)) * 16777619u;
  return h ^ (h >> 15);
}

struct KeywordTable {
  uint32_t seed = 0;
  uint8_t slots[kKeywordSlots] = {};  // 1 + index into kKeywords; 0 for none
};

constexpr KeywordTable MakeKeywordTable() {
  for (uint32_t seed = 2166136261u;; ++seed) {
    KeywordTable table;
    table.seed = seed;
    bool clash = false;
    for (size_t i = 0; i < std::size(kKeywords) && !clash; ++i) {
      uint8_t& slot = table.slots[KeywordHash(kKeywords[i].text, seed) % kKeywordSlots];
      clash = slot != 0;
      slot = static_cast<uint8_t>(i + 1);
    }
    if (!clash) return table;
  }
}

constexpr KeywordTable kKeywordTable = MakeKeywordTable();

Keyword KeywordOf(std::string_view word) {
  if (word.size() < 2 || word.size() > kLongestKeyword) return Keyword::None;
  const uint8_t slot = kKeywordTable.slots[KeywordHash(word, kKeywordTable.seed) % kKeywordSlots];
  if (slot == 0) return Keyword::None;
  const KeywordName& k = kKeywords[slot - 1];
  return EqualsNoCase(word, k.text) ? k.keyword : Keyword::None;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

class Lexer {
 public:
  // The window never outgrows its first allocation (Drop keeps it short),
  // so a token peeked at stays where it is until a token is taken.
  Lexer(std::string_view source, Pos start) : src_(source), line_(start.line), column_(start.column) {
    tokens_.reserve(64);
  }

  // The token ahead tokens on, reading on as far as it needs; the end of
  // file past the end.
  const Token& Ahead(size_t ahead) {
    while (head_ + ahead >= tokens_.size() && !done_) Step();
    return head_ + ahead < tokens_.size() ? tokens_[head_ + ahead] : tokens_.back();
  }

  // The next token, taken; the end of file stays.
  Token* Front() {
    Ahead(0);
    return tokens_[head_].kind == TokenKind::EndOfFile ? nullptr : &tokens_[head_];
  }

  // Drops the next token. Only the few tokens the parser looks ahead at are
  // kept: the taken ones go once the window is used up.
  void Drop() {
    if (++head_ == tokens_.size()) {
      tokens_.clear();
      head_ = 0;
    } else if (head_ >= 32) {
      tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

 private:
  // One lexical item: a token, or blanks, a comment or a continuation.
  // Numbers, strings and # lines are read out of line: their locals would
  // widen the frame of every step, a blank's included, and a sanitized
  // build poisons and clears the whole frame on each call.
  void Step() {
    if (at_ < src_.size()) {
      const char c = src_[at_];
      if (c == ' ' || c == '\t' || c == '\r') {
        Advance();
      } else if (c == '\n') {
        Emit(TokenKind::EndOfLine, "end of line", Here());
        NewLine();
        lineStarted_ = false;
      } else if (c == '\'' || (c == '/' && Peek(1) == '/')) {
        SkipComment();
      } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
        Number();
      } else if (c == '&') {
        Radix();
      } else if (c == '"') {
        String();
      } else if (IsIdentStart(c)) {
        Word();
      } else if (c == '#') {
        Directive();
      } else {
        Symbol();
      }
      return;
    }
    if (!conditions_.empty()) throw ScriptError(conditions_.back().pos, "this #If has no #EndIf");
    Token end;
    end.kind = TokenKind::EndOfFile;
    end.text = "end of file";
    end.pos = Here();
    tokens_.push_back(end);
    done_ = true;
  }

  Pos Here() const { return {line_, column_}; }
  char Peek(size_t ahead) const { return at_ + ahead < src_.size() ? src_[at_ + ahead] : '\0'; }
  void Advance(size_t n = 1) {
    at_ += n;
    column_ += static_cast<int>(n);
  }
  void NewLine() {
    ++at_;
    ++line_;
    column_ = 1;
  }

  Token& Emit(TokenKind kind, std::string text, Pos pos) {
    Token token;
    token.kind = kind;
    token.text = std::move(text);
    token.pos = pos;
    tokens_.push_back(std::move(token));
    lineStarted_ = true;
    return tokens_.back();
  }

  void SkipComment() {
    while (at_ < src_.size() && src_[at_] != '\n') Advance();
  }

  void Word() {
    const Pos pos = Here();
    const size_t start = at_;
    while (at_ < src_.size() && IsIdentChar(src_[at_])) Advance();
    const std::string_view word = src_.substr(start, at_ - start);
    if (word == "_" && RestOfLineBlank()) {
      // A continuation: this line goes on on the next one.
      SkipComment();
      if (at_ < src_.size()) NewLine();
      return;
    }
    const Keyword keyword = KeywordOf(word);
    if (keyword == Keyword::Rem) return SkipComment();
    Emit(TokenKind::Identifier, std::string(word), pos).keyword = keyword;
  }

  bool RestOfLineBlank() const {
    for (size_t i = at_; i < src_.size() && src_[i] != '\n'; ++i) {
      if (src_[i] == '\'' || (src_[i] == '/' && i + 1 < src_.size() && src_[i + 1] == '/')) return true;
      if (src_[i] != ' ' && src_[i] != '\t' && src_[i] != '\r') return false;
    }
    return true;
  }

  [[gnu::noinline]] void Number() {
    const Pos pos = Here();
    const size_t start = at_;
    bool isDouble = false;
    while (IsDigit(Peek(0))) Advance();
    if (Peek(0) == '.' && IsDigit(Peek(1))) {
      isDouble = true;
      Advance();
      while (IsDigit(Peek(0))) Advance();
    }
    if ((Peek(0) == 'e' || Peek(0) == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
      isDouble = true;
      Advance(2);
      while (IsDigit(Peek(0))) Advance();
    }
    if (IsIdentChar(Peek(0)))
      throw ScriptError(Here(), "unexpected '" + std::string(1, Peek(0)) + "' in a number");
    const std::string text(src_.substr(start, at_ - start));
    Token& token = Emit(isDouble ? TokenKind::Double : TokenKind::Integer, text, pos);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (isDouble) {
      // Past the largest Double is an error, as in Xojo; a literal too small
      // to hold reads as the nearest Double (a subnormal or zero).
      if (auto [end, ec] = std::from_chars(first, last, token.number); ec != std::errc()) {
        token.number = std::strtod(text.c_str(), nullptr);
        if (std::isinf(token.number))
          throw ScriptError(pos, "the number " + text + " is too large for a Double");
      }
    } else if (auto [end, ec] = std::from_chars(first, last, token.integer); ec != std::errc()) {
      throw ScriptError(pos, "the number " + text + " is too large for an Integer");
    }
  }

  // &h1F, &b101, &o17; &cFF8000 (a Color) and &u0A (a String of the
  // character with that code).
  [[gnu::noinline]] void Radix() {
    const Pos pos = Here();
    const char kind = static_cast<char>(Peek(1) | 0x20);
    const int base = kind == 'h' || kind == 'c' || kind == 'u' ? 16 : kind == 'b' ? 2 : kind == 'o' ? 8 : 0;
    if (base == 0) throw ScriptError(pos, "unexpected '&'");
    Advance(2);
    const size_t start = at_;
    while (IsIdentChar(Peek(0))) Advance();
    const std::string digits(src_.substr(start, at_ - start));
    // The prefix first, the digits appended: GCC 12 at -O2 takes "&" + a
    // temporary string for an overlapping copy (a -Wrestrict false positive).
    std::string text{'&', kind};
    text += digits;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
      throw ScriptError(pos, "malformed number " + text);
    if (kind == 'c') {
      if (digits.size() != 6 && digits.size() != 8)
        throw ScriptError(pos, "a color is written &cRRGGBB or &cRRGGBBAA, not " + text);
      // AA RR GG BB: the transparency moves from last to first.
      const uint64_t argb = digits.size() == 8 ? (value >> 8) | ((value & 0xFF) << 24) : value;
      Emit(TokenKind::Color, text, pos).integer = static_cast<int64_t>(argb);
    } else if (kind == 'u') {
      if (digits.size() > 6 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        throw ScriptError(pos, text + " is not a Unicode character");
      Emit(TokenKind::String, EncodeUtf8(static_cast<uint32_t>(value)), pos);
    } else {
      Emit(TokenKind::Integer, std::move(text), pos).integer = static_cast<int64_t>(value);
    }
  }

  // --- The compiler's own lines: #If ... #EndIf, #Pragma.

  std::string_view DirectiveWord() {
    const size_t start = at_;
    while (IsIdentChar(Peek(0))) Advance();
    return src_.substr(start, at_ - start);
  }

  // The rest of the line, which the end of line does not belong to.
  std::string_view RestOfLine() {
    const size_t start = at_;
    SkipComment();
    return src_.substr(start, at_ - start);
  }

  // Whether the #word at the line's start is #EndIf (also #End If).
  bool IsEndIf(std::string_view word) {
    if (EqualsNoCase(word, "EndIf")) return true;
    if (!EqualsNoCase(word, "End")) return false;
    while (Peek(0) == ' ' || Peek(0) == '\t') Advance();
    return EqualsNoCase(DirectiveWord(), "If");
  }

  bool Holds(std::string_view condition, Pos pos) {
    if (condition.find_first_not_of(" \t\r") == std::string_view::npos)
      throw ScriptError(pos, "#If and #ElseIf need a condition");
    return EvaluateTargetCondition(condition, pos);
  }

  [[gnu::noinline]] void Directive() {
    const Pos pos = Here();
    if (lineStarted_) throw ScriptError(pos, "unexpected character '#': a # line stands at the start of its line");
    Advance();
    const std::string_view word = DirectiveWord();
    if (EqualsNoCase(word, "Pragma")) {
      SkipComment();  // what a pragma asks of Xojo's compiler has no meaning here
    } else if (EqualsNoCase(word, "If")) {
      const Pos at = Here();
      conditions_.push_back({pos, false});
      if (Holds(RestOfLine(), at)) {
        conditions_.back().taken = true;
      } else {
        SkipBranches();
      }
    } else if (EqualsNoCase(word, "ElseIf") || EqualsNoCase(word, "Else")) {
      // Reached while a branch ran: the rest of the #If is left out.
      if (conditions_.empty()) throw ScriptError(pos, "#" + std::string(word) + " without #If");
      if (conditions_.back().sawElse)
        throw ScriptError(pos, EqualsNoCase(word, "Else") ? "a second #Else" : "#ElseIf after #Else");
      conditions_.back().sawElse = EqualsNoCase(word, "Else");
      SkipComment();
      SkipBranches();
    } else if (IsEndIf(word)) {
      if (conditions_.empty()) throw ScriptError(pos, "#EndIf without #If");
      conditions_.pop_back();
      SkipComment();
    } else if (EqualsNoCase(word, "tag")) {
      throw ScriptError(pos, "#tag lines belong to Xojo's text project format: give the file the .xojo_code extension");
    } else {
      throw ScriptError(pos, "unknown compiler line #" + std::string(word));
    }
  }

  // Leaves out lines up to the branch of the innermost #If that is to be
  // kept, or to its #EndIf; nested #If lines are counted, not evaluated.
  // The line that ends the skip is read as far as its end of line.
  void SkipBranches() {
    Condition& open = conditions_.back();
    int nested = 0;
    for (;;) {
      SkipComment();
      if (at_ >= src_.size()) return;  // the end of file reports the open #If
      NewLine();
      while (Peek(0) == ' ' || Peek(0) == '\t' || Peek(0) == '\r') Advance();
      if (Peek(0) != '#') continue;
      const Pos pos = Here();
      Advance();
      const std::string_view word = DirectiveWord();
      if (EqualsNoCase(word, "If")) {
        ++nested;
      } else if (IsEndIf(word)) {
        if (nested-- == 0) {
          conditions_.pop_back();
          SkipComment();
          return;
        }
      } else if (nested == 0 && EqualsNoCase(word, "ElseIf")) {
        if (open.sawElse) throw ScriptError(pos, "#ElseIf after #Else");
        const Pos at = Here();
        if (!open.taken && Holds(RestOfLine(), at)) return void(open.taken = true);
      } else if (nested == 0 && EqualsNoCase(word, "Else")) {
        if (open.sawElse) throw ScriptError(pos, "a second #Else");
        open.sawElse = true;
        if (!open.taken) {
          open.taken = true;
          SkipComment();
          return;
        }
      }
    }
  }

  [[gnu::noinline]] void String() {
    const Pos pos = Here();
    Advance();
    std::string value;
    for (;;) {
      if (at_ >= src_.size() || src_[at_] == '\n') throw ScriptError(pos, "the string has no closing quote");
      if (src_[at_] == '"') {
        if (Peek(1) != '"') break;
        Advance();  // "" stands for one quote
      }
      value += src_[at_];
      Advance();
    }
    Advance();
    Emit(TokenKind::String, std::move(value), pos);
  }

  void Symbol() {
    const Pos pos = Here();
    static constexpr std::string_view kTwo[] = {"<>", "<=", ">="};
    for (std::string_view two : kTwo) {
      if (src_.substr(at_, 2) == two) {
        Advance(2);
        Emit(TokenKind::Symbol, std::string(two), pos);
        return;
      }
    }
    const char c = src_[at_];
    if (std::string_view("()+-*/\\^=<>,.:").find(c) == std::string_view::npos) {
      const unsigned char u = static_cast<unsigned char>(c);
      throw ScriptError(pos, u >= 0x80 ? "unexpected non-ASCII character"
                                       : "unexpected character '" + std::string(1, c) + "'");
    }
    Advance();
    Emit(TokenKind::Symbol, std::string(1, c), pos);
  }

  // An #If whose #EndIf is still to come.
  struct Condition {
    Pos pos;
    bool taken;  // one of its branches has been kept
    bool sawElse = false;
  };

  std::string_view src_;
  size_t at_ = 0;
  int line_ = 1;
  int column_ = 1;
  bool lineStarted_ = false;  // a token has been read on this line
  std::vector<Condition> conditions_;
  std::vector<Token> tokens_;  // from head_ on: read and not yet taken
  size_t head_ = 0;
  bool done_ = false;
};

}  // namespace

struct TokenStream::Impl {
  Impl(std::string_view source, Pos start) : lexer(source, start) {}
  Lexer lexer;
};

TokenStream::TokenStream(std::string_view source, Pos start) : impl_(std::make_unique<Impl>(source, start)) {}
TokenStream::~TokenStream() = default;

// Reading further ahead never moves the tokens already read (the window
// keeps its first allocation), so the next token stays where it is.
const Token& TokenStream::Read(size_t ahead) {
  const Token& token = impl_->lexer.Ahead(ahead);
  if (ahead == 0) next_ = &token;
  return token;
}

Token TokenStream::Take() {
  next_ = nullptr;
  Token* front = impl_->lexer.Front();
  if (!front) return impl_->lexer.Ahead(0);
  Token token = std::move(*front);
  impl_->lexer.Drop();
  return token;
}

void TokenStream::Skip() {
  next_ = nullptr;
  if (impl_->lexer.Front()) impl_->lexer.Drop();
}

std::vector<Token> Tokenize(std::string_view source, Pos start) {
  TokenStream stream(source, start);
  std::vector<Token> tokens;
  for (;;) {
    tokens.push_back(stream.Take());
    if (tokens.back().kind == TokenKind::EndOfFile) return tokens;
  }
}

const char* KeywordText(Keyword keyword) {
  for (const KeywordName& k : kKeywords)
    if (k.keyword == keyword) return k.text.data();
  return "";
}

std::string Describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::EndOfFile:
    case TokenKind::EndOfLine:
      return token.text;
    case TokenKind::String:
      return "the string \"" + token.text + "\"";
    case TokenKind::Integer:
    case TokenKind::Double:
      return "the number " + token.text;
    case TokenKind::Color:
      return "the color " + token.text;
    case TokenKind::Identifier:
      return token.keyword != Keyword::None ? "the keyword " + token.text : "the name " + token.text;
    case TokenKind::Symbol:
      return "'" + token.text + "'";
  }
  return token.text;
}

}  // namespace plughost
