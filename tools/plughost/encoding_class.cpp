#include "encoding_class.h"

#include <string>

#include "library_classes.h"

namespace plughost {

// The codes are Xojo's own, so a script that reads or compares them sees
// the values it would in Xojo.
const char* const kTextEncodingMembers = R"(
Private mCode As Integer
Private mName As String

Sub Constructor(code As Integer, internetName As String)
  mCode = code
  mName = internetName
End Sub

Property Code As Integer
  Get
    Return mCode
  End Get
End Property

Property InternetName As String
  Get
    Return mName
  End Get
End Property

Function Equals(other As TextEncoding) As Boolean
  Return other <> Nil And other.Code = mCode
End Function
)";

const char* const kEncodingsMembers = R"(
Shared Function UTF8() As TextEncoding
  Return New TextEncoding(&h08000100, "UTF-8")
End Function

Shared Function ASCII() As TextEncoding
  Return New TextEncoding(&h0600, "US-ASCII")
End Function
)";

namespace {

using Call = BuiltinCall;

constexpr int64_t kAsciiCode = 0x0600;

// The encoding a TextEncoding argument names; Nil is none.
Str::Encoding EncodingOf(const Value& value) {
  const Value* code = LibraryField(value, "TextEncoding", "mCode");
  if (!code) return Str::Encoding::None;
  return std::get<int64_t>(*code) == kAsciiCode ? Str::Encoding::ASCII : Str::Encoding::UTF8;
}

}  // namespace

Value DefineEncoding(Call& c) { return c.string(0).WithEncoding(EncodingOf(c.args[1])); }

Value ConvertEncoding(Call& c) {
  const Str::Encoding to = EncodingOf(c.args[1]);
  const Str& text = c.string(0);
  if (to != Str::Encoding::ASCII || text.encoding() == Str::Encoding::None) return text.WithEncoding(to);
  // Each character outside ASCII (a UTF-8 sequence) becomes one "?".
  std::string out;
  for (const char ch : text.view()) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80)
      out += ch;
    else if ((byte & 0xC0) != 0x80)
      out += '?';
  }
  return Str(out).WithEncoding(to);
}

}  // namespace plughost
