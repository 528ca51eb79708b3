/*
 * Turns the class declarations of a parsed program into linked ClassRecords and answers lookups on
 * them. BuildClassTable runs a Builder that first checks the class names, then builds each class
 * after its superclass and interfaces, so a record can start from copies of what it inherits and
 * add its own members. Fields, methods and events are worked out in turn, and the interface check
 * comes last because it reads the finished method table. A fault ends the build with a
 * ScriptError. Names compare without regard to case throughout.
 */
#include "class_table.h"

#include <algorithm>
#include <utility>

#include "library_classes.h"
#include "text.h"

namespace plughost {

namespace {

[[noreturn]] void Fail(Pos pos, const std::string& message) { throw ScriptError(pos, message); }

// Answers for a Destructor too: neither goes into the method table, so both keep vslot -1. The
// destructor to run is kept in ClassRecord::destructor instead.
bool IsConstructor(const Function& method) {
  return EqualsNoCase(method.name, "Constructor") || EqualsNoCase(method.name, "Destructor");
}

// What an override must keep: the parameters' types (by SignatureOf) and
// the result.
std::string ResultOf(const Function& method) {
  // A Sub gives the empty string, so it never equals a Function's result. An array of String gives
  // "string()".
  return method.returns ? Lower(method.resultName) + (method.resultArray ? "()" : "") : "";
}

// What a misspelt class may have meant: the program's own classes, then
// every library class it does not declare itself, whether it needed that
// one or not.
std::vector<std::string> Names(const Program& program) {
  const std::vector<std::string> library = LibraryClassNames();
  // Library classes present in the program are skipped in the first loop and come from the full
  // list in the second, so the suggestions don't depend on which ones were brought in.
  const auto isLibrary = [&](const ClassDecl& cls) {
    return cls.library && std::any_of(library.begin(), library.end(),
                                      [&](const std::string& name) { return EqualsNoCase(name, cls.name.str()); });
  };
  std::vector<std::string> names;
  for (const auto& cls : program.classes)
    if (!isLibrary(*cls)) names.push_back(cls->name);
  for (const std::string& name : library)
    if (std::none_of(names.begin(), names.end(), [&](const std::string& own) { return EqualsNoCase(own, name); }))
      names.push_back(name);
  return names;
}

// table_ and records_ are two views of one table: a record pushed to records_ is at once found by
// table_.Find, which is how Build knows a class is done.
class Builder {
 public:
  Builder(const Program& program, const std::function<std::string(std::string_view)>& outside, ClassTable& table,
          std::vector<std::unique_ptr<ClassRecord>>& records)
      : program_(program), outside_(outside), table_(table), records_(records) {}

  // The names are all checked before any class is built, because Build and Declared go by name
  // alone and would take one of two namesakes for the other. Of two declarations, the later is
  // reported and the message gives the line of the earlier.
  void Run() {
    for (const auto& cls : program_.classes) {
      for (const auto& other : program_.classes)
        if (other.get() != cls.get() && EqualsNoCase(other->name, cls->name) && other->pos.line < cls->pos.line)
          Fail(cls->pos, "a class " + cls->name + " is declared already, at line " + std::to_string(other->pos.line));
      if (!outside_(cls->name.str()).empty()) Fail(cls->pos, cls->name + " is a class the plug-in or the host registers");
    }
    // A class already built on the way to a subclass comes back at once, so the order of
    // declaration in the script doesn't matter.
    for (const auto& cls : program_.classes) Build(*cls);
  }

 private:
  const ClassDecl* Declared(std::string_view name) const {
    for (const auto& cls : program_.classes)
      if (EqualsNoCase(cls->name, name)) return cls.get();
    return nullptr;
  }

