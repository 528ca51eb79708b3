// Locale: Xojo's class, written in the script language (library_classes.cpp
// adds it to a program), with the separators of numbers from the system's
// locale data (ICU's on Linux and macOS, the Windows API's on Windows).
#pragma once

#include "builtins.h"

namespace plughost {

extern const char* const kLocaleMembers;

// Library.LocaleIdentifier(): the locale the environment names (LC_ALL,
// LC_NUMERIC, LANG; the user's default on Windows) as Xojo writes it,
// "de-DE"; "" for the C or POSIX locale.
Value LocaleIdentifier(BuiltinCall& call);
// Library.LocaleSeparators(identifier): [decimal separator, grouping
// separator]; "." and "" for "" (Locale.Raw).
Value LocaleSeparators(BuiltinCall& call);
// n.ToString(locale, format): Format's mask, with the locale's separators.
Value ToStringIn(BuiltinCall& call);

}  // namespace plughost
