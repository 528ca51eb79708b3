// Calls by declaration: the declaration parser, the value helpers, libffi
// calls in the host's calling shapes, overload resolution, constructors and
// properties. The host-level tests load host_calls_plugin, whose functions
// note what reached them; the lowest level calls functions of this file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "emulated_host.h"
#include "host_calls_record.h"

namespace {

using namespace xhost;

// Runs the action and hands back the message of the HostError it throws, so a test can search the
// text. An exception of another type passes through and fails the test. When nothing is thrown the
// result is a fixed sentinel: tests that just need a refusal compare against it, and tests that
// search for a fragment fail because the sentinel contains none of the fragments they look for.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const HostError& error) {
    return error.what();
  }
  return "(no HostError)";
}

// ---------------------------------------------------------------------------
// ParseDeclaration

struct ExpectedParameter {
  const char* name;
  const char* type;
  bool byRef;
  const char* defaultValue;  // nil: none
};

// One declaration text and what the parser should make of it. An empty returnType means the text
// has no "as" clause after the name or parameter list. required counts the parameters without a
// default wherever they stand: Make has six parameters, two with defaults, so 4.
struct ParseCase {
  const char* text;
  const char* name;
  std::vector<ExpectedParameter> parameters;
  const char* returnType;
  size_t required;
};

// Keywords are matched in any letter case and blanks, tabs and newlines may surround tokens, but
// names and types keep the spelling of the text, so "Double" and "boolean" come back as written. A
// default is kept as raw source text: the string case still has its outer quotes and doubled inner
// quotes, and the comma and parentheses inside it do not split the list.
TEST(ParseDeclaration, ReadsEachForm) {
  const ParseCase cases[] = {
      {"Constructor", "Constructor", {}, "", 0},
      {"  MinX as double  ", "MinX", {}, "double", 0},
      {"Binary AS MemoryBlock", "Binary", {}, "MemoryBlock", 0},
      {"Operator_Convert as String", "Operator_Convert", {}, "String", 0},
      {"F()", "F", {}, "", 0},
      {"Union(r as CGRectVOK) as CGRectVOK", "Union", {{"r", "CGRectVOK", false, nullptr}}, "CGRectVOK", 1},
      {"Divide(byref slice as CGRectVOK, ByRef remainder as CGRectVOK, amount as double, edge as integer)",
       "Divide",
       {{"slice", "CGRectVOK", true, nullptr},
        {"remainder", "CGRectVOK", true, nullptr},
        {"amount", "double", false, nullptr},
        {"edge", "integer", false, nullptr}},
       "",
       4},
      {"Make(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as double = 0.0) as "
       "CGAffineTransformVOK",
       "Make",
       {{"a", "double", false, nullptr},
        {"b", "double", false, nullptr},
        {"c", "double", false, nullptr},
        {"d", "double", false, nullptr},
        {"tx", "double", false, "0.0"},
        {"ty", "double", false, "0.0"}},
       "CGAffineTransformVOK",
       4},
      {"F ( Byval a  As  Double = -2.5 ,b as boolean=True )As Boolean",
       "F",
       {{"a", "Double", false, "-2.5"}, {"b", "boolean", false, "True"}},
       "Boolean",
       0},
      {"F(s as String = \"a, (b) \"\"c\"\"\", n as integer)",
       "F",
       {{"s", "String", false, "\"a, (b) \"\"c\"\"\""}, {"n", "integer", false, nullptr}},
       "",
       1},
      {"\tF(\n p as Ptr = Nil\n) as Xojo.Core.Date\n",
       "F",
       {{"p", "Ptr", false, "Nil"}},
       "Xojo.Core.Date",
       0},
      // Names that begin like keywords are names.
      {"Asset(byrefs as integer, asx as Astro) as Byvalue",
       "Asset",
       {{"byrefs", "integer", false, nullptr}, {"asx", "Astro", false, nullptr}},
       "Byvalue",
       2},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Declaration d = ParseDeclaration(c.text);
    EXPECT_EQ(d.name, c.name);
    EXPECT_EQ(d.returnType, c.returnType);
    EXPECT_EQ(d.requiredCount(), c.required);
    // Has to stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(d.parameters.size(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) {
      SCOPED_TRACE(i);
      const Parameter& p = d.parameters[i];
      EXPECT_EQ(p.name, c.parameters[i].name);
      EXPECT_EQ(p.type, c.parameters[i].type);
      EXPECT_EQ(p.byRef, c.parameters[i].byRef);
      EXPECT_EQ(p.defaultValue.has_value(), c.parameters[i].defaultValue != nullptr);
      // A failed EXPECT does not stop the test, so both sides are checked again before the default
      // is dereferenced and compared.
      if (p.defaultValue && c.parameters[i].defaultValue) {
        EXPECT_EQ(*p.defaultValue, c.parameters[i].defaultValue);
      }
    }
  }
}

// Besides broken punctuation, these cover rules that are easy to lose in a change: parameter names
// must differ even when letter case is ignored (a and A), a keyword cannot serve as the method's
// name, and byref and byval cannot be combined or stand without a name after them.
TEST(ParseDeclaration, RejectsMalformedText) {
  const char* cases[] = {
      "",
      "   ",
      "1abc",
      "F.G",
      "F extra",
      "F as",
      "F as double double",
      "F(",
      "F(a)",
      "F(a as)",
      "F(a double)",
      "F(a as double",
      "F(a as double,)",
      "F(,)",
      "F(a as double))",
      "F(a as double) as",
      "F(a as double = )",
      "F(s as String = \"open)",
      "F(a as integer, A as double)",
      "F(byref as integer)",
      "F(byref byval a as integer)",
      "as(a as integer)",
      "F(a as double())",
      "F(a as .x)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const std::string error = ErrorOf([&] { ParseDeclaration(text); });
    // The message must quote the text as it was given, blanks included, so that a bad declaration
    // can be found in its source. For the empty text that means a pair of quotes with nothing
    // between them.
    EXPECT_NE(error.find("malformed declaration \"" + std::string(text) + "\""), std::string::npos) << error;
  }
}

