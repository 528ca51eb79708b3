#include "library_classes.h"

#include <iterator>

#include "datetime_class.h"
#include "locale_class.h"
#include "parser.h"
#include "regex_class.h"
#include "timer_class.h"
#include "text.h"

namespace plughost {

namespace {

struct LibraryClass {
  const char* name;
  const char* members;  // as a class body holds them
};

// Each after the classes its members name.
const LibraryClass kLibraryClasses[] = {
    {"RegExOptions", kRegExOptionsMembers},
    {"RegExMatch", kRegExMatchMembers},
    {"RegEx", kRegExMembers},
    {"TimeZone", kTimeZoneMembers},
    {"DateTime", kDateTimeMembers},
    {"Timer", kTimerMembers},
    {"Locale", kLocaleMembers},
};

bool Declared(const Program& program, std::string_view name) {
  for (const auto& cls : program.classes)
    if (EqualsNoCase(cls->name.str(), name)) return true;
  return false;
}

}  // namespace

void AddLibraryClasses(Program& program) {
  for (const LibraryClass& library : kLibraryClasses) {
    if (Declared(program, library.name)) continue;
    auto cls = std::make_unique<ClassDecl>();
    cls->name = program.Hold(library.name);
    cls->library = true;
    ParseMembers(program, *cls, SourcePart{library.members, Pos{1, 1}}, Scope::Public);
    program.classes.push_back(std::move(cls));
  }
}

}  // namespace plughost
