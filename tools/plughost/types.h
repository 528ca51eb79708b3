// The static types of the script language: Xojo's scalar types, Nil, and
// the classes the plug-in and the host know.
#pragma once

#include <string>

namespace plughost {

enum class TypeKind { Void, Nil, Integer, Double, Boolean, String, Ptr, Object };

struct Type {
  TypeKind kind = TypeKind::Void;
  std::string cls;  // for objects: the class as registered, or "Object"

  static Type Of(TypeKind kind) { return Type{kind, {}}; }
  static Type Class(std::string name) { return Type{TypeKind::Object, std::move(name)}; }

  bool is(TypeKind k) const { return kind == k; }
  bool numeric() const { return kind == TypeKind::Integer || kind == TypeKind::Double; }
  bool object() const { return kind == TypeKind::Object; }
  std::string name() const;
};

// A type as a declaration or a script spells it; anything that is not a
// scalar type name is a class. Matches how the host passes values.
Type TypeFromDeclaration(const std::string& text);

}  // namespace plughost