// ---------------------------------------------------------------------------
// Value helpers without a host

TEST(Values, DescribeEachScalar) {
  const struct {
    Value value;
    std::string text;
  } cases[] = {
      {Nothing{}, "Nothing"},
      {1.5, "1.5"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {1e300, "1e+300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {int64_t{-7}, "-7"},
      {true, "True"},
      {false, "False"},
      {Ptr{}, "Ptr(0x0)"},
      {Ptr{reinterpret_cast<void*>(0xbeef)}, "Ptr(0xbeef)"},
      {ObjectRef{}, "Nil"},
      {StringRef{}, "Nil string"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.value), c.text);
  // The nearest doubles to 0.1 and 0.2 add up to slightly more than 0.3. Six digits would print
  // 0.3 and hide the difference.
  EXPECT_EQ(Describe(0.1 + 0.2), "0.30000000000000004");  // round-trips, not "%g"
}

// The one conversion accepted here is integer to double. A double is refused as an integer even
// when it is whole, as 2.0 is. An empty ObjectRef or StringRef is still the right alternative, so
// it is returned empty and raises no error.
TEST(Values, AccessorsTakeOnlyTheirAlternative) {
  EXPECT_EQ(AsDouble(Value{int64_t{3}}), 3.0);
  EXPECT_EQ(AsDouble(Value{2.5}), 2.5);
  EXPECT_EQ(AsInteger(Value{int64_t{-4}}), -4);
  EXPECT_TRUE(AsBool(Value{true}));
  EXPECT_FALSE(AsObject(Value{ObjectRef{}}));
  EXPECT_FALSE(AsString(Value{StringRef{}}));

  const struct {
    const char* label;
    std::function<void()> read;
  } wrong[] = {
      {"double from bool", [] { AsDouble(Value{true}); }},
      {"integer from double", [] { AsInteger(Value{2.0}); }},
      {"bool from integer", [] { AsBool(Value{int64_t{1}}); }},
      {"object from Ptr", [] { AsObject(Value{Ptr{}}); }},
      {"object from Nothing", [] { AsObject(Value{Nothing{}}); }},
      {"string from object", [] { AsString(Value{ObjectRef{}}); }},
  };
  for (const auto& c : wrong) {
    SCOPED_TRACE(c.label);
    EXPECT_NE(ErrorOf(c.read), "(no HostError)");
  }
}

// ---------------------------------------------------------------------------
// A host loaded with the call-test plug-in. Every test ends with a clean
// ledger: each reference a call handed out has gone back.

class HostCalls : public ::testing::Test {
 protected:
  void SetUp() override { Load(); }
  // Runs after the test body's locals are gone, so references still counted in the ledger were
  // leaked by a call or by the plug-in. The early return covers a host that was not created.
  void TearDown() override {
    if (!host_) return;
    ObjectRef pending = host_->takeException();
    // Dropped before the ledger is read: an exception object still held by this local would count
    // as an outstanding reference.
    pending = {};
    EXPECT_TRUE(host_->ledger().clean()) << host_->ledger().describe();
    host_.reset();
  }
  // Called by SetUp, and again by a test that needs other settings. A second call first puts the
  // previous host through the same ledger check, so a test must not hold references from it at
  // that point. The record's address is looked up again for the new host.
  void Load(Settings settings = {}) {
    if (host_) TearDown();
    host_ = std::make_unique<Host>(HOST_CALLS_PLUGIN_PATH, std::move(settings));
    last_ = static_cast<CallsRecord*>(host_->symbol("CallsLast"));
    ASSERT_NE(last_, nullptr);
  }
  Host& host() { return *host_; }
  CallsRecord& last() { return *last_; }

  // A block holding these bytes.
  ObjectRef Block(const void* bytes, size_t size) {
    ObjectRef block = host().newMemoryBlock(static_cast<int64_t>(size));
    // memoryBlockBytes gives access to the block's own storage, so the copy fills the block
    // itself.
    std::memcpy(host().memoryBlockBytes(block.get()).data(), bytes, size);
    return block;
  }
  // Reads the property by name through the host, as a double. The object must not be Nil, because
  // getProperty needs an instance to find the class.
  double X(const ObjectRef& shape) { return AsDouble(host().getProperty(shape.get(), "X")); }

  std::unique_ptr<Host> host_;
  CallsRecord* last_ = nullptr;
};

// ---------------------------------------------------------------------------
// invoke on functions of this file

struct Seen {
  // The functions below store their old count plus one. A test that resets gSeen before a call and
  // then finds 1 knows that the function ran exactly once, and 0 proves it was not reached.
  int calls = 0;
  REALobject self = nullptr;
  double d = 0;
  double d2 = 0;
  int64_t i = 0;
  uint8_t b = 0;
  void* p = nullptr;
  float f = 0;
  std::string s;
};
// The functions below are plain C functions without captures, so a global is how they report the
// arguments they received. Tests clear it before a call whose notes they compare.
Seen gSeen;

extern "C" double Mix(REALobject self, double d, int64_t i, uint8_t b, void* p, float f) {
  gSeen = {gSeen.calls + 1, self, d, 0, i, b, p, f, {}};
  return d * 2 + static_cast<double>(i);
}

// Has no instance parameter, so d is the first argument. Subtracting makes the result depend on
// the order: 8 and 3 give 5.
extern "C" double MixShared(double d, int64_t i) {
  gSeen = {gSeen.calls + 1, nullptr, d, 0, i, 0, nullptr, 0, {}};
  return d - static_cast<double>(i);
}

// The fields of Seen are in a different order from the parameters: n goes to i before flag goes to
// b. The string's bytes are copied out during the call because the test reads them after the
// arguments may have been given back.
extern "C" void Defaults(double a, double b, uint8_t flag, int64_t n, void* p, REALstring s) {
  gSeen = {gSeen.calls + 1, nullptr, a, b, n, flag, p, 0, StringRef::retain(s).bytes()};
}

// Accepts no arguments and returns nothing. It serves as the target for results of type Nothing
// and for calls that must be refused before they reach a function.
extern "C" void Anything() { ++gSeen.calls; }

// The callee releases what the variable held and stores a new object with
// its own reference, as a Divide does.
extern "C" void Replace(REALobject self, REALobject* slot) {
  ++gSeen.calls;
  gSeen.self = self;
  // adopt takes over the reference the variable held without adding one, so that reference is
  // given back when old goes out of scope. The slot then receives the new object's reference
  // through release(), which leaves one reference with the caller's variable. A Nil slot works the
  // same way.
  ObjectRef old = ObjectRef::adopt(*slot);
  *slot = Host::current()->construct("CallsShape", {2.5}).release();
}

extern "C" int64_t MinusFive() { return -5; }
extern "C" double Half() { return 0.5; }
extern "C" float Quarter() { return 0.25f; }
extern "C" void* Where() { return &gSeen; }
// Uses 0xff, not 1, to show that a Boolean result is True for a byte other than 1.
extern "C" uint8_t ByteTrue() { return 0xff; }
extern "C" uint8_t ByteFalse() { return 0; }
// The low byte is the Boolean; the rest of the register is not.
extern "C" uint32_t WideFalse() { return 0x100; }
// release() passes the creation reference to the caller. Without it the local would give the
// object back on return and the caller would receive a dead pointer.
extern "C" REALobject Fresh() { return Host::current()->construct("CallsShape", {7.0}).release(); }
extern "C" REALobject NilObject() { return nullptr; }

extern "C" double HalfOf(double d) { return d / 2; }
extern "C" int64_t Negated(int64_t i) { return -i; }
// The counterpart of HalfOf with an instance in front, so one declaration can be used for both
// shapes.
extern "C" double SelfAndHalf(REALobject self, double d) {
  gSeen.self = self;
  return d / 2;
}

TEST_F(HostCalls, InvokePassesEachTypeInTheHostShape) {
  const Declaration mix =
      ParseDeclaration("Mix(d as double, i as integer, b as boolean, p as Ptr, f as single) as double");
  ObjectRef shape = host().construct("CallsShape");
  ObjectRef block = host().newMemoryBlock(8);
  REALobject self = shape.get();
  // The self argument of invoke is a pointer to the instance variable. A pointer to a null
  // variable passes Nil as the first argument, whereas a null pointer passes no instance argument,
  // as in the MixShared call at the end of this test.
  REALobject nilSelf = nullptr;
  int marker = 0;

  const struct {
    const char* label;
    REALobject* self;
    std::vector<Value> args;
    Seen expected;
    double result;
  } cases[] = {
      {"each exact",
       &self,
       {1.5, int64_t{2}, true, Ptr{&marker}, 0.75},
       {1, self, 1.5, 0, 2, 1, &marker, 0.75f, {}},
       5},
      {"nil instance, integer to double, nil object to Ptr",
       &nilSelf,
       {int64_t{3}, int64_t{-1}, false, ObjectRef{}, int64_t{2}},
       {1, nullptr, 3.0, 0, -1, 0, nullptr, 2.0f, {}},
       5},
      {"memory block to its bytes",
       &self,
       {-0.5, int64_t{0}, true, block, 1.0},
       {1, self, -0.5, 0, 0, 1, host().memoryBlockBytes(block.get()).data(), 1.0f, {}},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    gSeen = {};
    const Value result = host().invoke(AsREALproc(Mix), mix, c.self, c.args);
    // Comparing descriptions checks the alternative too: an integer 5 would read "5", not "5.0".
    // By hand, the cases give 1.5 * 2 + 2 = 5, 3 * 2 - 1 = 5 and -0.5 * 2 + 0 = -1.
    EXPECT_EQ(Describe(result), Describe(c.result));
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.self, c.expected.self);
    EXPECT_EQ(gSeen.d, c.expected.d);
    EXPECT_EQ(gSeen.i, c.expected.i);
    EXPECT_EQ(gSeen.b, c.expected.b);
    // A memory block given for a Ptr arrives as the address of its bytes, not as the object's own
    // pointer, and a Nil object arrives as a null pointer.
    EXPECT_EQ(gSeen.p, c.expected.p);
    // 0.75, 2 and 1 are exact in a float, so narrowing from double loses nothing and equality can
    // be tested directly.
    EXPECT_EQ(gSeen.f, c.expected.f);
  }

  // Without an instance the declared parameters come first.
  gSeen = {};
  const Value result =
      host().invoke(AsREALproc(MixShared), ParseDeclaration("MixShared(d as double, i as integer) as double"),
                    nullptr, {8.0, int64_t{3}});
  EXPECT_EQ(AsDouble(result), 5.0);
  EXPECT_EQ(gSeen.d, 8.0);
  EXPECT_EQ(gSeen.i, 3);
}

// Each function returns a value that is easy to misread: a negative integer, a float that must be
// widened, and Boolean results whose meaning lies in one byte. A null object declared as a class
// must come back as an empty ObjectRef ("Nil"), not as a Ptr.
TEST_F(HostCalls, InvokeReadsEachResultType) {
  const struct {
    const char* declaration;
    REALproc function;
    std::string described;
  } cases[] = {
      {"R", AsREALproc(Anything), "Nothing"},
      {"R as integer", AsREALproc(MinusFive), "-5"},
      {"R as Integer", AsREALproc(MinusFive), "-5"},
      {"R as double", AsREALproc(Half), "0.5"},
      {"R as single", AsREALproc(Quarter), "0.25"},
      {"R as boolean", AsREALproc(ByteTrue), "True"},
      {"R as Boolean", AsREALproc(ByteFalse), "False"},
      {"R as boolean", AsREALproc(WideFalse), "False"},
      {"R as Ptr", AsREALproc(Where), Describe(Ptr{&gSeen})},
      {"R as CallsShape", AsREALproc(NilObject), "Nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    EXPECT_EQ(Describe(host().invoke(c.function, ParseDeclaration(c.declaration), nullptr, {})), c.described);
  }

  // An object result arrives with the reference its creator took: dropping
  // it leaves the ledger clean, and it outlives nothing else.
  const Value fresh = host().invoke(AsREALproc(Fresh), ParseDeclaration("Fresh as CallsShape"), nullptr, {});
  // The checks below dereference the object, so the test has to stop here if it is Nil.
  ASSERT_TRUE(AsObject(fresh));
  EXPECT_EQ(host().className(AsObject(fresh).get()), "CallsShape");
  EXPECT_EQ(X(AsObject(fresh)), 7.0);
}

// invoke works a declaration out on its first call; a declaration is a
// plain value, and a later call goes by what it says then.
TEST_F(HostCalls, InvokeFollowsTheDeclarationAsItReadsAtEachCall) {
  Declaration declaration = ParseDeclaration("F(x as double) as double");
  EXPECT_EQ(Describe(host().invoke(AsREALproc(HalfOf), declaration, nullptr, {3.0})), "1.5");

  // Both types change together to match Negated. A call shape kept from the first call would pass
  // 4 as a double and read a double back.
  declaration.parameters[0].type = "integer";
  declaration.returnType = "integer";
  EXPECT_EQ(Describe(host().invoke(AsREALproc(Negated), declaration, nullptr, {int64_t{4}})), "-4");
  // The argument check has to follow the new type as well: a double was accepted by this same
  // declaration before the change.
  EXPECT_NE(ErrorOf([&] { host().invoke(AsREALproc(Negated), declaration, nullptr, {2.0}); }).find("does not fit"),
            std::string::npos);

  // A copy starts out as the original reads and goes its own way.
  Declaration copy = declaration;
  // The copy is used once before it is changed, so whatever invoke worked out for the original is
  // in play when the copy's types are edited. The last call of this group shows that the original
  // still takes integers.
  EXPECT_EQ(Describe(host().invoke(AsREALproc(Negated), copy, nullptr, {int64_t{5}})), "-5");
  copy.parameters[0].type = "Double";
  copy.returnType = "Double";
  EXPECT_EQ(Describe(host().invoke(AsREALproc(HalfOf), copy, nullptr, {5.0})), "2.5");
  EXPECT_EQ(Describe(host().invoke(AsREALproc(Negated), declaration, nullptr, {int64_t{7}})), "-7");

  // One declaration serves calls with an instance and without one.
  ObjectRef shape = host().construct("CallsShape");
  REALobject self = shape.get();
  gSeen = {};
  // The instance adds an argument that the declaration does not mention. Calling with it and then
  // without it shows that the shape worked out for one is not reused for the other.
  EXPECT_EQ(Describe(host().invoke(AsREALproc(SelfAndHalf), copy, &self, {1.0})), "0.5");
  EXPECT_EQ(gSeen.self, self);
  EXPECT_EQ(Describe(host().invoke(AsREALproc(HalfOf), copy, nullptr, {1.0})), "0.5");

  // Now the number of parameters changes too. The call supplies 8.0, y comes from its default "1",
  // and MixShared returns 8 - 1 = 7.
  declaration.parameters.push_back({"y", "integer", false, "1"});
  declaration.parameters[0].type = "double";
  declaration.returnType = "double";
  gSeen = {};
  EXPECT_EQ(Describe(host().invoke(AsREALproc(MixShared), declaration, nullptr, {8.0})), "7.0");
  EXPECT_EQ(gSeen.i, 1);
}

// Given arguments fill the parameters from the left and the rest come from the default texts,
// converted to the declared types. &h1F is hexadecimal for 31, and the string literal loses its
// outer quotes while each doubled quote becomes one, giving a, "q". In the second case the integer
// 4 replaces -2.5 and arrives as 4.0.
TEST_F(HostCalls, InvokeFillsDefaultsFromTheDeclaration) {
  const Declaration declaration = ParseDeclaration(
      "Defaults(a as double, b as double = -2.5, flag as boolean = True, n as integer = &h1F, p as Ptr = "
      "Nil, "
      "s as String = \"a, \"\"q\"\"\")");
  int marker = 0;
  const struct {
    const char* label;
    std::vector<Value> args;
    Seen expected;
  } cases[] = {
      {"only the required", {1.0}, {1, nullptr, 1.0, -2.5, 31, 1, nullptr, 0, "a, \"q\""}},
      {"some", {1.0, int64_t{4}, false}, {1, nullptr, 1.0, 4.0, 31, 0, nullptr, 0, "a, \"q\""}},
      {"all",
       {1.0, 4.0, false, int64_t{9}, Ptr{&marker}, host().newString("x", kREALTextEncodingUTF8)},
       {1, nullptr, 1.0, 4.0, 9, 0, &marker, 0, "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    gSeen = {};
    host().invoke(AsREALproc(Defaults), declaration, nullptr, c.args);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.d, c.expected.d);
    EXPECT_EQ(gSeen.d2, c.expected.d2);
    EXPECT_EQ(gSeen.b, c.expected.b);
    EXPECT_EQ(gSeen.i, c.expected.i);
    EXPECT_EQ(gSeen.p, c.expected.p);
    EXPECT_EQ(gSeen.s, c.expected.s);
  }
}

// Conversions are narrow: no double or Boolean becomes an integer, no integer becomes a Boolean,
// and an object fits a Ptr just when it is a memory block or Nil. ByRef must be used on both sides
// or on neither. The count may fall short only by parameters that have defaults.
TEST_F(HostCalls, InvokeRefusesArgumentsThatDoNotFit) {
  ObjectRef shape = host().construct("CallsShape");
  ObjectRef block = host().newMemoryBlock(4);
  ObjectRef variable;
  const struct {
    const char* declaration;
    std::vector<Value> args;
    const char* mentions;
  } cases[] = {
      {"F(i as integer)", {2.0}, "2.0"},
      {"F(i as integer)", {true}, "True"},
      {"F(d as double)", {true}, "True"},
      {"F(d as double)", {Ptr{}}, "Ptr(0x0)"},
      {"F(b as boolean)", {int64_t{1}}, "boolean"},
      {"F(o as CallsShape)", {block}, "<MemoryBlock"},
      {"F(o as MemoryBlock)", {shape}, "<CallsShape"},
      {"F(p as Ptr)", {shape}, "<CallsShape"},
      {"F(s as String)", {ObjectRef{}}, "Nil"},
      {"F(byref o as CallsShape)", {ObjectRef{}}, "byref"},
      {"F(o as CallsShape)", {ByRef{&variable}}, "ByRef"},
      {"F(d as double)", {Nothing{}}, "Nothing"},
      {"F(d as double)", {1.0, 2.0}, "takes 1"},
      {"F(a as double, b as double = 1)", {}, "argument for a"},
      // Defaults that are not values of their parameter's type.
      {"F(a as integer = 1.5)", {}, "1.5"},
      {"F(a as double = abc)", {}, "abc"},
      {"F(a as boolean = 1)", {}, "\"1\""},
      {"F(a as CallsShape = 0)", {}, "CallsShape"},
      {"F(s as String = abc)", {}, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    gSeen = {};
    const std::string error =
        ErrorOf([&] { host().invoke(AsREALproc(Anything), ParseDeclaration(c.declaration), nullptr, c.args); });
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // A refusal has to come before the call. Reaching the function with arguments of the wrong
    // shape would be undefined behaviour.
    EXPECT_EQ(gSeen.calls, 0);
  }
  // F takes no arguments, so nothing but the null function can cause this error.
  EXPECT_NE(ErrorOf([&] { host().invoke(nullptr, ParseDeclaration("F"), nullptr, {}); }), "(no HostError)");
}

TEST_F(HostCalls, ByRefHandsTheVariableToTheCallee) {
  const Declaration replace = ParseDeclaration("Replace(byref slot as CallsShape)");
  ObjectRef held = host().construct("CallsShape", {1.0});
  const struct {
    const char* label;
    ObjectRef start;
  } cases[] = {{"variable held an object", held}, {"variable held Nil", ObjectRef{}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The variable takes its own reference, while c.start keeps the old object alive through the
    // call. That makes the address comparison below meaningful, since the new object cannot be
    // placed where the old one still lives.
    ObjectRef variable = c.start;
    // Replace has an instance parameter, so the address of this null variable is passed to keep
    // the slot in second place.
    REALobject self = nullptr;
    gSeen = {};
    host().invoke(AsREALproc(Replace), replace, &self, {ByRef{&variable}});
    EXPECT_EQ(gSeen.calls, 1);
    ASSERT_TRUE(variable);
    EXPECT_NE(variable.get(), c.start.get());
    EXPECT_EQ(X(variable), 2.5);
  }
  // The callee's release took only the variable's reference.
  EXPECT_EQ(X(held), 1.0);

  // What the variable holds on entry is checked against the declared class, even though the callee
  // would replace it. Replace would otherwise release an object of a class it does not expect.
  ObjectRef other = host().newMemoryBlock(1);
  EXPECT_NE(ErrorOf([&] { host().invoke(AsREALproc(Replace), replace, nullptr, {ByRef{&other}}); }),
            "(no HostError)");
}

// ---------------------------------------------------------------------------
// Overloads

TEST_F(HostCalls, OverloadsChooseTheExactMatchOrFail) {
  ObjectRef shape = host().construct("CallsShape");
  ObjectRef block = host().newMemoryBlock(4);
  int marker = 0;
  ObjectRef variable;
  // The order matters: a Pick overload returns its position in this list counted from 1, so all[3]
  // is the one that returns 4. The texts must match the plug-in's records letter for letter,
  // because errors quote them.
  const std::vector<std::string> all = {"Pick(a as double) as integer",
                                        "Pick(a as integer) as integer",
                                        "Pick(a as boolean) as integer",
                                        "Pick(a as CallsShape) as integer",
                                        "Pick(a as Ptr) as integer",
                                        "Pick(a as String) as integer",
                                        "Pick(a as double, b as integer) as integer",
                                        "Pick(a as integer, b as double) as integer",
                                        "pick(a as MemoryBlock) as integer"};
  const struct {
    const char* label;
    const char* name;
    std::vector<Value> args;
    int64_t chosen;                   // 0: an error
    // An ambiguous call lists just the declarations that tie, and a call that fits nothing lists
    // all those with that name. Two integers tie because each two-parameter overload takes one
    // exactly and converts the other. Nil ties between the two classes, and the Ptr overload is
    // not in the tie because Nil reaches it by conversion, which ranks lower.
    std::vector<std::string> listed;  // the declarations the error names
  } cases[] = {
      {"double", "Pick", {2.5}, 1, {}},
      {"integer is exact for integer", "Pick", {int64_t{3}}, 2, {}},
      {"boolean", "Pick", {true}, 3, {}},
      {"object of the class", "Pick", {shape}, 4, {}},
      {"memory block is exact for MemoryBlock, not Ptr", "Pick", {block}, 9, {}},
      {"Ptr", "Pick", {Ptr{&marker}}, 5, {}},
      {"string", "Pick", {host().newString("s", kREALTextEncodingUTF8)}, 6, {}},
      {"double, integer", "Pick", {1.0, int64_t{2}}, 7, {}},
      {"integer, double", "Pick", {int64_t{1}, 2.0}, 8, {}},
      {"letter case of the name", "PICK", {2.5}, 1, {}},
      {"Nil fits two classes alike", "Pick", {ObjectRef{}}, 0, {all[3], all[8]}},
      {"two integers convert either way", "Pick", {int64_t{1}, int64_t{2}}, 0, {all[6], all[7]}},
      {"two doubles fit none", "Pick", {2.5, 2.5}, 0, all},
      {"no arguments fit none", "Pick", {}, 0, all},
      {"too many", "Pick", {1.0, 2.0, 3.0}, 0, all},
      {"ByRef fits none", "Pick", {ByRef{&variable}}, 0, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.chosen) {
      EXPECT_EQ(AsInteger(host().call(shape.get(), c.name, c.args)), c.chosen);
      continue;
    }
    const std::string error = ErrorOf([&] { host().call(shape.get(), c.name, c.args); });
    // Goes through the whole list so that a declaration named without reason fails as surely as
    // one left out.
    for (const std::string& declaration : all) {
      const bool listed = std::find(c.listed.begin(), c.listed.end(), declaration) != c.listed.end();
      // The line break and indent anchor the match to the start of a listed line, so a mention
      // elsewhere in the message does not count.
      EXPECT_EQ(error.find("\n  " + declaration) != std::string::npos, listed) << declaration << " in:\n"
                                                                               << error;
    }
  }
  // The arguments arrive as given, the integer converted.
  host().call(shape.get(), "Pick", {int64_t{-3}, 0.5});
  EXPECT_EQ(last().i[0], -3);
  EXPECT_EQ(last().d[0], 0.5);
  host().call(shape.get(), "Pick", {block});
  EXPECT_EQ(last().o, block.get());
}

// When the text given to call is a full declaration, it picks the record instead of overload
// resolution. Letter case and spacing are ignored, but parameter types and the return type must
// agree: single does not stand for double. The arguments are then still checked, so 1.5 is refused
// for the integer overload.
TEST_F(HostCalls, AnExactDeclarationSelectsItsRecord) {
  ObjectRef shape = host().construct("CallsShape");
  const struct {
    const char* declaration;
    std::vector<Value> args;
    int64_t chosen;  // 0: an error
  } cases[] = {
      // Two integers are ambiguous by name, not by declaration.
      {"Pick(a as integer, b as double) as integer", {int64_t{1}, int64_t{2}}, 8},
      {"Pick(a as double, b as integer) as integer", {int64_t{1}, int64_t{2}}, 7},
      {"pick( A AS INTEGER ) AS INTEGER", {int64_t{1}}, 2},
      {"Pick(a as integer) as integer", {1.5}, 0},
      {"Pick(a as single) as integer", {1.5}, 0},
      {"Pick(a as integer) as double", {int64_t{1}}, 0},
      {"Pick(a as integer", {int64_t{1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    if (c.chosen) {
      EXPECT_EQ(AsInteger(host().call(shape.get(), c.declaration, c.args)), c.chosen);
    } else {
      EXPECT_NE(ErrorOf([&] { host().call(shape.get(), c.declaration, c.args); }), "(no HostError)");
    }
  }
  const std::string unknown = ErrorOf([&] { host().call(shape.get(), "Nope", {}); });
  EXPECT_NE(unknown.find("no method named Nope"), std::string::npos) << unknown;
}

// Declarations are parsed once per record; a record given another
// declaration after a call is read again.
TEST_F(HostCalls, ADeclarationChangedAfterACallIsReadAgain) {
  ObjectRef shape = host().construct("CallsShape");
  // This first call makes the host read the record's declaration, so the change below meets a
  // result that has already been worked out.
  EXPECT_EQ(AsInteger(host().call(shape.get(), "Pick(a as integer) as integer", {int64_t{1}})), 2);
  REALclassDefinition* record = host().findClass("CallsShape");
  ASSERT_NE(record, nullptr);
  REALmethodDefinition* method = nullptr;
  for (uint64_t i = 0; i < record->methodCount; ++i)
    if (std::string_view(record->methods[i].declaration) == "Pick(a as integer) as integer") method = &record->methods[i];
  ASSERT_NE(method, nullptr);
  // Just the text changes; the function behind the record stays the same, so the call under the
  // new name still returns 2 and the old declaration no longer finds anything.
  method->declaration = "Chosen(a as integer) as integer";
  EXPECT_EQ(AsInteger(host().call(shape.get(), "Chosen", {int64_t{1}})), 2);
  EXPECT_NE(ErrorOf([&] { host().call(shape.get(), "Pick(a as integer) as integer", {int64_t{1}}); }),
            "(no HostError)");
}

// The child overrides the double overload alone, returning 101. An integer argument still reaches
// the inherited overload, which returns 2, so overriding one declaration does not hide the others
// of that name.
TEST_F(HostCalls, SubclassesInheritAndOverride) {
  ObjectRef child = host().newInstance("CallsChild");
  ObjectRef parent = host().construct("CallsShape");
  ASSERT_TRUE(child);
  EXPECT_EQ(AsInteger(host().call(child.get(), "Pick", {2.5})), 101);
  EXPECT_EQ(AsInteger(host().call(child.get(), "Pick", {int64_t{3}})), 2);
  EXPECT_EQ(AsInteger(host().call(parent.get(), "Pick", {2.5})), 1);
  // A child is a CallsShape; a parent is no CallsChild.
  EXPECT_EQ(AsInteger(host().call(parent.get(), "Pick", {child})), 4);
  // callMethod takes the class from its first argument, so it has to check that the instance
  // belongs to it. Otherwise the child's function would run on a parent's data.
  EXPECT_NE(ErrorOf([&] { host().callMethod("CallsChild", parent.get(), "Pick", {2.5}); }), "(no HostError)");
}

// The class is normally found from the instance, and Nil has none. callMethod names the class
// instead and passes the Nil on to the method, which can then answer for itself.
TEST_F(HostCalls, MethodsOnANilInstanceNeedTheClass) {
  EXPECT_TRUE(AsBool(host().callMethod("CallsShape", nullptr, "IsNil")));
  ObjectRef shape = host().construct("CallsShape");
  EXPECT_FALSE(AsBool(host().call(shape.get(), "IsNil")));
  EXPECT_NE(ErrorOf([&] { host().call(nullptr, "IsNil"); }), "(no HostError)");
  EXPECT_NE(ErrorOf([&] { host().callMethod("NoSuchClass", nullptr, "IsNil"); }), "(no HostError)");
}

TEST_F(HostCalls, StringResultsAreAdopted) {
  ObjectRef shape = host().construct("CallsShape");
  const Value name = host().call(shape.get(), "Name");
  ASSERT_TRUE(AsString(name));
  EXPECT_EQ(AsString(name).bytes(), "CallsShape");
  EXPECT_EQ(Describe(name), "\"CallsShape\"");
  // The address differs from run to run, so just the start of the text is compared: rfind with
  // position 0 matches nowhere but at the beginning.
  EXPECT_EQ(Describe(Value{shape}).rfind("<CallsShape 0x", 0), 0u) << Describe(Value{shape});
}

TEST_F(HostCalls, ByRefThroughTheClassReleasesOnceAndRefills) {
  ObjectRef shape = host().construct("CallsShape", {1.0});
  ObjectRef slot = host().construct("CallsShape", {4.0});
  // A second reference to the same object. If Refill released the old object twice, this reference
  // would be lost and reading keep below would touch a dead object.
  ObjectRef keep = slot;
  host().call(shape.get(), "Refill", {ByRef{&slot}, int64_t{6}});
  ASSERT_TRUE(slot);
  EXPECT_NE(slot.get(), keep.get());
  EXPECT_EQ(X(slot), 6.0);
  EXPECT_EQ(X(keep), 4.0);
}

// ---------------------------------------------------------------------------
// Constructors, shared and global methods

TEST_F(HostCalls, ConstructRunsTheFittingConstructor) {
  // The eight bytes of this double become the content of the block. The Ptr constructor receives
  // their address, and the new object's X reads 4.5.
  const double bytes = 4.5;
  ObjectRef block = Block(&bytes, sizeof bytes);
  ObjectRef source = host().construct("CallsShape", {8.0});
  const struct {
    const char* label;
    std::vector<Value> args;
    double x;
  } cases[] = {
      {"parameterless", {}, 0.0},
      {"double", {2.5}, 2.5},
      {"integer converts", {int64_t{3}}, 3.0},
      {"memory block to Ptr", {block}, 4.5},
      {"copy", {source}, 8.0},
      {"Nil is the copy constructor's", {ObjectRef{}}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Creating source ran a constructor too, and so did the previous case. Clearing the record
    // here makes a count of 1 mean that this construct call ran exactly one.
    last() = {};
    ObjectRef shape = host().construct("CallsShape", c.args);
    ASSERT_TRUE(shape);
    EXPECT_EQ(last().calls, 1);
    EXPECT_EQ(last().self, shape.get());
    EXPECT_EQ(X(shape), c.x);
  }
}

TEST_F(HostCalls, ConstructWithoutAFittingConstructor) {
  // No constructor at all: none is needed without arguments.
  ObjectRef bare = host().construct("CallsBare");
  EXPECT_TRUE(bare);
  EXPECT_EQ(host().className(bare.get()), "CallsBare");

  // Taken after the CallsBare instance exists, so an increase could come just from the two failing
  // calls. The constructor must therefore be chosen before an instance is requested.
  const long requests = host().newInstanceRequests();
  const std::string error = ErrorOf([&] { host().construct("CallsShape", {true}); });
  EXPECT_NE(error.find("Constructor(p as Ptr)"), std::string::npos) << error;
  EXPECT_NE(ErrorOf([&] { host().construct("CallsBare", {1.0}); }), "(no HostError)");
  EXPECT_EQ(host().newInstanceRequests(), requests) << "arguments that fit no constructor cost no instance";
}

TEST_F(HostCalls, ARefusedInstanceRunsNoConstructor) {
  Settings settings;
  settings.refuseClasses.insert("CallsShape");
  // Replaces the host that SetUp loaded, because the refusal has to be in the settings when the
  // host is created.
  Load(settings);
  last() = {};
  // A refused instance is an empty result, not a HostError. The constructor must not run, since
  // there is no object for it to work on.
  EXPECT_FALSE(host().construct("CallsShape", {2.5}));
  EXPECT_EQ(last().calls, 0);
}

TEST_F(HostCalls, SharedGlobalAndModuleMethods) {
  const Value made = host().callShared("CallsShape", "Make", {int64_t{5}});
  ASSERT_TRUE(AsObject(made));
  EXPECT_EQ(X(AsObject(made)), 5.0);
  // The operands keep their order.
  EXPECT_EQ(AsDouble(host().callGlobal("CallsGlobal", {10.0, 4.0})), 6.0);
  EXPECT_EQ(AsDouble(host().callGlobal("CallsGlobal(a as double, b as double) as double", {1.0, 4.0})), -3.0);
  EXPECT_EQ(AsInteger(host().callGlobal("Twice", {int64_t{21}})), 42);

  // The three ways of calling do not fall back on one another: an instance method is not found as
  // shared, nor a shared one as global. Twice is found, but refuses a double.
  EXPECT_NE(ErrorOf([&] { host().callShared("CallsShape", "Pick", {2.5}); }), "(no HostError)");
  EXPECT_NE(ErrorOf([&] { host().callGlobal("Make", {2.5}); }), "(no HostError)");
  EXPECT_NE(ErrorOf([&] { host().callGlobal("Twice", {2.5}); }), "(no HostError)");
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(HostCalls, PropertiesReadAndWriteThroughAccessorsOrFields) {
  ObjectRef shape = host().construct("CallsShape");
  ObjectRef other = host().construct("CallsShape", {3.0});
  const struct {
    const char* name;
    Value set;
    std::string got;
  } cases[] = {
      {"X", 1.25, "1.25"},
      {"x", int64_t{-2}, "-2.0"},
      {"N", int64_t{1} << 40, "1099511627776"},
      {"Flag", true, "True"},
      {"flag", false, "False"},
      {"Scale", 5.0, "5.0"},
      {"Link", other, Describe(Value{other})},
      {"LINK", ObjectRef{}, "Nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host().setProperty(shape.get(), c.name, c.set);
    EXPECT_EQ(Describe(host().getProperty(shape.get(), c.name)), c.got);
  }
  // The fields are where the direct-access parameters say.
  host().setProperty(shape.get(), "X", 0.5);
  host().setProperty(shape.get(), "Flag", true);
  // Looks past the property functions at the instance's raw memory: X is a double at offset 0 and
  // Flag a single byte at offset 16. Changing the layout of the plug-in's instance data means
  // changing these offsets.
  const char* data = static_cast<const char*>(host().instanceData(shape.get()));
  double x;
  std::memcpy(&x, data, sizeof x);
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(data[16], 1);
  // Scale goes through functions that receive the record's parameter.
  last() = {};
  // The setter notes the parameter 7 and the value 3.0, then stores half the value in X, hence
  // 1.5. The getter doubles it again, which is why 5.0 came back as 5.0 in the table above.
  host().setProperty(shape.get(), "Scale", 3.0);
  EXPECT_EQ(last().i[1], 7);
  EXPECT_EQ(last().d[1], 3.0);
  EXPECT_EQ(X(shape), 1.5);
  // Cleared so that the 7 found below was noted by the getter and is not left over from the
  // setter.
  last() = {};
  // A property read through a function can be asked of a Nil instance, and this getter answers -1.
  // A property stored as a field cannot, since there is no memory to read.
  EXPECT_EQ(AsDouble(host().getPropertyOf("CallsShape", nullptr, "Scale")), -1.0);
  EXPECT_EQ(last().i[1], 7);
}

TEST_F(HostCalls, AnObjectFieldHoldsItsOwnReference) {
  ObjectRef shape = host().construct("CallsShape");
  {
    // The test's own reference ends with this scope, so afterwards the field alone keeps the
    // object alive. A field that stored the bare pointer would leave the read below on a dead
    // object.
    ObjectRef linked = host().construct("CallsShape", {9.0});
    host().setProperty(shape.get(), "Link", linked);
  }
  const Value link = host().getProperty(shape.get(), "Link");
  EXPECT_EQ(X(AsObject(link)), 9.0);
  // Clearing the field releases the reference it held, or the ledger shows a leak.
  host().setProperty(shape.get(), "Link", ObjectRef{});
}

TEST_F(HostCalls, PropertyMisuseIsAnError) {
  ObjectRef shape = host().construct("CallsShape");
  // Shows that Serial exists and can be read, so the failing write below is refused for being
  // read-only and not for an unknown name.
  EXPECT_EQ(AsInteger(host().getProperty(shape.get(), "Serial")), 42);
  const struct {
    const char* label;
    std::function<void()> action;
    const char* mentions;
  } cases[] = {
      {"read-only", [&] { host().setProperty(shape.get(), "Serial", int64_t{1}); },
       "CallsShape.Serial is read-only"},
      {"unknown", [&] { host().getProperty(shape.get(), "Nope"); }, "no property Nope"},
      {"wrong type", [&] { host().setProperty(shape.get(), "X", true); }, "True"},
      {"double to integer", [&] { host().setProperty(shape.get(), "N", 1.0); }, "1.0"},
      {"field of Nil", [&] { host().getPropertyOf("CallsShape", nullptr, "X"); }, "Nil"},
      {"Nil without class", [&] { host().getProperty(nullptr, "X"); }, "getPropertyOf"},
      {"module read-only", [&] { host().setModuleProperty("CallsModule", "Version", int64_t{4}); },
       "read-only"},
      {"unknown module", [&] { host().getModuleProperty("NoModule", "Switch"); }, "NoModule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string error = ErrorOf(c.action);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// Module properties are addressed by module and property name, with no object involved. Switch
// starts out False, so the first write of the loop below is a real change, and the sequence true,
// false, true covers both directions.
TEST_F(HostCalls, ModulePropertiesTakeNoInstance) {
  EXPECT_EQ(AsInteger(host().getModuleProperty("CallsModule", "version")), 3);
  EXPECT_FALSE(AsBool(host().getModuleProperty("CallsModule", "Switch")));
  const struct {
    bool set;
    uint8_t byte;
  } cases[] = {{true, 1}, {false, 0}, {true, 1}};
  for (const auto& c : cases) {
    host().setModuleProperty("CallsModule", "Switch", c.set);
    // The setter receives the Boolean as a byte of exactly 1 or 0. The next check reads it back
    // through the getter, so both halves of the property are tested separately.
    EXPECT_EQ(last().b[1], c.byte);
    EXPECT_EQ(AsBool(host().getModuleProperty("CallsModule", "Switch")), c.set);
  }
}

}  // namespace
