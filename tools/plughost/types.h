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
// nodes name it: a script's tree holds a type in every node, so the name is
// a number into the process's table of names, half a pointer's size.
class ClassName {
 public:
  ClassName() = default;  // empty
  ClassName(std::string_view name);
  ClassName(const std::string& name) : ClassName(std::string_view(name)) {}
  ClassName(const char* name) : ClassName(std::string_view(name)) {}

  const std::string& str() const;
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return id_ == 0; }
  const char* c_str() const { return str().c_str(); }
  friend std::string operator+(const std::string& a, const ClassName& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const ClassName& b) { return a + b.str(); }
  friend std::string operator+(const ClassName& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const ClassName& a, const char* b) { return a.str() + b; }
  friend bool operator==(const ClassName& a, const ClassName& b) { return a.id_ == b.id_; }

 private:
  uint32_t id_ = 0;  // 0: empty
};

struct Type;

// An array type's element type, kept once for the process the same way and
// named by its number; reads like a pointer to it.
class ElementType {
 public:
  ElementType() = default;
  ElementType(std::nullptr_t) {}
  explicit ElementType(uint32_t id) : id_(id) {}

  const Type& operator*() const;
  const Type* operator->() const { return &**this; }
  operator const Type*() const { return id_ ? &**this : nullptr; }
  explicit operator bool() const { return id_ != 0; }
  friend bool operator==(ElementType a, ElementType b) { return a.id_ == b.id_; }

 private:
  uint32_t id_ = 0;  // 0: none
};

struct Type {
  TypeKind kind = TypeKind::Void;
  // Integers: the width in bits (64 for Integer) and whether unsigned.
  // Doubles: single marks a Single, which keeps a float's precision.
  uint8_t bits = 64;
  bool isUnsigned = false;
  bool single = false;
  ClassName cls;        // for objects: the class as registered, or "Object"
  ElementType element;  // arrays: the type of an element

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
