// RegEx, RegExMatch and RegExOptions: Xojo's classes over PCRE2, with
// PCRE's syntax and Xojo's defaults (the file is not regex.h, which would
// hide the system's from everything on plughost's include path). Their members are written in the
// script language (library_classes.cpp adds them to a program); the
// matching and replacing are the Library builtins below.
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kRegExOptionsMembers;
extern const char* const kRegExMatchMembers;
extern const char* const kRegExMembers;

// Library.RegExSearch(pattern, options, target, start): the byte bounds of
// the first match at or after start, whole match first, then each
// subexpression (-1 for one that took no part); no bounds when none matches.
Value RegExSearch(BuiltinCall& call);
// Library.RegExReplace(pattern, options, target, start, replacement): the
// target with the first match at or after start replaced, or every one
// with the options' ReplaceAllMatches.
Value RegExReplace(BuiltinCall& call);
// Library.RegExExpand(target, bounds, replacement): the replacement with
// the match and the subexpressions its bounds give put in for \0 to \9 and
// $0 to $9.
Value RegExExpand(BuiltinCall& call);
// Whether the pattern, with a new RegExOptions's options, matches somewhere
// in the text; an empty pattern raises RegExException.
bool RegExFinds(BuiltinCall& call, std::string_view pattern, std::string_view text);

}  // namespace plughost
