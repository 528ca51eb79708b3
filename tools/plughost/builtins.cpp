/*
 * Carries out the script language's built-in functions and methods: small functions that take a
 * BuiltinCall, read its arguments by position and return a Value. The table kBuiltins ties a name
 * and form to a parameter pattern, a result letter and one of these functions. BuiltinsNamed
 * gathers the rows of a name in table order, and BuiltinIndex turns a chosen row into the byte
 * that finds it again in Builtins(). In the array, Dictionary, String, number, Variant and Color
 * forms the receiver is argument 0. Errors in a script's values leave through Raise, which must
 * not return, while the assertions that compare or check end in Passed or Failed and so report to
 * the call.
 */
#include "builtins.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "class_table.h"
#include "datetime_class.h"
#include "encoding_class.h"
#include "library_classes.h"
#include "type_info_class.h"
#include "locale_class.h"
#include "object_spy.h"
#include "regex_class.h"
#include "timer_class.h"
#include "targets.h"
#include "test_filter.h"
#include "test_groups.h"
#include "text.h"
#include "text_encodings.h"

namespace plughost {

// Converts the argument in place, so the returned reference points into args and outlives this
// function. The text is fetched again after the assignment, because that puts a new Str in the
// argument's place. Text that already reads as UTF-8 is left untouched.
const Str& BuiltinCall::utf8(size_t i) {
  const Str& s = string(i);
  if (!ReadsAsUtf8(s)) args[i] = Str(Utf8Of(s));
  return std::get<Str>(args[i]);
}

namespace {

using Call = BuiltinCall;

// The result of the rows marked 'v'; KindNumber counts the same empty value as Nil.
Value Nothing() { return std::monostate{}; }

// --- Numbers.

template <double (*F)(double)>
Value Math(Call& c) {
  // F is a template argument, so that Math<std::sin> is itself a plain function the table can
  // point to.
  return F(c.number(0));
}

// One Less comparison serves both. Min(3, 7): less is true and equals min, so the first value, 3,
// is taken; Max(3, 7): less is true but min is false, so the second, 7, is taken. The winner is
// converted to the type the call was given, so that the result's type does not depend on which
// side won.
Value MinOrMax(Call& c, bool min) {
  const bool less = c.Compare(Op::Less, c.args[0], c.args[1]);
  return c.Convert(min == less ? c.args[0] : c.args[1], c.expr.type);
}

// Serves Str and CStr. A second argument is a mask, and the first is then read as a number; CStr's
// row has no second parameter and so takes the plain conversion.
Value StrOf(Call& c) {
  if (c.size() > 1) return FormatMask(c.number(0), c.text(1));
  return c.Converted(0);
}

// Looks at the value held rather than the declared type: a Double is written by FormatDouble, the
// rest by the general conversion.
Value ToString(Call& c) {
  if (const double* d = std::get_if<double>(&c.args[0])) return FormatDouble(*d);
  return c.Converted(0);
}

Value Val(Call& c) { return ValOf(c.text(0)); }

// Reads the text exactly as Val does and leaves the step to an Integer to the language's own
// conversion, so that ToInteger and Val agree on what is a number.
Value ToInteger(Call& c) { return c.Convert(ValOf(c.text(0)), Type::Of(TypeKind::Integer)); }

// --- Digits and bytes.

// Hex, Oct, Bin: upper-case digits, a negative Integer's 64 bits as they are.
template <unsigned kBitsPerDigit>
Value Digits(Call& c) {
  // Unsigned, so that the shifts bring in zeros and the loop ends for a negative number as well:
  // Hex(-1) is sixteen F's. Hex(255) takes 255 & 15 = 15, F, then 15 again, giving FF; Bin(5)
  // gives 101.
  uint64_t value = static_cast<uint64_t>(c.integer(0));
  std::string digits;
  // The body runs once before the test, so that zero comes out as 0 and not as an empty text.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[value & ((1u << kBitsPerDigit) - 1)]);
    value >>= kBitsPerDigit;
  } while (value);
  return digits;
}

// Counts bytes as the String holds them, where Len counts characters: a UTF-8 é is 2 here and 1
// there.
Value Bytes(Call& c) { return static_cast<int64_t>(c.string(0).size()); }

// EncodeHex(s [, insertSpaces]): two upper-case digits a byte.
Value EncodeHex(Call& c) {
  // Works on the stored bytes, without conversion to UTF-8, so that the digits show what the
  // String really holds. "Hi" gives 4869, or 48 69 with spaces.
  const std::string_view s = c.string(0).view();
  const bool spaced = c.size() > 1 && c.boolean(1);
  std::string hex;
  for (const char byte : s) {
    if (spaced && !hex.empty()) hex += ' ';
    // A plain char may be signed; without the cast a byte from 0x80 up would become a negative
    // index into the digits.
    const auto b = static_cast<unsigned char>(byte);
    hex += "0123456789ABCDEF"[b >> 4];
    hex += "0123456789ABCDEF"[b & 0xF];
  }
  return hex;
}

// DecodeHex: the bytes of pairs of digits, blanks between them skipped.
Value DecodeHex(Call& c) {
  const std::string_view hex = c.text(0);
  const auto digit = [](char d) {
    // Setting bit 0x20 folds A to F onto a to f, so one range check serves both letter cases.
    // Anything else gives -1, which the loop turns into an exception.
    return d >= '0' && d <= '9' ? d - '0' : (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10 : -1;
  };
  std::string bytes;
  // The first digit of a pair waiting for its second, or -1 between pairs. "48" sets high to 4 and
  // then appends 4 << 4 | 8 = 72, the letter H.
  int high = -1;
  for (const char d : hex) {
    // Blanks are skipped before high is looked at, so they may even stand between the two digits
    // of one byte.
    if (d == ' ' || d == '\t' || d == '\r' || d == '\n') continue;
    const int value = digit(d);
    if (value < 0) c.Raise("InvalidArgumentException", "DecodeHex: '" + std::string(1, d) + "' is not a hex digit");
    if (high < 0) {
      high = value;
    } else {
      bytes += static_cast<char>(high << 4 | value);
      high = -1;
    }
  }
  // A digit still waiting at the end has no partner; it is refused rather than dropped or padded.
  if (high >= 0) c.Raise("InvalidArgumentException", "DecodeHex: an odd number of hex digits");
  return bytes;
}



// System.Ticks (60ths of a second) and System.Microseconds since plughost started.
const std::chrono::steady_clock::time_point kStarted = std::chrono::steady_clock::now();

// The steady clock does not jump when the system time is set, so the difference cannot run
// backwards. kStarted is filled during static initialization, before any script runs.
std::chrono::steady_clock::duration Running() { return std::chrono::steady_clock::now() - kStarted; }

Value Ticks(Call&) {
  // Multiplies before dividing, so that parts of a second are kept: 2,500,000 microseconds are 150
  // ticks. The division cuts off, so the first tick is reached at 16,667 microseconds.
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Running()).count() * 60 / 1000000);
}

Value Microseconds(Call&) { return SystemMicroseconds(); }

// --- Colors.

// RGB(red, green, blue [, alpha]): each part 0 to 255, kept to its byte.
Value RGB(Call& c) {
  // Shifts the parts in from the right: RGB(255, 128, 0) goes through FF and FF80 to FF8000. The
  // mask wraps instead of clamping, so 256 becomes 0 and -1 becomes 255. Alpha goes above the
  // other three, to bits 24 to 31, and is 0 when left out.
  int64_t argb = 0;
  for (size_t i = 0; i < 3; ++i) argb = argb << 8 | (c.integer(i) & 0xFF);
  if (c.size() > 3) argb |= (c.integer(3) & 0xFF) << 24;
  return ColorValue{argb};
}

// Undoes the packing of RGB; the rows Alpha, Red, Green and Blue use the shifts 24, 16, 8 and 0.
// For FF8000, Green is (FF8000 >> 8) & FF = 80 in hex, which is 128.
template <int kShift>
Value ColorPart(Call& c) {
  return (std::get<ColorValue>(c.args[0]).argb >> kShift) & 0xFF;
}

// --- Variants.

template <TypeKind kKind>
Value VariantAs(Call& c) {
  // The receiver is moved out of the call, so it must not be read again after this.
  return c.Convert(std::move(c.args[0]), Type::Of(kKind));
}

