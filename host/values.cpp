/*
 * Reads a Value as one expected alternative and turns a Value of any kind into text for messages.
 * The As functions test with std::get_if and, on a mismatch, hand the value to WrongAlternative,
 * which builds its HostError from AlternativeName and Describe. Describe visits the variant and
 * sends object references, also those behind a ByRef, to DescribeObject, which asks the current
 * host for the class name.
 */
#include <charconv>
#include <cmath>

#include "calls_internal.h"
#include "host_internal.h"

namespace xhost {

namespace {

// The table is indexed by the variant's index, so its order must follow the order of the
// alternatives in Value.
const char* AlternativeName(const Value& value) {
  static constexpr const char* names[] = {"Nothing", "Double", "Integer", "Boolean",
                                          "Ptr",     "Object", "String",  "ByRef"};
  return names[value.index()];
}

[[noreturn]] void WrongAlternative(const Value& value, const char* wanted) {
  throw HostError(std::string("expected ") + wanted + ", got " + AlternativeName(value) + " " +
                  Describe(value));
}

// A HostError from the class lookup is caught here, so that describing an object for one error
// cannot replace that error with another. Without a current host the text stays "object".
std::string DescribeObject(REALobject object) {
  if (!object) return "Nil";
  std::string name = "object";
  if (Host* host = Host::current()) {
    try {
      name = host->className(object);
    } catch (const HostError&) {
      name = "unknown object";
    }
  }
  return "<" + name + " " + detail::Hex(reinterpret_cast<uintptr_t>(object)) + ">";
}

}  // namespace

// The one reader that converts: an Integer is accepted and widened. Beyond 2^53 it may round:
// 9007199254740993 becomes 9007199254740992.
double AsDouble(const Value& value) {
  if (auto d = std::get_if<double>(&value)) return *d;
  if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  WrongAlternative(value, "Double");
}

// No conversion from Double, even for a whole number: 3.0 throws "expected Integer, got Double
// 3.0".
int64_t AsInteger(const Value& value) {
  if (auto i = std::get_if<int64_t>(&value)) return *i;
  WrongAlternative(value, "Integer");
}

bool AsBool(const Value& value) {
  if (auto b = std::get_if<bool>(&value)) return *b;
  WrongAlternative(value, "Boolean");
}

// The reference points into the given Value, so it is good only as long as that Value lives and
// keeps this alternative.
const ObjectRef& AsObject(const Value& value) {
  if (auto o = std::get_if<ObjectRef>(&value)) return *o;
  WrongAlternative(value, "Object");
}

const StringRef& AsString(const Value& value) {
  if (auto s = std::get_if<StringRef>(&value)) return *s;
  WrongAlternative(value, "String");
}

std::string Describe(const Value& value) {
  struct Visitor {
    std::string operator()(const Nothing&) const { return "Nothing"; }
    std::string operator()(double d) const {
      char buffer[32];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
      (void)ec;
      // std::to_chars writes no terminating zero, so the string is built from the end pointer. The
      // shortest form of a double takes at most 24 characters and fits the buffer.
      std::string text(buffer, end);
      // A double that prints like an integer keeps a ".0", so that a message
      // about a Double argument given to an Integer parameter reads right.
      if (std::isfinite(d) && text.find_first_of(".e") == std::string::npos) text += ".0";
      return text;
    }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(const Ptr& p) const {
      return "Ptr(" + detail::Hex(reinterpret_cast<uintptr_t>(p.address)) + ")";
    }
    std::string operator()(const ObjectRef& o) const { return DescribeObject(o.get()); }
    std::string operator()(const StringRef& s) const { return s ? detail::Quote(s.bytes()) : "Nil string"; }
    std::string operator()(const ByRef& r) const {
      return "ByRef " + (r.variable ? DescribeObject(r.variable->get()) : std::string("(no variable)"));
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace xhost
