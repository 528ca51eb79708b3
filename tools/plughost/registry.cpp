/*
 * Turns the records a plug-in registers into tables that can be searched by name, and picks the
 * declaration a call means. The Registry constructor parses the records, adds the host's own
 * classes, then links superclasses by pointer. The lookups return pointers into those tables, and
 * Resolve ranks the methods they find against a call's arguments. Link later swaps in the records
 * of another load while the parsed tables stay as they are. Class names and array element types
 * live apart from any Registry, in process-wide numbered tables that types refer to by number.
 */
#include "registry.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "text.h"

namespace plughost {

namespace {

struct SizedName {
  const char* name;
  int bits;
  bool isUnsigned;
};

// Shared by ScalarType, which turns these names into sized types, and UnpassableType, which
// reports them in the spelling given here. Several names stand for one type: Short and Int16 both
// give 16 signed bits.
constexpr SizedName kSizedIntegers[] = {
    {"Int8", 8, false},   {"Int16", 16, false},  {"Short", 16, false},  {"Int32", 32, false},
    {"Int64", 64, false}, {"UInt8", 8, true},    {"Byte", 8, true},     {"UInt16", 16, true},
    {"UInt32", 32, true}, {"UInt64", 64, true}, {"UInteger", 64, true},
};

// Entries handed out by number from 1 and never moved or freed, so that
// they are read without the lock: a number is only known once its entry
// has been written, under the lock that wrote it.
template <typename T>
class NumberedTable {
 public:
  // The acquire load pairs with the release store in Add, so a reader that sees the chunk's
  // pointer also sees the chunk behind it. Number 5000 is in chunk 1, slot 904 (5000 - 4096). The
  // number must be one that Add returned; nothing here checks it.
  const T& at(uint32_t id) const {
    return chunks_[id / kChunk].load(std::memory_order_acquire)[id % kChunk];
  }

  // The number of the first entry that matches, or of value added at the end.
  template <typename Matches>
  uint32_t Find(const T& value, Matches matches) {
    // Held from the search through to Add, so two threads looking for the same new value can't
    // both miss it and add it twice. Calling at() inside is fine because it takes no lock.
    std::lock_guard<std::mutex> hold(lock_);
    for (uint32_t id = 1; id < next_; ++id)
      if (matches(at(id))) return id;
    return Add(value);
  }

  // Adds value at the end; the caller holds the lock.
  uint32_t Add(const T& value) {
    // Tested before anything is written, so a full table stays as it was. 4096 chunks of 4096
    // slots make 16777216, and slot 0 is never handed out, which leaves 16777215 numbers.
    if (next_ / kChunk >= kChunks) throw std::length_error("too many names for plughost's table of types");
    // Relaxed is enough here: chunk pointers are stored only under the lock the caller already
    // holds.
    T* chunk = chunks_[next_ / kChunk].load(std::memory_order_relaxed);
    if (!chunk) {
      chunk = new T[kChunk];
      // The chunk is published while its slots are still unfilled. That does no harm, since a
      // reader needs a number to reach a slot and the number is returned only after the slot is
      // written.
      chunks_[next_ / kChunk].store(chunk, std::memory_order_release);
    }
    chunk[next_ % kChunk] = value;
    return next_++;
  }

  // For a caller that must guard data of its own together with the table, as NameNumber does. Such
  // a caller uses Add and not Find, which would lock the same non-recursive mutex again.
  std::mutex& lock() { return lock_; }