// Variant.Type, as VarType numbers kinds: Nil 0, Integer 3 (Int64), Double
// 5, Currency 6, String 8, Object 9, Boolean 11, Color 16, Ptr 26, and an
// array 4096 (Array) plus its elements' kind.
int64_t KindNumber(const Value& v) {
  // One overload for each kind of value. IsNull is defined as the number 0, so a kind that is to
  // count as Nil has to return 0 here.
  struct Visitor {
    int64_t operator()(std::monostate) const { return 0; }
    int64_t operator()(int64_t) const { return 3; }
    int64_t operator()(double) const { return 5; }
    int64_t operator()(bool) const { return 11; }
    int64_t operator()(const Str&) const { return 8; }
    int64_t operator()(const PtrValue&) const { return 26; }
    // An empty plug-in object reference counts as Nil, so VarType gives 0 and IsNull gives True
    // for it.
    int64_t operator()(const xhost::ObjectRef& o) const { return o ? 9 : 0; }
    int64_t operator()(const ArrayRef& a) const {
      // The kind of the elements is taken from the first one: an array starting with a String
      // gives 4096 + 8 = 4104. A Nil or empty array has no element to ask and gives plain 4096.
      return 4096 + (a && !a->items.empty() ? KindNumber(a->items.front()) : 0);
    }
    // An alias stands for another value, so the kind is that of the value it leads to.
    int64_t operator()(const Alias& a) const { return KindNumber(*a.to); }
    int64_t operator()(const ScriptRef&) const { return 9; }
    int64_t operator()(const DictionaryRef&) const { return 9; }
    int64_t operator()(const ColorValue&) const { return 16; }
    int64_t operator()(const CurrencyValue&) const { return 6; }
  };
  // std::visit is handed the underlying variant, ValueBase, rather than the Value built on it.
  return std::visit(Visitor{}, static_cast<const ValueBase&>(v));
}

Value VarType(Call& c) { return KindNumber(c.args[0]); }

// --- Dictionary.

DictionaryData& DictionaryOf(Call& c) {
  // The methods of the DictionaryMethod form reach their receiver through here, so a Nil one ends
  // in NilObjectException before any entry is touched.
  DictionaryRef* d = std::get_if<DictionaryRef>(&c.args[0]);
  if (!d) c.Raise("NilObjectException", "the Dictionary is Nil");
  return *d->get();
}

Value DictionaryValue(Call& c) {
  // found points into the Dictionary itself; the return hands out a copy of the value, so the
  // script cannot reach the entry through it.
  const Value* found = DictionaryOf(c).Find(c.args[1]);
  if (!found) c.Raise("KeyNotFoundException", "the Dictionary has no key " + c.Shown(c.args[1], nullptr));
  return *found;
}

Value DictionaryLookup(Call& c) {
  // Unlike Value, a missing key is no error: the caller's default is moved out as the result, and
  // the key is not added.
  const Value* found = DictionaryOf(c).Find(c.args[1]);
  return found ? *found : std::move(c.args[2]);
}

// The names of the test methods of a test group object's class, as the
// runner finds them.
Value GroupTests(Call& c) {
  // A Nil group, or a value that is no script object, yields an empty array instead of an
  // exception.
  auto names = ArrayRef::Make();
  const ScriptRef* group = std::get_if<ScriptRef>(&c.args[0]);
  if (!group || !*group) return names;
  std::vector<const ClassDecl*> chain;
  // The chain runs from the object's own class up to its furthest ancestor, so TestsOf sees the
  // derived class first.
  for (const ClassRecord* at = (*group)->cls; at; at = at->super) chain.push_back(at->decl);
  for (const Function* test : TestsOf(chain)) names->items.push_back(Str(test->name));
  return names;
}

// Whether a pattern of the array names the group, or the group and the
// test ("": the group alone), as plughost test's --include reads it.
Value FilterNames(Call& c) {
  // The patterns are copied into plain strings for AnyNames. A Nil array leaves the list empty,
  // and AnyNames then decides what no pattern means.
  std::vector<std::string> patterns;
  if (const ArrayRef& given = std::get<ArrayRef>(c.args[0]); given.get())
    for (const Value& pattern : given->items) patterns.push_back(std::get<Str>(pattern).str());
  return AnyNames(patterns, std::string(c.text(1)), std::string(c.text(2)));
}

// Removing a key that is not there raises, as reading it with Value does; Lookup and HasKey are
// the calls that tolerate a missing key.
Value DictionaryRemove(Call& c) {
  if (!DictionaryOf(c).Remove(c.args[1]))
    c.Raise("KeyNotFoundException", "the Dictionary has no key " + c.Shown(c.args[1], nullptr));
  return Nothing();
}

// Keys, Values and Key(i) walk the same entries in the same order, so the key and the value at one
// position belong together. The result is a new array; changing it leaves the Dictionary as it
// was.
template <bool kKeys>
Value DictionaryItems(Call& c) {
  auto items = ArrayRef::Make();
  for (const auto& [key, value] : DictionaryOf(c).entries) items->items.push_back(kKeys ? key : value);
  return items;
}

Value DictionaryKey(Call& c) {
  DictionaryData& d = DictionaryOf(c);
  const int64_t i = c.integer(1);
  // Valid positions are 0 to KeyCount - 1. The sign is tested first, so that the cast to unsigned
  // sees no negative number.
  if (i < 0 || static_cast<uint64_t>(i) >= d.entries.size())
    c.Raise("OutOfBoundsException", "the Dictionary has no key at " + std::to_string(i));
  return d.entries[static_cast<size_t>(i)].first;
}

// --- Strings.

std::vector<std::string_view> Fields(std::string_view s, std::string_view separator) {
  // The parts are views into s, so its text must outlive them. n separators give n + 1 parts,
  // empty ones included: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
  // separator is matched exactly, letter case included.
  std::vector<std::string_view> parts;
  // An empty separator is found at every position without moving on, so the loop below would not
  // end; the whole text is returned as one part instead.
  if (separator.empty()) {
    parts.push_back(s);
    return parts;
  }
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(separator, from);
    // For "a,b" the first round finds the comma at 1, stores "a" and sets from to 2; the second
    // finds none and stores "b". After a separator at the very end, from equals the size, which
    // substr accepts, and the last part is empty.
    parts.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + separator.size();
  }
  return parts;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Narrows a view and makes a new String once at the end. The tests for empty let a text of nothing
// but blanks shrink to an empty one without reading past its ends.
Value Trimmed(Call& c, bool left, bool right) {
  std::string_view s = c.text(0);
  if (left)
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  if (right)
    while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return Str(s);
}

// Positions are characters; a String remembers the last one looked up, so
// that a walk over its positions is linear.
Value Len(Call& c) { return c.string(0).Length(); }

// A negative count is taken as 0 and gives an empty text; passed on as it is, -1 would ask Slice
// for the rest of the text.
Value Left(Call& c) { return c.string(0).Slice(0, std::max<int64_t>(0, c.integer(1))); }

Value Right(Call& c) {
  const Str& s = c.string(0);
  // Right("Hello", 2) starts at 5 - 2 = 3 and runs to the end, giving "lo". A count beyond the
  // length would start below 0 and is held at 0, which gives the whole text.
  return s.Slice(std::max<int64_t>(0, s.Length() - std::max<int64_t>(0, c.integer(1))), -1);
}

// Mid is 1-based, Middle 0-based.
Value Mid(Call& c) {
  // Mid("Hello", 2, 3) becomes Slice(1, 3), "ell"; a start below 1 counts as 1. A missing length
  // is passed as -1, meaning up to the end, so a negative length given by the script is raised to
  // 0 to keep the two apart.
  return c.string(0).Slice(std::max<int64_t>(0, c.integer(1) - 1), c.size() > 2 ? std::max<int64_t>(0, c.integer(2)) : -1);
}

Value Middle(Call& c) { return c.string(0).Slice(c.integer(1), c.size() > 2 ? std::max<int64_t>(0, c.integer(2)) : -1); }

// The character index of find in text from start on, letter case ignored; -1 if none.
int64_t Find(const Str& text, std::string_view find, int64_t start) {
  // The search runs over bytes, so the start is turned from a character index into a byte position
  // and the hit is turned back. In UTF-8 "éa" the a is found at byte 2, which is character 1. The
  // callers pass text from utf8(), so both sides of the comparison are UTF-8.
  const size_t at = FindFoldedFrom(text.view(), find, text.ByteOf(start));
  return at == std::string_view::npos ? -1 : text.CharOf(at);
}

// InStr([start,] text, find): 1-based, 0 when not found.
Value InStr(Call& c) {
  // The leading start is optional, so the positions of the other two arguments shift: t is where
  // the searched text stands, and the text to find follows it.
  const bool start = c.size() == 3 && std::holds_alternative<int64_t>(c.args[0]);
  const size_t t = start ? 1 : 0;
  const std::string_view find = c.text(t + 1);
  // An empty text counts as found where the search starts, but not before position 1.
  if (find.empty()) return int64_t{start ? std::max<int64_t>(1, c.integer(0)) : 1};
  // Works 0-based inside and adds 1 at the end, which also turns "not found", -1, into 0. InStr(3,
  // "banana", "an") searches from index 2, finds index 3 and returns 4.
  return Find(c.utf8(t), find, start ? c.integer(0) - 1 : 0) + 1;
}

