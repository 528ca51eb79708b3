// The static types of the script language: Xojo's scalar types (with the
// sized integers and Single), arrays, Nil, and the classes the plug-in and
// the host know.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plughost {

enum class TypeKind : uint8_t { Void, Nil, Integer, Double, Boolean, String, Ptr, Object, Array };

struct Type {
  TypeKind kind = TypeKind::Void;
  // Integers: the width in bits (64 for Integer) and whether unsigned.
  // Doubles: single marks a Single, which keeps a float's precision.
  uint8_t bits = 64;
  bool isUnsigned = false;
  bool single = false;
  std::string cls;  // for objects: the class as registered, or "Object"
  std::shared_ptr<const Type> element;  // arrays: the type of an element

  static Type Of(TypeKind kind) { return Type{kind, 64, false, false, {}, {}}; }
  static Type Class(std::string name) { return Type{TypeKind::Object, 64, false, false, std::move(name), {}}; }
  static Type Sized(int bits, bool isUnsigned) {
    return Type{TypeKind::Integer, static_cast<uint8_t>(bits), isUnsigned, false, {}, {}};
  }
  static Type ArrayOf(const Type& element) {
    return Type{TypeKind::Array, 64, false, false, {}, std::make_shared<const Type>(element)};
  }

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
