#include "type_info_class.h"

#include "class_table.h"

namespace plughost {

// Introspection is a module in Xojo; a class with shared members reads the same.
const char* const kIntrospectionMembers = R"(
Shared Function GetType(o As Object) As TypeInfo
  If o Is Nil Then Raise New NilObjectException("Introspection.GetType was given Nil")
  Return New TypeInfo(Library.ClassOf(o))
End Function
)";

const char* const kTypeInfoMembers = R"(
Private ClassName As String

Sub Constructor(name As String)
  ClassName = name
End Sub

Property Name As String
  Get
    Return ClassName
  End Get
End Property

Property FullName As String
  Get
    Return ClassName
  End Get
End Property

Property BaseType As TypeInfo
  Get
    Var super As String = Library.SuperclassOf(ClassName)
    If super = "" Then Return Nil
    Return New TypeInfo(super)
  End Get
End Property

Property IsClass As Boolean
  Get
    Return Not Library.IsInterface(ClassName)
  End Get
End Property

Property IsInterface As Boolean
  Get
    Return Library.IsInterface(ClassName)
  End Get
End Property

Property IsArray As Boolean
  Get
    Return False
  End Get
End Property

Property IsPrimitive As Boolean
  Get
    Return False
  End Get
End Property

Function IsSubclassOf(other As TypeInfo) As Boolean
  If other Is Nil Then Return False
  Return other.Name <> ClassName And Library.Derives(ClassName, other.Name)
End Function

Function GetMethods() As MethodInfo()
  Var found() As MethodInfo
  Var names() As String = Library.MethodNames(ClassName)
  For i As Integer = 0 To names.LastIndex
    found.Add(New MethodInfo(ClassName, i, names(i)))
  Next
  Return found
End Function
)";

const char* const kMethodInfoMembers = R"(
Private Owner As String
Private Slot As Integer
Private MethodName As String

Sub Constructor(owner As String, slot As Integer, name As String)
  Self.Owner = owner
  Self.Slot = slot
  MethodName = name
End Sub

Property Name As String
  Get
    Return MethodName
  End Get
End Property

Function GetParameters() As ParameterInfo()
  Var found() As ParameterInfo
  Var names() As String = Library.ParameterNames(Owner, Slot)
  Var types() As String = Library.ParameterTypes(Owner, Slot)
  For i As Integer = 0 To names.LastIndex
    found.Add(New ParameterInfo(names(i), types(i)))
  Next
  Return found
End Function

Function Invoke(target As Object) As Variant
  Var none() As Variant
  Return Invoke(target, none)
End Function

Function Invoke(target As Object, arguments() As Variant) As Variant
  If target Is Nil Then Raise New NilObjectException("MethodInfo.Invoke was given no object")
  Return Library.InvokeMethod(target, Owner, Slot, arguments)
End Function
)";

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

const ClassRecord& Record(Call& c, size_t i) {
  const ClassRecord* record = c.classes().Find(c.text(i));
  if (!record) c.Raise("UnsupportedOperationException", "plughost reads the classes of the script, not " + std::string(c.text(i)));
  return *record;
}

const Function& TableMethod(Call& c, const ClassRecord& record, size_t i) {
  const int64_t slot = c.integer(i);
  if (slot < 0 || static_cast<uint64_t>(slot) >= record.table.size())
    c.Raise("OutOfBoundsException", "no method " + std::to_string(slot) + " in " + record.name());
  return *record.table[static_cast<size_t>(slot)].method;
}

ArrayRef Strings(const std::vector<std::string>& texts) {
  auto array = ArrayRef::Make();
  for (const std::string& text : texts) array->items.push_back(Str(text));
  return array;
}

}  // namespace

Value ClassOf(Call& c) {
  const ScriptRef* object = std::get_if<ScriptRef>(&c.args[0]);
  if (!object || !object->get()) c.Raise("UnsupportedOperationException", "plughost reads the types of script objects");
  return Str((*object)->cls->name());
}

Value SuperclassOf(Call& c) {
  const ClassRecord* record = c.classes().Find(c.text(0));
  if (!record) return Str();
  if (record->super) return Str(record->super->name());
  return Str(record->outsideSuper);
}

Value IsInterface(Call& c) {
  const ClassRecord* record = c.classes().Find(c.text(0));
  return record && record->isInterface();
}

Value Derives(Call& c) {
  const ClassRecord* record = c.classes().Find(c.text(0));
  const ClassRecord* base = c.classes().Find(c.text(1));
  return record && base && record->IsA(*base);
}

Value MethodNames(Call& c) {
  std::vector<std::string> names;
  for (const MethodEntry& entry : Record(c, 0).table) names.push_back(entry.method->name);
  return Strings(names);
}

Value ParameterNames(Call& c) {
  std::vector<std::string> names;
  for (const Parameter& p : TableMethod(c, Record(c, 0), 1).params) names.push_back(p.name);
  return Strings(names);
}

Value ParameterTypes(Call& c) {
  std::vector<std::string> names;
  for (const Parameter& p : TableMethod(c, Record(c, 0), 1).params) names.push_back(p.type.name());
  return Strings(names);
}

Value InvokeMethod(Call& c) {
  const ScriptRef* target = std::get_if<ScriptRef>(&c.args[0]);
  if (!target || !target->get()) c.Raise("UnsupportedOperationException", "plughost invokes the methods of script objects");
  const ClassRecord& record = Record(c, 1);
  if (!(*target)->cls->IsA(record)) c.Raise("IllegalCastException", (*target)->cls->name() + " is not " + record.name());
  // The method the target's own class runs in that place of the table.
  const Function& method = TableMethod(c, *(*target)->cls, 2);
  std::vector<Value> arguments;
  if (const ArrayRef& given = std::get<ArrayRef>(c.args[3]); given.get()) arguments = given->items;
  if (arguments.size() != method.params.size())
    c.Raise("InvalidArgumentException", method.name + " takes " + std::to_string(method.params.size()) +
                                            " arguments, given " + std::to_string(arguments.size()));
  return c.Invoke(*target, method, std::move(arguments));
}

}  // namespace plughost