// s.IndexOf([start,] find): 0-based, -1 when not found.
Value IndexOf(Call& c) {
  // The receiver stays at position 0 and an optional start comes between it and the text to find.
  // "banana".IndexOf(2, "an") gives 3, where InStr's counting gives 4.
  const bool start = c.size() == 3;
  const std::string_view find = c.text(start ? 2 : 1);
  return Find(c.utf8(0), find, start ? c.integer(1) : 0);
}

// Reached through ReplaceFirst and ReplaceAll, which fix the flag so that each can stand in the
// table as a function of its own.
Value Replace(Call& c, bool all) { return ReplaceNoCase(c.text(0), c.text(1), c.text(2), all); }

Value Uppercase(Call& c) { return Upper(c.text(0)); }
Value Lowercase(Call& c) { return Lower(c.text(0)); }
Value Titlecase(Call& c) { return TitleCase(c.text(0)); }
Value Trim(Call& c) { return Trimmed(c, true, true); }
Value TrimLeft(Call& c) { return Trimmed(c, true, false); }
Value TrimRight(Call& c) { return Trimmed(c, false, true); }
Value ReplaceFirst(Call& c) { return Replace(c, false); }
Value ReplaceAll(Call& c) { return Replace(c, true); }
Value Asc(Call& c) { return static_cast<int64_t>(FirstCode(c.text(0))); }

Value NthField(Call& c) {
  // Fields are counted from 1: NthField("a,b,c", ",", 2) takes parts[1], "b". A number outside the
  // fields, or an empty separator, gives an empty String and no exception.
  const std::string_view separator = c.text(1);
  const std::vector<std::string_view> parts = Fields(c.text(0), separator);
  const int64_t n = c.integer(2);
  if (separator.empty() || n < 1 || static_cast<size_t>(n) > parts.size()) return Str();
  return Str(parts[static_cast<size_t>(n - 1)]);
}

Value CountFields(Call& c) {
  // Fields would give one part for an empty separator; here that counts as 0. An empty text with a
  // real separator still counts as one field.
  if (c.text(1).empty()) return int64_t{0};
  return static_cast<int64_t>(Fields(c.text(0), c.text(1)).size());
}

// MidB(s, start, length): bytes from a 0-based byte position, in the
// text's encoding.
Value MidB(Call& c) {
  const Str& text = c.string(0);
  const std::string_view s = text.view();
  // The start is held within 0 to the size, because substr throws beyond the end. A length
  // reaching past the end is cut by substr itself, and a negative one becomes 0.
  const size_t start = static_cast<size_t>(std::clamp<int64_t>(c.integer(1), 0, static_cast<int64_t>(s.size())));
  // The cut keeps the source's encoding, so that its bytes are still read in the way they were
  // stored.
  return Str(s.substr(start, static_cast<size_t>(std::max<int64_t>(0, c.integer(2)))), text.encoding());
}

// back() needs no test, since Fields returns at least one part; without the separator in the text,
// that is the whole text.
Value LastField(Call& c) { return Str(Fields(c.text(0), c.text(1)).back()); }

// StrComp mode 0 and Compare(.., 1) compare bytes; otherwise letter case is ignored.
Value Ordered(Call& c, bool binary) {
  // The comparisons promise a sign and no size, so the result is brought down to -1, 0 or 1, which
  // scripts may compare with directly.
  const int order = binary ? c.text(0).compare(c.text(1)) : CompareFolded(c.text(0), c.text(1));
  return int64_t{order < 0 ? -1 : order > 0 ? 1 : 0};
}

Value BeginsWith(Call& c) {
  const std::string_view s = c.text(0), b = c.text(1);
  // Cuts the front of s to the length of the prefix in bytes and compares the two without letter
  // case; an empty prefix fits any text.
  return s.size() >= b.size() && EqualsNoCase(s.substr(0, b.size()), b);
}

Value EndsWith(Call& c) {
  const std::string_view s = c.text(0), e = c.text(1);
  // The size test comes first because the subtraction is unsigned and would wrap for an end longer
  // than the text.
  return s.size() >= e.size() && EqualsNoCase(s.substr(s.size() - e.size()), e);
}

Value Join(Call& c) {
  const ArrayRef& array = std::get<ArrayRef>(c.args[0]);
  const std::string_view separator = c.size() > 1 ? c.text(1) : " ";
  // Adds up the stored sizes to reserve the room in one go. This is an estimate: a text converted
  // to UTF-8 below can turn out longer or shorter. A Nil array fails the loop condition and joins
  // to an empty String.
  size_t size = 0;
  for (size_t i = 0; array && i < array->items.size(); ++i)
    size += (i ? separator.size() : 0) + std::get<Str>(array->items[i]).size();
  // scratch is the buffer handed to Utf8View for conversion. It is reused for the next element, so
  // each view is appended before the next one is asked for.
  std::string out, scratch;
  out.reserve(size);
  for (size_t i = 0; array && i < array->items.size(); ++i) {
    if (i) out += separator;
    out += Utf8View(std::get<Str>(array->items[i]), scratch);
  }
  return Str(out);
}

Value Split(Call& c) {
  const std::string_view separator = c.size() > 1 ? c.text(1) : " ";
  auto array = ArrayRef::Make();
  const Str& s = c.utf8(0);
  // An empty separator splits into single characters. An empty text gives an empty array for
  // either kind of separator, although Fields alone would return one empty part and CountFields
  // counts one.
  if (separator.empty()) {
    for (int64_t i = 0, n = s.Length(); i < n; ++i) array->items.push_back(s.Slice(i, 1));
  } else if (!s.empty()) {
    for (std::string_view part : Fields(s.view(), separator)) array->items.push_back(Str(part));
  }
  return array;
}

// --- Arrays: the receiver is the first value.

std::vector<Value>& Items(Call& c) {
  // Returns the array's own vector, so the methods below change the array in place. The Nil check
  // sits here, so a method has to come through here before it touches an element.
  const ArrayRef& array = std::get<ArrayRef>(c.args[0]);
  if (!array) c.Raise("NilObjectException", "the array is Nil");
  return array->items;
}

// Taken from the receiver's declared type, not from its contents, so it is known for an empty
// array as well. The receiver must be declared as an array.
const Type& Element(Call& c) { return *c.typeOf(0).element; }

// limit is one past the highest index allowed. AddAt passes the size plus one, because inserting
// right after the last element is allowed; RemoveAt passes the size. The message still gives the
// present bounds, which for an empty array read 0 to -1.
size_t Index(Call& c, size_t i, size_t limit) {
  const int64_t at = c.integer(i);
  if (at < 0 || static_cast<uint64_t>(at) >= limit)
    c.Raise("OutOfBoundsException", "index " + std::to_string(at) + " is outside the array's bounds 0 to " +
                                        std::to_string(static_cast<int64_t>(Items(c).size()) - 1));
  return static_cast<size_t>(at);
}

Value Add(Call& c) {
  std::vector<Value>& items = Items(c);
  // Values are converted to the element type on the way in, so that Sort, Join and the comparisons
  // can count on elements of the declared type.
  items.push_back(c.Convert(std::move(c.args[1]), Element(c)));
  return Nothing();
}

Value AddAt(Call& c) {
  std::vector<Value>& items = Items(c);
  // An array of three accepts positions 0 to 3; 3 appends.
  const size_t at = Index(c, 1, items.size() + 1);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), c.Convert(std::move(c.args[2]), Element(c)));
  return Nothing();
}

Value RemoveAt(Call& c) {
  std::vector<Value>& items = Items(c);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(Index(c, 1, items.size())));
  return Nothing();
}

Value RemoveAll(Call& c) {
  Items(c).clear();
  return Nothing();
}

// The size is made signed before 1 is taken off, so an empty array gives -1 instead of a huge
// number.
Value Ubound(Call& c) { return static_cast<int64_t>(Items(c).size()) - 1; }
Value Count(Call& c) { return static_cast<int64_t>(Items(c).size()); }
Value FirstIndex(Call& c) {
  // Called for its check alone: even this constant raises NilObjectException on a Nil array.
  Items(c);
  return int64_t{0};
}

Value ArrayIndexOf(Call& c) {
  const std::vector<Value>& items = Items(c);
  // Converted once to the element type, so that the comparisons below set like against like.
  const Value wanted = c.Convert(std::move(c.args[1]), Element(c));
  const int64_t start = c.size() > 2 ? c.integer(2) : 0;
  // A negative start counts as 0; one past the last element skips the loop and gives -1.
  for (size_t i = static_cast<size_t>(std::max<int64_t>(0, start)); i < items.size(); ++i)
    if (c.Compare(Op::Equal, items[i], wanted)) return static_cast<int64_t>(i);
  return int64_t{-1};
}

