/*
 * Gives scripts the TextEncoding and Encodings classes, as source text in the script language, and
 * the builtins that do their work in C++. An encoding crosses the border as its code: EncodingOf
 * reads the code out of a TextEncoding object and looks it up in the encoding table, and on the
 * way back EncodingOfString has the script's own GetFromCode make the object. An encoding that is
 * not known is Nil to a script and None here.
 */
#include "encoding_class.h"

#include <string>

#include "class_table.h"
#include "library_classes.h"
#include "text.h"
#include "text_encodings.h"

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

' The character of that code point, as text in this encoding.
Function Chr(codePoint As Integer) As String
  Return Library.EncodedChr(mCode, codePoint)
End Function
)";

// The text is put together at the first call and kept in a static string, so the pointer returned
// stays valid for the rest of the run.
const char* EncodingsMembers() {
  // A shared Function for each encoding, from the one table of them.
  static const std::string members = [] {
    std::string text = R"(
Shared Function GetFromCode(code As Integer) As TextEncoding
  Var name As String = Library.EncodingName(code)
  If name = "" Then Return Nil
  Return New TextEncoding(code, name)
End Function

Shared Function GetInternetTextEncoding(name As String) As TextEncoding
  Return GetFromCode(Library.EncodingCode(name))
End Function
)";
    for (const TextEncodingInfo& info : Encodings()) {
      text += "\nShared Function ";
      text += info.member;
      text += "() As TextEncoding\n  Return GetFromCode(";
      text += std::to_string(info.code);
      text += ")\nEnd Function\n";
    }
    return text;
  }();
  return members.c_str();
}

namespace {

using Call = BuiltinCall;

// The encoding a TextEncoding argument names; Nil (or a code Xojo has not)
// is none.
Str::Encoding EncodingOf(const Value& value) {
  // LibraryField yields null when the value holds no such field, and that ends as None just like
  // an unknown code.
  const Value* code = LibraryField(value, "TextEncoding", "mCode");
  const TextEncodingInfo* info = code ? EncodingWithCode(std::get<int64_t>(*code)) : nullptr;
  return info ? info->encoding : Str::Encoding::None;
}

}  // namespace

Value DefineEncoding(Call& c) { return c.string(0).WithEncoding(EncodingOf(c.args[1])); }

Value ConvertEncoding(Call& c) { return ConvertedTo(c.string(0), EncodingOf(c.args[1])); }

Value EncodingOfString(Call& c) {
  const TextEncodingInfo* info = EncodingInfo(c.string(0).encoding());
  const ClassRecord* encodings = c.classes().Find("Encodings");
  // A class named Encodings that is not the library's own is not called; the answer is then Nil.
  if (!info || !encodings || !encodings->decl->library) return xhost::ObjectRef();
  const std::vector<const MethodEntry*> get = encodings->Methods("GetFromCode");
  if (get.empty()) return xhost::ObjectRef();
  return c.InvokeShared(*get.front()->method, {Value{info->code}});
}

Value EncodingName(Call& c) {
  const TextEncodingInfo* info = EncodingWithCode(c.integer(0));
  return Str(info ? info->internetName : "");
}

Value EncodedChr(Call& c) {
  const TextEncodingInfo* info = EncodingWithCode(c.integer(0));
  const int64_t point = c.integer(1);
  // The range is checked before the cast to 32 bits, which would turn 4294967361 into 65, the
  // letter A. D800 to DFFF are surrogates, which UTF-8 cannot hold.
  if (point < 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
    c.Raise("InvalidArgumentException", std::to_string(point) + " is not a code point");
  const Str utf8(EncodeUtf8(static_cast<uint32_t>(point)));
  // With an unknown code the character stays as UTF-8.
  return info ? ConvertedTo(utf8, info->encoding) : utf8;
}

Value EncodingCode(Call& c) {
  const TextEncodingInfo* info = EncodingWithInternetName(c.text(0));
  // GetInternetTextEncoding hands the -1 straight on to GetFromCode.
  return info ? info->code : int64_t{-1};
}

}  // namespace plughost
