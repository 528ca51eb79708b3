/*
 * Turns the host's registration tables into a flat list of callable functions, calls each one with
 * chosen operands, and writes the outcome down as text. Class, global and module tables become
 * Function records carrying a label, a procedure and a declaration. CallFunction builds operands
 * from the declaration and a nil mask, invokes the procedure through the host, then reads the
 * result, the by-reference variables and the pending exception. RecordReference stores those
 * outcomes by label and mask, so a later run finds its counterpart only if labels and mask bits
 * are formed the same way in both.
 */
#include "registered_calls.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

namespace sweep {

namespace {

// The casts matter: std::tolower is undefined for negative values, which a plain char above 0x7F
// can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

enum class Kind { Double, Integer, Boolean, Ptr, String, Object };

// A type name that matches none of the scalars counts as a class name, so a new scalar type must
// be added here or CallFunction will try to create an instance of it.
Kind KindOf(std::string_view type) {
  if (EqualsNoCase(type, "double") || EqualsNoCase(type, "single")) return Kind::Double;
  if (EqualsNoCase(type, "integer")) return Kind::Integer;
  if (EqualsNoCase(type, "boolean")) return Kind::Boolean;
  if (EqualsNoCase(type, "ptr")) return Kind::Ptr;
  if (EqualsNoCase(type, "string")) return Kind::String;
  return Kind::Object;
}

// Decides which parameters own a mask bit. Bits are numbered by counting the parameters that pass
// this test, in declaration order, so the mask builders and CallFunction must all use it. A ByRef
// parameter passes whatever its type.
bool Nillable(const xhost::Parameter& p) {
  const Kind kind = KindOf(p.type);
  return p.byRef || kind == Kind::Object || kind == Kind::Ptr;
}

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// A null table adds nothing, and entries without a declaration or a function are skipped. The
// declaration text goes into the label, which keeps overloads of one name apart in a Reference.
void AddMethods(std::vector<Function>& into, Role role, const std::string& owner,
                const REALmethodDefinition* table, uint64_t count) {
  for (uint64_t i = 0; table && i < count; ++i) {
    const REALmethodDefinition& m = table[i];
    if (!m.declaration || !m.function) continue;
    into.push_back({role, owner, (owner.empty() ? "global" : owner) + "." + m.declaration, m.function,
                    xhost::ParseDeclaration(m.declaration)});
  }
}

// Builds the call shape of accessors, which have no declaration text to parse. A class accessor
// takes the property's integer parameter first, and a setter's value follows it; a module accessor
// has no such parameter. Accessors marked kREALDirectAccess are skipped because there is no
// procedure to call.
void AddProperties(std::vector<Function>& into, bool module, const std::string& owner,
                   const REALproperty* table, uint64_t count) {
  for (uint64_t i = 0; table && i < count; ++i) {
    const REALproperty& p = table[i];
    if (!p.name || !p.type) continue;
    const std::string name = owner + "." + p.name;
    const xhost::Parameter param{"param", "integer", false, std::nullopt};
    const xhost::Parameter value{"value", p.type, false, std::nullopt};
    if (p.getter && p.getter != kREALDirectAccess) {
      xhost::Declaration getter{p.name, module ? std::vector<xhost::Parameter>{} : std::vector{param},
                                p.type};
      into.push_back(
          {module ? Role::ModuleGetter : Role::Getter, owner, "get " + name, p.getter, getter, p.param});
    }
    if (p.setter && p.setter != kREALDirectAccess) {
      xhost::Declaration setter{p.name, module ? std::vector{value} : std::vector{param, value}, ""};
      into.push_back(
          {module ? Role::ModuleSetter : Role::Setter, owner, "set " + name, p.setter, setter, p.param});
    }
  }
}

// Typical instance data, so that a result made from it is told apart from
// one made from the neutral value.
struct Typical {
  const char* className;
  std::array<double, 6> fields;
  // How many of the fields are real; the rest of the array is zero fill and is not copied.
  size_t count;
};
constexpr Typical kTypical[] = {
    {"CGPointVOK", {2, 3}, 2},
    {"CGSizeVOK", {4, 5}, 2},
    {"CGRectVOK", {1, 2, 3, 4}, 4},
    {"CGAffineTransformVOK", {2, 0.5, -0.5, 2, 10, 20}, 6},
};
constexpr double kDoubles[] = {1.5, 2.0, 0.5, 4.0, 3.0, -1.0};
// What a Ptr argument points to: room for the largest value.
constexpr std::array<double, 6> kPtrData = {7, 8, 9, 10, 11, 12};

// Returns null when the host refuses the instance, which callers must handle. The class name is
// matched exactly, and a class outside kTypical keeps the data it was created with.
xhost::ObjectRef NewTypical(xhost::Host& host, const std::string& className) {
  xhost::ObjectRef object = host.newInstance(className);
  if (!object) return object;
  for (const Typical& t : kTypical) {
    if (className == t.className)
      std::memcpy(host.instanceData(object.get()), t.fields.data(), t.count * sizeof(double));
  }
  return object;
}

// Equal text has to mean an equal outcome. Doubles are therefore printed in hexadecimal form,
// which loses no digits, and a pointer shows only whether it is nil, since its address may differ
// between runs.
std::string DescribeValue(const xhost::Host& host, const xhost::Value& value) {
  struct Visitor {
    const xhost::Host& host;
    std::string operator()(const xhost::Nothing&) const { return "nothing"; }
    std::string operator()(double d) const {
      char text[64];
      std::snprintf(text, sizeof text, "double %a", d);
      return text;
    }
    std::string operator()(int64_t i) const { return "integer " + std::to_string(i); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const xhost::Ptr& p) const { return p.address ? "ptr" : "nil ptr"; }
    std::string operator()(const xhost::ObjectRef& o) const { return DescribeObject(host, o.get()); }
    std::string operator()(const xhost::StringRef& s) const {
      if (!s) return kNil;
      char label[16];
      std::snprintf(label, sizeof label, "0x%X", s.encoding());
      return std::string("string ") + label + " \"" + s.bytes() + "\"";
    }
    std::string operator()(const xhost::ByRef&) const { return "byref"; }
  };
  return std::visit(Visitor{host}, value);
}

}  // namespace

void AddClass(std::vector<Function>& into, const REALclassDefinition& record) {
  const std::string owner = record.name ? record.name : "";
  AddMethods(into, Role::Method, owner, record.methods, record.methodCount);
  AddMethods(into, Role::Shared, owner, record.sharedMethods, record.sharedMethodCount);
  // No class of the plug-in has shared properties; only the module has one.
  AddProperties(into, false, owner, record.properties, record.propertyCount);
}

std::vector<Function> RegisteredFunctions(const xhost::Host& host) {
  std::vector<Function> functions;
  for (const REALclassDefinition* record : host.classes()) AddClass(functions, *record);
  // A global method is registered singly, so it is passed as a table of one.
  for (const REALmethodDefinition* method : host.globalMethods())
    AddMethods(functions, Role::Global, "", method, 1);
  for (const REALmoduleDefinition* module : host.modules()) {
    const std::string owner = module->name ? module->name : "";
    AddMethods(functions, Role::Global, owner, module->methods, module->methodCount);
    AddProperties(functions, true, owner, module->properties, module->propertyCount);
  }
  return functions;
}

bool HasInstance(const Function& f) {
  return f.role == Role::Method || f.role == Role::Getter || f.role == Role::Setter;
}

size_t NillableParameters(const Function& f) {
  size_t count = 0;
  for (const xhost::Parameter& p : f.declaration.parameters) count += Nillable(p) ? 1 : 0;
  return count;
}

// With two nillable parameters, (1 << 2) - 1 is 3, shifted to 6: bits 1 and 2, leaving the
// instance bit clear. With none the mask is 0.
NilMask AllArgumentsNil(const Function& f) { return ((NilMask{1} << NillableParameters(f)) - 1) << 1; }

NilMask ObjectArgumentsNil(const Function& f) {
  NilMask mask = 0;
  size_t nillable = 0;
  for (const xhost::Parameter& p : f.declaration.parameters) {
    if (!Nillable(p)) continue;
    // A Ptr passed by value is left out of the mask but still counted below, so later parameters
    // keep their bit. For an object, a Ptr and an object the result is binary 1010.
    if (KindOf(p.type) != Kind::Ptr || p.byRef) mask |= NilMask{1} << (1 + nillable);
    ++nillable;
  }
  return mask;
}

std::vector<NilMask> SweepMasks(const Function& f, bool registered) {
  const NilMask instance = HasInstance(f) ? kInstanceNil : 0;
  std::vector<NilMask> masks;
  auto add = [&masks](NilMask m) {
    // Masks often coincide: a shared method without nillable parameters gets 0 three times and is
    // called once.
    if (std::find(masks.begin(), masks.end(), m) == masks.end()) masks.push_back(m);
  };
  if (registered) {
    add(0);
    add(AllArgumentsNil(f));
    add(instance);
  } else {
    add(instance | ObjectArgumentsNil(f));
    add(instance | AllArgumentsNil(f));
  }
  return masks;
}

// The count doubles with each nillable parameter. Two of them give masks 0 to 7 for a method, but
// only 0, 2, 4 and 6 for a function without an instance.
std::vector<NilMask> AllMasks(const Function& f) {
  const NilMask end = NilMask{1} << (NillableParameters(f) + 1);
  std::vector<NilMask> masks;
  for (NilMask m = 0; m < end; ++m)
    if (HasInstance(f) || (m & kInstanceNil) == 0) masks.push_back(m);
  return masks;
}

std::string DescribeObject(const xhost::Host& host, REALobject object) {
  if (!object) return kNil;
  const std::string cls = host.className(object);
  if (cls == "MemoryBlock") {
    const std::span<uint8_t> bytes = host.memoryBlockBytes(object);
    return "MemoryBlock " + std::to_string(bytes.size()) + " " + Hex(bytes);
  }
  const REALclassDefinition* record = host.findClass(cls);
  // For a class the host has no record of, the size is 0, so only the name is described and no
  // data is read.
  const size_t size = record ? static_cast<size_t>(record->dataSize) : 0;
  return cls + " " + Hex({static_cast<const uint8_t*>(host.instanceData(object)), size});
}

std::string Describe(const Outcome& o) {
  std::string text = o.result;
  for (const std::string& r : o.byRefs) text += "; byref " + r;
  if (!o.exception) return text + "; no exception";
  const Raised& e = *o.exception;
  return text + "; raised " + e.className + " with " + (e.message ? "\"" + *e.message + "\"" : "no message") +
         " and " + (e.errorNumber ? "ErrorNumber " + std::to_string(*e.errorNumber) : "no ErrorNumber");
}

Call CallFunction(xhost::Host& host, const Function& f, NilMask wanted) {
  Call call;
  xhost::ObjectRef self;
  if (HasInstance(f)) {
    if (!(wanted & kInstanceNil)) self = NewTypical(host, f.owner);
    // Tests the object rather than the request, so a refused creation is recorded as nil too.
    if (!self) call.nil |= kInstanceNil;
  }
  // Kept apart from the arguments: a ByRef points into this, so it must not move.
  std::vector<xhost::ObjectRef> variables;
  // Reserving one slot per parameter rules out a reallocation, which would leave earlier ByRef
  // addresses dangling.
  variables.reserve(f.declaration.parameters.size());
  std::vector<xhost::Value> args;
  size_t nillable = 0, doubles = 0;
  for (const xhost::Parameter& p : f.declaration.parameters) {
    // The bit is 0 for a parameter that cannot be nil, and the counter advances only for those
    // that can.
    const NilMask bit = Nillable(p) ? NilMask{1} << (1 + nillable++) : 0;
    const Kind kind = KindOf(p.type);
    if (p.byRef || kind == Kind::Object) {
      xhost::ObjectRef object;
      if (!(wanted & bit)) object = NewTypical(host, p.type);
      if (!object) call.nil |= bit;
      if (p.byRef) {
        variables.push_back(std::move(object));
        args.emplace_back(xhost::ByRef{&variables.back()});
      } else {
        args.emplace_back(std::move(object));
      }
      continue;
    }
    switch (kind) {
      case Kind::Double:
        // Successive doubles differ, 1.5 then 2.0, so swapped arguments can show in the result; a
        // seventh would start again at 1.5.
        args.emplace_back(kDoubles[doubles++ % std::size(kDoubles)]);
        break;
      case Kind::Integer:
        // A property's parameter, or the one integer argument there is: an edge.
        args.emplace_back(f.role == Role::Getter || f.role == Role::Setter ? f.param : int64_t{1});
        break;
      case Kind::Boolean:
        args.emplace_back(false);
        break;
      case Kind::Ptr:
        if (wanted & bit) call.nil |= bit;
        // The array is constexpr, so the called function may only read through this pointer.
        args.emplace_back(xhost::Ptr{(wanted & bit) ? nullptr : const_cast<double*>(kPtrData.data())});
        break;
      case Kind::String:
        // An empty reference is passed whatever the mask says, and no nil bit records it, because
        // strings are not nillable.
        args.emplace_back(xhost::StringRef{});
        break;
      // Objects were handled before the switch; the case only completes the enumeration.
      case Kind::Object:
        break;
    }
  }

  REALobject handle = self.get();
  // These handles must be noted before the call, which may replace what the variables hold.
  for (const xhost::ObjectRef& variable : variables) call.byRefsBefore.push_back(variable.get());
  // Read after the operands are made, so their requests stay out of Call::requests. If two
  // operands brought the count to 12 and the call raises it to 13, requestsBefore is 12 and
  // requests is 1.
  call.requestsBefore = host.newInstanceRequests();
  const xhost::Value result =
      host.invoke(f.proc, f.declaration, HasInstance(f) ? &handle : nullptr, std::move(args));
  call.requests = host.newInstanceRequests() - call.requestsBefore;
  call.outcome.result = DescribeValue(host, result);
  // Read from the variables themselves, because args was moved into the call.
  for (const xhost::ObjectRef& variable : variables)
    call.outcome.byRefs.push_back(DescribeObject(host, variable.get()));
  if (const xhost::ObjectRef exception = host.takeException()) {
    const xhost::ExceptionInfo info = host.exceptionInfo(exception.get());
    call.outcome.exception =
        Raised{info.className, info.message,
               info.errorNumberSet ? std::optional<int64_t>(info.errorNumber) : std::nullopt};
    // A bare handle: the reference that held it ends with this block.
    call.exceptionHandle = exception.get();
  }
  return call;
}

Reference RecordReference(xhost::Host& host) {
  Reference reference;
  for (const Function& f : RegisteredFunctions(host))
    for (NilMask mask : AllMasks(f)) {
      const Call call = CallFunction(host, f, mask);
      // Assignment means that a second function with the same label would replace the first one's
      // outcome.
      reference[{f.label, mask}] = {call.outcome, call.requests};
    }
  return reference;
}

}  // namespace sweep
