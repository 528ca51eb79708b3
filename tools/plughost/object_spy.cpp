/*
 * Calls a script object's methods and reads or writes its stored properties by name while the
 * program runs. SpyCall tries the given arguments on each method of the name, with Fit using Takes
 * for each value, and runs one only when exactly one fits. SpyGet and SpySet reach a property
 * through Found, which raises when Property finds nothing; SpyHas asks Property itself and answers
 * False instead. All of them take their target through SpiedOn.
 */
#include "object_spy.h"

#include <string>

#include "class_table.h"
#include "text.h"

namespace plughost {

namespace {

using Call = BuiltinCall;

// The reference points into the call's own arguments. The last line relies on Raise leaving by an
// exception, since target may be null before it.
const ScriptRef& SpiedOn(Call& c) {
  const ScriptRef* target = std::get_if<ScriptRef>(&c.args[0]);
  if (!target || !*target) c.Raise("UnsupportedOperationException", "plughost spies on script objects");
  return *target;
}

// Whether a parameter of the type takes the value, as XojoUnit's ObjectSpy
// matches: a Variant anything, a number any number, a class Nil or an
// object of it, an array any array, the rest their own kind.
bool Takes(const Type& type, const Value& value) {
  switch (type.kind) {
    case TypeKind::Variant:
      return true;
    // Either number kind fits either parameter, so overloads that differ only in Integer and
    // Double both match 2 and SpyCall finds the call ambiguous.
    case TypeKind::Integer:
    case TypeKind::Double:
      return std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value);
    case TypeKind::String:
      return std::holds_alternative<Str>(value);
    case TypeKind::Boolean:
      return std::holds_alternative<bool>(value);
    case TypeKind::Color:
      return std::holds_alternative<ColorValue>(value);
    case TypeKind::Currency:
      return std::holds_alternative<CurrencyValue>(value);
    case TypeKind::Array:
      return std::holds_alternative<ArrayRef>(value);
    case TypeKind::Object:  // the class is checked where the value is converted
      return std::holds_alternative<ScriptRef>(value) || std::holds_alternative<xhost::ObjectRef>(value) ||
             std::holds_alternative<DictionaryRef>(value);
    default:
      return false;
  }
}

// The arguments in the method's parameters, or false when they do not fit.
bool Fit(Call& c, const Function& method, const std::vector<Value>& given, std::vector<Value>& out) {
  // SpyCall passes the same vector for every candidate, so what an earlier one left must go; after
  // false it may hold part of a list.
  out.clear();
  const size_t count = method.params.size();
  // With three parameters, the last a ParamArray, fixed is 2: two arguments give an empty array,
  // five an array of three. Without a ParamArray the counts must be equal.
  const bool rest = count > 0 && method.params.back().paramArray;
  const size_t fixed = rest ? count - 1 : count;
  if (given.size() < fixed || (!rest && given.size() > count)) return false;
  for (size_t i = 0; i < fixed; ++i) {
    if (!Takes(method.params[i].type, given[i])) return false;
    out.push_back(method.params[i].type.is(TypeKind::Variant) ? given[i] : c.Convert(given[i], method.params[i].type));
  }
  if (!rest) return true;
  // The rest as the array, or an array given in its place.
  if (given.size() == count && std::holds_alternative<ArrayRef>(given.back())) {
    out.push_back(given.back());
    return true;
  }
  auto items = ArrayRef::Make();
  const Type& element = *method.params.back().type.element;
  for (size_t i = fixed; i < given.size(); ++i) {
    if (!Takes(element, given[i])) return false;
    items->items.push_back(element.is(TypeKind::Variant) ? given[i] : c.Convert(given[i], element));
  }
  out.push_back(std::move(items));
  return true;
}

// A stored property by name: the object's field, or its class's shared one.
struct Stored {
  Value* value = nullptr;
  const PropertyDecl* decl = nullptr;
};
// The object's own fields come first, then shared properties from its class upwards, so the
// nearest class wins. Computed shared properties are passed over. The pointer leads to the live
// value, which is how SpySet stores through it.
Stored Property(Call& c, const ScriptRef& target, std::string_view name) {
  if (const FieldSlot* field = target->cls->Field(name))
    return {&target->fields[static_cast<size_t>(field->slot)], field->decl};
  for (const ClassRecord* cls = target->cls; cls; cls = cls->super)
    for (const PropertyDecl& property : cls->decl->properties)
      if (property.shared && !property.computed() && EqualsNoCase(property.name.str(), name))
        return {&c.SharedProperty(property), &property};
  return {};
}

Stored Found(Call& c) {
  const Stored stored = Property(c, SpiedOn(c), c.text(1));
  if (!stored.value) c.Raise("InvalidArgumentException", "Could not locate a property named " + std::string(c.text(1)));
  return stored;
}

}  // namespace

Value SpyCall(Call& c) {
  const ScriptRef& target = SpiedOn(c);
  const std::string name(c.text(1));
  const bool wantsValue = c.boolean(2);
  std::vector<Value> given;
  // A Nil array leaves given empty, which is a call without arguments.
  if (const ArrayRef& array = std::get<ArrayRef>(c.args[3]); array.get()) given = array->items;
  const MethodEntry* chosen = nullptr;
  std::vector<Value> arguments, fitted;
  bool named = false;
  // The loop goes on after a match, because a second one must raise. That is also why fitted is
  // copied: the next Fit clears it.
  for (const MethodEntry* entry : target->cls->Methods(name)) {
    named = true;
    if (entry->method->returns != wantsValue || !Fit(c, *entry->method, given, fitted)) continue;
    if (chosen) c.Raise("InvalidArgumentException", "More than one method named " + name + " matches these parameters");
    chosen = entry;
    arguments = fitted;
  }
  if (!chosen)
    c.Raise("InvalidArgumentException", named ? "Could not locate a method named " + name + " that matches these parameters"
                                              : "Could not locate a method named " + name);
  // A shared method runs without the target, which only served to find it.
  if (chosen->method->shared) return c.InvokeShared(*chosen->method, std::move(arguments));
  return c.Invoke(target, *chosen->method, std::move(arguments));
}

Value SpyHas(Call& c) { return Property(c, SpiedOn(c), c.text(1)).value != nullptr; }

Value SpyGet(Call& c) { return *Found(c).value; }

Value SpySet(Call& c) {
  // The declaration comes along with the value because its type decides the conversion; a Variant
  // property takes the value as it is.
  const Stored stored = Found(c);
  *stored.value = stored.decl->type.is(TypeKind::Variant) ? c.args[2] : c.Convert(c.args[2], stored.decl->type);
  return std::monostate{};
}

}  // namespace plughost