Value Pop(Call& c) {
  std::vector<Value>& items = Items(c);
  if (items.empty()) c.Raise("OutOfBoundsException", "Pop on an empty array");
  // Moved out first, since pop_back destroys the element.
  Value last = std::move(items.back());
  items.pop_back();
  return last;
}

// Takes the new upper bound and not a count: ResizeTo(4) leaves five elements and ResizeTo(-1)
// none. Shrinking drops elements from the end, growing fills up with the element type's default.
Value ResizeTo(Call& c) {
  std::vector<Value>& items = Items(c);
  const int64_t bound = c.integer(1);
  if (bound < -1) c.Raise("OutOfBoundsException", "an array's upper bound cannot be " + std::to_string(bound));
  items.resize(static_cast<size_t>(bound + 1), c.Default(Element(c)));
  return Nothing();
}

Value Shuffle(Call& c) {
  // Static, so the generator is seeded once, at the first Shuffle, and later calls carry on its
  // sequence.
  static std::mt19937_64 random{std::random_device{}()};
  std::vector<Value>& items = Items(c);
  std::shuffle(items.begin(), items.end(), random);
  return Nothing();
}

// Judges the declared element type, so an array that cannot be ordered is refused even when it is
// empty. This is thrown as a RunError with the call's line, not raised as one of the script's
// named exceptions.
void Sortable(Call& c, const char* what) {
  const Type& element = Element(c);
  if (!element.numeric() && !element.is(TypeKind::String))
    throw RunError(c.line(), std::string(what) + " orders numbers and Strings; this array holds " + element.name());
}

Value Sort(Call& c) {
  std::vector<Value>& items = Items(c);
  Sortable(c, "Sort");
  // Stable, so elements that compare as equal keep their order.
  std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) { return c.Compare(Op::Less, a, b); });
  return Nothing();
}

// Sorts the array and puts the others' elements in the same order.
Value SortWith(Call& c) {
  std::vector<Value>& items = Items(c);
  Sortable(c, "SortWith");
  // The other arrays are collected and checked before anything is moved, so a Nil array or a wrong
  // size leaves them as they were.
  std::vector<ArrayRef> others;
  for (size_t i = 1; i < c.size(); ++i) {
    others.push_back(std::get<ArrayRef>(c.args[i]));
    if (!others.back()) c.Raise("NilObjectException", "SortWith was given a Nil array");
    if (others.back()->items.size() != items.size()) c.Raise("OutOfBoundsException", "SortWith needs arrays of the same size");
  }
  std::vector<size_t> order(items.size());
  // Sorts positions instead of values, so that one order can be applied to several arrays. Items
  // 30, 10, 20 give the order 1, 2, 0, and a partner a, b, c becomes b, c, a.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.Compare(Op::Less, items[a], items[b]); });
  const auto reorder = [&](std::vector<Value>& v) {
    std::vector<Value> sorted;
    sorted.reserve(v.size());
    // Takes each element by moving it from its old place. That is sound because order names each
    // position exactly once.
    for (size_t i : order) sorted.push_back(std::move(v[i]));
    v = std::move(sorted);
  };
  for (const ArrayRef& other : others) reorder(other->items);
  reorder(items);
  return Nothing();
}

// --- Output, conversions and Assert.

Value Print(Call& c) {
  // Puts a tab between the values; without arguments an empty line is printed. The declared type
  // goes along with each value, because Shown can need it to write the value.
  std::string text;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i) text += '\t';
    text += c.Shown(c.args[i], &c.typeOf(i));
  }
  c.Print(text);
  return Nothing();
}

Value ArrayOf(Call& c) {
  auto array = ArrayRef::Make();
  array->items.reserve(c.size());
  // The values are converted to the element type settled for the whole call, so that a mixed list
  // ends up as one kind.
  for (Value& value : c.args) array->items.push_back(c.Convert(std::move(value), *c.expr.type.element));
  return array;
}

Value CType(Call& c) { return c.Convert(std::move(c.args[0]), c.expr.type); }

Value DebugLog(Call& c) {
  c.Log(std::string(c.text(0)));
  return Nothing();
}

// --- Assert, with XojoUnit's comparison rules and failure texts.

// A value as XojoUnit writes it into "Expected [E] but was [A].": a Double
// to ten decimals at most, without a thousands separator; the rest as Str.
std::string Shown(Call& c, size_t i) {
  // The Double case goes by the declared type, the Color and String cases by the value held.
  const Value& v = c.args[i];
  if (c.typeOf(i).is(TypeKind::Double)) return FormatMask(c.number(i), "#########.##########");
  if (const ColorValue* color = std::get_if<ColorValue>(&v)) {
    // XojoUnit leaves the transparency out.
    const auto part = [&](int shift) { return std::to_string((color->argb >> shift) & 0xFF); };
    return "RGB(" + part(16) + ", " + part(8) + ", " + part(0) + ")";
  }
  if (const Str* s = std::get_if<Str>(&v)) return Utf8Of(*s);
  return c.Shown(v, &c.typeOf(i));
}

// Argument 0 is the expected value and argument 1 the actual one. Callers build this text before
// the outcome is known, so it is also made for assertions that hold.
std::string EqualMessage(Call& c) { return "Expected [" + Shown(c, 0) + "] but was [" + Shown(c, 1) + "]."; }

// XojoUnit's Doubles are equal within their tolerance and 1e-8 more; its
// default tolerance is 1e-8 itself.
constexpr double kTolerance = 0.00000001;
bool DoubleCompare(Call& c) {
  // True when both sides are declared as numbers and at least one as a Double. Two Integers are
  // left out and compared exactly.
  return c.typeOf(0).numeric() && c.typeOf(1).numeric() &&
         (c.typeOf(0).is(TypeKind::Double) || c.typeOf(1).is(TypeKind::Double));
}
bool WithinTolerance(Call& c, double tolerance) {
  // With the default tolerance the allowed gap is 2e-8: a difference of 1.5e-8 passes and 3e-8
  // fails. With 0.1 it is 0.10000001. The sign of the tolerance is ignored, and a NaN on either
  // side makes the comparison false.
  return std::fabs(c.number(0) - c.number(1)) <= std::fabs(tolerance) + kTolerance;
}

// Xojo's = on text: letter case ignored, each side read as UTF-8.
bool EqualText(const Str& a, const Str& b) {
  // Two buffers, because both views are in use at the same time.
  std::string left, right;
  return CompareFolded(Utf8View(a, left), Utf8View(b, right)) == 0;
}

// Xojo's =: Strings compare without regard to letter case, Doubles within
// the tolerance, everything else exactly.
bool Equal(Call& c) {
  const Str* a = std::get_if<Str>(&c.args[0]);
  const Str* b = std::get_if<Str>(&c.args[1]);
  // Strings go by the values held, so two Variants holding text are compared as text; the
  // tolerance below goes by the declared types.
  if (a && b) return EqualText(*a, *b);
  if (DoubleCompare(c)) return WithinTolerance(c, kTolerance);
  return c.Compare(Op::Equal, c.args[0], c.args[1]);
}

// The object a value is (plug-in, script or library object, Dictionary or
// array), nil for Nil.
const void* Identity(const Value& v) {
  // The address serves as the object's identity. Values that are no objects give nullptr just as
  // Nil does, so callers must know that they hold an object or Nil.
  if (const ArrayRef* a = std::get_if<ArrayRef>(&v)) return a->get();
  if (const xhost::ObjectRef* o = std::get_if<xhost::ObjectRef>(&v)) return o->get();
  if (const ScriptRef* s = std::get_if<ScriptRef>(&v)) return s->get();
  if (const DictionaryRef* d = std::get_if<DictionaryRef>(&v)) return d->get();
  return nullptr;
}

// XojoUnit's Fail: the user's message, if any, in front of the failure.
Value Failed(Call& c, const std::string& failure, size_t messageAt) {
  // messageAt is the position of the optional user message: 1 after a single value, 2 after a
  // pair, 3 when a tolerance comes in between. Left out, it is passed as an empty text.
  c.AssertFailed(failure, c.size() > messageAt ? c.string(messageAt).str() : std::string());
  return Nothing();
}
// XojoUnit's Pass: every assertion that holds counts as one.
Value Passed(Call& c, const std::string& message = std::string()) {
  c.AssertPassed(message);
  return Nothing();
}
// A line as Message takes it: without the spaces and controls around it.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  // The casts to unsigned matter: bytes of a UTF-8 character are negative as signed chars and
  // would be cut off as if they were controls.
  return std::string(text);
}
// Turns an outcome into a report. failure is the finished text and goes unused when the check
// holds.
Value Check(Call& c, bool holds, const std::string& failure, size_t messageAt) {
  return holds ? Passed(c) : Failed(c, failure, messageAt);
}