 private:
  static constexpr uint32_t kChunk = 4096, kChunks = 4096;
  std::mutex lock_;
  // The empty braces start the pointers off as null, which is how Add knows that a chunk has yet
  // to be allocated.
  std::atomic<T*> chunks_[kChunks] = {};
  // Starts at 1 because ClassName keeps 0 for the empty name, which has no entry.
  uint32_t next_ = 1;
};

// Every class name met so far, by number. Never freed: a name outlives
// every type that holds it, static ones included.
struct ClassNames {
  // Points at the keys of the map below. An unordered_map's keys keep their addresses when it
  // rehashes, so the pointers hold as long as no entry is erased.
  NumberedTable<const std::string*> table;
  std::unordered_map<std::string, uint32_t> numbers;
};

ClassNames& Names() {
  // Built on first use, so a ClassName made during another file's static initialization finds it
  // ready. The language makes that first initialization thread-safe.
  static ClassNames* const names = new ClassNames;
  return *names;
}

// Gives equal spellings one number. Letter case counts here, so "MemoryBlock" and "memoryblock"
// get two numbers; code that must treat them as one class compares the text with EqualsNoCase, as
// Type::same does.
uint32_t NameNumber(std::string_view name) {
  ClassNames& names = Names();
  std::lock_guard<std::mutex> hold(names.table.lock());
  // The 0 is a placeholder, replaced on the next line under the same lock, so that one lookup both
  // finds an old name and makes room for a new one.
  auto [entry, added] = names.numbers.try_emplace(std::string(name), 0);
  if (added) entry->second = names.table.Add(&entry->first);
  return entry->second;
}

// Every element type an array type has named so far, the same way: there
// are only as many as there are classes and scalar types.
NumberedTable<Type>& Elements() {
  static auto* const elements = new NumberedTable<Type>;
  return *elements;
}

}  // namespace

// Stores the element type in the shared table and keeps only its number in the result, so a Type
// stays a small value however deep the arrays nest. Integer()() refers to the entry for Integer(),
// which refers to the entry for Integer.
Type Type::ArrayOf(const Type& element) {
  const uint32_t id = Elements().Find(element, [&](const Type& t) {
    return t.kind == element.kind && t.bits == element.bits && t.isUnsigned == element.isUnsigned &&
           t.single == element.single && t.cls == element.cls && t.element == element.element;
  });
  return Type{TypeKind::Array, 64, false, false, {}, ElementType(id)};
}

// The reference stays good for the life of the process, because entries are neither moved nor
// freed.
const Type& ElementType::operator*() const { return Elements().at(id_); }

ClassName::ClassName(std::string_view name) : id_(name.empty() ? 0 : NameNumber(name)) {}

const std::string& ClassName::str() const {
  // Allocated and never freed, so the reference returned for an empty name outlives static
  // destruction just as the named ones do.
  static const std::string* const empty = new std::string;
  return id_ ? *Names().table.at(id_) : *empty;
}

// Spells a type the way messages show it. Aliases come out under one name: Short reads as "Int16"
// and UInteger as "UInt64". Arrays recurse, so an array of arrays of Int32 reads as "Int32()()".
std::string Type::name() const {
  switch (kind) {
    case TypeKind::Void:
      return "nothing";
    case TypeKind::Nil:
      return "Nil";
    case TypeKind::Integer:
      if (bits == 64 && !isUnsigned) return "Integer";
      return std::string(isUnsigned ? "UInt" : "Int") + std::to_string(bits);
    case TypeKind::Double:
      return single ? "Single" : "Double";
    case TypeKind::Boolean:
      return "Boolean";
    case TypeKind::String:
      return "String";
    case TypeKind::Ptr:
      return "Ptr";
    case TypeKind::Object:
      return cls;
    case TypeKind::Array:
      return element->name() + "()";
    case TypeKind::Color:
      return "Color";
    case TypeKind::Currency:
      return "Currency";
    case TypeKind::Variant:
      return "Variant";
  }
  // Reached only by a kind outside the enumeration. Having no default label above lets a compiler
  // warn when a new kind is left out.
  return "?";
}

// Compares just the fields that matter for the kind: size and sign for integers, the element types
// in turn for arrays. Class names match whatever their letter case.
bool Type::same(const Type& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case TypeKind::Integer:
      return bits == other.bits && isUnsigned == other.isUnsigned;
    case TypeKind::Double:
      return single == other.single;
    case TypeKind::Object:
      return EqualsNoCase(cls, other.cls);
    case TypeKind::Array:
      return element->same(*other.element);
    default:
      return true;
  }
}

