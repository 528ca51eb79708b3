// The classes and interfaces a program declares, as the records the binder
// and the engine read: each class's superclass and interfaces, its fields
// in slot order, its method table and its events, worked out and checked
// once, before any name in a method body is bound.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ast.h"

namespace plughost {

struct ClassRecord;

// An instance property's place in an object: a subclass's fields follow
// its superclass's, so an inherited field has the same slot in every
// subclass.
struct FieldSlot {
  const PropertyDecl* decl;
  const ClassRecord* owner;
  int slot;
};

struct MethodEntry {
  const Function* method;
  const ClassRecord* owner;  // the class that declares it
  int vslot = -1;            // its entry in the method table; -1 for a shared method or a constructor
};

// An event some class of the chain defines; handlers are found by index.
struct EventEntry {
  const Function* definition;
  const ClassRecord* definer;
};

struct ClassRecord {
  const ClassDecl* decl;
  const ClassRecord* super = nullptr;  // a script class; nullptr for a root or an outside superclass
  std::string outsideSuper;           // a class the plug-in or the host registered, if the chain ends in one
  std::vector<const ClassRecord*> interfaces;  // own and inherited, each once
  std::vector<FieldSlot> fields;               // instance fields, the superclass's first
  std::vector<MethodEntry> table;              // the method table: what a virtual call of each slot runs
  std::vector<MethodEntry> methods;            // own methods, handlers left out
  std::vector<EventEntry> events;              // every event it can raise: inherited definitions first
  // By event index: the handler its objects run (one of its own or inherited), nullptr for none.
  std::vector<const Function*> handlers;
  const Function* destructor = nullptr;  // its own or the nearest superclass's

  const std::string& name() const { return decl->name.str(); }
  bool isInterface() const { return decl->isInterface; }
  bool IsA(const ClassRecord& other) const;
  // The methods a call of name on this class can mean: its own and the
  // inherited ones an own one does not override, the nearest class first.
  std::vector<const MethodEntry*> Methods(std::string_view name) const;
  const FieldSlot* Field(std::string_view name) const;  // the nearest class's
  // The event's index in events, -1 if none of the chain defines it.
  int Event(std::string_view name) const;
};

class ClassTable {
 public:
  const ClassRecord* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<ClassRecord>>& records() const { return records_; }

 private:
  friend ClassTable BuildClassTable(const Program& program, const std::function<std::string(std::string_view)>& outside);
  std::vector<std::unique_ptr<ClassRecord>> records_;  // each after its superclass and its interfaces
};

// The records of the program's classes; outside gives the name a class
// the plug-in or the host registered goes by, empty for a name that is none
// (a superclass may be one).
// Throws ScriptError at the first fault: an unknown or cyclic superclass, a
// member declared twice, an override that changes the result, a handler of
// an event no superclass defines or one already handled, an interface
// method left out.
ClassTable BuildClassTable(const Program& program, const std::function<std::string(std::string_view)>& outside);

// "Name(Integer, String())": what tells overloads apart.
std::string SignatureOf(const Function& method);

}  // namespace plughost
