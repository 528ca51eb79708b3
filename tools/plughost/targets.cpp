/*
 * Decides a condition by recursive descent over constants fixed when plughost itself is compiled.
 * Condition tokenizes the text once, and its parsing methods share one position, at_, that only
 * moves forward. Whole starts at the loosest operators and each level calls the next tighter one,
 * down to Operand, so values are computed while parsing and no tree is built. What the parser
 * refuses leaves as a ScriptError carrying the position of the token at fault.
 */
#include "targets.h"

#include <iterator>
#include <string>
#include <vector>

#include "lexer.h"
#include "operators.h"
#include "text.h"

namespace plughost {

namespace {

#if defined(_WIN32)
constexpr bool kWindows = true, kMac = false, kLinux = false;
#elif defined(__APPLE__)
constexpr bool kWindows = false, kMac = true, kLinux = false;
#else
constexpr bool kWindows = false, kMac = false, kLinux = true;
#endif

#if defined(__aarch64__) || defined(_M_ARM64) || defined(__arm__)
constexpr bool kArm = true;
#else
constexpr bool kArm = false;
#endif

constexpr bool k64Bit = sizeof(void*) == 8;

// The release a program is compiled by, as XojoVersion writes it: the year,
// then the release in two digits (and its bug-fix digit): 2024r1.
constexpr double kXojoVersion = 2024.01;

}  // namespace

const std::string_view kNativeLineEnd = kWindows ? "\r\n" : kMac ? "\r" : "\n";

// A console app: no GUI, no web, no mobile. Runs count as debug runs, as
// the IDE's Run makes them.
constexpr TargetConstant kTargetConstants[] = {
    {"DebugBuild", true},
    {"Target32Bit", !k64Bit},
    {"Target64Bit", k64Bit},
    {"TargetAndroid", false},
    {"TargetARM", kArm},
    {"TargetBigEndian", false},
    {"TargetCarbon", false},
    {"TargetCocoa", kMac},
    {"TargetConsole", true},
    {"TargetDesktop", false},
    {"TargetHasGUI", false},
    {"TargetiOS", false},
    {"TargetLinux", kLinux},
    {"TargetLittleEndian", true},
    {"TargetMachO", kMac},
    {"TargetMacOS", kMac},
    {"TargetMacOSClassic", false},
    {"TargetMobile", false},
    {"TargetRemoteDebugger", false},
    {"TargetWeb", false},
    {"TargetWin32", kWindows},
    {"TargetWindows", kWindows},
    {"TargetX86", !kArm},
    {"TargetXojoCloud", false},
};
// The header declares the table without a size, so other files need this count to walk it.
constexpr size_t kTargetConstantCount = std::size(kTargetConstants);

namespace {

// Or and Xor, then And, then Not, as in expressions.
class Condition {
 public:
  Condition(std::string_view text, Pos start) : tokens_(Tokenize(text, start)) {}

  // Takes the condition to its end, so leftovers such as "True False" are refused instead of
  // ignored. The token list must end in EndOfFile: at_ advances past matched tokens alone, so that
  // last token stops it.
  bool Whole() {
    const bool value = Either();
    if (Is(Keyword::Then)) ++at_;
    if (tokens_[at_].kind != TokenKind::EndOfFile) Unexpected("the end of the condition");
    return value;
  }

 private:
  bool Is(Keyword keyword) const {
    return tokens_[at_].kind == TokenKind::Identifier && tokens_[at_].keyword == keyword;
  }
  bool IsSymbol(char c) const {
    return tokens_[at_].kind == TokenKind::Symbol && tokens_[at_].text.size() == 1 && tokens_[at_].text[0] == c;
  }
  [[noreturn]] void Unexpected(const std::string& expected) const {
    throw ScriptError(tokens_[at_].pos, "expected " + expected + ", found " + Describe(tokens_[at_]));
  }

  bool Either() {
    bool value = Both();
    while (Is(Keyword::Or) || Is(Keyword::Xor)) {
      const bool exclusive = Is(Keyword::Xor);
      ++at_;
      const bool right = Both();  // every operand is read, so an error anywhere is found
      // Or and Xor rank equally and group from the left: True Or True Xor True is (True Or True)
      // Xor True, so False.
      value = exclusive ? value != right : value || right;
    }
    return value;
  }

  bool Both() {
    bool value = Negated();
    while (Is(Keyword::And)) {
      ++at_;
      // Read into a variable first: value && Negated() would skip the operand after a False and
      // leave at_ on it.
      const bool right = Negated();
      value = value && right;
    }
    return value;
  }

  bool Negated() {
    if (Is(Keyword::Not)) {
      ++at_;
      return !Negated();
    }
    return Operand();
  }

  bool Operand() {
    // Still valid after at_ moves, since tokens_ does not change while parsing.
    const Token& token = tokens_[at_];
    if (IsSymbol('(')) {
      ++at_;
      const bool value = Either();
      if (!IsSymbol(')')) Unexpected("')'");
      ++at_;
      return value;
    }
    if (Is(Keyword::True) || Is(Keyword::False)) {
      ++at_;
      return token.keyword == Keyword::True;
    }
    if (token.kind == TokenKind::Identifier && EqualsNoCase(token.text, "XojoVersion")) return Version();
    // A stray keyword such as And goes to the general message below, not to the unknown-name one
    // with its suggestion.
    if (token.kind == TokenKind::Identifier && token.keyword == Keyword::None) {
      for (size_t i = 0; i < kTargetConstantCount; ++i) {
        if (EqualsNoCase(token.text, kTargetConstants[i].name)) {
          ++at_;
          return kTargetConstants[i].value;
        }
      }
      std::vector<std::string> names;
      for (size_t i = 0; i < kTargetConstantCount; ++i) names.emplace_back(kTargetConstants[i].name);
      throw ScriptError(token.pos, "unknown target constant " + token.text + DidYouMean(token.text, names));
    }
    Unexpected("a target constant");
  }

  // XojoVersion compared with a number: "#If XojoVersion >= 2019.02".
  bool Version() {
    ++at_;
    const OperatorRow* row = BinaryOperator(tokens_[at_]);
    if (!row || !row->comparison()) Unexpected("a comparison after XojoVersion");
    ++at_;
    const Token& number = tokens_[at_];
    if (number.kind != TokenKind::Integer && number.kind != TokenKind::Double) Unexpected("a version number");
    ++at_;
    const double version = number.kind == TokenKind::Integer ? static_cast<double>(number.integer) : number.number;
    // Reduces the comparison to a sign for Holds. Against 2019.02 the sign is 1, so >= is met;
    // against a plain 2024 it is also 1, so = is not.
    return Holds(*row, kXojoVersion < version ? -1 : kXojoVersion == version ? 0 : 1);
  }

  std::vector<Token> tokens_;
  size_t at_ = 0;
};

}  // namespace

bool EvaluateTargetCondition(std::string_view condition, Pos start) { return Condition(condition, start).Whole(); }

}  // namespace plughost