// Void is the answer for text that names no scalar, a class name included, so a caller must test
// for it before using the result. Unlike TypeFromDeclaration, this keeps Single apart from Double
// and knows the sized integers.
Type ScalarType(const std::string& text) {
  if (EqualsNoCase(text, "Integer")) return Type::Of(TypeKind::Integer);
  if (EqualsNoCase(text, "Double")) return Type::Of(TypeKind::Double);
  if (EqualsNoCase(text, "Single")) {
    Type t = Type::Of(TypeKind::Double);
    t.single = true;
    return t;
  }
  if (EqualsNoCase(text, "Boolean")) return Type::Of(TypeKind::Boolean);
  if (EqualsNoCase(text, "String")) return Type::Of(TypeKind::String);
  if (EqualsNoCase(text, "Ptr")) return Type::Of(TypeKind::Ptr);
  if (EqualsNoCase(text, "Color")) return Type::Of(TypeKind::Color);
  if (EqualsNoCase(text, "Currency")) return Type::Of(TypeKind::Currency);
  if (EqualsNoCase(text, "Variant") || EqualsNoCase(text, "Auto")) return Type::Of(TypeKind::Variant);
  for (const SizedName& s : kSizedIntegers)
    if (EqualsNoCase(text, s.name)) return Type::Sized(s.bits, s.isUnsigned);
  return Type::Of(TypeKind::Void);
}

// Returns the table's spelling of the type, so "INT32" gives "Int32", or an empty string when
// calls can pass it. Single is not listed, since TypeFromDeclaration treats it as Double.
std::string UnpassableType(const std::string& text) {
  for (const SizedName& s : kSizedIntegers)
    if (EqualsNoCase(text, s.name)) return s.name;
  static constexpr const char* kOthers[] = {"Color", "Currency", "Variant", "CString", "WString", "PString",
                                            "OSType", "WindowPtr", "Text", "Auto", "UInteger"};
  for (const char* name : kOthers)
    if (EqualsNoCase(text, name)) return name;
  if (text.find('(') != std::string::npos) return text;  // arrays
  return {};
}

// Whatever isn't one of the few names below becomes a class, even "Int32" or "Color". For that
// reason addMethods and addProperties also run UnpassableType on the same text, which marks those
// declarations.
Type TypeFromDeclaration(const std::string& text) {
  if (EqualsNoCase(text, "double") || EqualsNoCase(text, "single")) return Type::Of(TypeKind::Double);
  if (EqualsNoCase(text, "integer")) return Type::Of(TypeKind::Integer);
  if (EqualsNoCase(text, "boolean")) return Type::Of(TypeKind::Boolean);
  if (EqualsNoCase(text, "ptr")) return Type::Of(TypeKind::Ptr);
  if (EqualsNoCase(text, "string")) return Type::Of(TypeKind::String);
  return Type::Class(text);
}

