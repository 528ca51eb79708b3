/*
 * Holds the script source of the Locale class together with the builtins that do its work, over
 * the Windows locale functions or ICU. Constructing a Locale calls LocaleSeparators once and keeps
 * the resulting pair in the object. ToStringIn later reads that pair through LibraryField, so
 * formatting a number does not query the system again.
 */
#include "locale_class.h"

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unicode/unum.h>
#include <unicode/ustring.h>
#endif

#include "library_classes.h"
#include "text.h"

namespace plughost {

// ToStringIn finds Separators by class and field name, so renaming either here must be matched
// there. Index 0 is the decimal separator and index 1 the grouping one.
const char* const kLocaleMembers = R"(
Private Id As String
Private Separators() As String

Sub Constructor(identifier As String)
  Id = identifier
  Separators = Library.LocaleSeparators(identifier)
End Sub

Shared Function Current() As Locale
  Return New Locale(Library.LocaleIdentifier)
End Function

Shared Function Raw() As Locale
  Return New Locale("")
End Function

Property Identifier As String
  Get
    Return Id
  End Get
End Property

Property DecimalSeparator As String
  Get
    Return Separators(0)
  End Get
End Property

Property GroupingSeparator As String
  Get
    Return Separators(1)
  End Get
End Property
)";

namespace {

using Call = BuiltinCall;

#if defined(_WIN32)
std::string Utf8(const wchar_t* text) {
  // With length -1 the size counts the closing NUL: "de-DE" gives 6 and a string of 5, the second
  // call's NUL landing on the string's own terminator. A size of 0 is a failure, 1 an empty text.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Wide(std::string_view text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string Info(const std::wstring& name, LCTYPE what) {
  wchar_t text[16];
  // A failed lookup comes back empty, which LocaleSeparators takes for an unknown locale when it
  // asked for the decimal separator.
  if (GetLocaleInfoEx(name.c_str(), what, text, 16) == 0) return std::string();
  return Utf8(text);
}
#else
std::string Symbol(const UNumberFormat* format, UNumberFormatSymbol which) {
  UChar text[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = unum_getSymbol(format, which, text, 16, &status);
  if (U_FAILURE(status)) return std::string();
  char out[64];
  int32_t written = 0;
  status = U_ZERO_ERROR;
  // Sixteen UTF-16 units need at most 48 bytes of UTF-8, so the buffer holds whatever the first
  // call accepted.
  u_strToUTF8(out, sizeof out, &written, text, size, &status);
  return U_FAILURE(status) ? std::string() : std::string(out, static_cast<size_t>(written));
}
#endif

}  // namespace

Value LocaleIdentifier(Call&) {
#if defined(_WIN32)
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) return Str();
  return Str(Utf8(name));
#else
  std::string_view name;
  // The first variable that is set and not empty decides, even when it says C: LC_ALL=C hides a
  // LANG of de_DE.
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) {
      name = value;
      break;
    }
  // de_DE.UTF-8@euro: the language and the region, joined by a hyphen.
  name = name.substr(0, name.find_first_of(".@"));
  // Tested after the cut, so C.UTF-8 counts as C too.
  if (name.empty() || name == "C" || name == "POSIX") return Str();
  std::string id(name);
  for (char& ch : id)
    if (ch == '_') ch = '-';
  return Str(id);
#endif
}

Value LocaleSeparators(Call& c) {
  const std::string_view id = c.text(0);
  std::string decimal = ".", grouping;
  if (!id.empty()) {
#if defined(_WIN32)
    const std::wstring name = Wide(id);
    decimal = Info(name, LOCALE_SDECIMAL);
    grouping = Info(name, LOCALE_STHOUSAND);
    if (decimal.empty()) c.Raise("InvalidArgumentException", "no locale is named " + std::string(id));
#else
    // Turns the hyphens of LocaleIdentifier back into the underscores of ICU names: de-DE becomes
    // de_DE.
    std::string name(id);
    for (char& ch : name)
      if (ch == '-') ch = '_';
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, name.c_str(), nullptr, &status);
    if (U_FAILURE(status) || !format) c.Raise("InvalidArgumentException", "no locale is named " + std::string(id));
    decimal = Symbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    grouping = Symbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL);
    unum_close(format);
#endif
  }
  auto separators = ArrayRef::Make();
  separators->items.push_back(Str(decimal));
  separators->items.push_back(Str(grouping));
  return separators;
}

// The mask's "." and "," as the locale writes them; Locale.Raw and Nil
// keep them.
Value ToStringIn(Call& c) {
  const std::string formatted = FormatMask(c.number(0), c.size() > 2 ? c.text(2) : "-#");
  const Value* field = LibraryField(c.args[1], "Locale", "Separators");
  if (!field) {
    const Value& given = c.args[1];
    const xhost::ObjectRef* host = std::get_if<xhost::ObjectRef>(&given);
    const ScriptRef* script = std::get_if<ScriptRef>(&given);
    // A missing field can mean Nil or a wrong type. Nil may be an empty reference of either kind,
    // so both are looked at before raising.
    if (!(host && !host->get()) && !(script && !script->get()))
      c.Raise("IllegalCastException", "ToString takes a Locale, or Nil");
    return Str(formatted);
  }
  const ArrayRef& separators = std::get<ArrayRef>(*field);
  const std::string_view decimal = std::get<Str>(separators->items[0]).view();
  const std::string_view grouping = std::get<Str>(separators->items[1]).view();
  std::string out;
  // One pass, so an inserted separator is never replaced again: with "," and "." as the pair,
  // 1,234.5 becomes 1.234,5.
  for (const char ch : formatted) {
    if (ch == '.')
      out += decimal;
    else if (ch == ',')
      out += grouping;
    else
      out += ch;
  }
  return Str(out);
}

}  // namespace plughost