  // The record of a class, made after its superclass's and its interfaces'.
  const ClassRecord& Build(const ClassDecl& cls) {
    if (const ClassRecord* done = table_.Find(cls.name.str())) return *done;
    // A class on the chain has no record in the table yet. With A inheriting B and B inheriting A,
    // Build(A) calls Build(B), which calls Build(A) again; Find gives nothing, but A is in
    // building_ and the cycle is reported instead of recursing for ever. Interfaces that include
    // each other are caught the same way.
    if (std::find(building_.begin(), building_.end(), &cls) != building_.end())
      Fail(cls.pos, cls.name + " inherits from itself");
    building_.push_back(&cls);
    auto record = std::make_unique<ClassRecord>();
    record->decl = &cls;
    if (!cls.superName.empty()) {
      if (const ClassDecl* super = Declared(cls.superName.str())) {
        if (super->isInterface) Fail(cls.superPos, cls.superName + " is an interface: a class implements it");
        record->super = &Build(*super);
        // Handed down the chain, so a class several levels below a registered one still names it,
        // though only the topmost script class has a null super.
        record->outsideSuper = record->super->outsideSuper;
      } else if (std::string registered = outside_(cls.superName.str()); !registered.empty()) {
        record->outsideSuper = std::move(registered);
      } else {
        Fail(cls.superPos, "unknown class " + cls.superName + DidYouMean(cls.superName.str(), Names(program_)));
      }
    }
    for (const InterfaceName& name : cls.interfaces) {
      // Only the program's own declarations are searched: an interface can't come from outside, as
      // a superclass can.
      const ClassDecl* named = Declared(name.name.str());
      if (!named) Fail(name.pos, "unknown interface " + name.name + DidYouMean(name.name.str(), Names(program_)));
      if (!named->isInterface) Fail(name.pos, name.name + " is a class, not an interface");
      Include(*record, Build(*named));
    }
    if (record->super)
      for (const ClassRecord* inherited : record->super->interfaces) Include(*record, *inherited);
    Fields(*record);
    Methods(*record);
    Events(*record);
    // An interface isn't asked to implement the interfaces it includes.
    if (!cls.isInterface) CheckInterfaces(*record);
    building_.pop_back();
    // Moving the unique_ptr leaves the record where it is, so the owner and definer pointers taken
    // while filling it stay valid, also when the vector grows.
    records_.push_back(std::move(record));
    return *records_.back();
  }

  static void Include(ClassRecord& record, const ClassRecord& interface) {
    const auto add = [&](const ClassRecord* one) {
      if (std::find(record.interfaces.begin(), record.interfaces.end(), one) == record.interfaces.end())
        record.interfaces.push_back(one);
    };
    add(&interface);
    // One level is enough: the included interface was built first, and its list already holds all
    // that it includes in turn.
    for (const ClassRecord* included : interface.interfaces) add(included);
  }

  void Fields(ClassRecord& record) {
    const ClassDecl& cls = *record.decl;
    // The copies keep their slot numbers. After a superclass with slots 0 and 1, the first
    // property added here gets slot 2.
    if (record.super) record.fields = record.super->fields;
    for (const PropertyDecl& property : cls.properties) {
      // Only a property stored before this one counts, so the fault falls on the second of the
      // two.
      for (const PropertyDecl& other : cls.properties)
        if (&other != &property && EqualsNoCase(other.name, property.name) && &other < &property)
          Fail(property.pos, cls.name + " has a property " + property.name + " already");
      // A superclass's private property is its own; any other the subclass sees, and may not declare again.
      if (record.super)
        if (const FieldSlot* inherited = record.super->Field(property.name.str());
            inherited && inherited->decl->scope != Scope::Private)
          Fail(property.pos, "a property " + property.name + " is in " + inherited->owner->name() + " already");
      // Shared and computed properties go through the checks above but take no slot, so Field
      // doesn't find them.
      if (property.shared || property.computed()) continue;
      record.fields.push_back({&property, &record, static_cast<int>(record.fields.size())});
    }
  }