namespace {

// Pairs of class and superclass, with an empty superclass for a root. The order is free, because
// the constructor links superclasses only after all the classes are in.
constexpr const char* kHostClasses[][2] = {
    {"MemoryBlock", ""},
    {"RuntimeException", ""},
    {"NilObjectException", "RuntimeException"},
    {"OutOfBoundsException", "RuntimeException"},
    {"OutOfMemoryException", "RuntimeException"},
    {"IllegalCastException", "RuntimeException"},
    {"InvalidArgumentException", "RuntimeException"},
    {"KeyNotFoundException", "RuntimeException"},
    {"TypeMismatchException", "RuntimeException"},
    {"UnsupportedOperationException", "RuntimeException"},
    {"StackOverflowException", "RuntimeException"},
    {"RegExException", "RuntimeException"},
    {"IOException", "RuntimeException"},
};

// Decides whether one method overrides another. Return types, parameter names and defaults don't
// count, only the method's name, the parameter types and ByRef.
bool SameSignature(const xhost::Declaration& a, const xhost::Declaration& b) {
  if (!EqualsNoCase(a.name, b.name) || a.parameters.size() != b.parameters.size()) return false;
  for (size_t i = 0; i < a.parameters.size(); ++i)
    if (a.parameters[i].byRef != b.parameters[i].byRef ||
        !EqualsNoCase(a.parameters[i].type, b.parameters[i].type))
      return false;
  return true;
}

// Appends pointers into the table itself, which are good only while that vector doesn't grow. The
// registry's vectors grow only during construction.
void Named(const std::vector<Method>& table, std::string_view name, std::vector<const Method*>& found) {
  for (const Method& m : table)
    if (EqualsNoCase(m.decl.name, name)) found.push_back(&m);
}

const PropertyInfo* FindProperty(const std::vector<PropertyInfo>& table, std::string_view name) {
  for (const PropertyInfo& p : table)
    if (EqualsNoCase(p.name, name)) return &p;
  return nullptr;
}

// Keeps the first spelling met. The name lists walk from a class up to its ancestors, so a
// subclass's spelling wins over its superclass's.
void AddUnique(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (EqualsNoCase(n, name)) return;
  names.push_back(name);
}

}  // namespace

Registry::Registry(const xhost::Host& host) {
  for (const REALclassDefinition* definition : host.classes()) {
    // A deque leaves its elements in place as it grows at the end, so the super pointers set
    // below, and the ClassInfo pointers handed out later, stay valid.
    ClassInfo& cls = classes_.emplace_back();
    cls.name = definition->name ? definition->name : "";
    cls.superName = definition->superName ? definition->superName : "";
    addMethods(cls.methods, definition->methods, definition->methodCount, cls.name);
    addMethods(cls.sharedMethods, definition->sharedMethods, definition->sharedMethodCount, cls.name);
    addProperties(cls.properties, definition->properties, definition->propertyCount);
    addProperties(cls.sharedProperties, definition->sharedProperties, definition->sharedPropertyCount);
  }
  for (const auto& [name, super] : kHostClasses) {
    // A plug-in class with the name of a host class takes its place and isn't marked builtin.
    if (findClass(name)) continue;
    ClassInfo& cls = classes_.emplace_back();
    cls.name = name;
    cls.superName = super;
    cls.builtin = true;
  }
  for (ClassInfo& cls : classes_) {
    // With A under B and B under A, A is linked to B first; then B's walk goes to A and on to B
    // itself, so B is left without a superclass. The walk ends because cls.super is still null
    // while it runs, so it must be assigned only afterwards.
    const ClassInfo* super = cls.superName.empty() ? nullptr : findClass(cls.superName);
    // A chain of superclasses that loops back is cut where it would.
    for (const ClassInfo* up = super; up; up = up->super)
      if (up == &cls) super = nullptr;
    cls.super = super;
  }
  // Marks all the ancestors of a class, not just its direct superclass. It has to follow the
  // linking above, as it climbs the finished super pointers.
  for (ClassInfo& ancestor : classes_)
    for (const ClassInfo& cls : classes_)
      for (const ClassInfo* up = cls.super; up; up = up->super)
        ancestor.subclassed = ancestor.subclassed || up == &ancestor;
  for (const REALmoduleDefinition* definition : host.modules()) {
    ModuleInfo& module = modules_.emplace_back();
    module.name = definition->name ? definition->name : "";
    addMethods(module.methods, definition->methods, definition->methodCount, module.name);
    addProperties(module.properties, definition->properties, definition->propertyCount);
  }
  for (const REALmethodDefinition* method : host.globalMethods()) addMethods(globals_, method, 1, "global");
}

