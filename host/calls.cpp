// Calls into registered functions with the host's calling shapes, through
// libffi: the declaration string is the only thing that says what a record's
// function really takes and returns.
#include <ffi.h>

#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <span>

#include "calls_internal.h"
#include "crash_report.h"
#include "host_internal.h"

namespace xhost {

namespace {

using calls::EqualsNoCase;
using calls::Kind;
using calls::KindOf;

// Turns a call written as a name or a full declaration, with dynamically typed values, into a
// native function call. The entry points gather the method tables to search, Resolve picks one
// record by its declaration or by the fewest argument conversions, and Host::invoke checks the
// arguments, lays them out and calls through libffi. Properties end in the same invoke with
// declarations built from their records, or read and write the instance's data directly. Parsed
// tables and libffi call plans are kept between calls and compared with their source before reuse,
// while the short lists of one search live in a Scratch.
constexpr int kNoFit = -1;

int RankObject(const Host& host, std::string_view type, REALobject object) {
  // Nil fits every object type at no cost, so it cannot choose between two overloads that differ
  // in class alone: both rank 0 and Resolve reports the call as ambiguous.
  if (!object) return 0;
  if (EqualsNoCase(detail::CurrentImpl()->mustFind(object).className, type)) return 0;
  if (EqualsNoCase(type, "Object") || host.isA(object, type)) return 1;
  return kNoFit;
}

// 0 when the argument is of the parameter's type, 1 when it converts to it,
// kNoFit otherwise. kind is KindOf(parameter.type).
int Rank(const Host& host, const Parameter& parameter, Kind kind, const Value& value) {
  if (parameter.byRef) {
    const ByRef* ref = std::get_if<ByRef>(&value);
    // Byref works for object parameters alone. The argument must carry a variable, and the object
    // that variable holds at this moment is what gets ranked.
    if (!ref || !ref->variable || kind != Kind::Object) return kNoFit;
    return RankObject(host, parameter.type, ref->variable->get());
  }
  switch (kind) {
    case Kind::Double:
    case Kind::Single:
      if (std::holds_alternative<double>(value)) return 0;
      // Integers widen to floating point at the cost of one conversion; the reverse is refused, so
      // a double never reaches an Integer parameter.
      return std::holds_alternative<int64_t>(value) ? 1 : kNoFit;
    case Kind::Integer:
      return std::holds_alternative<int64_t>(value) ? 0 : kNoFit;
    case Kind::Boolean:
      return std::holds_alternative<bool>(value) ? 0 : kNoFit;
    case Kind::Ptr:
      if (std::holds_alternative<Ptr>(value)) return 0;
      // Nil or a MemoryBlock may stand for a pointer as one conversion, so an overload that takes
      // the object itself is preferred.
      if (const ObjectRef* object = std::get_if<ObjectRef>(&value))
        return !*object || host.isA(object->get(), "MemoryBlock") ? 1 : kNoFit;
      return kNoFit;
    case Kind::String:
      return std::holds_alternative<StringRef>(value) ? 0 : kNoFit;
    case Kind::Object:
      if (const ObjectRef* object = std::get_if<ObjectRef>(&value))
        return RankObject(host, parameter.type, object->get());
      return kNoFit;
  }
  return kNoFit;
}

int Rank(const Host& host, const Parameter& parameter, const Value& value) {
  return Rank(host, parameter, KindOf(parameter.type), value);
}

std::string DescribeArguments(const std::vector<Value>& args) {
  std::string text = "(";
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + Describe(args[i]);
  return text + ")";
}

// The whole text as a number, a leading '+' allowed; extra holds from_chars's
// base or format.
template <class Number, class... Extra>
bool ParseNumber(std::string_view text, Number& number, Extra... extra) {
  // from_chars accepts a leading minus but no plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, extra...);
  // The parse must use up the whole text: "12abc" fails although 12 was read, and so does a lone
  // "+", which is empty by now.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Expects defaultValue to be set; invoke tests that before calling. The declaration's text is
// converted according to the parameter's type, and text that does not suit the type throws.
Value DefaultValue(Host& host, const Parameter& parameter) {
  const std::string& text = *parameter.defaultValue;
  const bool nil = EqualsNoCase(text, "nil");
  switch (KindOf(parameter.type)) {
    case Kind::Double:
    case Kind::Single:
      if (double d; ParseNumber(text, d)) return d;
      break;
    case Kind::Integer:
      if (int64_t i; ParseNumber(text, i)) return i;
      // Hex is tried after decimal has failed: "&hFF" stops the first parse at the ampersand, then
      // "FF" in base 16 gives 255. The size test refuses a bare "&h".
      if (int64_t i;
          text.size() > 2 && EqualsNoCase(text.substr(0, 2), "&h") && ParseNumber(text.substr(2), i, 16))
        return i;
      break;
    case Kind::Boolean:
      if (EqualsNoCase(text, "true")) return true;
      if (EqualsNoCase(text, "false")) return false;
      break;
    case Kind::Ptr:
      if (nil) return Ptr{};
      break;
    case Kind::String:
      if (nil) return StringRef{};
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string bytes;
        // Runs between the outer quotes. For "a""b" it appends a, then one quote while skipping
        // its twin, then b, which gives a"b.
        for (size_t i = 1; i + 1 < text.size(); ++i) {
          bytes += text[i];
          if (text[i] == '"') ++i;  // "" stands for one quote
        }
        return host.newString(bytes, kREALTextEncodingUTF8);
      }
      break;
    case Kind::Object:
      if (nil) return ObjectRef{};
      break;
  }
  throw HostError("the default \"" + text + "\" of " + parameter.name + " as " + parameter.type +
                  " is not a value of that type");
}

// ---------------------------------------------------------------------------
// Finding the record a call means.

// What a call looks through (the class chain, its method tables, the
// candidates) lives in a buffer on the caller's stack: tests and scripts
// make millions of calls, and each would otherwise allocate the same few
// short vectors. Longer lists go on to the heap.
class Scratch {
 public:
  Scratch() = default;
  // Copying is ruled out because pool_ holds the address of this object's own buffer_; a copy
  // would allocate from the other object's stack space.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // Vectors built on this resource must not outlive the Scratch, since all their storage goes with
  // it.
  std::pmr::memory_resource* memory() { return &pool_; }