// The DateTime and MemoryBlock overloads, chosen by the arguments' declared
// type, so that two Nils are compared as Dates or as MemoryBlocks.
bool DeclaredAs(Call& c, size_t i, std::string_view cls) {
  // Class names are compared without letter case.
  return c.typeOf(i).object() && EqualsNoCase(c.typeOf(i).cls.str(), cls);
}
bool Declared(Call& c, std::string_view cls) { return DeclaredAs(c, 0, cls) && DeclaredAs(c, 1, cls); }
// A MemoryBlock beside a String is compared as MemoryBlocks: the String
// becomes one, as assigning it to a MemoryBlock makes it.
bool Blocks(Call& c) {
  const auto side = [&](size_t i) { return DeclaredAs(c, i, "MemoryBlock") || c.typeOf(i).is(TypeKind::String); };
  // At least one side must be declared a MemoryBlock; two Strings fail this test and are compared
  // as text, letter case ignored.
  return side(0) && side(1) && (DeclaredAs(c, 0, "MemoryBlock") || DeclaredAs(c, 1, "MemoryBlock"));
}

// A DateTime's moment, in nanoseconds from 1970 GMT.
int64_t MomentOf(const Value& date) {
  // Joins whole seconds and the rest: 2 seconds and 500 nanoseconds give 2,000,000,500. The date
  // must not be Nil, which the callers test first.
  return std::get<int64_t>(*LibraryField(date, "DateTime", "Moment")) * 1000000000 +
         std::get<int64_t>(*LibraryField(date, "DateTime", "Nanoseconds"));
}
// YYYY-MM-DD HH:MM:SS, as its SQLDateTime.
std::string SqlDateTime(const Value& date) {
  // Positions 0 to 5 are written as year, month, day, hour, minute and second, so the array must
  // hold at least six Integers.
  const std::vector<Value>& fields = std::get<ArrayRef>(*LibraryField(date, "DateTime", "Fields"))->items;
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(std::get<int64_t>(fields[0])), static_cast<long long>(std::get<int64_t>(fields[1])),
                static_cast<long long>(std::get<int64_t>(fields[2])), static_cast<long long>(std::get<int64_t>(fields[3])),
                static_cast<long long>(std::get<int64_t>(fields[4])), static_cast<long long>(std::get<int64_t>(fields[5])));
  return text;
}

Value AreEqualDates(Call& c) {
  // Two Nils are equal, and a single Nil fails with its own text. This has to come first, because
  // MomentOf and SqlDateTime read fields of the object.
  const bool nil0 = !Identity(c.args[0]), nil1 = !Identity(c.args[1]);
  if (nil0 && nil1) return Passed(c);
  if (nil0 || nil1) return Failed(c, "One given Date is Nil", 2);
  // Compares the moments and not the calendar fields, down to the nanosecond. Dates that differ by
  // less than a second fail although the text below shows them alike.
  if (MomentOf(c.args[0]) == MomentOf(c.args[1])) return Passed(c);
  return Failed(c, "Expected [" + SqlDateTime(c.args[0]) + "] but was [" + SqlDateTime(c.args[1]) + "].", 2);
}
Value AreNotEqualDates(Call& c) {
  const bool nil0 = !Identity(c.args[0]), nil1 = !Identity(c.args[1]);
  if (nil0 && nil1) return Failed(c, "Both Dates are Nil", 2);
  // One Nil is enough to differ, and the test order keeps MomentOf away from it.
  if (nil0 || nil1 || MomentOf(c.args[0]) != MomentOf(c.args[1])) return Passed(c);
  return Failed(c, "Both Dates are the same", 2);
}

// Bytes as spaced upper-case hex: 48 65 6C.
std::string SpacedHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// The bytes of a side of a MemoryBlock comparison: a MemoryBlock's (none
// for Nil) or a String's.
std::optional<std::span<const uint8_t>> BlockBytes(Call& c, size_t i) {
  // A String stands for its stored bytes, without conversion. An empty String is a side with no
  // bytes, which is not the same as Nil, the missing side. The span only borrows the memory, so
  // the argument must stay as it is while the span is used.
  if (const Str* text = std::get_if<Str>(&c.args[i]))
    return std::span(reinterpret_cast<const uint8_t*>(text->view().data()), text->view().size());
  if (!Identity(c.args[i])) return std::nullopt;
  return c.BlockBytes(i);
}

Value AreEqualBlocks(Call& c) {
  const auto first = BlockBytes(c, 0), second = BlockBytes(c, 1);
  if (!first && !second) return Passed(c);
  if (!first || !second) return Failed(c, "One given MemoryBlock is Nil", 2);
  const std::span<const uint8_t> expected = *first, actual = *second;
  // Sizes are compared before contents, because std::equal is given no end for the second side and
  // would read past a shorter one.
  if (expected.size() != actual.size())
    return Failed(c, "Expected MemoryBlock Size [" + std::to_string(expected.size()) + "] but was [" +
                         std::to_string(actual.size()) + "].",
                  2);
  if (std::equal(expected.begin(), expected.end(), actual.begin())) return Passed(c);
  return Failed(c, "Expected [" + SpacedHex(expected) + "] but was [" + SpacedHex(actual) + "].", 2);
}
Value AreNotEqualBlocks(Call& c) {
  const auto first = BlockBytes(c, 0), second = BlockBytes(c, 1);
  if (!first && !second) return Failed(c, "The MemoryBlocks are the same", 2);
  if (!first || !second) return Passed(c);
  const std::span<const uint8_t> expected = *first, actual = *second;
  // Different sizes settle the matter before std::equal runs, which relies on both sides being
  // equally long.
  if (expected.size() != actual.size() || !std::equal(expected.begin(), expected.end(), actual.begin()))
    return Passed(c);
  return Failed(c, "The MemoryBlock is the same: " + SpacedHex(actual), 2);
}

Value AreEqual(Call& c) {
  // The declared types choose first: DateTimes, then MemoryBlocks, then the general comparison.
  // Two Nils declared as DateTime therefore go to the date comparison and pass there.
  if (Declared(c, "DateTime")) return AreEqualDates(c);
  if (Blocks(c)) return AreEqualBlocks(c);
  return Check(c, Equal(c), EqualMessage(c), 2);
}

