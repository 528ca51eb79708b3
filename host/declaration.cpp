// Xojo declarations as the plug-in writes them in its records:
//   Name
//   Name as Type
//   Name([ByRef|ByVal] p as Type [= default], ...) [as Type]
// Keywords and type names are compared without regard to letter case, as the
// Xojo compiler does.
#include <algorithm>
#include <cctype>

#include "calls_internal.h"

namespace xhost {
namespace calls {

namespace {

// tolower is undefined for negative values, which a plain char holds for bytes above 127 where
// char is signed; hence the unsigned cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Names are nearly always spelt alike; tolower is for those that are not.
  if (a == b) return true;
  return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Switching on the length first spares class names most comparisons: "CGRectVOK" has nine letters
// and goes straight to Object. A name of a matching length that equals no scalar type leaves the
// switch and is an Object too, so an unknown or misspelt type is not reported here.
Kind KindOf(std::string_view type) {
  switch (type.size()) {
    case 3:
      if (EqualsNoCase(type, "ptr")) return Kind::Ptr;
      break;
    case 6:
      if (EqualsNoCase(type, "double")) return Kind::Double;
      if (EqualsNoCase(type, "single")) return Kind::Single;
      if (EqualsNoCase(type, "string")) return Kind::String;
      break;
    case 7:
      if (EqualsNoCase(type, "integer")) return Kind::Integer;
      if (EqualsNoCase(type, "boolean")) return Kind::Boolean;
      break;
  }
  return Kind::Object;
}

// Parameter names, defaults and the return type play no part, so declarations differing only in
// those count as the same.
bool SameSignature(const Declaration& a, const Declaration& b) {
  if (!EqualsNoCase(a.name, b.name) || a.parameters.size() != b.parameters.size()) return false;
  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const Parameter& p = a.parameters[i];
    const Parameter& q = b.parameters[i];
    if (p.byRef != q.byRef || !EqualsNoCase(p.type, q.type)) return false;
  }
  return true;
}

// Letter case and default text stay as written, while spacing is normalised, "byval" is dropped
// and empty parentheses vanish: "F( ByVal a As Double=0.0 )" becomes "F(a as Double = 0.0)", and
// "F()" becomes "F".
std::string Format(const Declaration& declaration) {
  std::string text = declaration.name;
  if (!declaration.parameters.empty()) {
    text += '(';
    for (size_t i = 0; i < declaration.parameters.size(); ++i) {
      const Parameter& p = declaration.parameters[i];
      if (i) text += ", ";
      if (p.byRef) text += "byref ";
      text += p.name + " as " + p.type;
      if (p.defaultValue) text += " = " + *p.defaultValue;
    }
    text += ')';
  }
  if (!declaration.returnType.empty()) text += " as " + declaration.returnType;
  return text;
}

}  // namespace calls

namespace {

using calls::EqualsNoCase;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A recursive-descent parser over one cursor, pos_, which never passes the end of the text. Each
// piece is copied into the Declaration, so the viewed text need only live until Parse returns. The
// first mismatch throws through Fail, and no partial result gets out.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Declaration Parse() {
    Declaration declaration;
    SkipSpace();
    declaration.name = Name("a name");
    SkipSpace();
    if (Accept('(')) {
      SkipSpace();
      if (!Accept(')')) {
        do {
          declaration.parameters.push_back(ParseParameter());
          // Stopping before the last element keeps the new parameter from being compared with
          // itself. Case is ignored, so "a" and "A" clash.
          for (size_t i = 0; i + 1 < declaration.parameters.size(); ++i)
            if (EqualsNoCase(declaration.parameters[i].name, declaration.parameters.back().name))
              Fail("a second parameter named " + declaration.parameters.back().name);
        } while (Accept(','));
        if (!Accept(')')) Fail("',' or ')'");
      }
      SkipSpace();
    }
    if (Keyword("as")) declaration.returnType = Type();
    SkipSpace();
    // Leftover text is an error: "F as Double x" stops at the x.
    if (pos_ != text_.size()) Fail("the end");
    return declaration;
  }

