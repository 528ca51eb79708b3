// The static types of the script language: Xojo's scalar types (with the
// sized integers and Single), arrays, Nil, and the classes the plug-in and
// the host know.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plughost {

// Color and Currency are values of their own: a Color AA RR GG BB (AA the
// transparency), a Currency a count of ten-thousandths.
// A Variant (or Auto) holds a value of any type, read at run time.
enum class TypeKind : uint8_t { Void, Nil, Integer, Double, Boolean, String, Ptr, Object, Array, Color, Currency, Variant };

// A class's name, kept once for the whole process however many types and
// nodes name it: a script's tree holds a type in every node.
class ClassName {
 public:
  ClassName() = default;  // empty
  ClassName(std::string_view name);
  ClassName(const std::string& name) : ClassName(std::string_view(name)) {}
  ClassName(const char* name) : ClassName(std::string_view(name)) {}

  const std::string& str() const { return name_ ? *name_ : None(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return !name_; }
  const char* c_str() const { return str().c_str(); }
  friend std::string operator+(const std::string& a, const ClassName& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const ClassName& b) { return a + b.str(); }
  friend std::string operator+(const ClassName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const ClassName& a, const char* b) { return a.str() + b; }
  friend bool operator==(const ClassName& a, const ClassName& b) { return a.name_ == b.name_; }

 private:
  static const std::string& None();
  const std::string* name_ = nullptr;  // nullptr: empty
};

struct Type {
  TypeKind kind = TypeKind::Void;
  // Integers: the width in bits (64 for Integer) and whether unsigned.
  // Doubles: single marks a Single, which keeps a float's precision.
  uint8_t bits = 64;
  bool isUnsigned = false;
  bool single = false;
  ClassName cls;  // for objects: the class as registered, or "Object"
  const Type* element = nullptr;  // arrays: the type of an element, kept once for the process

  static Type Of(TypeKind kind) { return Type{kind, 64, false, false, {}, {}}; }
  static Type Class(std::string_view name) { return Type{TypeKind::Object, 64, false, false, ClassName(name), {}}; }
  static Type Sized(int bits, bool isUnsigned) {
    return Type{TypeKind::Integer, static_cast<uint8_t>(bits), isUnsigned, false, {}, {}};
  }
  static Type ArrayOf(const Type& element);

  bool is(TypeKind k) const { return kind == k; }
  bool numeric() const { return kind == TypeKind::Integer || kind == TypeKind::Double; }
  bool object() const { return kind == TypeKind::Object; }
  std::string name() const;
  bool same(const Type& other) const;  // the same type, element types included
};

// A type as a declaration spells it; anything that is not a scalar type name
// is a class. Matches how the host passes values.
Type TypeFromDeclaration(const std::string& text);
// A scalar type by its Xojo name (Integer, Int32, UInt8, Byte, Single, ...);
// Void when the name is not one.
Type ScalarType(const std::string& text);
// The name of a Xojo value type that calls by declaration cannot pass
// (Color, Currency, Variant, the sized integers), or empty.
std::string UnpassableType(const std::string& text);

}  // namespace plughost