// AreEqual of two arrays of Integers, Doubles or Strings: the same last
// index, then each element equal by <> (Strings without letter case,
// Doubles exactly), in XojoUnit's words.
Value AreEqualArrays(Call& c) {
  const Type* element = c.typeOf(0).element;
  const std::vector<Value>& expected = std::get<ArrayRef>(c.args[0])->items;
  const std::vector<Value>& actual = std::get<ArrayRef>(c.args[1])->items;
  // The Double overload says "Integer" too.
  const std::string kind = element && element->is(TypeKind::String) ? "String" : "Integer";
  // The text gives last indexes and not counts: three elements against two read [2] and [1].
  if (expected.size() != actual.size())
    return Failed(c, "Expected " + kind + " array Ubound [" + std::to_string(static_cast<int64_t>(expected.size()) - 1) +
                         "] but was [" + std::to_string(static_cast<int64_t>(actual.size()) - 1) + "].",
                  2);
  for (size_t i = 0; i < expected.size(); ++i) {
    const Str* a = std::get_if<Str>(&expected[i]);
    const Str* b = std::get_if<Str>(&actual[i]);
    // Doubles go straight to Compare without the tolerance that Equal allows, so 0.1 + 0.2 and 0.3
    // differ here.
    const bool same = a && b ? EqualText(*a, *b) : c.Compare(Op::Equal, expected[i], actual[i]);
    if (same) continue;
    const auto shown = [&](const Value& v) {
      if (const double* d = std::get_if<double>(&v)) return FormatDouble(*d);
      return c.Shown(v, element);
    };
    const std::string at = "Array(" + std::to_string(i) + ") = '";
    // The first difference ends the comparison, so one call reports at most one failure, for
    // example Expected [Array(1) = 'b'] but was [Array(1) = 'c'].
    return Failed(c, "Expected [" + at + shown(expected[i]) + "'] but was [" + at + shown(actual[i]) + "'].", 2);
  }
  return Passed(c);
}
// The tolerance takes position 2, which moves the user's message to 3.
Value AreEqualWithin(Call& c) { return Check(c, WithinTolerance(c, c.number(2)), EqualMessage(c), 3); }
Value AreNotEqual(Call& c) {
  if (Declared(c, "DateTime")) return AreNotEqualDates(c);
  if (Blocks(c)) return AreNotEqualBlocks(c);
  if (!Equal(c)) return Passed(c);
  // XojoUnit's own text, its missing quote included.
  if (std::holds_alternative<Str>(c.args[1]))
    return Failed(c, "The Strings '" + Shown(c, 1) + " are equal but shouldn't be", 2);
  return Failed(c, EqualMessage(c), 2);
}
Value AreNotEqualWithin(Call& c) { return Check(c, !WithinTolerance(c, c.number(2)), EqualMessage(c), 3); }
Value IsTrue(Call& c) { return Check(c, c.boolean(0), "[true] expected, but was [false].", 1); }
Value IsFalse(Call& c) { return Check(c, !c.boolean(0), "[false] expected, but was [true].", 1); }
Value IsNil(Call& c) { return Check(c, !Identity(c.args[0]), "Object was expected to be [nil], but was not.", 1); }
Value IsNotNil(Call& c) {
  return Check(c, Identity(c.args[0]) != nullptr, "Expected value not to be [nil], but was [nil].", 1);
}
Value AreSame(Call& c) {
  // Compares which object it is, not its contents: two separate arrays with the same elements are
  // not the same, and two Nils are.
  return Check(c, Identity(c.args[0]) == Identity(c.args[1]), "Objects are not the same", 2);
}
Value AreDifferent(Call& c) {
  return Check(c, Identity(c.args[0]) != Identity(c.args[1]), "Objects are the same", 2);
}
// Strings are the same when their bytes are, letter case included, and
// so are their encodings (unless the expected text is empty).
Value AreSameString(Call& c) {
  const Str& expected = c.string(0);
  const Str& actual = c.string(1);
  // Bytes come first, so that a difference in the text is reported as such and the encoding is
  // named only when the bytes match.
  if (expected.view() != actual.view()) return Failed(c, EqualMessage(c), 2);
  if (!expected.empty() && expected.encoding() != actual.encoding())
    return Failed(c, "The bytes match but the text encoding does not", 2);
  return Passed(c);
}
Value AreDifferentString(Call& c) {
  const Str& expected = c.string(0);
  const Str& actual = c.string(1);
  // Either difference is enough, so equal bytes in different encodings count as different.
  return Check(c, expected.encoding() != actual.encoding() || expected.view() != actual.view(),
               "String '" + Shown(c, 1) + "' is the same", 2);
}
// String arrays are the same when they are as long and each element is the
// same, its encoding included even when it is empty.
Value AreSameArrays(Call& c) {
  const std::vector<Value>& expected = std::get<ArrayRef>(c.args[0])->items;
  const std::vector<Value>& actual = std::get<ArrayRef>(c.args[1])->items;
  if (expected.size() != actual.size())
    return Failed(c, "Expected String array LastIndex [" + std::to_string(static_cast<int64_t>(expected.size()) - 1) +
                         "] but was [" + std::to_string(static_cast<int64_t>(actual.size()) - 1) + "].",
                  2);
  const Type* element = c.typeOf(0).element;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Str* a = std::get_if<Str>(&expected[i]);
    const Str* b = std::get_if<Str>(&actual[i]);
    // Strings are compared byte by byte, letter case included, where AreEqualArrays ignores case.
    const bool sameBytes = a && b ? a->view() == b->view() : c.Compare(Op::Equal, expected[i], actual[i]);
    if (!sameBytes) {
      std::string at = "Array(";
      at.append(std::to_string(i)).append(") = '");
      return Failed(c, "Expected [" + at + c.Shown(expected[i], element) + "'] but was [" + at +
                           c.Shown(actual[i], element) + "'].",
                    2);
    }
    // Reached only when the bytes match, so the text can name the encoding as the difference.
    if (a && b && a->encoding() != b->encoding()) {
      std::string differs = "The text encoding of item ";
      differs.append(std::to_string(i)).append(" ('").append(a->view()).append("') differs");
      return Failed(c, differs, 2);
    }
  }
  return Passed(c);
}
// Matches(pattern, actual [, message]) and DoesNotMatch: a RegEx search
// with its default options (letter case ignored), in XojoUnit's words.
Value Matches(Call& c) {
  // Argument 0 is the pattern and argument 1 the text searched, so the failure text names them in
  // reverse order.
  std::string failure = "[";
  failure.append(c.text(1)).append("]  does not match the pattern /").append(c.text(0)).append("/");
  return Check(c, RegExFinds(c, c.text(0), c.text(1)), failure, 2);
}
Value DoesNotMatch(Call& c) {
  std::string failure = "[";
  failure.append(c.text(1)).append("]  matches the pattern /").append(c.text(0)).append("/");
  return Check(c, !RegExFinds(c, c.text(0), c.text(1)), failure, 2);
}
// Fail(failMessage [, message]): the failure text comes first.
Value Fail(Call& c) { return Failed(c, c.string(0).str(), 1); }
// The message is optional and arrives trimmed; without one an empty text is reported.
Value Pass(Call& c) { return Passed(c, c.size() > 0 ? Trimmed(c.text(0)) : std::string()); }
// FailCount: the failures of the test so far; Failed: whether the latest
// assertion failed, from one test to the next, as XojoUnit keeps it.
Value FailCount(Call& c) { return c.AssertFailCount(); }
Value LastFailed(Call& c) { return c.AssertLastFailed(); }
// A line for the test's report, trimmed; an empty one is left out.
Value Message(Call& c) {
  std::string text = Trimmed(c.text(0));
  if (!text.empty()) c.AssertNote(std::move(text));
  return Nothing();
}