 private:
  Parameter ParseParameter() {
    Parameter parameter;
    SkipSpace();
    if (Keyword("byref")) {
      parameter.byRef = true;
    } else {
      // The result is ignored because by value is the default; the call only steps over the word.
      Keyword("byval");
    }
    SkipSpace();
    parameter.name = Name("a parameter name");
    SkipSpace();
    if (!Keyword("as")) Fail("'as' after " + parameter.name);
    parameter.type = Type();
    SkipSpace();
    if (Accept('=')) {
      parameter.defaultValue = DefaultText();
      // With this check, a defaultValue that is present always holds text, and "a as Double =" is
      // refused.
      if (parameter.defaultValue->empty()) Fail("a default value for " + parameter.name);
    }
    return parameter;
  }

  // The text up to the ',' or ')' that ends the parameter; a quoted string
  // may hold either, and "" inside quotes is a quote.
  std::string DefaultText() {
    // The text is kept raw, quotes included. From "x, y" in quotes followed by ')', the comma is
    // skipped as part of the string and the scan ends at the parenthesis. The inner loop leaves
    // pos_ on the closing quote, and the increment at the end of the outer loop steps past it.
    SkipSpace();
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ')') {
      if (text_[pos_] == '"') {
        ++pos_;
        while (true) {
          if (pos_ >= text_.size()) Fail("the closing quote");
          if (text_[pos_] == '"') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
              pos_ += 2;
              continue;
            }
            break;
          }
          ++pos_;
        }
      }
      ++pos_;
    }
    // Drops spaces before the delimiter, so "= 0.0 )" yields "0.0".
    size_t end = pos_;
    while (end > start && IsSpace(text_[end - 1])) --end;
    return std::string(text_.substr(start, end - start));
  }

  std::string Type() {
    SkipSpace();
    std::string type = Name("a type");
    // Dotted names are joined into one type, such as "A.B". The dot must touch both names, since
    // no space is skipped here.
    while (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      type += '.' + Name("a type after '.'");
    }
    return type;
  }

  std::string Name(const char* what) {
    if (pos_ >= text_.size() || !IsIdentStart(text_[pos_])) Fail(what);
    const size_t start = pos_;
    while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    std::string_view name = text_.substr(start, pos_ - start);
    // Keywords can't serve as names, so in "F(as Double)" the missing name is caught at once
    // instead of "as" becoming the parameter. The cursor goes back first, so that the offset in
    // the message points at the word's start.
    for (std::string_view reserved : {"as", "byref", "byval"}) {
      if (EqualsNoCase(name, reserved)) {
        pos_ = start;
        Fail(what);
      }
    }
    return std::string(name);
  }

  // A whole word, so that "asset" is not "as" followed by "set".
  bool Keyword(std::string_view word) {
    // The subtraction can't wrap, because pos_ is at most the text size. On failure the cursor
    // stays put, which lets ParseParameter try "byval" after "byref". Leading space isn't skipped,
    // so callers do that first.
    if (text_.size() - pos_ < word.size() || !EqualsNoCase(text_.substr(pos_, word.size()), word))
      return false;
    if (pos_ + word.size() < text_.size() && IsIdentChar(text_[pos_ + word.size()])) return false;
    pos_ += word.size();
    return true;
  }

  // Skips space even when the character doesn't match, but consumes only a match.
  bool Accept(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  // The offset counts bytes from zero.
  [[noreturn]] void Fail(const std::string& expected) const {
    throw HostError("malformed declaration \"" + std::string(text_) + "\": expected " + expected +
                    " at offset " + std::to_string(pos_));
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// Counts parameters without a default wherever they stand: "F(a as Double, b as Double = 0.0)"
// needs 1.
size_t Declaration::requiredCount() const {
  return static_cast<size_t>(std::count_if(parameters.begin(), parameters.end(),
                                           [](const Parameter& p) { return !p.defaultValue; }));
}

Declaration ParseDeclaration(std::string_view text) { return Parser(text).Parse(); }

}  // namespace xhost