  void Methods(ClassRecord& record) {
    const ClassDecl& cls = *record.decl;
    if (record.super) {
      // Copying the whole table keeps each method at the same index down the chain, which lets a
      // slot number chosen for a superclass reach the override in a subclass.
      record.table = record.super->table;
      record.destructor = record.super->destructor;
    }
    for (const auto& method : cls.methods) {
      if (method->role == MethodRole::Handler || method->role == MethodRole::Event) continue;
      const std::string signature = SignatureOf(*method);
      // Operator_Lookup may come as a Sub (for a statement) beside a
      // Function (for a value) of the same parameters.
      const auto twin = [&](const Function& other) {
        // The signature leaves out the result for this name, so without the exception the pair
        // would count as a duplicate here, or as an override with a changed result below.
        return EqualsNoCase(method->name, "Operator_Lookup") && other.returns != method->returns;
      };
      for (const MethodEntry& own : record.methods)
        if (SignatureOf(*own.method) == signature && !twin(*own.method))
          Fail(method->pos, cls.name + " has a method " + signature + " already, at line " +
                                std::to_string(own.method->pos.line));
      MethodEntry entry{method.get(), &record};
      if (EqualsNoCase(method->name, "Destructor")) {
        if (!method->params.empty() || method->returns || method->shared)
          Fail(method->pos, "a Destructor is a Sub without parameters");
        // Replaces the inherited one. A second Destructor in the same class has the same
        // signature, "destructor()", and was refused above.
        record.destructor = method.get();
      }
      if (!method->shared && !IsConstructor(*method)) {
        // An override takes the slot of the method it overrides.
        for (MethodEntry& slot : record.table) {
          if (SignatureOf(*slot.method) != signature || twin(*slot.method)) continue;
          if (ResultOf(*slot.method) != ResultOf(*method))
            Fail(method->pos, method->name + " overrides " + slot.owner->name() + "." + signature +
                                  " and must return what it returns");
          // The slot number is copied before the entry overwrites the slot. If the superclass has
          // Area() in slot 0, an Area() here becomes the new slot 0, while a new Name() finds no
          // match and is appended as slot 1.
          entry.vslot = slot.vslot;
          slot = entry;
        }
        if (entry.vslot < 0) {
          entry.vslot = static_cast<int>(record.table.size());
          record.table.push_back(entry);
        }
      }
      record.methods.push_back(entry);
    }
  }

  // events and handlers run in parallel, one handler place per event index, so both are copied and
  // extended together. The class's own events are added before its handlers are matched.
  void Events(ClassRecord& record) {
    const ClassDecl& cls = *record.decl;
    if (record.super) {
      record.events = record.super->events;
      record.handlers = record.super->handlers;
    }
    for (const auto& method : cls.methods) {
      if (method->role != MethodRole::Event) continue;
      if (const int known = record.Event(method->name); known >= 0)
        Fail(method->pos, "the event " + method->name + " is defined already, by " +
                              record.events[static_cast<size_t>(known)].definer->name());
      record.events.push_back({method.get(), &record});
      record.handlers.push_back(nullptr);
    }
    for (const auto& method : cls.methods) {
      if (method->role != MethodRole::Handler) continue;
      // Looked up in the superclass, so a class doesn't handle an event it defines itself. The
      // index holds for this record too, since inherited events come first in the same order.
      const int index = record.super ? record.super->Event(method->name) : -1;
      if (index < 0) {
        // An event of a class the plug-in or the host registered is the binder's to check.
        if (!record.outsideSuper.empty()) continue;
        Fail(method->pos, "no superclass of " + cls.name + " defines an event " + method->name);
      }
      // A reference into the handlers, so the assignment at the end of the loop fills the place
      // for this class and for subclasses that copy it.
      const Function*& handler = record.handlers[static_cast<size_t>(index)];
      if (handler) {
        const ClassRecord* by = record.super;
        // The handlers keep only the function, so its class is found by looking up the chain for
        // the one that declares that very function.
        while (by && !std::any_of(by->decl->methods.begin(), by->decl->methods.end(),
                                  [&](const auto& m) { return m.get() == handler; }))
          by = by->super;
        Fail(method->pos, "the event " + method->name + " is handled already, by " + (by ? by->name() : "a superclass"));
      }
      const Function& definition = *record.events[static_cast<size_t>(index)].definition;
      if (SignatureOf(definition) != SignatureOf(*method) || ResultOf(definition) != ResultOf(*method))
        Fail(method->pos, "the handler of " + method->name + " takes and returns what the event does: " +
                              SignatureOf(definition) +
                              (definition.returns ? " As " + definition.resultName : std::string()));
      handler = method.get();
    }
  }

