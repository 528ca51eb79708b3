// Errors a script can meet, with the place they point to.
#pragma once

#include <stdexcept>
#include <string>

namespace plughost {

struct Pos {
  int line = 0;
  int column = 0;
};

// A syntax, name or type error, found before anything runs:
// "FILE:LINE:COLUMN: message".
struct ScriptError : std::runtime_error {
  ScriptError(Pos where, const std::string& message) : std::runtime_error(message), pos(where) {}
  Pos pos;
};

// A fault while running that host code could not catch: "FILE:LINE: message".
struct RunError : std::runtime_error {
  RunError(int where, const std::string& message) : std::runtime_error(message), line(where) {}
  int line;
};

}  // namespace plughost
