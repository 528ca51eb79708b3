/*
 * Lets a script inspect types and members at run time, and call or change them through what it
 * found. The script-language classes in the string constants hold just names and an index; their
 * properties and functions ask the Library functions at the end, which look the type up in the
 * script's class table first and then among the plug-in classes. Members builds one ordered list
 * per type and kind, and a member is known from then on by its place in that list. MemberAt builds
 * the list again for a later question, so its order has to come out the same each time. Calls
 * check the target object and argument count before running anything.
 */
#include "type_info_class.h"

#include <algorithm>

#include "class_table.h"
#include "text.h"

namespace plughost {

// Introspection is a module in Xojo; a class with shared members reads the same.
const char* const kIntrospectionMembers = R"(
Shared Function GetType(o As Object) As TypeInfo
  If o Is Nil Then Raise New NilObjectException("Introspection.GetType was given Nil")
  Return New TypeInfo(Library.ClassOf(o))
End Function
)";

// A type by the name a declaration gives it: "Integer", "Dog", "Double()".
const char* const kTypeInfoMembers = R"(
Private TypeName As String

Sub Constructor(name As String)
  TypeName = name
End Sub

Property Name As String
  Get
    Return TypeName
  End Get
End Property

Property FullName As String
  Get
    Return TypeName
  End Get
End Property

Property BaseType As TypeInfo
  Get
    Var super As String = Library.SuperclassOf(TypeName)
    If super = "" Then Return Nil
    Return New TypeInfo(super)
  End Get
End Property

Property IsClass As Boolean
  Get
    Return Library.TypeKindOf(TypeName) = "class"
  End Get
End Property

Property IsInterface As Boolean
  Get
    Return Library.TypeKindOf(TypeName) = "interface"
  End Get
End Property

Property IsArray As Boolean
  Get
    Return Library.TypeKindOf(TypeName) = "array"
  End Get
End Property

Property IsPrimitive As Boolean
  Get
    Return Library.TypeKindOf(TypeName) = "primitive"
  End Get
End Property

Function IsSubclassOf(other As TypeInfo) As Boolean
  If other Is Nil Then Return False
  Return other.Name <> TypeName And Library.Derives(TypeName, other.Name)
End Function

Function GetElementType() As TypeInfo
  If Not IsArray Then Return Nil
  Return New TypeInfo(TypeName.Left(TypeName.Length - 2))
End Function

Function GetMethods() As MethodInfo()
  Var found() As MethodInfo
  Var names() As String = Library.MemberNames(TypeName, "method")
  For i As Integer = 0 To names.LastIndex
    found.Add(New MethodInfo(TypeName, i, names(i)))
  Next
  Return found
End Function

Function GetProperties() As PropertyInfo()
  Var found() As PropertyInfo
  Var names() As String = Library.MemberNames(TypeName, "property")
  For i As Integer = 0 To names.LastIndex
    found.Add(New PropertyInfo(TypeName, i, names(i)))
  Next
  Return found
End Function

Function GetConstructors() As ConstructorInfo()
  Var found() As ConstructorInfo
  Var names() As String = Library.MemberNames(TypeName, "constructor")
  For i As Integer = 0 To names.LastIndex
    found.Add(New ConstructorInfo(TypeName, i))
  Next
  Return found
End Function
)";

// What methods, properties and constructors have in common: the type that
// has them, which of its members of that kind, and its scope.
const char* const kMemberInfoMembers = R"(
Protected Owner As String
Protected Kind As String
Protected Index As Integer
Protected MemberName As String

Sub Constructor(owner As String, kind As String, index As Integer, name As String)
  Self.Owner = owner
  Self.Kind = kind
  Self.Index = index
  MemberName = name
End Sub

Property Name As String
  Get
    Return MemberName
  End Get
End Property

Property IsShared As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "shared")
  End Get
End Property

Property IsPrivate As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "private")
  End Get
End Property

Property IsProtected As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "protected")
  End Get
End Property

Property IsPublic As Boolean
  Get
    Return Not IsPrivate And Not IsProtected
  End Get
End Property

Protected Function Parameters() As ParameterInfo()
  Var found() As ParameterInfo
  Var names() As String = Library.ParameterNames(Owner, Kind, Index)
  Var types() As String = Library.ParameterTypes(Owner, Kind, Index)
  For i As Integer = 0 To names.LastIndex
    found.Add(New ParameterInfo(names(i), types(i)))
  Next
  Return found