  // Every method of every interface it implements, by a method of its own or
  // an inherited one.
  static void CheckInterfaces(const ClassRecord& record) {
    for (const ClassRecord* interface : record.interfaces) {
      for (const MethodEntry& wanted : interface->methods) {
        const std::string signature = SignatureOf(*wanted.method);
        // Searches the method table, so inherited methods count, while shared methods and
        // constructors don't. The result is compared apart, as the signature mostly leaves it out.
        const bool found = std::any_of(record.table.begin(), record.table.end(), [&](const MethodEntry& e) {
          return SignatureOf(*e.method) == signature && ResultOf(*e.method) == ResultOf(*wanted.method);
        });
        if (!found)
          Fail(record.decl->pos, record.name() + " does not implement " + signature + " of " + interface->name());
      }
    }
  }

  const Program& program_;
  const std::function<std::string(std::string_view)>& outside_;
  ClassTable& table_;
  std::vector<std::unique_ptr<ClassRecord>>& records_;
  std::vector<const ClassDecl*> building_;  // the chain being built, to find a cycle
};

}  // namespace

// Sub Add(x As Integer, names() As String) gives "add(integer, string())". Parameter names play no
// part, a ParamArray reads as an array, and the lower case lets callers compare signatures with
// ==.
std::string SignatureOf(const Function& method) {
  std::string text = method.name + "(";
  for (const Parameter& p : method.params) {
    if (&p != &method.params.front()) text += ", ";
    text += p.typeName;
    if (p.isArray || p.paramArray) text += "()";
  }
  text += ")";
  // Operator_Convert Functions are told apart by what they give.
  if (method.returns && EqualsNoCase(method.name, "Operator_Convert")) {
    text += " As ";
    text += method.resultName;
    if (method.resultArray) text += "()";
  }
  return Lower(text);
}

bool ClassRecord::IsA(const ClassRecord& other) const {
  for (const ClassRecord* c = this; c; c = c->super)
    if (c == &other) return true;
  // The list already holds inherited and included interfaces, so the superclasses needn't be
  // searched again.
  return std::find(interfaces.begin(), interfaces.end(), &other) != interfaces.end();
}

std::vector<const MethodEntry*> ClassRecord::Methods(std::string_view name) const {
  std::vector<const MethodEntry*> found;
  // Walks each class's own methods rather than the method table, because shared methods and
  // constructors are missing from the table. The pointers lead into the records and last as long
  // as they do.
  for (const ClassRecord* c = this; c; c = c->super) {
    for (const MethodEntry& entry : c->methods) {
      if (!EqualsNoCase(entry.method->name, name)) continue;
      // An inherited method a nearer class overrides is that class's.
      // (A Sub and a Function Operator_Lookup of the same parameters are two.)
      const bool hidden = std::any_of(found.begin(), found.end(), [&](const MethodEntry* near) {
        return SignatureOf(*near->method) == SignatureOf(*entry.method) && near->method->returns == entry.method->returns;
      });
      if (!hidden) found.push_back(&entry);
    }
  }
  return found;
}

// The nearest class's first: its own fields come after its superclass's.
const FieldSlot* ClassRecord::Field(std::string_view name) const {
  // Matters when a superclass's private property is declared again: with Count in slot 0 there and
  // in slot 1 here, the search from the end gives slot 1.
  for (auto field = fields.rbegin(); field != fields.rend(); ++field)
    if (EqualsNoCase(field->decl->name, name)) return &*field;
  return nullptr;
}

int ClassRecord::Event(std::string_view name) const {
  // Builder refuses a second event of the same name in a chain, so the first match is the only
  // one.
  for (size_t i = 0; i < events.size(); ++i)
    if (EqualsNoCase(events[i].definition->name, name)) return static_cast<int>(i);
  return -1;
}

const ClassRecord* ClassTable::Find(std::string_view name) const {
  for (const auto& record : records_)
    if (EqualsNoCase(record->name(), name)) return record.get();
  return nullptr;
}

// The records point into program's declarations, so program must outlive the table; outside is
// called only during the build. Returning the table doesn't move the records, which are held by
// pointer.
ClassTable BuildClassTable(const Program& program, const std::function<std::string(std::string_view)>& outside) {
  ClassTable table;
  Builder(program, outside, table, table.records_).Run();
  return table;
}

}  // namespace plughost
