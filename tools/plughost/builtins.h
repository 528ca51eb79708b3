// The functions and methods of the language itself, one row each in one
// table: the name as scripts write it, where it is written, its signature
// and its implementation. The binder chooses a row by name and argument
// types; the interpreter works out the arguments and runs the row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter.h"

namespace plughost {

// Where a builtin is written: a function (Len(s)), a method of a String,
// an array or a number (s.Length, a.Add(x), i.ToString), a shared method of
// String (String.ChrByte), a member of System, Assert, EndOfLine or
// ComparisonOptions, App's DoEvents, or a member of Library, which only
// plughost's own library classes call.
enum class Form : uint8_t {
  Function,
  StringMethod,
  StringShared,
  ArrayMethod,
  NumberMethod,
  ColorMethod,
  VariantMethod,
  DictionaryMethod,
  System,
  Assert,
  EndOfLine,
  ComparisonOptions,
  App,
  Library,
};

// How the binder reads a call: by the row's parameters, or in a way of its
// own (Print takes any values; Array finds the type of all its values;
// CType converts to a type it names).
enum class Binding : uint8_t { Params, Values, ArrayOf, CType };

// What an implementation is given: the values of the receiver and the
// arguments, in that order, with their static types, and what the
// interpreter does for it.
class BuiltinCall {
 public:
  // asserter: the Assert object an assertion is called on, nil for the
  // word Assert (the running test's).
  BuiltinCall(Interpreter& in, const Expr& expr, std::span<Value> args, const Value* asserter = nullptr)
      : expr(expr), args(args), in_(in), asserter_(asserter) {}

  const Expr& expr;
  std::span<Value> args;

  int line() const { return expr.pos.line; }
  size_t size() const { return args.size(); }
  const Type& typeOf(size_t i) const;
  int64_t integer(size_t i) const { return std::get<int64_t>(args[i]); }
  double number(size_t i) const;
  bool boolean(size_t i) const { return std::get<bool>(args[i]); }
  // A String argument, borrowed; an object's is the text its
  // Operator_Convert gives, kept in its place.
  const Str& string(size_t i);
  // A String argument read as UTF-8, converted in its place when it carries
  // another encoding: what the text functions work on.
  const Str& utf8(size_t i);
  std::string_view text(size_t i) { return utf8(i).view(); }

  Value Convert(Value value, const Type& to);
  std::string Converted(size_t i);            // as Str makes it
  std::string Shown(const Value& value, const Type* type);  // as Print shows it
  bool Compare(Op op, const Value& left, const Value& right);
  Value Default(const Type& type) const;
  [[noreturn]] void Raise(const char* className, const std::string& message);
  void Print(const std::string& line);  // to the script's output, after the plug-in's log
  void Log(const std::string& line);    // to standard error, in order with the plug-in's log
  // An assertion's outcome, for the test whose result it fills: the
  // running test's, or the one of the Assert object's group (none, and it
  // is not recorded, while that group runs no test).
  void AssertFailed(const std::string& failMessage, const std::string& message);
  void AssertNote(std::string message);  // Assert.Message: a line for the report, no failure
  // The run's Timers, for the event loop; and a method of a script object
  // run by name, as a call without arguments.
  std::vector<ScriptWeak>& timers();
  void CallMethod(const ScriptRef& object, std::string_view name);
  // The program's classes, and a method of one run with arguments (as
  // Introspection's MethodInfo.Invoke does).
  const ClassTable& classes() const;
  Value Invoke(const ScriptRef& object, const Function& method, std::vector<Value> arguments);
  // A shared method run with its arguments, and a shared property's value.
  Value InvokeShared(const Function& method, std::vector<Value> arguments);
  Value& SharedProperty(const PropertyDecl& property);
  // A new object of a script class, its constructor (nil: none) run with
  // the arguments.
  Value Construct(const ClassRecord& record, const Function* constructor, std::vector<Value> arguments);
  // The plug-in's classes, as Introspection reads them: what it registered,
  // the class of one of its objects, a property of one (a shared one when
  // object is nil) and a method run with arguments.
  const Registry& registry() const;
  std::string ClassNameOf(REALobject object);
  Value PluginProperty(REALobject object, const std::string& owner, const PropertyInfo& property);
  void SetPluginProperty(REALobject object, const std::string& owner, const PropertyInfo& property, Value value);
  Value InvokePlugin(REALobject object, const Method& method, std::vector<Value> arguments);
  Value NewPluginObject(const std::string& cls, const Method* constructor, std::vector<Value> arguments);
  void AssertPassed(const std::string& message);
  // Library.OwnAssert(assert, group): the group the Assert object records for.
  void OwnAssert(const Value& assert, const Value& group);
  // Library.ExportResults(path): the test runner's JUnit report, written
  // now; IOException when it cannot be.
  void ExportResults(const std::string& path);
  // A test group's test (Library.BeginTest), the group it runs in (Nil
  // outside one), and whether an exception is the one Fail raised to stop
  // it.
  void BeginGroupTest(const Value& group, const Value& result);
  // The bytes of a MemoryBlock argument (not Nil).
  std::span<uint8_t> BlockBytes(size_t i);
  Value CurrentGroup() const;
  bool RaisedToStop(const Value& exception) const;
  int64_t AssertFailCount() const;  // since the failures were last cleared
  bool AssertLastFailed() const;

 private:
  // The group and TestResult an assertion records into; nil when it records nowhere.
  struct Recording {
    ScriptRef group, result;
    bool running = false;  // the running test's, whose report lists the failures
  };
  Recording Recorder() const;
  ScriptRef AssertOwner() const;  // the group of the Assert object, while it lives

  Interpreter& in_;
  const Value* asserter_;
};

using BuiltinRun = Value (*)(BuiltinCall&);

// params: one letter per parameter, '?' after one makes it optional:
// s String, i Integer, n number, b Boolean, c Color, a any value, o an object
// or Nil, A an array, S an array of Strings, e an element of the receiving
// array. result: s, i, d, b, c, a (a Variant), v (nothing), e (an element),
// S (an array of Strings), I (an array of Integers), K (an array of
// Variants), T (a TextEncoding), x (worked out by the binder).
struct BuiltinRow {
  const char* name;
  Form form;
  const char* params;
  char result;
  BuiltinRun run;
  Binding binding = Binding::Params;
};

std::span<const BuiltinRow> Builtins();
// System.Microseconds: since plughost started, on a clock that only goes on.
double SystemMicroseconds();
// The rows of a name in a form, in table order (the first that fits wins).
std::vector<const BuiltinRow*> BuiltinsNamed(std::string_view name, Form form);
// A row by its place in the table, as an expression keeps it.
inline const BuiltinRow& BuiltinAt(uint8_t index) { return Builtins()[index]; }
uint8_t BuiltinIndex(const BuiltinRow& row);

}  // namespace plughost