namespace {

// Whether two tables hold the same registrations, in the same order, read
// from what each keeps (the first table's records may be gone with its
// load); with link set, the first takes the second's records.
bool SameDeclaration(const xhost::Declaration& a, const xhost::Declaration& b) {
  // Stricter than SameSignature: letter case, parameter names, defaults and the return type all
  // have to agree, since a linked script keeps using the declaration parsed from the first load.
  if (a.name != b.name || a.returnType != b.returnType || a.parameters.size() != b.parameters.size()) return false;
  for (size_t i = 0; i < a.parameters.size(); ++i) {
    const xhost::Parameter &p = a.parameters[i], &q = b.parameters[i];
    if (p.name != q.name || p.type != q.type || p.byRef != q.byRef || p.defaultValue != q.defaultValue) return false;
  }
  return true;
}

bool Same(std::vector<Method>& mine, const std::vector<Method>& theirs, bool link) {
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    if (!SameDeclaration(mine[i].decl, theirs[i].decl)) return false;
    // Written entry by entry as the comparison goes, so a mismatch further on would leave the
    // table half linked. Link therefore runs a full pass with link false before this one.
    if (link) mine[i].record = theirs[i].record;
  }
  return true;
}

bool Same(std::vector<PropertyInfo>& mine, const std::vector<PropertyInfo>& theirs, bool link) {
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    const PropertyInfo &a = mine[i], &b = theirs[i];
    // The setter's declaration carries the type as it was written, so a change from "single" to
    // "double" is noticed although both parse to Double. The getter holds only the same name and
    // type text, and needs no test of its own.
    if (a.name != b.name || !a.type.same(b.type) || a.readable != b.readable || a.writable != b.writable ||
        a.direct != b.direct || !SameDeclaration(a.setter, b.setter))
      return false;
    if (link) mine[i].record = theirs[i].record;
  }
  return true;
}

}  // namespace

bool Registry::Link(const xhost::Host& host) {
  // Parses the other load in full to compare it, then drops the result. What gets copied are
  // pointers to the host's records and not to this object, so those records must last as long as
  // the linked registry uses them.
  const Registry fresh(host);
  // Equal counts keep the paired indexes below in bounds.
  if (fresh.classes_.size() != classes_.size() || fresh.modules_.size() != modules_.size()) return false;
  // Checked whole first, then linked: a load that differs changes nothing.
  for (const bool link : {false, true}) {
    for (size_t i = 0; i < classes_.size(); ++i) {
      ClassInfo& cls = classes_[i];
      const ClassInfo& other = fresh.classes_[i];
      if (cls.name != other.name || cls.superName != other.superName || !Same(cls.methods, other.methods, link) ||
          !Same(cls.sharedMethods, other.sharedMethods, link) || !Same(cls.properties, other.properties, link) ||
          !Same(cls.sharedProperties, other.sharedProperties, link))
        return false;
    }
    for (size_t i = 0; i < modules_.size(); ++i) {
      ModuleInfo& module = modules_[i];
      const ModuleInfo& other = fresh.modules_[i];
      if (module.name != other.name || !Same(module.methods, other.methods, link) ||
          !Same(module.properties, other.properties, link))
        return false;
    }
    if (!Same(globals_, fresh.globals_, link)) return false;
  }
  return true;
}

void Registry::addMethods(std::vector<Method>& into, const REALmethodDefinition* table, uint64_t count,
                          const std::string& owner) {
  for (uint64_t i = 0; table && i < count; ++i) {
    const REALmethodDefinition& record = table[i];
    // Records without a declaration are skipped silently, while one that fails to parse is noted
    // in malformed_ and the rest of the table is still read.
    if (!record.declaration) continue;
    Method method;
    try {
      method.decl = xhost::ParseDeclaration(record.declaration);
    } catch (const xhost::HostError&) {
      malformed_.push_back(owner + ": " + record.declaration);
      continue;
    }
    // Points into the plug-in's own table and isn't a copy, so it is good only while that load
    // lasts or until Link replaces it.
    method.record = &record;
    method.owner = owner;
    for (const xhost::Parameter& p : method.decl.parameters) {
      method.params.push_back(TypeFromDeclaration(p.type));
      // Only the first such type is kept: for parameters Int32 and Color this is "Int32". The
      // return type is looked at only when the parameters gave none.
      if (method.unpassable.empty()) method.unpassable = UnpassableType(p.type);
    }
    if (!method.decl.returnType.empty()) {
      method.result = TypeFromDeclaration(method.decl.returnType);
      if (method.unpassable.empty()) method.unpassable = UnpassableType(method.decl.returnType);
    }
    into.push_back(std::move(method));
  }
}

