#include "library_classes.h"

#include <iterator>

#include "class_table.h"
#include "datetime_class.h"
#include "encoding_class.h"
#include "type_info_class.h"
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
  const char* super = nullptr;
};

// The class of a console app's App, which a project's App inherits; the
// program's top level stands for its Run.
constexpr const char* kConsoleApplicationMembers = R"(
Event Run(args() As String) As Integer
Event UnhandledException(error As RuntimeException) As Boolean
)";

// Each after the classes its members name.
const LibraryClass kLibraryClasses[] = {
    {"ConsoleApplication", kConsoleApplicationMembers},
    {"TextEncoding", kTextEncodingMembers},
    {"Encodings", EncodingsMembers()},
    {"RegExOptions", kRegExOptionsMembers},
    {"RegExMatch", kRegExMatchMembers},
    {"RegEx", kRegExMembers},
    {"Locale", kLocaleMembers},
    {"TimeZone", kTimeZoneMembers},
    {"DateInterval", kDateIntervalMembers},
    {"DateTime", kDateTimeMembers},
    {"Timer", kTimerMembers},
    {"ParameterInfo", kParameterInfoMembers},
    {"MemberInfo", kMemberInfoMembers},
    {"MethodInfo", kMethodInfoMembers, "MemberInfo"},
    {"PropertyInfo", kPropertyInfoMembers, "MemberInfo"},
    {"ConstructorInfo", kConstructorInfoMembers, "MemberInfo"},
    {"TypeInfo", kTypeInfoMembers},
    {"Introspection", kIntrospectionMembers},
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
    if (library.super) cls->superName = program.Hold(library.super);
    ParseMembers(program, *cls, SourcePart{library.members, Pos{1, 1}}, Scope::Public);
    program.classes.push_back(std::move(cls));
  }
}

Value* LibraryField(const Value& object, std::string_view owner, std::string_view name) {
  const ScriptRef* ref = std::get_if<ScriptRef>(&object);
  if (!ref || !ref->get()) return nullptr;
  for (const FieldSlot& field : (*ref)->cls->fields)
    if (field.owner->decl->library && EqualsNoCase(field.owner->name(), owner) && EqualsNoCase(field.decl->name, name))
      return &(*ref)->fields[static_cast<size_t>(field.slot)];
  return nullptr;
}

}  // namespace plughost