// Every name of the language's own functions and methods. Where a name has
// several rows, the first whose parameters fit is chosen.
constexpr BuiltinRow kBuiltins[] = {
    {"Print", Form::Function, "", 'v', Print, Binding::Values},
    {"Str", Form::Function, "as?", 's', StrOf},
    {"CStr", Form::Function, "a", 's', StrOf},
    {"Format", Form::Function, "ns", 's', [](Call& c) -> Value { return FormatMask(c.number(0), c.text(1)); }},
    {"Val", Form::Function, "s", 'd', Val},
    {"CDbl", Form::Function, "s", 'd', Val},
    {"Abs", Form::Function, "n", 'd', Math<std::fabs>},
    {"Sqrt", Form::Function, "n", 'd', Math<std::sqrt>},
    {"Floor", Form::Function, "n", 'd', Math<std::floor>},
    {"Ceiling", Form::Function, "n", 'd', Math<std::ceil>},
    {"Ceil", Form::Function, "n", 'd', Math<std::ceil>},
    {"Round", Form::Function, "n", 'd', Math<std::round>},
    {"Sin", Form::Function, "n", 'd', Math<std::sin>},
    {"Cos", Form::Function, "n", 'd', Math<std::cos>},
    {"Tan", Form::Function, "n", 'd', Math<std::tan>},
    {"Atan", Form::Function, "n", 'd', Math<std::atan>},
    {"Atan2", Form::Function, "nn", 'd', [](Call& c) -> Value { return std::atan2(c.number(0), c.number(1)); }},
    {"Exp", Form::Function, "n", 'd', Math<std::exp>},
    {"Log", Form::Function, "n", 'd', Math<std::log>},
    {"Pow", Form::Function, "nn", 'd', [](Call& c) -> Value { return std::pow(c.number(0), c.number(1)); }},
    {"Min", Form::Function, "nn", 'x', [](Call& c) { return MinOrMax(c, true); }},
    {"Max", Form::Function, "nn", 'x', [](Call& c) { return MinOrMax(c, false); }},
    // Strings, API 1: 1-based positions.
    {"Len", Form::Function, "s", 'i', Len},
    {"Left", Form::Function, "si", 's', Left},
    {"Right", Form::Function, "si", 's', Right},
    {"Mid", Form::Function, "sii?", 's', Mid},
    {"InStr", Form::Function, "ss", 'i', InStr},
    {"InStr", Form::Function, "iss", 'i', InStr},
    {"Uppercase", Form::Function, "s", 's', Uppercase},
    {"Lowercase", Form::Function, "s", 's', Lowercase},
    {"Titlecase", Form::Function, "s", 's', Titlecase},
    {"Trim", Form::Function, "s", 's', Trim},
    {"LTrim", Form::Function, "s", 's', TrimLeft},
    {"RTrim", Form::Function, "s", 's', TrimRight},
    {"Replace", Form::Function, "sss", 's', ReplaceFirst},
    {"ReplaceAll", Form::Function, "sss", 's', ReplaceAll},
    {"NthField", Form::Function, "ssi", 's', NthField},
    {"CountFields", Form::Function, "ss", 'i', CountFields},
    {"Chr", Form::Function, "i", 's', [](Call& c) -> Value { return EncodeUtf8(static_cast<uint32_t>(c.integer(0))); }},
    {"Asc", Form::Function, "s", 'i', Asc},
    {"StrComp", Form::Function, "ssi", 'i', [](Call& c) { return Ordered(c, c.integer(2) == 0); }},
    {"Join", Form::Function, "Ss?", 's', Join},
    {"Split", Form::Function, "ss?", 'S', Split},
    {"Ubound", Form::Function, "A", 'i', Ubound},
    {"Array", Form::Function, "", 'x', ArrayOf, Binding::ArrayOf},
    {"CType", Form::Function, "", 'x', CType, Binding::CType},
    {"Hex", Form::Function, "i", 's', Digits<4>},
    {"Oct", Form::Function, "i", 's', Digits<3>},
    {"Bin", Form::Function, "i", 's', Digits<1>},
    {"LenB", Form::Function, "s", 'i', Bytes},
    {"EncodeHex", Form::Function, "sb?", 's', EncodeHex},
    {"DecodeHex", Form::Function, "s", 's', DecodeHex},
    {"RGB", Form::Function, "iiii?", 'c', RGB},
    // A Dictionary's receiver is an object (Nil raises NilObjectException), its keys and values any value.
    {"Value", Form::DictionaryMethod, "oa", 'a', DictionaryValue},
    {"Lookup", Form::DictionaryMethod, "oaa", 'a', DictionaryLookup},
    {"HasKey", Form::DictionaryMethod, "oa", 'b', [](Call& c) -> Value { return DictionaryOf(c).Find(c.args[1]) != nullptr; }},
    {"Remove", Form::DictionaryMethod, "oa", 'v', DictionaryRemove},
    {"RemoveAll", Form::DictionaryMethod, "o", 'v', [](Call& c) -> Value {
       DictionaryData& d = DictionaryOf(c);
       // The Dictionary keeps an index beside its entries, and the two are emptied together so
       // that neither refers to keys the other no longer has.
       d.entries.clear();
       d.index.clear();
       return Nothing();
     }},
    {"KeyCount", Form::DictionaryMethod, "o", 'i', [](Call& c) -> Value { return static_cast<int64_t>(DictionaryOf(c).entries.size()); }},
    {"Count", Form::DictionaryMethod, "o", 'i', [](Call& c) -> Value { return static_cast<int64_t>(DictionaryOf(c).entries.size()); }},
    {"Keys", Form::DictionaryMethod, "o", 'K', DictionaryItems<true>},
    {"Values", Form::DictionaryMethod, "o", 'K', DictionaryItems<false>},
    {"Key", Form::DictionaryMethod, "oi", 'a', DictionaryKey},
    {"VarType", Form::Function, "a", 'i', VarType},
    {"Type", Form::VariantMethod, "a", 'i', VarType},
    {"IntegerValue", Form::VariantMethod, "a", 'i', VariantAs<TypeKind::Integer>},
    {"DoubleValue", Form::VariantMethod, "a", 'd', VariantAs<TypeKind::Double>},
    {"StringValue", Form::VariantMethod, "a", 's', VariantAs<TypeKind::String>},
    {"BooleanValue", Form::VariantMethod, "a", 'b', VariantAs<TypeKind::Boolean>},
    {"ColorValue", Form::VariantMethod, "a", 'c', VariantAs<TypeKind::Color>},
    {"IsNull", Form::VariantMethod, "a", 'b', [](Call& c) -> Value { return KindNumber(c.args[0]) == 0; }},
    {"Red", Form::ColorMethod, "c", 'i', ColorPart<16>},
    {"Green", Form::ColorMethod, "c", 'i', ColorPart<8>},
    {"Blue", Form::ColorMethod, "c", 'i', ColorPart<0>},
    {"Alpha", Form::ColorMethod, "c", 'i', ColorPart<24>},
    {"EndOfLine", Form::Function, "", 's', [](Call&) -> Value { return std::string(kNativeLineEnd); }},
    // Strings, API 2: 0-based positions.
    {"Length", Form::StringMethod, "s", 'i', Len},
    {"Len", Form::StringMethod, "s", 'i', Len},
    {"Left", Form::StringMethod, "si", 's', Left},
    {"Right", Form::StringMethod, "si", 's', Right},
    {"Middle", Form::StringMethod, "sii?", 's', Middle},
    {"Mid", Form::StringMethod, "sii?", 's', Mid},
    {"IndexOf", Form::StringMethod, "ss", 'i', IndexOf},
    {"IndexOf", Form::StringMethod, "sis", 'i', IndexOf},
    {"InStr", Form::StringMethod, "ss", 'i', InStr},
    {"Uppercase", Form::StringMethod, "s", 's', Uppercase},
    {"Lowercase", Form::StringMethod, "s", 's', Lowercase},
    {"Titlecase", Form::StringMethod, "s", 's', Titlecase},
    {"Trim", Form::StringMethod, "s", 's', Trim},
    {"TrimLeft", Form::StringMethod, "s", 's', TrimLeft},
    {"TrimRight", Form::StringMethod, "s", 's', TrimRight},
    {"LTrim", Form::StringMethod, "s", 's', TrimLeft},
    {"RTrim", Form::StringMethod, "s", 's', TrimRight},
    {"Replace", Form::StringMethod, "sss", 's', ReplaceFirst},
    {"ReplaceAll", Form::StringMethod, "sss", 's', ReplaceAll},
    {"NthField", Form::StringMethod, "ssi", 's', NthField},
    {"CountFields", Form::StringMethod, "ss", 'i', CountFields},
    {"LastField", Form::StringMethod, "ss", 's', LastField},
    {"Asc", Form::StringMethod, "s", 'i', Asc},
    {"BeginsWith", Form::StringMethod, "ss", 'b', BeginsWith},
    {"EndsWith", Form::StringMethod, "ss", 'b', EndsWith},
    {"Contains", Form::StringMethod, "ss", 'b',
     [](Call& c) -> Value { return c.text(1).empty() || FindNoCase(c.text(0), c.text(1), 0) >= 0; }},
    {"Bytes", Form::StringMethod, "s", 'i', Bytes},
    {"LenB", Form::StringMethod, "s", 'i', Bytes},
    {"IsEmpty", Form::StringMethod, "s", 'b', [](Call& c) -> Value { return c.text(0).empty(); }},
    {"Compare", Form::StringMethod, "ssi?", 'i', [](Call& c) { return Ordered(c, c.size() > 2 && c.integer(2) == 1); }},
    {"ToInteger", Form::StringMethod, "s", 'i', ToInteger},
    {"ToInt64", Form::StringMethod, "s", 'i', ToInteger},
    {"ToDouble", Form::StringMethod, "s", 'd', Val},
    {"Val", Form::StringMethod, "s", 'd', Val},
    {"Split", Form::StringMethod, "ss?", 'S', Split},
    {"DefineEncoding", Form::StringMethod, "so", 's', DefineEncoding},
    {"ConvertEncoding", Form::StringMethod, "so", 's', ConvertEncoding},
    {"Encoding", Form::StringMethod, "s", 'T', EncodingOfString},
    // String.FromArray is Join under its newer name.
    {"ChrByte", Form::StringShared, "i", 's',
     [](Call& c) -> Value { return std::string(1, static_cast<char>(c.integer(0) & 0xFF)); }},
    {"FromArray", Form::StringShared, "Ss?", 's', Join},
    // Arrays.
    {"Add", Form::ArrayMethod, "Ae", 'v', Add},
    {"Append", Form::ArrayMethod, "Ae", 'v', Add},
    {"AddRow", Form::ArrayMethod, "Ae", 'v', Add},
    {"AddAt", Form::ArrayMethod, "Aie", 'v', AddAt},
    {"Insert", Form::ArrayMethod, "Aie", 'v', AddAt},
    {"AddRowAt", Form::ArrayMethod, "Aie", 'v', AddAt},
    {"RemoveAt", Form::ArrayMethod, "Ai", 'v', RemoveAt},
    {"Remove", Form::ArrayMethod, "Ai", 'v', RemoveAt},
    {"RemoveRowAt", Form::ArrayMethod, "Ai", 'v', RemoveAt},
    {"RemoveAll", Form::ArrayMethod, "A", 'v', RemoveAll},
    {"RemoveAllRows", Form::ArrayMethod, "A", 'v', RemoveAll},
    {"LastIndex", Form::ArrayMethod, "A", 'i', Ubound},
    {"LastRowIndex", Form::ArrayMethod, "A", 'i', Ubound},
    {"Ubound", Form::ArrayMethod, "A", 'i', Ubound},
    {"Count", Form::ArrayMethod, "A", 'i', Count},
    {"FirstIndex", Form::ArrayMethod, "A", 'i', FirstIndex},
    {"IndexOf", Form::ArrayMethod, "Aei?", 'i', ArrayIndexOf},
    {"Pop", Form::ArrayMethod, "A", 'e', Pop},
    {"ResizeTo", Form::ArrayMethod, "Ai", 'v', ResizeTo},
    {"Sort", Form::ArrayMethod, "A", 'v', Sort},
    {"SortWith", Form::ArrayMethod, "AAA?A?A?", 'v', SortWith},
    {"Shuffle", Form::ArrayMethod, "A", 'v', Shuffle},
    // Integer.ToString, Double.ToString, Boolean.ToString.
    {"ToString", Form::NumberMethod, "a", 's', ToString},
    {"ToString", Form::NumberMethod, "nos?", 's', ToStringIn},
    {"DebugLog", Form::System, "s", 'v', DebugLog},
    {"Ticks", Form::System, "", 'i', Ticks},
    {"Microseconds", Form::System, "", 'd', Microseconds},
    {"Native", Form::EndOfLine, "", 's', [](Call&) -> Value { return std::string(kNativeLineEnd); }},
    {"Windows", Form::EndOfLine, "", 's', [](Call&) -> Value { return std::string("\r\n"); }},
    {"UNIX", Form::EndOfLine, "", 's', [](Call&) -> Value { return std::string("\n"); }},
    {"macOS", Form::EndOfLine, "", 's', [](Call&) -> Value { return std::string("\r"); }},
    // What s.Compare(other, option) takes: 1 compares letter case too.
    {"CaseInsensitive", Form::ComparisonOptions, "", 'i', [](Call&) -> Value { return int64_t{0}; }},
    {"CaseSensitive", Form::ComparisonOptions, "", 'i', [](Call&) -> Value { return int64_t{1}; }},
    {"AreEqual", Form::Assert, "AAs?", 'v', AreEqualArrays},
    {"AreEqual", Form::Assert, "aas?", 'v', AreEqual},
    {"AreEqual", Form::Assert, "nnns?", 'v', AreEqualWithin},
    {"AreNotEqual", Form::Assert, "aas?", 'v', AreNotEqual},
    {"AreNotEqual", Form::Assert, "nnns?", 'v', AreNotEqualWithin},
    {"IsTrue", Form::Assert, "bs?", 'v', IsTrue},
    {"IsFalse", Form::Assert, "bs?", 'v', IsFalse},
    {"IsNil", Form::Assert, "os?", 'v', IsNil},
    {"IsNotNil", Form::Assert, "os?", 'v', IsNotNil},
    // Objects first: an object that converts to a String is still compared
    // as an object.
    {"AreSame", Form::Assert, "AAs?", 'v', AreSameArrays},
    {"AreSame", Form::Assert, "oos?", 'v', AreSame},
    {"AreSame", Form::Assert, "sss?", 'v', AreSameString},
    {"AreDifferent", Form::Assert, "oos?", 'v', AreDifferent},
    {"AreDifferent", Form::Assert, "sss?", 'v', AreDifferentString},
    {"Matches", Form::Assert, "sss?", 'v', Matches},
    {"DoesNotMatch", Form::Assert, "sss?", 'v', DoesNotMatch},
    {"Fail", Form::Assert, "ss?", 'v', Fail},
    {"Pass", Form::Assert, "s?", 'v', Pass},
    {"Message", Form::Assert, "s", 'v', Message},
    {"Group", Form::Assert, "", 'G', [](Call& c) { return c.CurrentGroup(); }},
    {"FailCount", Form::Assert, "", 'i', FailCount},
    {"Failed", Form::Assert, "", 'b', LastFailed},
    // The work of the library classes written in the script language.
    {"MidB", Form::Library, "sii", 's', MidB},
    {"EncodingName", Form::Library, "i", 's', EncodingName},
    {"EncodingCode", Form::Library, "s", 'i', EncodingCode},
    {"EncodedChr", Form::Library, "ii", 's', EncodedChr},
    {"RegExSearch", Form::Library, "sosi", 'I', RegExSearch},
    {"RegExReplace", Form::Library, "sosis", 's', RegExReplace},
    {"RegExExpand", Form::Library, "sAs", 's', RegExExpand},
    {"Utf8", Form::Library, "s", 's', [](Call& c) -> Value { return c.utf8(0); }},
    {"Now", Form::Library, "", 'I', ClockNow},
    {"LocalOffset", Form::Library, "i", 'i', LocalOffset},
    {"LocalZoneName", Form::Library, "", 's', LocalZoneName},
    {"CivilSeconds", Form::Library, "iiiiii", 'i', CivilSeconds},
    {"Civil", Form::Library, "i", 'I', Civil},
    {"FormatMoment", Form::Library, "iisii", 's', FormatMoment},
    {"ShiftCivil", Form::Library, "iiii", 'i', ShiftCivil},
    {"CivilDifference", Form::Library, "iiii", 'I', CivilDifference},
    {"SQLFields", Form::Library, "s", 'I', SQLFields},
    {"FormatPattern", Form::Library, "iiis", 's', FormatPattern},
    {"WatchTimer", Form::Library, "o", 'v', WatchTimer},
    {"LocaleIdentifier", Form::Library, "", 's', LocaleIdentifier},
    {"ClassOf", Form::Library, "o", 's', ClassOf},
    {"SuperclassOf", Form::Library, "s", 's', SuperclassOf},
    {"TypeKindOf", Form::Library, "s", 's', TypeKindOf},
    {"Derives", Form::Library, "ss", 'b', Derives},
    {"MemberNames", Form::Library, "ss", 'S', MemberNames},
    {"MemberIs", Form::Library, "ssis", 'b', MemberIs},
    {"ParameterNames", Form::Library, "ssi", 'S', ParameterNames},
    {"ParameterTypes", Form::Library, "ssi", 'S', ParameterTypes},
    {"ReturnTypeOf", Form::Library, "si", 's', ReturnTypeOf},
    {"PropertyTypeOf", Form::Library, "si", 's', PropertyTypeOf},
    {"InvokeMember", Form::Library, "osiA", 'a', InvokeMember},
    {"PropertyValue", Form::Library, "osi", 'a', PropertyValue},
    {"SetPropertyValue", Form::Library, "osia", 'v', SetPropertyValue},
    {"Construct", Form::Library, "siA", 'a', Construct},
    {"LocaleSeparators", Form::Library, "s", 'S', LocaleSeparators},
    // The test group runner's: the test that begins, and whether what it
    // raised is what Fail raised to stop it.
    {"BeginTest", Form::Library, "oo", 'v', [](Call& c) -> Value {
       c.BeginGroupTest(c.args[0], c.args[1]);
       return Nothing();
     }},
    {"StoppedTest", Form::Library, "o", 'b', [](Call& c) -> Value { return c.RaisedToStop(c.args[0]); }},
    {"OwnAssert", Form::Library, "oo", 'v', [](Call& c) -> Value {
       c.OwnAssert(c.args[0], c.args[1]);
       return Nothing();
     }},
    {"GroupTests", Form::Library, "o", 'S', GroupTests},
    {"FilterNames", Form::Library, "Sss", 'b', FilterNames},
    {"ExportResults", Form::Library, "s", 'v', [](Call& c) -> Value {
       c.ExportResults(std::string(c.text(0)));
       return Nothing();
     }},
    {"SpyCall", Form::Library, "osbA", 'a', SpyCall},
    {"SpyHas", Form::Library, "os", 'b', SpyHas},
    {"SpyGet", Form::Library, "os", 'a', SpyGet},
    {"SpySet", Form::Library, "osa", 'v', SpySet},
    {"DoEvents", Form::App, "i?", 'v', DoEvents},
};
// BuiltinIndex casts a row's position to uint8_t; with more rows the position would wrap and name
// a different builtin.
static_assert(std::size(kBuiltins) < 256, "an expression keeps its builtin's row in a byte");

}  // namespace

// The table is a constant with static lifetime, so rows found through this span may be kept by
// address. Builtins()[BuiltinIndex(row)] is the row again, which holds as long as both use this
// same table.
std::span<const BuiltinRow> Builtins() { return kBuiltins; }

double SystemMicroseconds() {
  // Whole microseconds, returned as a Double, which the Microseconds row declares as its result.
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(Running()).count());
}

// The form has to match as well as the name, so Count of an array and Count of a Dictionary stay
// apart. The rows keep their order in the table, and that order decides between overloads: InStr
// gives its "ss" row before its "iss" row. An unknown name gives an empty list.
std::vector<const BuiltinRow*> BuiltinsNamed(std::string_view name, Form form) {
  std::vector<const BuiltinRow*> found;
  for (const BuiltinRow& row : kBuiltins)
    if (row.form == form && EqualsNoCase(row.name, name)) found.push_back(&row);
  return found;
}

// Works by the distance from the start of the table, so row must be a reference into kBuiltins
// itself and not to a copy.
uint8_t BuiltinIndex(const BuiltinRow& row) { return static_cast<uint8_t>(&row - kBuiltins); }

}  // namespace plughost