void Registry::addProperties(std::vector<PropertyInfo>& into, const REALproperty* table, uint64_t count) {
  for (uint64_t i = 0; table && i < count; ++i) {
    const REALproperty& record = table[i];
    if (!record.name || !record.type) continue;
    PropertyInfo& p = into.emplace_back();
    p.record = &record;
    p.name = record.name;
    p.type = TypeFromDeclaration(record.type);
    p.unpassable = UnpassableType(record.type);
    p.readable = record.getter != nullptr;
    p.writable = record.setter != nullptr;
    // One accessor marked for direct access is enough to make the whole property direct.
    p.direct = record.getter == kREALDirectAccess || record.setter == kREALDirectAccess;
    const xhost::Parameter param{"param", "integer", false, std::nullopt};
    p.getter = xhost::Declaration{record.name, {param}, record.type};
    p.setter = xhost::Declaration{record.name, {param, {"value", record.type, false, std::nullopt}}, ""};
  }
}

const ClassInfo* Registry::findClass(std::string_view name) const {
  for (const ClassInfo& cls : classes_)
    if (EqualsNoCase(cls.name, name)) return &cls;
  return nullptr;
}

const ModuleInfo* Registry::findModule(std::string_view name) const {
  for (const ModuleInfo& module : modules_)
    if (EqualsNoCase(module.name, name)) return &module;
  return nullptr;
}

// Climbs from the class to its root and drops a method whose signature a lower level already gave.
// If B has Foo(integer) and its superclass A has Foo(integer) and Foo(string), the result is B's
// Foo(integer) and A's Foo(string).
std::vector<const Method*> Registry::methods(const ClassInfo& cls, std::string_view name) const {
  std::vector<const Method*> found;
  for (const ClassInfo* level = &cls; level; level = level->super) {
    std::vector<const Method*> here;
    Named(level->methods, name, here);
    // Taken before this level adds its own, so methods are tested only against lower levels; two
    // like declarations in one class both stay.
    const size_t fromSubclasses = found.size();
    for (const Method* m : here) {
      bool overridden = false;
      for (size_t i = 0; i < fromSubclasses; ++i)
        overridden = overridden || SameSignature(found[i]->decl, m->decl);
      if (!overridden) found.push_back(m);
    }
  }
  return found;
}

std::vector<const Method*> Registry::sharedMethods(const ClassInfo& cls, std::string_view name) const {
  std::vector<const Method*> found;
  for (const ClassInfo* level = &cls; level; level = level->super) Named(level->sharedMethods, name, found);
  return found;
}

const PropertyInfo* Registry::property(const ClassInfo& cls, std::string_view name) const {
  for (const ClassInfo* level = &cls; level; level = level->super)
    if (const PropertyInfo* p = FindProperty(level->properties, name)) return p;
  return nullptr;
}

const PropertyInfo* Registry::sharedProperty(const ClassInfo& cls, std::string_view name) const {
  for (const ClassInfo* level = &cls; level; level = level->super)
    if (const PropertyInfo* p = FindProperty(level->sharedProperties, name)) return p;
  return nullptr;
}

