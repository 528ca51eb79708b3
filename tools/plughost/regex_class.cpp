#include "regex_class.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

#include "library_classes.h"

namespace plughost {

// Xojo's defaults: letter case ignored, greedy, empty matches found, ^ and
// $ at every line, the string's ends as line ends.
const char* const kRegExOptionsMembers = R"(
CaseSensitive As Boolean
DotMatchAll As Boolean
Greedy As Boolean = True
LineEndType As Integer
MatchEmpty As Boolean = True
ReplaceAllMatches As Boolean
StringBeginIsLineBegin As Boolean = True
StringEndIsLineEnd As Boolean = True
TreatTargetAsOneLine As Boolean
)";

const char* const kRegExMatchMembers = R"(
Private Target As String
Private Bounds() As Integer

Sub Constructor(target As String, bounds() As Integer)
  Self.Target = target
  Self.Bounds = bounds
End Sub

Property SubExpressionCount As Integer
  Get
    Return Bounds.Count \ 2
  End Get
End Property

Function SubExpressionStartB(index As Integer) As Integer
  If index < 0 Or index >= SubExpressionCount Then
    Raise New OutOfBoundsException("subexpression " + Str(index) + " of a match with " + Str(SubExpressionCount))
  End If
  Return Bounds(index * 2)
End Function

Function SubExpressionString(index As Integer) As String
  Var start As Integer = SubExpressionStartB(index)
  If start < 0 Then Return ""
  Return Library.MidB(Target, start, Bounds(index * 2 + 1) - start)
End Function

' The position in characters, from 0.
Function SubExpressionStartCharacter(index As Integer) As Integer
  Var start As Integer = SubExpressionStartB(index)
  If start < 0 Then Return -1
  Return Library.MidB(Target, 0, start).Length
End Function

' The replacement pattern with the match and its subexpressions put in.
Function Replace(replacementPattern As String) As String
  Return Library.RegExExpand(Target, Bounds, replacementPattern)
End Function
)";

// Search() and Replace() go on with the last target, Search() from the end
// of the last match (one character further after an empty one, so that a
// loop of Search() ends).
const char* const kRegExMembers = R"(
SearchPattern As String
ReplacementPattern As String
Options As RegExOptions
SearchStartPosition As Integer
Private LastTarget As String

Sub Constructor()
  Options = New RegExOptions
End Sub

Function Search() As RegExMatch
  Return Search(LastTarget, SearchStartPosition)
End Function

Function Search(target As String) As RegExMatch
  Return Search(target, 0)
End Function

Function Search(target As String, start As Integer) As RegExMatch
  ' Matches are found in the target's UTF-8 text, and their positions are its bytes.
  target = Library.Utf8(target)
  LastTarget = target
  Var bounds() As Integer = Library.RegExSearch(SearchPattern, Options, target, start)
  If bounds.Count = 0 Then
    SearchStartPosition = target.Bytes
    Return Nil
  End If
  SearchStartPosition = If(bounds(1) = bounds(0), bounds(1) + 1, bounds(1))
  Return New RegExMatch(target, bounds)
End Function

Function Replace() As String
  Return Replace(LastTarget, 0)
End Function

Function Replace(target As String) As String
  Return Replace(target, 0)
End Function

Function Replace(target As String, start As Integer) As String
  target = Library.Utf8(target)
  LastTarget = target
  Return Library.RegExReplace(SearchPattern, Options, target, start, ReplacementPattern)
End Function
)";

namespace {

using Call = BuiltinCall;

// An option as the RegExOptions object holds it.
bool Option(Call& c, size_t arg, std::string_view name) {
  const Value* option = LibraryField(c.args[arg], "RegExOptions", name);
  if (!option) c.Raise("NilObjectException", "the RegEx's Options are Nil");
  return std::get<bool>(*option);
}

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct ContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

std::string ErrorText(int code) {
  PCRE2_UCHAR text[256];
  if (pcre2_get_error_message(code, text, sizeof text) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(text);
}

// The pattern compiled with the options, or RegExException. Targets that
// are not valid UTF-8 are searched, not refused: their bad bytes match
// nothing.
struct Pattern {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchFree> match;
  uint32_t matchOptions = 0;
};

// What a RegExOptions holds; a new one's values unless read from one.
struct Flags {
  bool caseSensitive = false, dotMatchAll = false, greedy = true, oneLine = false;
  bool matchEmpty = true, beginIsLineBegin = true, endIsLineEnd = true;
};

Flags FlagsOf(Call& c, size_t arg) {
  Flags f;
  f.caseSensitive = Option(c, arg, "CaseSensitive");
  f.dotMatchAll = Option(c, arg, "DotMatchAll");
  f.greedy = Option(c, arg, "Greedy");
  f.oneLine = Option(c, arg, "TreatTargetAsOneLine");
  f.matchEmpty = Option(c, arg, "MatchEmpty");
  f.beginIsLineBegin = Option(c, arg, "StringBeginIsLineBegin");
  f.endIsLineEnd = Option(c, arg, "StringEndIsLineEnd");
  return f;
}

Pattern Compile(Call& c, std::string_view pattern, const Flags& flags) {
  if (pattern.empty()) c.Raise("RegExException", "the search pattern is empty");
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!flags.caseSensitive) options |= PCRE2_CASELESS;
  if (flags.dotMatchAll) options |= PCRE2_DOTALL;
  if (!flags.greedy) options |= PCRE2_UNGREEDY;
  if (!flags.oneLine) options |= PCRE2_MULTILINE;
  std::unique_ptr<pcre2_compile_context, ContextFree> context(pcre2_compile_context_create(nullptr));
  if (!context) c.Raise("OutOfMemoryException", "no memory for the search pattern");
  // A line ends at CR, LF or CR LF, whichever platform wrote the target.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  int error = 0;
  PCRE2_SIZE at = 0;
  Pattern compiled;
  compiled.code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                    &at, context.get()));
  if (!compiled.code)
    c.Raise("RegExException", ErrorText(error) + " at offset " + std::to_string(at) + " of the search pattern");
  compiled.match.reset(pcre2_match_data_create_from_pattern(compiled.code.get(), nullptr));
  if (!compiled.match) c.Raise("OutOfMemoryException", "no memory for a match");
  if (!flags.matchEmpty) compiled.matchOptions |= PCRE2_NOTEMPTY;
  if (!flags.beginIsLineBegin) compiled.matchOptions |= PCRE2_NOTBOL;
  if (!flags.endIsLineEnd) compiled.matchOptions |= PCRE2_NOTEOL;
  return compiled;
}