End Function
)";

// The constructor fixes the kind as "method", which is why ReturnTypeOf and InvokeMember need just
// the owner and index. Overloads share a name, so the index, not the name, tells them apart.
// Invoke without arguments passes an empty array on to the other Invoke. A Nil target is refused
// here unless the method is shared, since a shared one has no object to run on.
const char* const kMethodInfoMembers = R"(
Sub Constructor(owner As String, index As Integer, name As String)
  Super.Constructor(owner, "method", index, name)
End Sub

Function GetParameters() As ParameterInfo()
  Return Parameters
End Function

Property ReturnType As TypeInfo
  Get
    Var result As String = Library.ReturnTypeOf(Owner, Index)
    If result = "" Then Return Nil
    Return New TypeInfo(result)
  End Get
End Property

Function Invoke(target As Object) As Variant
  Var none() As Variant
  Return Invoke(target, none)
End Function

Function Invoke(target As Object, arguments() As Variant) As Variant
  If target Is Nil And Not IsShared Then Raise New NilObjectException("MethodInfo.Invoke was given no object")
  Return Library.InvokeMember(target, Owner, Index, arguments)
End Function
)";

// PropertyValue and SetPropertyValue do not ask whether a property is readable or writable, so the
// CanRead and CanWrite tests must stay ahead of those calls. A computed property with just a
// getter, for example, passes the first Value and raises UnsupportedOperationException in the
// second. The Nil test comes first in both and lets shared properties through.
const char* const kPropertyInfoMembers = R"(
Sub Constructor(owner As String, index As Integer, name As String)
  Super.Constructor(owner, "property", index, name)
End Sub

Property PropertyType As TypeInfo
  Get
    Return New TypeInfo(Library.PropertyTypeOf(Owner, Index))
  End Get
End Property

Property IsComputed As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "computed")
  End Get
End Property

Property CanRead As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "readable")
  End Get
End Property

Property CanWrite As Boolean
  Get
    Return Library.MemberIs(Owner, Kind, Index, "writable")
  End Get
End Property

Function Value(target As Object) As Variant
  If target Is Nil And Not IsShared Then Raise New NilObjectException("PropertyInfo.Value was given no object")
  If Not CanRead Then Raise New UnsupportedOperationException(MemberName + " cannot be read")
  Return Library.PropertyValue(target, Owner, Index)
End Function

Sub Value(target As Object, Assigns newValue As Variant)
  If target Is Nil And Not IsShared Then Raise New NilObjectException("PropertyInfo.Value was given no object")
  If Not CanWrite Then Raise New UnsupportedOperationException(MemberName + " cannot be written")
  Library.SetPropertyValue(target, Owner, Index, newValue)
End Sub
)";

// A constructor is told from its overloads by index alone, as the name handed to the superclass is
// the same for all. Invoke takes no target because Construct makes the object and returns it.
const char* const kConstructorInfoMembers = R"(
Sub Constructor(owner As String, index As Integer)
  Super.Constructor(owner, "constructor", index, "Constructor")
End Sub

Function GetParameters() As ParameterInfo()
  Return Parameters
End Function

Function Invoke() As Variant
  Var none() As Variant
  Return Invoke(none)
End Function

Function Invoke(arguments() As Variant) As Variant
  Return Library.Construct(Owner, Index, arguments)
End Function
)";

// Self.TypeName is needed in the constructor: identifiers ignore letter case, so a bare TypeName
// there would mean the parameter typeName. The type is kept as text and becomes a TypeInfo when
// ParameterType is read.
const char* const kParameterInfoMembers = R"(
Private ParamName As String
Private TypeName As String

Sub Constructor(name As String, typeName As String)
  ParamName = name
  Self.TypeName = typeName
End Sub

Property Name As String
  Get
    Return ParamName
  End Get
End Property

Property ParameterType As TypeInfo
  Get
    Return New TypeInfo(TypeName)
  End Get
End Property
)";

