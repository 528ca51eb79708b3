// TextEncoding and Encodings: Xojo's classes, written in the script
// language (library_classes.cpp adds them to a program), for the encodings
// a String carries, and the String methods that give a text another
// encoding or tell its own.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kTextEncodingMembers;
// Encodings' members: a shared Function for each encoding, GetFromCode and
// GetInternetTextEncoding.
const char* EncodingsMembers();

// s.DefineEncoding(encoding): the same bytes, carrying the encoding (Nil:
// none).
Value DefineEncoding(BuiltinCall& call);
// s.ConvertEncoding(encoding): the text in the encoding; a character the
// encoding has not becomes "?".
Value ConvertEncoding(BuiltinCall& call);
// s.Encoding: the TextEncoding the text carries, Nil for none.
Value EncodingOfString(BuiltinCall& call);
// Library.EncodingName(code): the encoding's Internet name, "" for a code
// Xojo has not; Library.EncodingCode(name): the code of an Internet name,
// -1 for none.
Value EncodingName(BuiltinCall& call);
// Library.EncodedChr(code, codePoint): the character as text in the
// encoding ("?" where it has none); InvalidArgumentException for a number
// that is no code point.
Value EncodedChr(BuiltinCall& call);
Value EncodingCode(BuiltinCall& call);

}  // namespace plughost