// A start position within the target, moved on to the next character's
// first byte: PCRE2 starts nowhere else in UTF-8 text.
size_t StartIn(std::string_view target, int64_t start) {
  if (start <= 0) return 0;
  size_t at = static_cast<size_t>(start);
  while (at < target.size() && (static_cast<unsigned char>(target[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// The number of pairs of bounds the match found (the whole match and the
// subexpressions up to the last that took part), 0 when none matched.
int Match(Call& c, Pattern& pattern, std::string_view target, size_t start) {
  if (start > target.size()) return 0;
  const int found = pcre2_match(pattern.code.get(), reinterpret_cast<PCRE2_SPTR>(target.data()), target.size(), start,
                                pattern.matchOptions, pattern.match.get(), nullptr);
  if (found == PCRE2_ERROR_NOMATCH) return 0;
  if (found < 0) c.Raise("RegExException", ErrorText(found));
  return found;
}

int64_t Bound(PCRE2_SIZE bound) { return bound == PCRE2_UNSET ? -1 : static_cast<int64_t>(bound); }

// The replacement with \0 to \9 and $0 to $9 standing for the match and its
// subexpressions; \\ and $$ for the character itself.
void Substitute(std::string& out, std::string_view replacement, std::string_view target, const PCRE2_SIZE* bounds,
                int pairs) {
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char ch = replacement[i];
    const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
    if ((ch == '\\' || ch == '$') && next >= '0' && next <= '9') {
      const int group = next - '0';
      if (group < pairs && bounds[2 * group] != PCRE2_UNSET)
        out.append(target.substr(bounds[2 * group], bounds[2 * group + 1] - bounds[2 * group]));
      ++i;
    } else if ((ch == '\\' || ch == '$') && next == ch) {
      out += ch;
      ++i;
    } else {
      out += ch;
    }
  }
}

}  // namespace

Value RegExSearch(Call& c) {
  Pattern pattern = Compile(c, c.text(0), FlagsOf(c, 1));
  const std::string_view target = c.text(2);
  const int pairs = Match(c, pattern, target, StartIn(target, c.integer(3)));
  auto bounds = ArrayRef::Make();
  const PCRE2_SIZE* found = pcre2_get_ovector_pointer(pattern.match.get());
  for (int i = 0; i < 2 * pairs; ++i) bounds->items.push_back(Bound(found[i]));
  return bounds;
}

Value RegExReplace(Call& c) {
  Pattern pattern = Compile(c, c.text(0), FlagsOf(c, 1));
  const std::string_view target = c.text(2);
  const std::string_view replacement = c.text(4);
  const bool all = Option(c, 1, "ReplaceAllMatches");
  size_t at = StartIn(target, c.integer(3));
  std::string out(target.substr(0, std::min(at, target.size())));
  while (at <= target.size()) {
    const int pairs = Match(c, pattern, target, at);
    if (pairs == 0) break;
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(pattern.match.get());
    out.append(target.substr(at, bounds[0] - at));
    Substitute(out, replacement, target, bounds, pairs);
    at = bounds[1];
    if (!all) break;
    if (bounds[1] == bounds[0]) {
      // After an empty match the next search starts a character further.
      if (at >= target.size()) {
        at = target.size() + 1;
        break;
      }
      const size_t next = StartIn(target, static_cast<int64_t>(at + 1));
      out.append(target.substr(at, next - at));
      at = next;
    }
  }
  if (at < target.size()) out.append(target.substr(at));
  return Str(out);
}

Value RegExExpand(Call& c) {
  const std::string_view target = c.text(0);
  const ArrayRef& found = std::get<ArrayRef>(c.args[1]);
  std::vector<PCRE2_SIZE> bounds;
  for (size_t i = 0; found && i < found->items.size(); ++i) {
    const int64_t bound = std::get<int64_t>(found->items[i]);
    bounds.push_back(bound < 0 || static_cast<uint64_t>(bound) > target.size() ? PCRE2_UNSET : static_cast<PCRE2_SIZE>(bound));
  }
  std::string out;
  Substitute(out, c.text(2), target, bounds.data(), static_cast<int>(bounds.size() / 2));
  return Str(out);
}

// Whether a new RegEx with the pattern finds a match anywhere in the text,
// as XojoUnit's Assert.Matches searches.
bool RegExFinds(BuiltinCall& c, std::string_view pattern, std::string_view text) {
  if (pattern.empty()) c.Raise("RegExException", "No pattern was specified");
  Pattern compiled = Compile(c, pattern, Flags{});
  return Match(c, compiled, text, 0) > 0;
}

}  // namespace plughost