namespace {

using Call = BuiltinCall;

// A member of a type, whoever declares it: a script class or the plug-in.
struct Member {
  std::string name = {};
  // At most one of these four pointers is set, and it tells which side declares the member. All
  // four are null for the constructor of a class that declares none. They point into the class
  // table or the plug-in registry and own nothing, so a Member must not outlive those.
  const Function* script = nullptr;         // a script class's method or constructor
  const PropertyDecl* property = nullptr;   // a script class's property
  const Method* plugin = nullptr;           // a plug-in class's method or constructor
  const PropertyInfo* pluginProperty = nullptr;
  std::string declarer = {};  // the plug-in class that registered it
  // Stays -1 for shared methods, constructors, properties and plug-in members, so it may index a
  // method table only once those are ruled out.
  int vslot = -1;        // a script instance method's place in the method table
  bool shared = false;
};

// The classes from the root down to this one.
template <typename Record>
std::vector<const Record*> Chain(const Record* record) {
  std::vector<const Record*> chain;
  // Follows super upwards and then reverses: for Dog under Animal it collects Dog, Animal and
  // returns Animal, Dog. A null record gives an empty chain.
  for (; record; record = record->super) chain.push_back(record);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Decides which script methods count towards the index, so instance and shared methods must both
// pass through it. Methods in any other role are left out of the list and cannot be reached by
// index.
bool Listed(const Function& method) { return method.role == MethodRole::Plain || method.role == MethodRole::Signature; }

// Plug-in classes register constructors among their ordinary methods; this test keeps them out of
// the method list and picks them for the constructor list.
bool IsConstructor(std::string_view name) { return EqualsNoCase(name, "Constructor"); }

// The order built here is what an index means, so a change in it changes which member a MethodInfo
// or PropertyInfo refers to. Any kind other than "method" and "property" is taken as constructors,
// of which an interface has none.
std::vector<Member> ScriptMembers(const ClassRecord& record, std::string_view kind) {
  std::vector<Member> found;
  if (kind == "method") {
    // The instance methods an object runs, by their place in the method
    // table (an override in the place of what it overrides), then the
    // shared ones, the superclass's first.
    for (const MethodEntry& entry : record.table)
      if (Listed(*entry.method)) found.push_back({.name = entry.method->name, .script = entry.method, .vslot = entry.vslot});
    for (const ClassRecord* cls : Chain(&record))
      for (const MethodEntry& entry : cls->methods)
        if (entry.method->shared && Listed(*entry.method))
          found.push_back({.name = entry.method->name, .script = entry.method, .shared = true});
  } else if (kind == "property") {
    // A superclass with two properties and a subclass with one give the indexes 0 and 1 to the
    // inherited ones and 2 to the subclass's own.
    for (const ClassRecord* cls : Chain(&record))
      for (const PropertyDecl& property : cls->decl->properties)
        found.push_back({.name = property.name.str(), .property = &property, .shared = property.shared});
  } else if (!record.isInterface()) {
    // The constructors New can choose; a class without one has the one
    // that takes nothing.
    for (const MethodEntry* entry : record.Methods("Constructor"))
      found.push_back({.name = entry->method->name, .script = entry->method});
    // This entry has a name but no function, so its parameter count is 0, and Construct passes a
    // null function on for it.
    if (found.empty()) found.push_back({.name = "Constructor"});
  }
  return found;
}

// The return type plays no part: two methods match by name, ignoring letter case, and by parameter
// types in order. Add(Integer) and Add(Double) are therefore two entries. Comparing the counts
// first keeps b.params[i] in range.
bool SameSignature(const Method& a, const Method& b) {
  if (!EqualsNoCase(a.decl.name, b.decl.name) || a.params.size() != b.params.size()) return false;
  for (size_t i = 0; i < a.params.size(); ++i)
    if (!a.params[i].same(b.params[i])) return false;
  return true;
}

// The plug-in's methods of a class and its superclasses, the superclass's
// first, an override in the place of what it overrides.
void AddPluginMethods(std::vector<Member>& found, const ClassInfo& cls, const std::vector<Method>& methods, bool shared) {
  for (const Method& method : methods) {
    if (IsConstructor(method.decl.name)) continue;
    Member member{.name = method.decl.name, .plugin = &method, .declarer = cls.name, .shared = shared};
    // Reading m.plugin without a test relies on found holding plug-in methods alone, which is so
    // because PluginMembers calls this for the "method" kind with a list that starts empty.
    // Comparing shared as well stops a shared method from replacing an instance method of the same
    // signature.
    const auto same = std::find_if(found.begin(), found.end(), [&](const Member& m) {
      return m.shared == shared && SameSignature(*m.plugin, method);
    });
    // Replacing in place keeps the indexes steady. If the superclass has Open and Close, and the
    // subclass overrides Close and adds Flush, the list is Open, the subclass's Close, Flush. The
    // declarer changes to the subclass along with the method.
    if (same != found.end())
      *same = member;
    else
      found.push_back(member);
  }
}

std::vector<Member> PluginMembers(const ClassInfo& record, std::string_view kind) {
  std::vector<Member> found;
  const std::vector<const ClassInfo*> chain = Chain(&record);
  if (kind == "method") {
    // Both passes go over the whole chain, so the shared methods of the superclass come after the
    // instance methods of the subclass.
    for (const ClassInfo* cls : chain) AddPluginMethods(found, *cls, cls->methods, false);
    for (const ClassInfo* cls : chain) AddPluginMethods(found, *cls, cls->sharedMethods, true);
  } else if (kind == "property") {
    // Unlike methods, properties are grouped by class: the superclass's instance and shared ones,
    // then the subclass's instance and shared ones. A property is added even if a superclass has
    // one of the same name.
    for (const ClassInfo* cls : chain) {
      for (const PropertyInfo& p : cls->properties)
        found.push_back({.name = p.name, .pluginProperty = &p, .declarer = cls->name});
      for (const PropertyInfo& p : cls->sharedProperties)
        found.push_back({.name = p.name, .pluginProperty = &p, .declarer = cls->name, .shared = true});
    }
  } else {
    // The nearest class's constructors, as New finds them.
    for (auto cls = chain.rbegin(); cls != chain.rend() && found.empty(); ++cls)
      for (const Method& method : (*cls)->methods)
        if (IsConstructor(method.decl.name))
          found.push_back({.name = method.decl.name, .plugin = &method, .declarer = (*cls)->name});
    // With no constructor anywhere in the chain, index 0 still stands for making the object
    // without arguments; plugin stays null to say so.
    if (found.empty()) found.push_back({.name = "Constructor", .declarer = record.name});
  }
  return found;
}

// The members of that kind ("method", "property" or "constructor") of a
// script class or a plug-in class; a type of neither has none.
std::vector<Member> Members(Call& c, std::string_view type, std::string_view kind) {
  if (const ClassRecord* record = c.classes().Find(type)) return ScriptMembers(*record, kind);
  // The script's own classes are looked up first, so a script class hides a plug-in class of the
  // same name. Classes marked builtin count as having no members.
  if (const ClassInfo* cls = c.registry().findClass(type); cls && !cls->builtin) return PluginMembers(*cls, kind);
  return {};
}

// The list is built anew on each call and the one entry moved out of it. With three members, 0 to
// 2 are accepted, while -1 and 3 raise OutOfBoundsException; the negative test must precede the
// unsigned cast. The last line relies on Raise not returning.
Member MemberAt(Call& c, std::string_view type, std::string_view kind, int64_t index) {
  std::vector<Member> members = Members(c, type, kind);
  if (index < 0 || static_cast<uint64_t>(index) >= members.size())
    c.Raise("OutOfBoundsException", "no " + std::string(kind) + " " + std::to_string(index) + " in " + std::string(type));
  return std::move(members[static_cast<size_t>(index)]);
}

// No texts give an empty array rather than Nil, so the script's loops up to LastIndex run zero
// times without a test of their own.
ArrayRef Strings(const std::vector<std::string>& texts) {
  auto array = ArrayRef::Make();
  for (const std::string& text : texts) array->items.push_back(Str(text));
  return array;
}

// Takes the argument array at position i of the call as a list of its own, which the callers can
// move from without emptying the script's array. A Nil array counts as no arguments. The number
// must match exactly: with two parameters, one argument raises InvalidArgumentException, as no
// defaults are filled in here.
std::vector<Value> Arguments(Call& c, size_t i, size_t wanted, const std::string& name) {
  std::vector<Value> arguments;
  if (const ArrayRef& given = std::get<ArrayRef>(c.args[i]); given.get()) arguments = given->items;
  if (arguments.size() != wanted)
    c.Raise("InvalidArgumentException",
            name + " takes " + std::to_string(wanted) + " arguments, given " + std::to_string(arguments.size()));
  return arguments;
}

// Gives 0 for a constructor nobody declared, where both pointers are null.
size_t ParameterCount(const Member& member) {
  if (member.script) return member.script->params.size();
  return member.plugin ? member.plugin->params.size() : 0;
}

// The object a member of the type is asked of: a script object or a
// plug-in object of the type or a subclass of it.
const ScriptRef& ScriptTarget(Call& c, const ClassRecord& record, const Value& target) {
  // The reference returned points into target, so it is good only while that value stays in place;
  // the callers pass an element of c.args. A null reference and a value of another kind raise the
  // same exception.
  const ScriptRef* object = std::get_if<ScriptRef>(&target);
  if (!object || !object->get()) c.Raise("IllegalCastException", "the object is not " + record.name());
  if (!(*object)->cls->IsA(record)) c.Raise("IllegalCastException", (*object)->cls->name() + " is not " + record.name());
  return *object;
}

// Returns the bare object pointer held by the reference in target and takes no reference itself,
// so target must stay alive during the call that uses it.
REALobject PluginTarget(Call& c, std::string_view type, const Value& target) {
  const xhost::ObjectRef* object = std::get_if<xhost::ObjectRef>(&target);
  if (!object || !object->get()) c.Raise("IllegalCastException", "the object is not " + std::string(type));
  const std::string actual = c.ClassNameOf(object->get());
  if (!c.registry().derivesFrom(actual, type)) c.Raise("IllegalCastException", actual + " is not " + std::string(type));
  return object->get();
}

// Fields are matched by the address of their declaration, not by name, so a field of the same name
// from another class is not mistaken for it. Null means the object's class has no field for this
// declaration, as with a computed property that stores nothing; callers deal with getters or
// setters first.
Value* ScriptField(const ScriptRef& object, const PropertyDecl& property) {
  for (const FieldSlot& field : object->cls->fields)
    if (field.decl == &property) return &object->fields[static_cast<size_t>(field.slot)];
  return nullptr;
}

}  // namespace

// Gives the object's own class, not the type of the variable that held it. A null reference of any
// of these kinds falls through to the exception, though GetType has already turned Nil away.
Value ClassOf(Call& c) {
  if (const ScriptRef* object = std::get_if<ScriptRef>(&c.args[0]); object && object->get())
    return Str((*object)->cls->name());
  if (const xhost::ObjectRef* object = std::get_if<xhost::ObjectRef>(&c.args[0]); object && object->get())
    return Str(c.ClassNameOf(object->get()));
  if (const DictionaryRef* dictionary = std::get_if<DictionaryRef>(&c.args[0]); dictionary && dictionary->get())
    return Str("Dictionary");
  c.Raise("UnsupportedOperationException", "plughost reads the types of objects");
}

Value SuperclassOf(Call& c) {
  if (const ClassRecord* record = c.classes().Find(c.text(0))) {
    // A script class has either a script superclass or, by name, one from outside the script. The
    // empty text means no superclass, or a type found in neither place, and BaseType turns it into
    // Nil.
    if (record->super) return Str(record->super->name());
    return Str(record->outsideSuper);
  }
  if (const ClassInfo* cls = c.registry().findClass(c.text(0))) return Str(cls->superName);
  return Str();
}

// The order of the tests matters: "Double()" has to be seen as an array before its name is looked
// up as a scalar. "variant" matches none of the words the TypeInfo properties compare with, so a
// Variant is neither class, interface, array nor primitive. A name not recognised at all is
// reported as "class".
Value TypeKindOf(Call& c) {
  const std::string name(c.text(0));
  if (name.size() > 2 && name.ends_with("()")) return Str("array");
  const Type scalar = ScalarType(name);
  if (scalar.is(TypeKind::Variant)) return Str("variant");
  if (!scalar.is(TypeKind::Void)) return Str("primitive");
  if (const ClassRecord* record = c.classes().Find(name); record && record->isInterface()) return Str("interface");
  return Str("class");
}

Value Derives(Call& c) {
  const std::string_view name = c.text(0), base = c.text(1);
  const ClassRecord* record = c.classes().Find(name);
  // A plug-in class is settled by the registry alone. For two script classes, IsA decides, and the
  // registry is not asked.
  if (!record) return c.registry().derivesFrom(name, base);
  if (const ClassRecord* other = c.classes().Find(base)) return record->IsA(*other);
  // A script class whose chain ends in a plug-in's class.
  while (record->super) record = record->super;
  // If script class B extends A, and A extends the plug-in class P, asking whether B derives from
  // P moves record up to A and then asks the registry about P, the name in outsideSuper. An empty
  // outsideSuper means the chain ends within the script.
  return !record->outsideSuper.empty() && c.registry().derivesFrom(record->outsideSuper, base);
}

// The position of a name in this array is the index the other functions expect, so nothing may be
// sorted, dropped or merged here; overloads give the same name more than once.
Value MemberNames(Call& c) {
  std::vector<std::string> names;
  for (const Member& member : Members(c, c.text(0), c.text(1))) names.push_back(member.name);
  return Strings(names);
}

Value MemberIs(Call& c) {
  const Member member = MemberAt(c, c.text(0), c.text(1), c.integer(2));
  const std::string_view what = c.text(3);
  // Plug-in members and the undeclared constructor carry no scope, so they count as public.
  const Scope scope = member.script ? member.script->scope : member.property ? member.property->scope : Scope::Public;
  if (what == "shared") return member.shared;
  if (what == "private") return scope == Scope::Private;
  if (what == "protected") return scope == Scope::Protected;
  if (what == "computed") return member.property && member.property->computed();
  // A property that is not computed is both readable and writable, while a computed one needs the
  // matching getter or setter. For a plug-in property its own flags decide, and for a method or
  // constructor the answer is False.
  if (what == "readable")
    return member.property ? !member.property->computed() || member.property->getter != nullptr
                           : member.pluginProperty && member.pluginProperty->readable;
  if (what == "writable")
    return member.property ? !member.property->computed() || member.property->setter != nullptr
                           : member.pluginProperty && member.pluginProperty->writable;
  c.Raise("UnsupportedOperationException", "no member fact " + std::string(what));
}

// The script's Parameters function walks this array and reads ParameterTypes at the same
// positions, so both must list the parameters in the same order and number. Neither pointer being
// set gives an empty array.
Value ParameterNames(Call& c) {
  const Member member = MemberAt(c, c.text(0), c.text(1), c.integer(2));
  std::vector<std::string> names;
  if (member.script)
    for (const Parameter& p : member.script->params) names.push_back(p.name);
  if (member.plugin)
    for (const xhost::Parameter& p : member.plugin->decl.parameters) names.push_back(p.name);
  return Strings(names);
}

Value ParameterTypes(Call& c) {
  const Member member = MemberAt(c, c.text(0), c.text(1), c.integer(2));
  std::vector<std::string> names;
  if (member.script)
    for (const Parameter& p : member.script->params) names.push_back(p.type.name());
  if (member.plugin)
    for (const Type& type : member.plugin->params) names.push_back(type.name());
  return Strings(names);
}

// The empty text stands for a method that returns nothing, and the script makes Nil of it. A
// member of the "method" kind has either script or plugin set, so plugin can be read without a
// test once script is null.
Value ReturnTypeOf(Call& c) {
  const Member member = MemberAt(c, c.text(0), "method", c.integer(1));
  if (member.script) return Str(member.script->returns ? member.script->result.name() : "");
  return Str(member.plugin->result.is(TypeKind::Void) ? "" : member.plugin->result.name());
}

Value PropertyTypeOf(Call& c) {
  const Member member = MemberAt(c, c.text(0), "property", c.integer(1));
  return Str(member.property ? member.property->type.name() : member.pluginProperty->type.name());
}

Value InvokeMember(Call& c) {
  const std::string type(c.text(1));
  const Member member = MemberAt(c, type, "method", c.integer(2));
  std::vector<Value> arguments = Arguments(c, 3, ParameterCount(member), member.name);
  if (member.script) {
    // Shared methods leave before the target is looked at, because it may be Nil, and before vslot
    // is used, because theirs is -1.
    if (member.shared) return c.InvokeShared(*member.script, std::move(arguments));
    const ClassRecord& record = *c.classes().Find(type);
    const ScriptRef& target = ScriptTarget(c, record, c.args[0]);
    // A place in an interface's table says nothing about the table of a class that implements it,
    // so the match is made by signature among the target's methods of that name. The method run is
    // then read from the target's table at the place of the match.
    if (record.isInterface()) {
      // An interface's method: the one of that signature the target's class has.
      const std::string signature = SignatureOf(*member.script);
      for (const MethodEntry* entry : target->cls->Methods(member.name))
        if (SignatureOf(*entry->method) == signature)
          return c.Invoke(target, *target->cls->table[static_cast<size_t>(entry->vslot)].method, std::move(arguments));
    }
    // The method the target's own class runs in that place of the table.
    const Function& method = *target->cls->table[static_cast<size_t>(member.vslot)].method;
    return c.Invoke(target, method, std::move(arguments));
  }
  if (member.shared) return c.InvokePlugin(nullptr, *member.plugin, std::move(arguments));
  REALobject target = PluginTarget(c, type, c.args[0]);
  const Method* method = member.plugin;
  // The member was found in the type asked about, but the target may be of a subclass; the
  // registry is asked for the method that the actual class runs instead. If that class is not
  // registered, the method found first is used.
  if (const ClassInfo* actual = c.registry().findClass(c.ClassNameOf(target))) method = c.registry().overrideOf(*actual, *method);
  return c.InvokePlugin(target, *method, std::move(arguments));
}

Value PropertyValue(Call& c) {
  const std::string type(c.text(1));
  const Member member = MemberAt(c, type, "property", c.integer(2));
  // A getter takes precedence over storage for shared and instance properties alike. The shared
  // case comes first, since its target may be Nil and ScriptTarget would raise.
  if (const PropertyDecl* property = member.property) {
    if (property->shared)
      return property->getter ? c.InvokeShared(*property->getter, {}) : c.SharedProperty(*property);
    const ScriptRef& target = ScriptTarget(c, *c.classes().Find(type), c.args[0]);
    if (property->getter) return c.Invoke(target, *property->getter, {});
    return *ScriptField(target, *property);
  }
  REALobject target = member.shared ? nullptr : PluginTarget(c, type, c.args[0]);
  // The class that registered the property is passed, not the type asked about: for a property
  // inherited from a superclass, declarer names that superclass.
  return c.PluginProperty(target, member.declarer, *member.pluginProperty);
}

Value SetPropertyValue(Call& c) {
  const std::string type(c.text(1));
  const Member member = MemberAt(c, type, "property", c.integer(2));
  Value value = c.args[3];
  if (const PropertyDecl* property = member.property) {
    // A setter is given the value as it came. Only a stored property is converted here, so that
    // its field holds a value of the declared type; a Variant takes any value unchanged.
    if (property->setter) {
      std::vector<Value> arguments{std::move(value)};
      if (property->shared) return c.InvokeShared(*property->setter, std::move(arguments));
      return c.Invoke(ScriptTarget(c, *c.classes().Find(type), c.args[0]), *property->setter, std::move(arguments));
    }
    Value converted = property->type.is(TypeKind::Variant) ? std::move(value) : c.Convert(std::move(value), property->type);
    if (property->shared)
      c.SharedProperty(*property) = std::move(converted);
    else
      *ScriptField(ScriptTarget(c, *c.classes().Find(type), c.args[0]), *property) = std::move(converted);
    return std::monostate{};
  }
  REALobject target = member.shared ? nullptr : PluginTarget(c, type, c.args[0]);
  // The value reaches this call unmoved, since the branch for script properties returns on all its
  // paths.
  c.SetPluginProperty(target, member.declarer, *member.pluginProperty, std::move(value));
  return std::monostate{};
}

Value Construct(Call& c) {
  const std::string type(c.text(0));
  const Member member = MemberAt(c, type, "constructor", c.integer(1));
  // A class that declares no constructor has the one entry at index 0 with no parameters, so
  // passing even one argument raises an exception before any object is made.
  std::vector<Value> arguments = Arguments(c, 2, ParameterCount(member), type + ".Constructor");
  // A null script or plugin pointer is passed on for the undeclared constructor. Types found in
  // neither table never get this far, as their member list is empty and MemberAt raises.
  if (const ClassRecord* record = c.classes().Find(type)) return c.Construct(*record, member.script, std::move(arguments));
  return c.NewPluginObject(type, member.plugin, std::move(arguments));
}

}  // namespace plughost
