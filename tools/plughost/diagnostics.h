// Errors a script can meet, with the place they point to, and the one
// function that prints them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace plughost {

// what() ends at a NUL byte, so a message holding one (a script's own text
// quoted) has it written as \x00 when the error is made.
std::string WithoutNul(const std::string& message);

struct Pos {
  int line = 0;
  int column = 0;
};

// A syntax, name or type error, found before anything runs.
struct ScriptError : std::runtime_error {
  ScriptError(Pos where, const std::string& message) : std::runtime_error(WithoutNul(message)), pos(where) {}
  Pos pos;
};

// A fault while running that host code could not catch; it knows its line.
struct RunError : std::runtime_error {
  RunError(int where, const std::string& message) : std::runtime_error(WithoutNul(message)), line(where) {}
  int line;
};

// A diagnostic as compilers write it, so that editors and CI problem
// matchers find it:
//   FILE:LINE:COL: error: message
//   <the source line>
//   <a caret under the column>
//   <the message's further lines, if any>
// A column of 0 leaves out the column and the caret. Bytes that are not
// printable are escaped, in the message and in the shown line, a long
// quoted literal in the message is shortened, and of a long line only about
// a screen line around the column is shown. Ends with a line end.
std::string FormatDiagnostic(std::string_view file, std::string_view source, Pos pos,
                             std::string_view message);

// The text with control bytes and bytes that are not UTF-8 written as
// \t, \n, \r or \xNN, so that a diagnostic stays on its lines.
std::string EscapeUnprintable(std::string_view text);

}  // namespace plughost
