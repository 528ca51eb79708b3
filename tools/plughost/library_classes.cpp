#include "library_classes.h"

#include <cstdint>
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
  const char* madeBy = nullptr;  // a builtin that gives one without the script naming the class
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
    {"TextEncoding", kTextEncodingMembers, nullptr, "Encoding"},
    {"Encodings", EncodingsMembers(), nullptr, "Encoding"},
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
    {"TypeInfo", kTypeInfoMembers, nullptr, "GetTypeInfo"},
    {"Introspection", kIntrospectionMembers},
};
constexpr size_t kCount = std::size(kLibraryClasses);
using ClassSet = uint32_t;  // bit i: kLibraryClasses[i]
static_assert(kCount <= 32);

bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Bit n: some class or builtin of the table is named with n letters.
uint64_t NameLengths() {
  static const uint64_t lengths = [] {
    uint64_t bits = 0;
    for (const LibraryClass& library : kLibraryClasses)
      for (const char* name : {library.name, library.madeBy})
        if (name && std::char_traits<char>::length(name) < 64) bits |= uint64_t{1} << std::char_traits<char>::length(name);
    return bits;
  }();
  return lengths;
}

// The library classes text names, or names a builtin that makes, as a
// word anywhere: in code, a comment or a string alike, which at worst adds
// a class the script does not use.
ClassSet Named(std::string_view text) {
  ClassSet named = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && IsWordChar(text[i])) ++i;
    const std::string_view word = text.substr(start, i - start);
    if (word.size() >= 64 || !(NameLengths() & (uint64_t{1} << word.size()))) continue;  // most words
    for (size_t c = 0; c < kCount; ++c) {
      const LibraryClass& library = kLibraryClasses[c];
      if (EqualsNoCase(word, library.name) || (library.madeBy && EqualsNoCase(word, library.madeBy)))
        named |= ClassSet{1} << c;
    }
  }
  return named;
}

// What each library class needs beside itself: the classes its members
// and its superclass name.
const ClassSet* Needs() {
  static const auto* const needs = [] {
    auto* table = new ClassSet[kCount];
    for (size_t c = 0; c < kCount; ++c) {
      const LibraryClass& library = kLibraryClasses[c];
      table[c] = Named(library.members) | (library.super ? Named(library.super) : 0);
    }
    return table;
  }();
  return needs;
}

bool Declared(const Program& program, std::string_view name) {
  for (const auto& cls : program.classes)
    if (EqualsNoCase(cls->name.str(), name)) return true;
  return false;
}

}  // namespace

void AddLibraryClasses(Program& program, const std::vector<std::string_view>& sources) {
  ClassSet wanted = 0;
  for (std::string_view text : sources) wanted |= Named(text);
  for (ClassSet before = 0; wanted != before;) {
    before = wanted;
    for (size_t c = 0; c < kCount; ++c)
      if (wanted & (ClassSet{1} << c)) wanted |= Needs()[c];
  }
  for (size_t c = 0; c < kCount; ++c) {
    const LibraryClass& library = kLibraryClasses[c];
    if (!(wanted & (ClassSet{1} << c)) || Declared(program, library.name)) continue;
    auto cls = std::make_unique<ClassDecl>();
    cls->name = program.Hold(library.name);
    cls->library = true;
    if (library.super) cls->superName = program.Hold(library.super);
    ParseMembers(program, *cls, SourcePart{library.members, Pos{1, 1}}, Scope::Public);
    program.classes.push_back(std::move(cls));
  }
}

std::vector<std::string> LibraryClassNames() {
  std::vector<std::string> names;
  for (const LibraryClass& library : kLibraryClasses) names.push_back(library.name);
  return names;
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