 private:
  alignas(std::max_align_t) std::byte buffer_[1024];
  // Declared after buffer_ so that it goes first on destruction. A monotonic pool does not reuse
  // what a growing vector gives back, so the 1024 bytes also pay for each outgrown copy.
  std::pmr::monotonic_buffer_resource pool_{buffer_, sizeof buffer_};
};

// A borrowed view of a registered table. methods may be null, which Collect treats as an empty
// table.
struct MethodTable {
  const REALmethodDefinition* methods;
  uint64_t count;
};

// Both pointers lead outside the Scratch, to the registered record and the host's kept parse, so a
// copy stays usable after the search's memory is gone. construct depends on this.
struct Candidate {
  const REALmethodDefinition* record;
  const Declaration* declaration;  // parsed once, kept by the host
};

struct Methods {
  const char* kind;                      // for messages: "" for instance methods, "shared ", or "global"
  // A view of the caller's text, so it has to outlive this struct; owner() still reads it when an
  // error is reported late in the call.
  std::string_view cls;                  // the class named, if any
  std::pmr::vector<MethodTable> tables;  // searched in order: a class before its superclasses
  // "CGRectVOK", "shared CGRectVOK", "global": made only for a message.
  std::string owner() const { return kind + std::string(cls); }
};

// Lists the class and then its superclasses, nearest first. An unknown starting class throws, but
// a superclass name that is not registered just ends the chain.
std::pmr::vector<const REALclassDefinition*> ClassChain(const Host& host, std::string_view cls,
                                                       std::pmr::memory_resource* memory) {
  const REALclassDefinition* definition = host.findClass(cls);
  if (!definition) throw HostError("no class named " + std::string(cls) + " is registered");
  std::pmr::vector<const REALclassDefinition*> chain(memory);
  while (definition) {
    // Without this check, a class A whose superclass B names A again would loop forever; here the
    // chain comes back as A, B.
    for (const REALclassDefinition* seen : chain)
      if (seen == definition) return chain;  // a cycle of superclasses
    chain.push_back(definition);
    definition = definition->superName ? host.findClass(definition->superName) : nullptr;
  }
  return chain;
}

Methods InstanceMethods(const Host& host, std::string_view cls, std::pmr::memory_resource* memory) {
  Methods methods{"", cls, std::pmr::vector<MethodTable>(memory)};
  // The order from subclass to superclass must be kept, because Collect takes earlier tables to
  // override later ones.
  for (const REALclassDefinition* definition : ClassChain(host, cls, memory))
    methods.tables.push_back({definition->methods, definition->methodCount});
  return methods;
}

// Decides how Resolve reads the call. A bare name is matched by its arguments; text with a
// parenthesis or a return type is matched as a declaration, and the arguments play no part in the
// choice.
bool IsName(std::string_view declOrName, const Declaration& parsed) {
  return declOrName.find('(') == std::string_view::npos && parsed.returnType.empty();
}

// The records named like the call, each parsed. A superclass record with the
// signature of one already found is overridden and left out.
std::string Lower(std::string_view text) {
  // Changes A to Z alone, whatever the locale, and leaves other bytes as they are. The keys of
  // byName and the lookup in Collect both go through here; if one side stopped doing so, names in
  // mixed case would no longer be found.
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::pmr::vector<Candidate> Collect(const Methods& methods, std::string_view name,
                                    std::vector<std::string>& malformed, std::pmr::memory_resource* memory) {
  Host::Impl& impl = *detail::CurrentImpl();
  const std::string key = Lower(name);
  std::pmr::vector<Candidate> candidates(memory);
  for (size_t t = 0; t < methods.tables.size(); ++t) {
    // Marks off the candidates found in earlier tables. Only those can override a record of this
    // table, so two records with the same signature within one table both stay and may end as an
    // ambiguous call.
    const size_t fromSubclasses = candidates.size();
    const MethodTable& table = methods.tables[t];
    if (!table.methods || table.count == 0) continue;
    const Host::Impl::ParsedTable& parsed = impl.parsedTable(table.methods, table.count);
    // Each malformed record of the table is reported, whatever the call's name, because a
    // declaration that did not parse has no name to compare.
    for (uint32_t i : parsed.malformed) malformed.push_back(table.methods[i].declaration);
    auto named = parsed.byName.find(key);
    if (named == parsed.byName.end()) continue;
    for (uint32_t i : named->second) {
      // Indexes in byName belong to records that parsed, so the optional holds a value here.
      const Declaration* declaration = &*parsed.declarations[i];
      bool overridden = false;
      for (size_t c = 0; c < fromSubclasses; ++c)
        overridden = overridden || calls::SameSignature(*candidates[c].declaration, *declaration);
      if (!overridden) candidates.push_back({&table.methods[i], declaration});
    }
  }
  return candidates;
}

std::string ListDeclarations(std::span<const Candidate* const> candidates,
                             const std::vector<std::string>& malformed) {
  std::string text;
  for (const Candidate* c : candidates) text += "\n  " + std::string(c->record->declaration);
  for (const std::string& m : malformed) text += "\n  (malformed, left out) " + m;
  return text;
}

// Conversions needed to call with these arguments, or kNoFit.
int Conversions(const Host& host, const Declaration& declaration, const std::vector<Value>& args) {
  const std::vector<Parameter>& parameters = declaration.parameters;
  // Too many arguments never fit. Missing ones fit if each parameter left over has a default, and
  // using a default adds nothing to the cost.
  if (args.size() > parameters.size()) return kNoFit;
  for (size_t i = args.size(); i < parameters.size(); ++i)
    if (!parameters[i].defaultValue) return kNoFit;
  int conversions = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const int rank = Rank(host, parameters[i], args[i]);
    if (rank == kNoFit) return kNoFit;
    // Arguments of two integers cost 2 against (Double, Double) and 1 against (Integer, Double),
    // so the second declaration wins.
    conversions += rank;
  }
  return conversions;
}

// collected: the candidates and malformed records by the call's name, when
// the caller has them already.
struct Collected {
  explicit Collected(std::pmr::memory_resource* memory) : candidates(memory) {}
  std::pmr::vector<Candidate> candidates;
  std::vector<std::string> malformed;
};

// Finds the one record the call means, or throws with the declarations that came close. Given a
// declaration, it matches text and signature; given a bare name, it takes the candidate with the
// fewest conversions and refuses a tie. The arguments of a full declaration are not checked here
// but later in invoke.
Candidate Resolve(const Host& host, const Methods& methods, std::string_view declOrName,
                  const std::vector<Value>& args, std::pmr::memory_resource* memory,
                  Collected* collected = nullptr) {
  const Declaration& wanted = detail::CurrentImpl()->parsedCall(declOrName);
  Collected own(memory);
  if (!collected) {
    own.candidates = Collect(methods, wanted.name, own.malformed, memory);
    collected = &own;
  }
  std::vector<std::string>& malformed = collected->malformed;
  std::pmr::vector<Candidate>& candidates = collected->candidates;
  std::pmr::vector<const Candidate*> all(memory);
  // Holds pointers into candidates, which therefore must not grow from here on.
  for (const Candidate& c : candidates) all.push_back(&c);

  if (!IsName(declOrName, wanted)) {
    // An exact declaration names its record; the same declaration spelt in
    // other letter case or spacing does too.
    for (const Candidate& c : candidates)
      if (c.record->declaration == declOrName) return c;
    for (const Candidate& c : candidates)
      if (calls::SameSignature(*c.declaration, wanted) &&
          EqualsNoCase(c.declaration->returnType, wanted.returnType))
        return c;
    throw HostError(methods.owner() + " has no method \"" + std::string(declOrName) + "\"" +
                    (all.empty() && malformed.empty()
                         ? std::string()
                         : "; declarations by that name:" + ListDeclarations(all, malformed)));
  }

  if (candidates.empty())
    throw HostError(methods.owner() + " has no method named " + wanted.name +
                    (malformed.empty() ? std::string() : ListDeclarations({}, malformed)));

  int best = kNoFit;
  std::pmr::vector<const Candidate*> chosen(memory);
  for (const Candidate& c : candidates) {
    const int conversions = Conversions(host, *c.declaration, args);
    // Skips candidates that do not fit or cost more than the best so far. With costs 2, 1 and 1,
    // the first is chosen, the second clears it, and the third joins the second, which makes the
    // call ambiguous.
    if (conversions == kNoFit || (best != kNoFit && conversions > best)) continue;
    if (conversions != best) chosen.clear();
    best = conversions;
    chosen.push_back(&c);
  }
  // A lambda, so that the arguments are described only when one of the two errors below is thrown.
  const auto call = [&] { return methods.owner() + "." + wanted.name + DescribeArguments(args); };
  if (chosen.empty())
    throw HostError("no declaration of " + call() + " fits; candidates:" + ListDeclarations(all, malformed));
  if (chosen.size() > 1) throw HostError(call() + " is ambiguous between:" + ListDeclarations(chosen, {}));
  // Returned by value, since the list it sits in may be the local one that ends with this
  // function.
  return *chosen.front();
}

// A null self means the function takes no instance at all, as for shared and global methods. A
// self that points to a Nil object is different: Nil is then passed as the first argument.
Value Dispatch(Host& host, const Methods& methods, REALobject* self, std::string_view declOrName,
               std::vector<Value> args, std::pmr::memory_resource* memory) {
  const Candidate chosen = Resolve(host, methods, declOrName, args, memory);
  if (!chosen.record->function)
    throw HostError(methods.owner() + " \"" + chosen.record->declaration + "\" has no function");
  // The arguments are given up only here, after Resolve and its error messages have finished
  // reading them.
  return host.invoke(chosen.record->function, *chosen.declaration, self, std::move(args));
}

// ---------------------------------------------------------------------------
// Properties.

const REALproperty* FindProperty(const REALproperty* table, uint64_t count, std::string_view name) {
  // Takes the first record whose name matches in any letter case. A null table counts as empty,
  // and records without a name are passed over.
  for (uint64_t i = 0; i < count && table; ++i)
    if (table[i].name && EqualsNoCase(table[i].name, name)) return &table[i];
  return nullptr;
}

const REALproperty& ClassProperty(const Host& host, std::string_view cls, std::string_view name) {
  Scratch scratch;
  // The nearest class with the property wins, so a subclass's record hides one of the same name
  // further up. The reference returned is to the registered record and does not depend on the
  // Scratch.
  for (const REALclassDefinition* definition : ClassChain(host, cls, scratch.memory()))
    if (const REALproperty* property = FindProperty(definition->properties, definition->propertyCount, name))
      return *property;
  throw HostError(std::string(cls) + " has no property " + std::string(name));
}

const REALproperty& ModuleProperty(const Host& host, std::string_view module, std::string_view name) {
  const REALmoduleDefinition* definition = host.findModule(module);
  if (!definition) throw HostError("no module named " + std::string(module) + " is registered");
  if (const REALproperty* property = FindProperty(definition->properties, definition->propertyCount, name))
    return *property;
  throw HostError(std::string(module) + " has no property " + std::string(name));
}

// "CGRectVOK.Width": made only for a message.
struct PropertyName {
  std::string_view owner;  // the class or module
  const char* name;
  std::string text() const { return std::string(owner) + "." + name; }
};

const char* PropertyType(const REALproperty& property, const PropertyName& what) {
  // A null type has to stop here, because the callers go on to build a std::string from it.
  if (!property.type) throw HostError(what.text() + " has no type");
  return property.type;
}

void CheckInstance(const Host& host, std::string_view cls, REALobject self) {
  // Nil passes for any class: callMethod and the property functions accept it and hand it to the
  // plug-in as the instance.
  if (self && !host.isA(self, cls))
    throw HostError("a " + host.className(self) + " is not a " + std::string(cls));
}

// A directly accessed field: the low 32 bits of the record's parameter are
// its offset into the instance data.
char* FieldAddress(const Host& host, REALobject self, const REALproperty& property, const PropertyName& what) {
  if (!self) throw HostError(what.text() + " is read from the instance's data, and the instance is Nil");
  // The cast to a signed 32-bit value drops the upper half of the parameter and allows negative
  // offsets: 0x100000010 gives 16, and 0xfffffff8 gives -8.
  return static_cast<char*>(host.instanceData(self)) +
         static_cast<int32_t>(static_cast<uint32_t>(property.param & 0xffffffff));
}

// Copies the bytes instead of casting the pointer, because a field may sit at an offset not
// aligned for its type.
template <class T>
T Load(const char* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

// Writes exactly sizeof(T) bytes, so T must have the field's width or its neighbours are
// overwritten.
template <class T>
void Store(char* address, T value) {
  std::memcpy(address, &value, sizeof value);
}

Value ReadField(const char* address, Kind kind, const PropertyName& what) {
  switch (kind) {
    case Kind::Double:
      return Load<double>(address);
    case Kind::Single:
      return static_cast<double>(Load<float>(address));
    case Kind::Integer:
      return Load<int64_t>(address);
    case Kind::Boolean:
      // Any nonzero byte counts as true.
      return Load<uint8_t>(address) != 0;
    case Kind::Ptr:
      return Ptr{Load<void*>(address)};
    case Kind::Object:
      // The field keeps the reference it has, so the value handed out needs one of its own.
      return ObjectRef::retain(Load<REALobject>(address));
    case Kind::String:
      break;
  }
  throw HostError(what.text() + ": String fields are not accessed directly by this host");
}

void WriteField(Host& host, char* address, const Parameter& as, const Value& value, const PropertyName& what) {
  switch (KindOf(as.type)) {
    case Kind::Double:
      return Store(address, AsDouble(value));
    case Kind::Single:
      return Store(address, static_cast<float>(AsDouble(value)));
    case Kind::Integer:
      return Store(address, AsInteger(value));
    case Kind::Boolean:
      // The type is spelt out because the conditional yields an int, and storing that would write
      // four bytes over a one-byte field.
      return Store<uint8_t>(address, AsBool(value) ? 1 : 0);
    case Kind::Ptr:
      if (const Ptr* p = std::get_if<Ptr>(&value)) return Store(address, p->address);
      // The field receives the address of the block's bytes, not the block, and holds no reference
      // to it. Nil stores a null pointer.
      if (const ObjectRef& block = AsObject(value))
        return Store<void*>(address, host.memoryBlockBytes(block.get()).data());
      return Store<void*>(address, nullptr);
    case Kind::Object: {
      // The field keeps a reference of its own; the one it held goes.
      ObjectRef incoming = AsObject(value);
      // adopt takes over the field's old reference without adding one, and it is released when
      // outgoing goes out of scope, after the new value is in place. incoming already has its own
      // reference, so setting a field to the object it holds does not end that object.
      ObjectRef outgoing = ObjectRef::adopt(Load<REALobject>(address));
      Store(address, incoming.release());
      return;
    }
    case Kind::String:
      break;
  }
  throw HostError(what.text() + ": String fields are not accessed directly by this host");
}

// Has to run before WriteField or a setter call, so that the conversions there meet values that
// Rank has accepted.
void CheckFits(const Host& host, const Parameter& as, const Value& value, const PropertyName& what) {
  if (Rank(host, as, value) == kNoFit)
    throw HostError(what.text() + " of type " + as.type + " cannot be set to " + Describe(value));
}

// ---------------------------------------------------------------------------
// What a declaration means for libffi, worked out on its first call: a
// script calls the same few declarations millions of times.

ffi_type* TypeOf(Kind kind) {
  // These widths must agree with the member of invoke's Slot that is filled for the same kind:
  // eight bytes for Integer, one for Boolean, four for Single.
  switch (kind) {
    case Kind::Double:
      return &ffi_type_double;
    case Kind::Single:
      return &ffi_type_float;
    case Kind::Integer:
      return &ffi_type_sint64;
    case Kind::Boolean:
      return &ffi_type_uint8;
    case Kind::Ptr:
    case Kind::String:
    case Kind::Object:
      break;
  }
  return &ffi_type_pointer;
}

// A byref argument is the address of the caller's variable, hence a pointer whatever the
// parameter's kind.
ffi_type* ArgumentType(Kind kind, bool byRef) { return byRef ? &ffi_type_pointer : TypeOf(kind); }

struct CallPlan {
  struct Slot {
    // Kept as text so that describes can tell whether the declaration has changed since.
    std::string type;  // as the declaration had it when the plan was made
    bool byRef;
    Kind kind;
  };
  std::vector<Slot> parameters;
  std::string returnType;
  // Stays Object when nothing is returned; invoke leaves before reading it in that case.
  Kind resultKind = Kind::Object;
  // A pointer for self, then the parameters; the cifs point into it.
  std::vector<ffi_type*> types;
  // ffi_call takes a cif it only reads.
  mutable ffi_cif withSelf{}, withoutSelf{};
  bool preparedWithSelf = false, preparedWithoutSelf = false;

  explicit CallPlan(const Declaration& declaration) : returnType(declaration.returnType) {
    parameters.reserve(declaration.parameters.size());
    types.reserve(declaration.parameters.size() + 1);
    // One array serves both cifs. For (Double, Integer) it is pointer, double, sint64: withSelf
    // takes all three, and withoutSelf starts one further on and takes two.
    types.push_back(&ffi_type_pointer);
    for (const Parameter& p : declaration.parameters) {
      const Kind kind = KindOf(p.type);
      parameters.push_back({p.type, p.byRef, kind});
      types.push_back(ArgumentType(kind, p.byRef));
    }
    resultKind = returnType.empty() ? Kind::Object : KindOf(returnType);
    ffi_type* result = returnType.empty() ? &ffi_type_void : TypeOf(resultKind);
    const auto count = static_cast<unsigned>(parameters.size());
    // Runs once types is complete, since the cif keeps the address of the array and a later growth
    // would leave it dangling. A failure is just noted here, and invoke throws if the form it
    // needs was not prepared.
    preparedWithSelf = ffi_prep_cif(&withSelf, FFI_DEFAULT_ABI, count + 1, result, types.data()) == FFI_OK;
    preparedWithoutSelf =
        ffi_prep_cif(&withoutSelf, FFI_DEFAULT_ABI, count, result, types.data() + 1) == FFI_OK;
  }
  // A copy's cifs would still point into the types of the plan it was copied from.
  CallPlan(const CallPlan&) = delete;
  CallPlan& operator=(const CallPlan&) = delete;

  // Declarations are plain values anyone may change between calls.
  bool describes(const Declaration& declaration) const {
    // Compares what shapes the native call: the number of parameters, their types and byref, and
    // the return type. Names and defaults may change without a new plan.
    if (declaration.parameters.size() != parameters.size() || declaration.returnType != returnType)
      return false;
    for (size_t i = 0; i < parameters.size(); ++i) {
      const Parameter& p = declaration.parameters[i];
      if (p.byRef != parameters[i].byRef || p.type != parameters[i].type) return false;
    }
    return true;
  }
};

const CallPlan& PlanOf(const Declaration& declaration) {
  const auto* kept = static_cast<const CallPlan*>(declaration.callPlan.get());
  if (kept && kept->describes(declaration)) return *kept;
  auto plan = std::make_shared<const CallPlan>(declaration);
  // The declaration shares ownership of the plan, which is what keeps the returned reference good
  // after the local pointer ends. It lasts until a changed declaration brings a new plan.
  declaration.callPlan = plan;
  return *plan;
}

// Argument slots for calls of up to this many words live on the stack.
constexpr size_t kInlineWords = 16;

}  // namespace

// ---------------------------------------------------------------------------

const Host::Impl::ParsedTable& Host::Impl::parsedTable(const REALmethodDefinition* methods, uint64_t count) {
  // The table's address is the key but not proof enough, since its records may change or another
  // table may later sit there. The count and each text are therefore compared before the kept
  // parse is used.
  ParsedTable& table = parsedTables[methods];
  bool current = table.count == count;
  // The texts are indexed only while current holds, which means the counts agree and the index is
  // in range.
  for (uint64_t i = 0; current && i < count; ++i) current = table.texts[i] == methods[i].declaration;
  if (current) return table;
  // Ends the old parse, and with it the declarations that earlier Candidates point to.
  table = ParsedTable{};
  table.count = count;
  for (uint64_t i = 0; i < count; ++i) {
    const char* text = methods[i].declaration;
    table.texts.push_back(text);
    // Added before parsing, so that index i means the same record in methods, texts and
    // declarations even when a text is null or malformed.
    table.declarations.emplace_back();
    if (!text) continue;
    try {
      table.declarations.back() = ParseDeclaration(text);
    } catch (const HostError&) {
      // The slot in declarations stays empty and the index does not enter byName, so one bad
      // record does not keep the rest of the table from being called.
      table.malformed.push_back(static_cast<uint32_t>(i));
      continue;
    }
    table.byName[Lower(table.declarations.back()->name)].push_back(static_cast<uint32_t>(i));
  }
  return table;
}

const Host::Impl::PropertyCalls& Host::Impl::propertyCalls(const REALproperty& property, const char* type) {
  PropertyCalls& calls = propertyCallsByRecord[&property];
  const bool made = !calls.getter.parameters.empty();  // a getter takes the record's parameter
  // A record at a known address may have been given another name or type, so both are checked
  // before reuse.
  if (made && calls.name == property.name && calls.type == type) return calls;
  const Parameter param{"param", "integer", false, std::nullopt};
  calls.name = property.name;
  calls.type = type;
  // The getter takes the record's parameter and returns the type; the setter takes the parameter
  // and then the value. Keeping both declarations also keeps the libffi plans attached to them, so
  // repeated access does not prepare them again.
  calls.getter = Declaration{property.name, {param}, type};
  calls.setter = Declaration{property.name, {param, {"value", type, false, std::nullopt}}, ""};
  return calls;
}

const Declaration& Host::Impl::parsedCall(std::string_view declOrName) {
  auto found = parsedCalls.find(declOrName);
  if (found == parsedCalls.end())
    found = parsedCalls.emplace(std::string(declOrName), ParseDeclaration(declOrName)).first;
  return found->second;
}

// Fills in defaults, checks and lays out the arguments, makes the call and wraps the result. args
// is taken by value and lives until the end, which matters because the slots carry bare pointers
// to its objects and strings.
Value Host::invoke(REALproc function, const Declaration& declaration, REALobject* self,
                   std::vector<Value> args) {
  if (!function) throw HostError("no function to call for " + calls::Format(declaration));
  const std::vector<Parameter>& parameters = declaration.parameters;
  if (args.size() > parameters.size())
    throw HostError(calls::Format(declaration) + " takes " + std::to_string(parameters.size()) +
                    " arguments, given " + DescribeArguments(args));
  // Must be finished before the slots are filled: adding to args may move its elements, and each
  // parameter needs an argument by then.
  for (size_t i = args.size(); i < parameters.size(); ++i) {
    if (!parameters[i].defaultValue)
      throw HostError(calls::Format(declaration) + " needs an argument for " + parameters[i].name);
    args.push_back(DefaultValue(*this, parameters[i]));
  }
  const CallPlan& plan = PlanOf(declaration);

  // libffi is given the address of a slot and reads as many bytes as the type in the plan says, so
  // the member written must match that type.
  union Slot {
    double d;
    float f;
    int64_t i;
    uint8_t b;
    void* p;
  };
  // Never resized once filled: values point into slots.
  Slot inlineSlots[kInlineWords] = {};
  void* inlineValues[kInlineWords];
  std::vector<Slot> heapSlots;
  std::vector<void*> heapValues;
  Slot* slots = inlineSlots;
  void** values = inlineValues;
  // Room for self is counted whether or not it is passed: 15 parameters make 16 words and stay on
  // the stack, 16 make 17 and go to the heap.
  if (parameters.size() + 1 > kInlineWords) {
    heapSlots.resize(parameters.size() + 1);
    heapValues.resize(parameters.size() + 1);
    slots = heapSlots.data();
    values = heapValues.data();
  }
  size_t used = 0;
  if (self) {
    // *self may be Nil, which is passed on as a null first argument.
    slots[0].p = *self;
    values[0] = &slots[0];
    used = 1;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    const Parameter& parameter = parameters[i];
    const Kind kind = plan.parameters[i].kind;
    const Value& arg = args[i];
    // An object of the very class named fits without asking for its class name.
    const ObjectRef* object =
        kind == Kind::Object && !parameter.byRef ? std::get_if<ObjectRef>(&arg) : nullptr;
    // A Nil object is left out of this shortcut and goes through Rank, which accepts it.
    const bool exact = object && *object && impl_->isExactly(object->get(), parameter.type);
    // Checked here even after Resolve, because a call by full declaration was chosen without
    // looking at the arguments, and property calls come here without Resolve.
    if (!exact && Rank(*this, parameter, kind, arg) == kNoFit)
      throw HostError("argument " + std::to_string(i + 1) + " of " + calls::Format(declaration) + ", " +
                      Describe(arg) + ", does not fit " + (parameter.byRef ? "byref " : "") + parameter.type);
    Slot& slot = slots[used];
    if (parameter.byRef) {
      // The function gets the address of the variable itself, so it can put another object there
      // for the caller to see.
      slot.p = std::get<ByRef>(arg).variable->slot();
    } else {
      switch (kind) {
        case Kind::Double:
          // An integer argument is widened here; Rank let it through as one conversion.
          slot.d = AsDouble(arg);
          break;
        case Kind::Single:
          slot.f = static_cast<float>(AsDouble(arg));
          break;
        case Kind::Integer:
          // std::get cannot throw, because Rank accepts nothing but an int64_t for this kind.
          slot.i = std::get<int64_t>(arg);
          break;
        case Kind::Boolean:
          slot.b = std::get<bool>(arg) ? 1 : 0;
          break;
        case Kind::Ptr:
          if (const Ptr* p = std::get_if<Ptr>(&arg)) {
            slot.p = p->address;
          } else {
            const ObjectRef& block = std::get<ObjectRef>(arg);
            slot.p = block ? memoryBlockBytes(block.get()).data() : nullptr;
          }
          break;
        case Kind::String:
          // Lent without an extra reference; args holds the string for the length of the call.
          slot.p = std::get<StringRef>(arg).get();
          break;
        case Kind::Object:
          slot.p = std::get<ObjectRef>(arg).get();
          break;
      }
    }
    // With self present, parameter i lands in position i + 1, in line with the cif that starts
    // with a pointer.
    values[used++] = &slot;
  }

  if (!(self ? plan.preparedWithSelf : plan.preparedWithoutSelf))
    throw HostError("libffi cannot describe a call of " + calls::Format(declaration));
  ffi_cif* cif = self ? &plan.withSelf : &plan.withoutSelf;
  const Kind resultKind = plan.resultKind;
  // libffi widens results narrower than a register to a whole ffi_arg.
  union {
    ffi_arg word;
    double d;
    float f;
    int64_t i;
    void* p;
  } result{};
  {
    // The scope ends right after the call, so that the step covers the plug-in's code and not the
    // handling of the result.
    crash::StepScope step(crash::Step::Call, reinterpret_cast<const void*>(function));
    ffi_call(cif, function, &result, values);
  }

  if (declaration.returnType.empty()) return Nothing{};
  switch (resultKind) {
    case Kind::Double:
      return result.d;
    case Kind::Single:
      return static_cast<double>(result.f);
    case Kind::Integer:
      return result.i;
    case Kind::Boolean:
      // The narrowing cast takes the low byte of the widened word in either byte order.
      return static_cast<uint8_t>(result.word) != 0;
    case Kind::Ptr:
      return Ptr{result.p};
    case Kind::String:
      // The function hands over a reference with its result, and adopt takes it without adding
      // another. Null becomes an empty string reference.
      return result.p ? StringRef::adopt(static_cast<REALstring>(result.p)) : StringRef{};
    case Kind::Object:
      break;
  }
  return result.p ? ObjectRef::adopt(static_cast<REALobject>(result.p)) : ObjectRef{};
}

// The class name is read from the object's record, not copied: nothing the
// call does before it reaches the plug-in can end the object.
Value Host::call(REALobject self, std::string_view declOrName, std::vector<Value> args) {
  if (!self)
    throw HostError("cannot call " + std::string(declOrName) + " on Nil without its class: use callMethod");
  // Starting from the object's own class lets a subclass's override win.
  return callMethod(impl_->mustFind(self).className, self, declOrName, std::move(args));
}

// The search starts at cls, so naming a superclass reaches its record even where the object's own
// class overrides it. self may be Nil; a non-Nil object must be an instance of cls.
Value Host::callMethod(std::string_view cls, REALobject self, std::string_view declOrName,
                       std::vector<Value> args) {
  CheckInstance(*this, cls, self);
  Scratch scratch;
  return Dispatch(*this, InstanceMethods(*this, cls, scratch.memory()), &self, declOrName, std::move(args),
                  scratch.memory());
}

Value Host::callShared(std::string_view cls, std::string_view declOrName, std::vector<Value> args) {
  Scratch scratch;
  Methods methods{"shared ", cls, std::pmr::vector<MethodTable>(scratch.memory())};
  // Shared methods of superclasses are searched too, after those of the class itself.
  for (const REALclassDefinition* definition : ClassChain(*this, cls, scratch.memory()))
    methods.tables.push_back({definition->sharedMethods, definition->sharedMethodCount});
  return Dispatch(*this, methods, nullptr, declOrName, std::move(args), scratch.memory());
}

Value Host::callGlobal(std::string_view declOrName, std::vector<Value> args) {
  Scratch scratch;
  Methods methods{"global", {}, std::pmr::vector<MethodTable>(scratch.memory())};
  // Each global method becomes a table of one record. As these come before the modules, a global
  // method hides a module's method with the same signature.
  for (const REALmethodDefinition* method : globalMethods()) methods.tables.push_back({method, 1});
  for (const REALmoduleDefinition* module : modules())
    methods.tables.push_back({module->methods, module->methodCount});
  return Dispatch(*this, methods, nullptr, declOrName, std::move(args), scratch.memory());
}

ObjectRef Host::construct(std::string_view className, std::vector<Value> args) {
  // The constructor is chosen before the instance exists, so that arguments
  // that fit no constructor cost no instance.
  std::optional<Candidate> constructor;
  if (findClass(className)) {
    Scratch scratch;
    const Methods methods = InstanceMethods(*this, className, scratch.memory());
    Collected constructors(scratch.memory());
    constructors.candidates = Collect(methods, "Constructor", constructors.malformed, scratch.memory());
    // With arguments a constructor must be found, so a mismatch throws. Without any, the class may
    // have no constructor or none callable that way, and the instance is then made without calling
    // one.
    bool needed = !args.empty();
    for (const Candidate& c : constructors.candidates)
      needed = needed || Conversions(*this, *c.declaration, args) != kNoFit;
    // Passes on the lists already collected, so the tables are not searched twice. The chosen
    // Candidate is copied out and stays usable after the Scratch ends.
    if (needed) constructor = Resolve(*this, methods, "Constructor", args, scratch.memory(), &constructors);
  } else if (!args.empty()) {
    throw HostError("no class named " + std::string(className) +
                    " is registered to take constructor arguments");
  }

  ObjectRef object = newInstance(className);
  if (!object || !constructor) return object;
  if (!constructor->record->function)
    throw HostError(std::string(className) + " \"" + constructor->record->declaration + "\" has no function");
  // A borrowed pointer: object keeps the reference during the call and releases the instance if
  // the constructor throws.
  REALobject self = object.get();
  invoke(constructor->record->function, *constructor->declaration, &self, std::move(args));
  return object;
}

Value Host::getProperty(REALobject self, std::string_view name) {
  if (!self)
    throw HostError("cannot read " + std::string(name) + " of Nil without its class: use getPropertyOf");
  return getPropertyOf(impl_->mustFind(self).className, self, name);
}

void Host::setProperty(REALobject self, std::string_view name, Value value) {
  if (!self)
    throw HostError("cannot set " + std::string(name) + " of Nil without its class: use setPropertyOf");
  setPropertyOf(impl_->mustFind(self).className, self, name, std::move(value));
}

Value Host::getPropertyOf(std::string_view cls, REALobject self, std::string_view name) {
  CheckInstance(*this, cls, self);
  const REALproperty& property = ClassProperty(*this, cls, name);
  const PropertyName what{cls, property.name};
  const Host::Impl::PropertyCalls& calls = impl_->propertyCalls(property, PropertyType(property, what));
  if (!property.getter) throw HostError(what.text() + " is write-only");
  // kREALDirectAccess is a marker in the getter's place, not a function, so it must be caught
  // before invoke.
  if (property.getter == kREALDirectAccess)
    return ReadField(FieldAddress(*this, self, property, what), KindOf(calls.type), what);
  // The record's own parameter goes along, which lets one getter serve several properties.
  return invoke(property.getter, calls.getter, &self, {Value{property.param}});
}

void Host::setPropertyOf(std::string_view cls, REALobject self, std::string_view name, Value value) {
  CheckInstance(*this, cls, self);
  const REALproperty& property = ClassProperty(*this, cls, name);
  const PropertyName what{cls, property.name};
  const Host::Impl::PropertyCalls& calls = impl_->propertyCalls(property, PropertyType(property, what));
  // The setter's last parameter is the value, with the property's type; the check and the field
  // write both work from it.
  const Parameter& as = calls.setter.parameters.back();
  if (!property.setter) throw HostError(what.text() + " is read-only");
  // Comes before both ways of setting, so a value of the wrong type changes nothing.
  CheckFits(*this, as, value, what);
  if (property.setter == kREALDirectAccess)
    return WriteField(*this, FieldAddress(*this, self, property, what), as, value, what);
  invoke(property.setter, calls.setter, &self, {Value{property.param}, std::move(value)});
}

Value Host::getModuleProperty(std::string_view module, std::string_view name) {
  const REALproperty& property = ModuleProperty(*this, module, name);
  const PropertyName what{module, property.name};
  const std::string type = PropertyType(property, what);
  if (!property.getter) throw HostError(what.text() + " is write-only");
  if (property.getter == kREALDirectAccess)
    throw HostError(what.text() + ": a module property has no instance to read");
  // A module's getter takes neither an instance nor the record's parameter. The declaration is
  // made anew on each read, so its libffi plan is as well.
  return invoke(property.getter, Declaration{property.name, {}, type}, nullptr, {});
}

void Host::setModuleProperty(std::string_view module, std::string_view name, Value value) {
  const REALproperty& property = ModuleProperty(*this, module, name);
  const PropertyName what{module, property.name};
  // Serves both the check of the value and the setter's declaration, so the two agree on the type.
  const Parameter as{"value", PropertyType(property, what), false, std::nullopt};
  if (!property.setter) throw HostError(what.text() + " is read-only");
  if (property.setter == kREALDirectAccess)
    throw HostError(what.text() + ": a module property has no instance to write");
  CheckFits(*this, as, value, what);
  // The setter receives the value as its sole argument, with no instance and no record parameter
  // before it.
  invoke(property.setter, Declaration{property.name, {as}, ""}, nullptr, {std::move(value)});
}

}  // namespace xhost