// methods() lists the lowest level first, so the first equal signature is the one an instance of
// cls runs. When the class and its ancestors have none, the chosen method itself is returned.
const Method* Registry::overrideOf(const ClassInfo& cls, const Method& chosen) const {
  for (const Method* m : methods(cls, chosen.decl.name))
    if (SameSignature(m->decl, chosen.decl)) return m;
  return &chosen;
}

const Method* Registry::converter(const ClassInfo& cls, TypeKind to) const {
  // Only converters without parameters count, and the result is matched by kind alone, so asking
  // for Object finds the first one that returns any class.
  for (const Method* m : methods(cls, "Operator_Convert"))
    if (m->params.empty() && m->result.kind == to) return m;
  return nullptr;
}

std::vector<const Method*> Registry::globals(std::string_view name) const {
  std::vector<const Method*> found;
  Named(globals_, name, found);
  for (const ModuleInfo& module : modules_) Named(module.methods, name, found);
  return found;
}

std::vector<const Method*> Registry::moduleMethods(const ModuleInfo& module, std::string_view name) const {
  std::vector<const Method*> found;
  Named(module.methods, name, found);
  return found;
}

const PropertyInfo* Registry::moduleProperty(const ModuleInfo& module, std::string_view name) const {
  return FindProperty(module.properties, name);
}

bool Registry::derivesFrom(std::string_view cls, std::string_view base) const {
  // Holds even for names the registry doesn't know: a class derives from itself, and everything
  // derives from Object. Past this line an unknown class gives false, as findClass returns null
  // and the loop doesn't run.
  if (EqualsNoCase(cls, base) || EqualsNoCase(base, "Object")) return true;
  for (const ClassInfo* level = findClass(cls); level; level = level->super)
    if (EqualsNoCase(level->name, base)) return true;
  return false;
}

std::vector<std::string> Registry::classNames() const {
  std::vector<std::string> names;
  for (const ClassInfo& cls : classes_) AddUnique(names, cls.name);
  return names;
}

std::vector<std::string> Registry::moduleNames() const {
  std::vector<std::string> names;
  for (const ModuleInfo& module : modules_) AddUnique(names, module.name);
  return names;
}

std::vector<std::string> Registry::globalNames() const {
  std::vector<std::string> names;
  for (const Method& m : globals_) AddUnique(names, m.decl.name);
  for (const ModuleInfo& module : modules_)
    for (const Method& m : module.methods) AddUnique(names, m.decl.name);
  return names;
}

std::vector<std::string> Registry::memberNames(const ClassInfo& cls, bool shared) const {
  std::vector<std::string> names;
  for (const ClassInfo* level = &cls; level; level = level->super) {
    // Picks the shared or the instance tables at each level. Constructors are left out of the
    // names.
    for (const Method& m : shared ? level->sharedMethods : level->methods)
      if (!EqualsNoCase(m.decl.name, "Constructor")) AddUnique(names, m.decl.name);
    for (const PropertyInfo& p : shared ? level->sharedProperties : level->properties)
      AddUnique(names, p.name);
  }
  return names;
}

std::vector<std::string> Registry::memberNames(const ModuleInfo& module) const {
  std::vector<std::string> names;
  for (const Method& m : module.methods) AddUnique(names, m.decl.name);
  for (const PropertyInfo& p : module.properties) AddUnique(names, p.name);
  return names;
}

// ---------------------------------------------------------------------------

