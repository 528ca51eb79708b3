// TextEncoding and Encodings: Xojo's classes, written in the script
// language (library_classes.cpp adds them to a program), for the encodings
// a String carries (UTF-8, ASCII or none), and the String methods that give
// a text another encoding.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kTextEncodingMembers;
extern const char* const kEncodingsMembers;

// s.DefineEncoding(encoding): the same bytes, carrying the encoding (Nil:
// none).
Value DefineEncoding(BuiltinCall& call);
// s.ConvertEncoding(encoding): the text in the encoding; a character ASCII
// has not becomes "?".
Value ConvertEncoding(BuiltinCall& call);

}  // namespace plughost