namespace {

// Ranks and their sums are never negative, so -1 can't be taken for a real score.
constexpr int kNoFit = -1;

int RankObject(const Registry& registry, const std::string& parameter, const Type& argument) {
  // Nil fits any class at no cost. Given overloads that differ only in which class they take, a
  // Nil argument therefore ties them, and Resolve reports the call as ambiguous.
  if (argument.is(TypeKind::Nil)) return 0;
  if (!argument.object()) return kNoFit;
  if (EqualsNoCase(argument.cls, parameter)) return 0;
  return registry.derivesFrom(argument.cls, parameter) ? 1 : kNoFit;
}

int Rank(const Registry& registry, const xhost::Parameter& parameter, const Type& type, const Argument& arg) {
  if (parameter.byRef) {
    // ByRef takes only a variable of an object type, and only for a parameter that is a class; a
    // ByRef integer fits nothing.
    if (!arg.variable || !type.object() || !arg.type.object()) return kNoFit;
    return RankObject(registry, type.cls, arg.type);
  }
  const TypeKind given = arg.type.kind;
  switch (type.kind) {
    case TypeKind::Double:
      // Widening goes one way: an Integer argument fits a Double parameter at a cost of 1, but a
      // Double doesn't fit an Integer one.
      return given == TypeKind::Double ? 0 : given == TypeKind::Integer ? 1 : kNoFit;
    case TypeKind::Integer:
    case TypeKind::Boolean:
    case TypeKind::String:
      return given == type.kind ? 0 : kNoFit;
    case TypeKind::Ptr:
      if (given == TypeKind::Ptr) return 0;
      if (given == TypeKind::Nil) return 1;
      // A MemoryBlock, or a class derived from it, can stand in for a Ptr at the cost of one
      // conversion.
      return arg.type.object() && registry.derivesFrom(arg.type.cls, "MemoryBlock") ? 1 : kNoFit;
    case TypeKind::Object:
      return RankObject(registry, type.cls, arg.type);
    case TypeKind::Array:
    case TypeKind::Void:
    case TypeKind::Nil:
    case TypeKind::Color:
    case TypeKind::Currency:
    case TypeKind::Variant:
      break;
  }
  return kNoFit;
}

// Adds up the ranks, or gives kNoFit as soon as one argument doesn't fit. For two Double
// parameters, the arguments (Integer, Double) score 1 + 0 = 1. It relies on addMethods having
// filled params in step with decl.parameters.
int Conversions(const Registry& registry, const Method& method, const std::vector<Argument>& args) {
  const auto& parameters = method.decl.parameters;
  // Also keeps the indexes in the loop below within the parameters.
  if (args.size() > parameters.size()) return kNoFit;
  for (size_t i = args.size(); i < parameters.size(); ++i)
    if (!parameters[i].defaultValue) return kNoFit;
  int conversions = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const int rank = Rank(registry, parameters[i], method.params[i], args[i]);
    if (rank == kNoFit) return kNoFit;
    conversions += rank;
  }
  return conversions;
}

std::string List(const std::vector<const Method*>& methods) {
  std::string text;
  // Shows the plug-in's own text, read through the record, so the load it belongs to must still be
  // there when a message is built.
  for (const Method* m : methods) text += "\n    " + std::string(m->record->declaration);
  return text;
}

}  // namespace

std::string DescribeArguments(const std::vector<Argument>& args) {
  std::string text = "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i].type.name();
  return text + ")";
}

// The reference returned is to a method inside the registry, so it must not outlive it.
const Method& Resolve(const Registry& registry, const std::vector<const Method*>& candidates,
                      const std::vector<Argument>& args, const std::string& what) {
  int best = kNoFit;
  std::vector<const Method*> chosen;
  for (const Method* m : candidates) {
    const int conversions = Conversions(registry, *m, args);
    // Ties pass this test and join the list, while a lower score clears it first. With an Integer
    // argument, f(double) scores 1 and is kept until f(integer) scores 0 and replaces it,
    // whichever order they come in.
    if (conversions == kNoFit || (best != kNoFit && conversions > best)) continue;
    if (conversions != best) chosen.clear();
    best = conversions;
    chosen.push_back(m);
  }
  if (chosen.size() == 1) return *chosen.front();
  const std::string call = what + DescribeArguments(args);
  // When nothing fits, all the candidates are listed; for a tie, only those that share the best
  // score.
  if (chosen.empty())
    throw ResolveError("no declaration of " + call + " fits; the candidates are:" + List(candidates));
  throw ResolveError(call + " is ambiguous between:" + List(chosen));
}

}  // namespace plughost
