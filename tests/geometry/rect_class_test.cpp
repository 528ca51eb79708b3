// CGRectVOK through the loaded plug-in and the emulated host: the class record
// as registered, every operation with nil operands, a few CoreGraphics vectors
// end to end, the Origin and Size properties, Divide and its references, and
// refused object creation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "geometry_test_support.h"
#include "plugin_fixture.h"

namespace {

using xhost::AsBool;
using xhost::AsDouble;
using xhost::AsObject;
using xhost::ByRef;
using xhost::Host;
using xhost::ObjectRef;
using xhost::Ptr;
using xhost::Settings;
using xhost::Value;

// Drives the plug-in from the host's side: each test loads it through the fixture, builds objects,
// calls a method or property by its name, and compares the 32 bytes of instance data with an
// expected rectangle. Two tables, one for operations and one for Divide, feed parameterized tests,
// while single tests cover what a table cannot show, such as object identity, reference counts and
// refused creation. Objects live in ObjectRef handles, and a raw pointer taken from one is good
// only while some handle still holds the object. Comparisons are exact, so the inputs are chosen
// to give exact doubles.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The instance data of the four classes as the host holds it.
struct Rect {
  // The order and type of these fields are the layout of the instance data, because whole structs
  // are copied to and from it. Four doubles make the 32 bytes that the registration test expects.
  double x, y, width, height;
  // Compares field by field with the == of double, so -0.0 equals 0.0 and infinity equals itself.
  // A test that cares about the sign of a zero has to look at it separately.
  bool operator==(const Rect&) const = default;
};
struct Point {
  // Has the size of the first 16 bytes of a Rect, the part the Origin property covers.
  double x, y;
};
struct Size {
  // Matches the second 16 bytes of a Rect, the part behind the Size property.
  double width, height;
};
struct Transform {
  // In the order of CGAffineTransform: a point maps to x' = a*x + c*y + tx and y' = b*x + d*y +
  // ty.
  double a, b, c, d, tx, ty;
};

// GoogleTest finds this by argument lookup and uses it in failure messages; without it a mismatch
// would print as raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

constexpr Rect kZero{0, 0, 0, 0};
// The CoreGraphics null rectangle, known by its infinite origin. It differs from kZero, which is
// empty but not null.
constexpr Rect kNull{kInf, kInf, 0, 0};
// -DBL_MAX/2 on each axis, DBL_MAX wide and high.
constexpr Rect kInfinite{-8.9884656743115785e307, -8.9884656743115785e307, 1.7976931348623157e308,
                         1.7976931348623157e308};

// T must be trivially copyable and no larger than the instance data of the object's class, since
// sizeof(T) bytes are read with no check here. The object must not be nil.
template <class T>
T DataOf(Host& host, const ObjectRef& object) {
  T value;
  // Copying the bytes out gives a snapshot that later changes to the object cannot alter, and it
  // makes no assumption about the alignment of the host's memory.
  std::memcpy(&value, host.instanceData(object.get()), sizeof value);
  return value;
}

// An object of the class holding value, written straight into its data, so a
// test of the rectangle does not lean on the other classes' constructors.
template <class T>
ObjectRef NewWith(Host& host, const char* className, const T& value) {
  ObjectRef object = host.newInstance(className);
  // The host can refuse to create an object, which leaves an empty handle. The copy is skipped
  // then and the caller receives nil.
  if (object) std::memcpy(host.instanceData(object.get()), &value, sizeof value);
  return object;
}

// Goes through the plug-in's constructor for four doubles, unlike NewWith, and costs one creation
// request in the host. The tests that make the nth creation fail count on that.
ObjectRef MakeRect(Host& host, const Rect& r) {
  return host.construct("CGRectVOK", {r.x, r.y, r.width, r.height});
}

void ExpectRect(Host& host, const ObjectRef& object, const Rect& want) {
  // ASSERT_TRUE leaves only this helper, not the test that called it. A test that goes on to use
  // the object needs an assertion of its own.
  ASSERT_TRUE(object) << "no rectangle";
  EXPECT_EQ(host.className(object.get()), "CGRectVOK");
  EXPECT_EQ(DataOf<Rect>(host, object), want);
}

// The class is named explicitly because self may be null, and a null instance has no class from
// which the method could be looked up.
Value CallRect(Host& host, REALobject self, const char* method, std::vector<Value> args = {}) {
  return host.callMethod("CGRectVOK", self, method, std::move(args));
}

// ---------------------------------------------------------------------------
// The class record as the host received it.

class RectRecordTest : public PluginTest {};

TEST_F(RectRecordTest, RegisteredAsTheClassDescribesIt) {
  Load();
  // The signatures are the contract with user code, so a renamed parameter or changed type belongs
  // here too. The data size leaves room for four doubles only, so Origin and Size are computed
  // from the same storage as Left, Top, Width and Height.
  geometry_test::ExpectRegisteredAs(
      host(), {.name = "CGRectVOK",
               .dataSize = 32,
               .methods = {"Constructor(p as Ptr)",
                           "Constructor(source as CGRectVOK)",
                           "Constructor(x as double, y as double, width as double, height as double)",
                           "Constructor",
                           "Binary as MemoryBlock",
                           "Equal(r as CGRectVOK) as boolean",
                           "MinX as double",
                           "MinY as double",
                           "MidX as double",
                           "MidY as double",
                           "MaxX as double",
                           "MaxY as double",
                           "IsEmpty as boolean",
                           "IsInfinite as boolean",
                           "IsNull as boolean",
                           "Standardize as CGRectVOK",
                           "Inset(dx as double, dy as double) as CGRectVOK",
                           "Integral as CGRectVOK",
                           "Union(r as CGRectVOK) as CGRectVOK",
                           "Intersection(r as CGRectVOK) as CGRectVOK",
                           "Offset(dx as double, dy as double) as CGRectVOK",
                           "Divide(byref slice as CGRectVOK, byref remainder as CGRectVOK, amount as double, edge as integer)",
                           "ContainsPoint(r as CGPointVOK) as boolean",
                           "ContainsRect(r as CGRectVOK) as boolean",
                           "IntersectsRect(r as CGRectVOK) as boolean",
                           "ApplyAffineTransform(a as CGAffineTransformVOK) as CGRectVOK"},
               .sharedMethods = {"Infinite as CGRectVOK", "Zero as CGRectVOK", "Null as CGRectVOK",
                                 "Make(x as double, y as double, width as double, height as double) as CGRectVOK"},
               .properties = {{"Left", "double"},
                              {"Top", "double"},
                              {"Width", "double"},
                              {"Height", "double"},
                              {"Origin", "CGPointVOK"},
                              {"Size", "CGSizeVOK"}}});
}

// ---------------------------------------------------------------------------
// One operation with given operands: nil operands, and CoreGraphics vectors.

struct Arg {
  // Tells ToValue how to read v: a rectangle uses four entries, a point two, a transform six, a
  // number one and nil none.
  enum Kind { kNil, kRect, kPoint, kTransform, kNumber } kind;
  // Value-initialized, so the entries a kind does not use are zero.
  std::array<double, 6> v{};
};
Arg Nil() { return {Arg::kNil}; }
Arg R(double x, double y, double w, double h) { return {Arg::kRect, {x, y, w, h}}; }
Arg R(const Rect& r) { return R(r.x, r.y, r.width, r.height); }
Arg P(double x, double y) { return {Arg::kPoint, {x, y}}; }
// Worked example from the table: 1, 2, 3, 4, 5, 6 applied to the rectangle 4, 5, 6, 7 sends the
// corner (4, 5) to (24, 34) and the corner (10, 12) to (51, 74). The result is therefore 24, 34,
// 27, 40.
Arg T(double a, double b, double c, double d, double tx, double ty) {
  return {Arg::kTransform, {a, b, c, d, tx, ty}};
}
// Plain numbers are needed for the distances of Inset and Offset.
Arg N(double d) { return {Arg::kNumber, {d}}; }

using Answer = std::variant<double, bool, Rect>;

struct OperationCase {
  // Also becomes the test's name, so it must be unique within its table and hold only letters,
  // digits and underscores.
  const char* label;
  std::optional<Rect> instance;  // nullopt: a nil instance
  const char* method;
  std::vector<Arg> args;
  // The type of the value written in the table selects the check: 0.0 compares a double, true or
  // false a boolean, and a Rect both the class and the data of a returned object.
  Answer expected;
};

void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.label; }

// Arguments are described as plain data in the tables and turned into objects only here, because
// the tables are built before any host is loaded.
Value ToValue(Host& host, const Arg& arg) {
  switch (arg.kind) {
    case Arg::kNil:
      // An empty handle is how nil is passed for any object parameter, whatever its declared
      // class.
      return ObjectRef{};
    case Arg::kRect:
      return MakeRect(host, {arg.v[0], arg.v[1], arg.v[2], arg.v[3]});
    case Arg::kPoint:
      // Points and transforms have their data written directly, so a failure in this suite points
      // to the rectangle class and not to those constructors.
      return NewWith(host, "CGPointVOK", Point{arg.v[0], arg.v[1]});
    case Arg::kTransform:
      return NewWith(host, "CGAffineTransformVOK",
                     Transform{arg.v[0], arg.v[1], arg.v[2], arg.v[3], arg.v[4], arg.v[5]});
    case Arg::kNumber:
      return arg.v[0];
  }
  // Reached only if kind holds none of the listed values. The switch has no default, so a compiler
  // can warn when a new kind is left out.
  return ObjectRef{};
}

class RectOperationTest : public PluginTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(RectOperationTest, Answers) {
  const OperationCase& c = GetParam();
  Host& host = Load();
  // Stays empty when the case has no instance, and its get() then passes a null self to the
  // method. For Inset by -1, -2 such a call starts from 0, 0, 0, 0 and gives -1, -2, 2, 4.
  ObjectRef instance;
  if (c.instance) {
    instance = MakeRect(host, *c.instance);
    // Without this check a failed construction would turn the case into a nil-instance call and
    // test something else.
    ASSERT_TRUE(instance);
  }
  std::vector<Value> args;
  // The arguments are appended in table order, which is the order of the method's parameters.
  for (const Arg& arg : c.args) args.push_back(ToValue(host, arg));

  const Value answer = CallRect(host, instance.get(), c.method, std::move(args));
  // Nil operands are ordinary input to these methods: none of the cases may raise, whatever it
  // answers.
  EXPECT_FALSE(host.exceptionPending());
  if (const double* d = std::get_if<double>(&c.expected)) {
    // Exact comparison is intended. For 11, 22, -10, -20 the edges lie at 1 and 11, so MinX is 1,
    // MidX is 6 and MaxX is 11, although the stored x is 11.
    EXPECT_EQ(AsDouble(answer), *d);
  } else if (const bool* b = std::get_if<bool>(&c.expected)) {
    EXPECT_EQ(AsBool(answer), *b);
  } else {
    const ObjectRef& result = AsObject(answer);
    // Example for Intersection: 11.25, 22.25, 33.25, 44.25 spans x 11.25 to 44.5 and y 22.25 to
    // 66.5, while 10, 25, 5, -5 spans x 10 to 15 and y 20 to 25. The overlap is 11.25, 22.25,
    // 3.75, 2.75.
    ExpectRect(host, result, std::get<Rect>(c.expected));
    EXPECT_NE(result.get(), instance.get()) << "a result is always a new object";
  }
  if (instance) {
    // Guards against a method that standardizes or moves the rectangle in place. A negative width
    // or height given to the constructor must still be stored as given after the call.
    EXPECT_EQ(DataOf<Rect>(host, instance), *c.instance) << "the instance never changes";
  }
}

std::string CaseName(const ::testing::TestParamInfo<OperationCase>& info) { return info.param.label; }

// clang-format off
const OperationCase kNilOperands[] = {
    // The neutral value: a nil instance is the rectangle 0, 0, 0, 0.
    {"MinX_NilInstance", std::nullopt, "MinX", {}, 0.0},
    {"MinY_NilInstance", std::nullopt, "MinY", {}, 0.0},
    {"MidX_NilInstance", std::nullopt, "MidX", {}, 0.0},
    {"MidY_NilInstance", std::nullopt, "MidY", {}, 0.0},
    {"MaxX_NilInstance", std::nullopt, "MaxX", {}, 0.0},
    {"MaxY_NilInstance", std::nullopt, "MaxY", {}, 0.0},
    {"IsEmpty_NilInstance", std::nullopt, "IsEmpty", {}, true},
    {"IsInfinite_NilInstance", std::nullopt, "IsInfinite", {}, false},
    {"IsNull_NilInstance", std::nullopt, "IsNull", {}, false},
    {"Standardize_NilInstance", std::nullopt, "Standardize", {}, kZero},
    {"Inset_NilInstance", std::nullopt, "Inset", {N(-1), N(-2)}, Rect{-1, -2, 2, 4}},
    {"Integral_NilInstance", std::nullopt, "Integral", {}, kZero},
    {"Offset_NilInstance", std::nullopt, "Offset", {N(3), N(4)}, Rect{3, 4, 0, 0}},

    {"Equal_NilInstance", std::nullopt, "Equal", {R(kZero)}, true},
    {"Equal_NilInstance_NilArgument", std::nullopt, "Equal", {Nil()}, true},
    {"Equal_NilArgument", Rect{10, 20, 30, 40}, "Equal", {Nil()}, false},
    {"Equal_NilArgument_NegativeZeros", Rect{-0.0, 0, 0, -0.0}, "Equal", {Nil()}, true},

    // Union and Intersection take a nil argument as 0, 0, 0, 0, not as the null rectangle.
    {"Union_NilInstance", std::nullopt, "Union", {R(1, 2, 3, 4)}, Rect{0, 0, 4, 6}},
    {"Union_NilInstance_NilArgument", std::nullopt, "Union", {Nil()}, kZero},
    {"Union_NilArgument_IsUnionWithZero", Rect{50, 50, 10, 10}, "Union", {Nil()}, Rect{0, 0, 60, 60}},
    {"Intersection_NilInstance", std::nullopt, "Intersection", {R(1, 2, 3, 4)}, kNull},
    {"Intersection_NilInstance_NilArgument", std::nullopt, "Intersection", {Nil()}, kZero},
    {"Intersection_NilArgument_IsIntersectionWithZero", Rect{-10, -20, 30, 40}, "Intersection", {Nil()}, kZero},

    // ContainsPoint takes a nil point as 0, 0.
    {"ContainsPoint_NilInstance", std::nullopt, "ContainsPoint", {P(0, 0)}, false},
    {"ContainsPoint_NilInstance_NilArgument", std::nullopt, "ContainsPoint", {Nil()}, false},
    {"ContainsPoint_NilArgument_Inside", Rect{-10, -20, 30, 40}, "ContainsPoint", {Nil()}, true},
    {"ContainsPoint_NilArgument_Outside", Rect{10, 20, 30, 40}, "ContainsPoint", {Nil()}, false},

    // ContainsRect and IntersectsRect answer false for nil, where the zero
    // rectangle would give true.
    {"ContainsRect_NilInstance", std::nullopt, "ContainsRect", {R(kZero)}, true},
    {"ContainsRect_NilInstance_NilArgument", std::nullopt, "ContainsRect", {Nil()}, false},
    {"ContainsRect_ZeroArgument", Rect{-10, -20, 30, 40}, "ContainsRect", {R(kZero)}, true},
    {"ContainsRect_NilArgument", Rect{-10, -20, 30, 40}, "ContainsRect", {Nil()}, false},
    {"ContainsRect_NilArgument_Infinite", kInfinite, "ContainsRect", {Nil()}, false},
    {"IntersectsRect_NilInstance", std::nullopt, "IntersectsRect", {R(-1, -1, 2, 2)}, true},
    {"IntersectsRect_NilInstance_NilArgument", std::nullopt, "IntersectsRect", {Nil()}, false},
    {"IntersectsRect_ZeroArgument", Rect{-10, -20, 30, 40}, "IntersectsRect", {R(kZero)}, true},
    {"IntersectsRect_NilArgument", Rect{-10, -20, 30, 40}, "IntersectsRect", {Nil()}, false},
    {"IntersectsRect_NilArgument_Infinite", kInfinite, "IntersectsRect", {Nil()}, false},

    // ApplyAffineTransform takes a nil transform as the identity.
    {"ApplyAffineTransform_NilInstance", std::nullopt, "ApplyAffineTransform", {T(1, 2, 3, 4, 5, 6)}, Rect{5, 6, 0, 0}},
    {"ApplyAffineTransform_NilInstance_NilArgument", std::nullopt, "ApplyAffineTransform", {Nil()}, kZero},
    {"ApplyAffineTransform_NilArgument", Rect{10, 20, -30, -40}, "ApplyAffineTransform", {Nil()}, Rect{-20, -20, 30, 40}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(NilOperands, RectOperationTest, ::testing::ValuesIn(kNilOperands), CaseName);

// A few reference vectors, to see the instance and the argument reach the
// right CoreGraphics function in the right order; the layer's own tests cover
// the functions in depth.
// clang-format off
const OperationCase kCoreGraphicsVectors[] = {
    {"Standardize_NegativeSize", Rect{10, 20, -30, -50}, "Standardize", {}, Rect{-20, -30, 30, 50}},
    {"MinX_NegativeSize", Rect{11, 22, -10, -20}, "MinX", {}, 1.0},
    {"MidX_NegativeSize", Rect{11, 22, -10, -20}, "MidX", {}, 6.0},
    {"MaxX_NegativeSize", Rect{11, 22, -10, -20}, "MaxX", {}, 11.0},
    {"MinY_NegativeSize", Rect{11, 22, -10, -20}, "MinY", {}, 2.0},
    {"MidY_NegativeSize", Rect{11, 22, -10, -20}, "MidY", {}, 12.0},
    {"MaxY_NegativeSize", Rect{11, 22, -10, -20}, "MaxY", {}, 22.0},
    {"IsNull_PositiveInfinityX", Rect{kInf, 2, 10, 20}, "IsNull", {}, true},
    {"IsEmpty_ZeroWidth", Rect{0, 0, 0, 5}, "IsEmpty", {}, true},
    {"IsInfinite_Infinite", kInfinite, "IsInfinite", {}, true},
    {"IsEmpty_Infinite", kInfinite, "IsEmpty", {}, false},
    {"Equal_Standardized", Rect{10, 20, -30, -50}, "Equal", {R(-20, -30, 30, 50)}, true},
    {"Equal_ZeroSizeAndNull", Rect{10, 20, 0, 0}, "Equal", {R(kNull)}, false},
    {"Union", Rect{11.25, 22.25, 33.25, 44.25}, "Union", {R(10, 25, 5, -5)}, Rect{10, 20, 34.5, 46.5}},
    {"Union_WithNull", Rect{0, 0, 10, 10}, "Union", {R(kNull)}, Rect{0, 0, 10, 10}},
    {"Intersection", Rect{11.25, 22.25, 33.25, 44.25}, "Intersection", {R(10, 25, 5, -5)}, Rect{11.25, 22.25, 3.75, 2.75}},
    {"Intersection_Touching", Rect{0, 0, 10, 5}, "Intersection", {R(0, 5, 10, 5)}, Rect{0, 5, 10, 0}},
    {"Inset", Rect{11.25, 22.25, 33.25, 44.25}, "Inset", {N(1), N(-2)}, Rect{12.25, 20.25, 31.25, 48.25}},
    {"Inset_TooFar", Rect{0, 0, 10, 10}, "Inset", {N(6), N(6)}, kNull},
    {"Offset", Rect{11.25, 22.25, 33.25, 44.25}, "Offset", {N(3), N(-4)}, Rect{14.25, 18.25, 33.25, 44.25}},
    {"Integral", Rect{1.2, 2.7, 3.3, 4.6}, "Integral", {}, Rect{1, 2, 4, 6}},
    {"ContainsPoint_MaxCornerOutside", Rect{0, 0, 10, 10}, "ContainsPoint", {P(10, 10)}, false},
    {"ContainsPoint_Inside", Rect{0, 0, 10, 10}, "ContainsPoint", {P(5, 5)}, true},
    {"ContainsRect_Overhanging", Rect{0, 0, 10, 10}, "ContainsRect", {R(5, 5, 10, 10)}, false},
    {"ContainsRect_NullInZero", kZero, "ContainsRect", {R(kNull)}, true},
    {"ContainsRect_ZeroInNull", kNull, "ContainsRect", {R(kZero)}, false},
    {"IntersectsRect_SharedEdge", Rect{10, 10, -10, -10}, "IntersectsRect", {R(10, 0, 10, 10)}, false},
    {"IntersectsRect_Overlapping", Rect{10, 10, -10, -10}, "IntersectsRect", {R(5, 5, 10, 10)}, true},
    {"ApplyAffineTransform", Rect{4, 5, 6, 7}, "ApplyAffineTransform", {T(1, 2, 3, 4, 5, 6)}, Rect{24, 34, 27, 40}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(CoreGraphicsVectors, RectOperationTest, ::testing::ValuesIn(kCoreGraphicsVectors),
                         CaseName);

// ---------------------------------------------------------------------------
// Constructors, Binary and the shared factories.

class RectValueTest : public PluginTest {};

// The shared method and the global function are separate entry points, so both results are checked
// for data and for the bytes of Binary, and then against each other.
TEST_F(RectValueTest, MakeAndGlobalMakeGiveTheSameRectangle) {
  Host& host = Load();
  ObjectRef made = AsObject(host.callShared("CGRectVOK", "Make", {1.0, 2.0, 3.0, 4.0}));
  ObjectRef global = AsObject(host.callGlobal("CGMakeRectVOK", {1.0, 2.0, 3.0, 4.0}));
  ExpectRect(host, made, {1, 2, 3, 4});
  ExpectRect(host, global, {1, 2, 3, 4});
  // Needed although ExpectRect has already looked at both, since its assertion does not stop this
  // test and the calls below use the objects.
  ASSERT_TRUE(made && global);
  EXPECT_TRUE(AsBool(host.call(made.get(), "Equal", {global})));
  EXPECT_EQ(AsDouble(host.getProperty(made.get(), "Left")), 1.0);
  EXPECT_EQ(AsDouble(host.getProperty(made.get(), "Top")), 2.0);
  EXPECT_EQ(AsDouble(host.getProperty(made.get(), "Width")), 3.0);
  EXPECT_EQ(AsDouble(host.getProperty(made.get(), "Height")), 4.0);

  // The doubles 1, 2, 3 and 4, little-endian.
  const std::vector<uint8_t> bytes = {
      0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0x00, 0x40,
      0, 0, 0, 0, 0, 0, 0x08, 0x40, 0, 0, 0, 0, 0, 0, 0x10, 0x40,
  };
  for (const ObjectRef* rect : {&made, &global}) {
    ObjectRef block = AsObject(host.call(rect->get(), "Binary"));
    ASSERT_TRUE(block);
    const auto got = host.memoryBlockBytes(block.get());
    // The bytes are copied into a vector so that both sides have the same type and a mismatch
    // prints its content. This compares representation, so it is stricter than comparing doubles.
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), bytes);
  }
}

TEST_F(RectValueTest, BinaryOfZeroAndNilIsThirtyTwoZeroBytes) {
  Host& host = Load();
  ObjectRef empty = host.construct("CGRectVOK");
  // One nil argument, not an empty argument list: copying from a nil source is expected to give
  // the zero rectangle and not an exception.
  ObjectRef copyOfNil = host.construct("CGRectVOK", {ObjectRef{}});
  ExpectRect(host, empty, kZero);
  ExpectRect(host, copyOfNil, kZero);
  // The cast gives both list elements the same type; with a bare nullptr the list's element type
  // could not be deduced.
  for (REALobject self : {empty.get(), static_cast<REALobject>(nullptr)}) {
    SCOPED_TRACE(self ? "default-constructed" : "nil instance");
    ObjectRef block = AsObject(CallRect(host, self, "Binary"));
    ASSERT_TRUE(block);
    const auto got = host.memoryBlockBytes(block.get());
    // Parentheses matter here: they ask for 32 bytes of value 0, where braces would make a vector
    // of the two elements 32 and 0.
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), std::vector<uint8_t>(32, 0));
  }
}

TEST_F(RectValueTest, BinaryReadsBackThroughThePtrConstructor) {
  Host& host = Load();
  // A fraction, a very large number and a negative zero would show a conversion through a narrower
  // type or through text.
  ObjectRef source = MakeRect(host, {-1.5, 2.25, 1e300, -0.0});
  ObjectRef block = AsObject(host.call(source.get(), "Binary"));
  ASSERT_TRUE(block);
  // The pointer leads into the memory block's own storage, so block must stay alive until the
  // constructor has read the 32 bytes.
  ObjectRef copy = host.construct("CGRectVOK", {Ptr{host.memoryBlockBytes(block.get()).data()}});
  ExpectRect(host, copy, {-1.5, 2.25, 1e300, -0.0});
  EXPECT_TRUE(AsBool(host.call(copy.get(), "Equal", {source})));
  ObjectRef duplicate = host.construct("CGRectVOK", {source});
  ExpectRect(host, duplicate, {-1.5, 2.25, 1e300, -0.0});
}

TEST_F(RectValueTest, NilPtrRaisesAndStoresNothing) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
  // The full signature picks one of the four overloads, and calling it on an existing object runs
  // the constructor again over known data. With a fresh object there would be no earlier value to
  // find intact.
  host.call(rect.get(), "Constructor(p as Ptr)", {Ptr{}});
  ObjectRef exception = host.takeException();
  ASSERT_TRUE(exception);
  const xhost::ExceptionInfo info = host.exceptionInfo(exception.get());
  EXPECT_EQ(info.className, "NilObjectException");
  EXPECT_EQ(info.message, "pointer is nil");
  // The old values prove that the pointer is checked before anything is written to the instance.
  ExpectRect(host, rect, {1, 2, 3, 4});
}

TEST_F(RectValueTest, SharedConstantsAreNewObjectsEachCall) {
  Host& host = Load();
  const std::pair<const char*, Rect> constants[] = {
      {"Infinite", kInfinite}, {"Zero", kZero}, {"Null", kNull}};
  for (const auto& [name, value] : constants) {
    SCOPED_TRACE(name);
    ObjectRef first = AsObject(host.callShared("CGRectVOK", name));
    // The first object is still held at this point, so its address cannot be reused and different
    // pointers really mean different objects.
    ObjectRef second = AsObject(host.callShared("CGRectVOK", name));
    ExpectRect(host, first, value);
    ExpectRect(host, second, value);
    EXPECT_NE(first.get(), second.get());
  }
}

// ---------------------------------------------------------------------------
// Properties.

class RectPropertyTest : public PluginTest {};

// The setters neither standardize a negative size nor reject infinity; each value has to come back
// just as it was stored.
TEST_F(RectPropertyTest, DoubleFieldsReadAndWriteUnchecked) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
  host.setProperty(rect.get(), "Left", -7.5);
  host.setProperty(rect.get(), "Top", kInf);
  host.setProperty(rect.get(), "Width", -3.0);
  host.setProperty(rect.get(), "Height", -0.0);
  ExpectRect(host, rect, {-7.5, kInf, -3, -0.0});
  EXPECT_EQ(AsDouble(host.getProperty(rect.get(), "Left")), -7.5);
  EXPECT_EQ(AsDouble(host.getProperty(rect.get(), "Top")), kInf);
  EXPECT_EQ(AsDouble(host.getProperty(rect.get(), "Width")), -3.0);
  // The sign must be tested on its own, because -0.0 == 0.0 and an equality check would pass even
  // if the sign had been lost.
  EXPECT_TRUE(std::signbit(AsDouble(host.getProperty(rect.get(), "Height"))));
}

TEST_F(RectPropertyTest, OriginAndSizeSettersChangeOnlyTheirHalf) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
  // The second half, 3 and 4, must survive this write, and the new origin -5, 6 must in turn
  // survive the write of Size below.
  host.setProperty(rect.get(), "Origin", NewWith(host, "CGPointVOK", Point{-5, 6}));
  ExpectRect(host, rect, {-5, 6, 3, 4});
  host.setProperty(rect.get(), "Size", NewWith(host, "CGSizeVOK", Size{7, -8}));
  ExpectRect(host, rect, {-5, 6, 7, -8});
}

TEST_F(RectPropertyTest, NilOriginOrSizeChangesNothing) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
  for (const char* property : {"Origin", "Size"}) {
    SCOPED_TRACE(property);
    // Assigning nil neither clears the half to zero nor raises; it is ignored.
    host.setProperty(rect.get(), property, ObjectRef{});
    EXPECT_FALSE(host.exceptionPending());
    ExpectRect(host, rect, {1, 2, 3, 4});
  }
}

TEST_F(RectPropertyTest, OriginAndSizeReadsAreNewDetachedObjects) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
  ObjectRef first = AsObject(host.getProperty(rect.get(), "Origin"));
  ObjectRef second = AsObject(host.getProperty(rect.get(), "Origin"));
  // Both handles are read below by copying from their data, which would fail on a nil object.
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(host.className(first.get()), "CGPointVOK");
  for (const ObjectRef* point : {&first, &second}) {
    const Point p = DataOf<Point>(host, *point);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
  }
  ObjectRef size = AsObject(host.getProperty(rect.get(), "Size"));
  ASSERT_TRUE(size);
  EXPECT_EQ(host.className(size.get()), "CGSizeVOK");
  EXPECT_EQ(DataOf<Size>(host, size).width, 3);
  EXPECT_EQ(DataOf<Size>(host, size).height, 4);

  // Changing what was read leaves the rectangle as it was.
  std::memcpy(host.instanceData(first.get()), &kInfinite, sizeof(Point));
  // Copies only the first two doubles of kInfinite, which is all that fits in the 16 bytes of a
  // size. The huge values make any write that reaches the rectangle obvious.
  std::memcpy(host.instanceData(size.get()), &kInfinite, sizeof(Size));
  ExpectRect(host, rect, {1, 2, 3, 4});
}

// With a nil instance the getters read the zero rectangle (Origin and Size
// still give new objects) and the setters store nothing.
TEST_F(RectPropertyTest, NilInstance) {
  Host& host = Load();
  for (const char* property : {"Left", "Top", "Width", "Height"}) {
    SCOPED_TRACE(property);
    EXPECT_EQ(AsDouble(host.getPropertyOf("CGRectVOK", nullptr, property)), 0.0);
    // Storing 5 into a nil instance must have no effect anywhere. The reads of Origin and Size
    // after this loop would show it if the setters wrote to some shared zero rectangle.
    host.setPropertyOf("CGRectVOK", nullptr, property, 5.0);
  }
  ObjectRef origin = AsObject(host.getPropertyOf("CGRectVOK", nullptr, "Origin"));
  ASSERT_TRUE(origin);
  EXPECT_EQ(host.className(origin.get()), "CGPointVOK");
  EXPECT_EQ(DataOf<Point>(host, origin).x, 0.0);
  EXPECT_EQ(DataOf<Point>(host, origin).y, 0.0);
  ObjectRef size = AsObject(host.getPropertyOf("CGRectVOK", nullptr, "Size"));
  ASSERT_TRUE(size);
  EXPECT_EQ(host.className(size.get()), "CGSizeVOK");
  EXPECT_EQ(DataOf<Size>(host, size).width, 0.0);
  EXPECT_EQ(DataOf<Size>(host, size).height, 0.0);
  // Uses a real point, so that the null instance is the only reason for storing nothing.
  host.setPropertyOf("CGRectVOK", nullptr, "Origin", NewWith(host, "CGPointVOK", Point{1, 2}));
  host.setPropertyOf("CGRectVOK", nullptr, "Size", NewWith(host, "CGSizeVOK", Size{1, 2}));
  EXPECT_FALSE(host.exceptionPending());
}

// ---------------------------------------------------------------------------
// Divide.

Value Edge(int64_t edge) { return edge; }

// Passes the addresses of the caller's handles, so Divide can replace what they hold. The self
// pointer is raw and adds no reference, which matters when the instance lives in one of the two
// variables.
void Divide(Host& host, REALobject self, ObjectRef& slice, ObjectRef& remainder, double amount,
            int64_t edge) {
  CallRect(host, self, "Divide", {ByRef{&slice}, ByRef{&remainder}, amount, Edge(edge)});
  EXPECT_FALSE(host.exceptionPending());
}

struct DivideCase {
  const char* label;
  Rect rect;
  // The thickness of the slice, measured inward from the chosen edge. An amount larger than the
  // rectangle takes all of it: 31 from a width of 30 gives the whole rectangle, and a remainder at
  // x 40 with width 0.
  double amount;
  // 0 is MinX, 1 MinY, 2 MaxX and 3 MaxY. The type is 64 bits wide so that a case can pass values
  // that do not fit the 32 bits which are used.
  int64_t edge;
  // Example for MaxX: cutting 10 from 10, 20, 30, 40 starts the slice at 10 + 30 - 10 = 30, and
  // the remainder keeps x 10 with width 20.
  Rect slice;
  Rect remainder;
};

void PrintTo(const DivideCase& c, std::ostream* os) { *os << c.label; }

class RectDivideTest : public PluginTest, public ::testing::WithParamInterface<DivideCase> {};

TEST_P(RectDivideTest, FillsEmptyVariables) {
  const DivideCase& c = GetParam();
  Host& host = Load();
  ObjectRef rect = MakeRect(host, c.rect);
  ObjectRef slice;
  ObjectRef remainder;
  Divide(host, rect.get(), slice, remainder, c.amount, c.edge);
  ExpectRect(host, slice, c.slice);
  ExpectRect(host, remainder, c.remainder);
  // Two objects are required even when both pieces have the same value, as they do for the null
  // rectangle and the unknown edges.
  EXPECT_NE(slice.get(), remainder.get());
  // The pieces go to the variables alone; the divided rectangle keeps its data.
  ExpectRect(host, rect, c.rect);
}

// All four values are multiples of a quarter and so exact in binary, as are sums such as 11.25 + 5
// = 16.25. That is why the pieces can be compared without a tolerance.
constexpr Rect kCut{11.25, 22.25, 33.25, 44.25};

// clang-format off
const DivideCase kDivideCases[] = {
    {"MinX", kCut, 5, 0, {11.25, 22.25, 5, 44.25}, {16.25, 22.25, 28.25, 44.25}},
    {"MinY", kCut, 5, 1, {11.25, 22.25, 33.25, 5}, {11.25, 27.25, 33.25, 39.25}},
    {"MaxX", {10, 20, 30, 40}, 10, 2, {30, 20, 10, 40}, {10, 20, 20, 40}},
    {"MaxY", {10, 20, 30, 40}, 10, 3, {10, 50, 30, 10}, {10, 20, 30, 30}},
    {"AmountBeyondTheWidth", {10, 20, 30, 40}, 31, 0, {10, 20, 30, 40}, {40, 20, 0, 40}},
    {"NullRectangle", kNull, 10, 0, kNull, kNull},
    // Only the low 32 bits of the edge reach CoreGraphics.
    {"Edge4294967296IsMinX", kCut, 5, 4294967296, {11.25, 22.25, 5, 44.25}, {16.25, 22.25, 28.25, 44.25}},
    {"Edge4294967297IsMinY", kCut, 5, 4294967297, {11.25, 22.25, 33.25, 5}, {11.25, 27.25, 33.25, 39.25}},
    // CoreGraphics writes neither piece for an unknown edge: both stay the zeroed locals.
    {"BadEdge7", kCut, 5, 7, kZero, kZero},
    {"BadEdgeMinus1", kCut, 5, -1, kZero, kZero},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Vectors, RectDivideTest, ::testing::ValuesIn(kDivideCases),
                         [](const auto& info) { return std::string(info.param.label); });

class RectDivideReferenceTest : public PluginTest {};

TEST_F(RectDivideReferenceTest, NilInstanceDividesTheZeroRectangle) {
  Host& host = Load();
  ObjectRef slice;
  ObjectRef remainder;
  // The zero rectangle has no width to cut, so an amount of 5 still gives two zero rectangles.
  // Both variables nevertheless receive objects.
  Divide(host, nullptr, slice, remainder, 5, 0);
  ExpectRect(host, slice, kZero);
  ExpectRect(host, remainder, kZero);
}

// The variables' old objects are released once each: the test keeps one
// more reference to each and finds them alive and unchanged afterwards; a
// second release would show as a double release, a missing one as a leak.
TEST_F(RectDivideReferenceTest, HeldObjectsAreReleasedOnceEach) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {10, 20, 30, 40});
  ObjectRef oldSlice = MakeRect(host, {1, 1, 1, 1});
  ObjectRef oldRemainder = MakeRect(host, {2, 2, 2, 2});
  // Copying the handle adds a reference, so each old object has two: one that Divide is to release
  // and one that keeps the object readable for the checks below.
  ObjectRef slice = oldSlice;
  ObjectRef remainder = oldRemainder;
  Divide(host, rect.get(), slice, remainder, 10, 0);
  // Shows that Divide puts a new object into the variable and does not overwrite the data of the
  // one already there, which other code may share.
  EXPECT_NE(slice.get(), oldSlice.get());
  EXPECT_NE(remainder.get(), oldRemainder.get());
  ExpectRect(host, slice, {10, 20, 10, 40});
  ExpectRect(host, remainder, {20, 20, 20, 40});
  ExpectRect(host, oldSlice, {1, 1, 1, 1});
  ExpectRect(host, oldRemainder, {2, 2, 2, 2});
  EXPECT_THAT(host.ledger().doubleReleases, ::testing::IsEmpty());
}

// Objects held only by the variables are freed by Divide.
TEST_F(RectDivideReferenceTest, LastReferencesInTheVariablesAreReleased) {
  Host& host = Load();
  ObjectRef rect = MakeRect(host, {10, 20, 30, 40});
  // No other handle holds this object or the next one, so Divide drops the last reference to each
  // and neither can be looked at afterwards.
  ObjectRef slice = MakeRect(host, {1, 1, 1, 1});
  ObjectRef remainder = MakeRect(host, {2, 2, 2, 2});
  Divide(host, rect.get(), slice, remainder, 10, 0);
  ExpectRect(host, slice, {10, 20, 10, 40});
  ExpectRect(host, remainder, {20, 20, 20, 40});
}

// The instance's own variable, holding its only reference: Divide frees the
// instance when it empties the variable, and still divides the rectangle it
// held on entry.
TEST_F(RectDivideReferenceTest, InstanceInItsOwnVariable) {
  for (const bool asSlice : {true, false}) {
    SCOPED_TRACE(asSlice ? "as the slice" : "as the remainder");
    Host& host = Load();
    ObjectRef own = MakeRect(host, {10, 20, 30, 40});
    ObjectRef other;
    // A raw pointer on purpose: a second handle would keep the instance alive and hide the case.
    // After Divide the pointer may dangle, so it must not be used again.
    REALobject self = own.get();
    if (asSlice) {
      Divide(host, self, own, other, 10, 0);
      ExpectRect(host, own, {10, 20, 10, 40});
      ExpectRect(host, other, {20, 20, 20, 40});
    } else {
      // Both positions are tried because the two variables are emptied and filled at different
      // steps, and the rectangle must have been read before either of them.
      Divide(host, self, other, own, 10, 0);
      ExpectRect(host, other, {10, 20, 10, 40});
      ExpectRect(host, own, {20, 20, 20, 40});
    }
  }
}

// One variable for both: it ends with the remainder, and the slice object
// made on the way is released rather than leaked.
TEST_F(RectDivideReferenceTest, OneVariableForBoth) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "holding an object" : "empty");
    Host& host = Load();
    ObjectRef rect = MakeRect(host, {10, 20, 30, 40});
    ObjectRef old = held ? MakeRect(host, {1, 1, 1, 1}) : ObjectRef{};
    // When held is true this is a second reference to old, which lets the test see that the object
    // outlives its removal from the variable.
    ObjectRef both = old;
    // The same address is passed twice. The slice 10, 20, 10, 40 goes in first and the remainder
    // 20, 20, 20, 40 then replaces it, so the order of the two writes decides the result.
    CallRect(host, rect.get(), "Divide", {ByRef{&both}, ByRef{&both}, 10.0, Edge(0)});
    EXPECT_FALSE(host.exceptionPending());
    ExpectRect(host, both, {20, 20, 20, 40});
    if (held) {
      ExpectRect(host, old, {1, 1, 1, 1});
    }
    EXPECT_THAT(host.ledger().doubleReleases, ::testing::IsEmpty());
  }
}

// ---------------------------------------------------------------------------
// The host refuses to create objects.

class RectRefusedTest : public PluginTest {};

TEST_F(RectRefusedTest, RectangleResultsAreNilWithoutAnException) {
  Settings settings;
  // With the class refused no rectangle can be made at all, so the instance methods below are
  // called on a null self and rectangle arguments are nil.
  settings.refuseClasses = {"CGRectVOK"};
  Host& host = Load(settings);
  struct Call {
    const char* label;
    // Wrapped in a function so that the call runs inside the loop, under its own trace label and
    // followed by its own check for an exception.
    std::function<Value()> call;
  };
  const std::vector<Call> calls = {
      {"Standardize", [&] { return CallRect(host, nullptr, "Standardize"); }},
      {"Inset",
       [&] {
         return CallRect(host, nullptr, "Inset", {1.0, 1.0});
       }},
      {"Integral", [&] { return CallRect(host, nullptr, "Integral"); }},
      {"Union", [&] { return CallRect(host, nullptr, "Union", {ObjectRef{}}); }},
      {"Intersection", [&] { return CallRect(host, nullptr, "Intersection", {ObjectRef{}}); }},
      {"Offset",
       [&] {
         return CallRect(host, nullptr, "Offset", {1.0, 1.0});
       }},
      {"ApplyAffineTransform",
       [&] { return CallRect(host, nullptr, "ApplyAffineTransform", {ObjectRef{}}); }},
      {"Infinite", [&] { return host.callShared("CGRectVOK", "Infinite"); }},
      {"Zero", [&] { return host.callShared("CGRectVOK", "Zero"); }},
      {"Null", [&] { return host.callShared("CGRectVOK", "Null"); }},
      {"Make",
       [&] {
         return host.callShared("CGRectVOK", "Make", {1.0, 2.0, 3.0, 4.0});
       }},
      {"CGMakeRectVOK",
       [&] {
         return host.callGlobal("CGMakeRectVOK", {1.0, 2.0, 3.0, 4.0});
       }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.label);
    // An empty handle is the only sign of failure that the caller gets.
    EXPECT_FALSE(AsObject(c.call()));
    EXPECT_FALSE(host.exceptionPending());
  }
  ObjectRef slice;
  ObjectRef remainder;
  // Both creations fail here, so the variables stay nil, and the helper checks that no exception
  // is pending.
  Divide(host, nullptr, slice, remainder, 5, 0);
  EXPECT_FALSE(slice);
  EXPECT_FALSE(remainder);
}

TEST_F(RectRefusedTest, PointOrSizeRefusedGivesNilOriginOrSize) {
  const std::pair<const char*, const char*> cases[] = {{"CGPointVOK", "Origin"}, {"CGSizeVOK", "Size"}};
  for (const auto& [refused, property] : cases) {
    SCOPED_TRACE(property);
    Settings settings;
    // One class is refused in each round. CGRectVOK stays available, so the rectangle can be made
    // and only the property's result object is missing.
    settings.refuseClasses = {refused};
    Host& host = Load(settings);
    ObjectRef rect = MakeRect(host, {1, 2, 3, 4});
    ASSERT_TRUE(rect);
    EXPECT_FALSE(AsObject(host.getProperty(rect.get(), property)));
    EXPECT_FALSE(host.exceptionPending());
  }
}

// Divide with held objects when the host fails the slice's creation, the
// remainder's, or both: the old objects are still released once each and a
// failed piece leaves nil in its variable.
TEST_F(RectRefusedTest, DivideLeavesNilWhereCreationFails) {
  struct Case {
    const char* label;
    // nth counts creation requests from 1. Without persistent only that single request fails; with
    // it the later ones fail as well, which is how both pieces are refused.
    xhost::FailAt fail;
    // Request 4 is the slice and 5 the remainder, so these two flags also fix the order in which
    // Divide creates its pieces.
    bool sliceMade;
    bool remainderMade;
  };
  // Three objects are made before Divide, so its requests are the 4th and 5th.
  const Case cases[] = {
      {"slice refused", {.nth = 4}, false, true},
      {"remainder refused", {.nth = 5}, true, false},
      {"both refused", {.nth = 4, .persistent = true}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Settings settings;
    settings.failNewInstance = c.fail;
    Host& host = Load(settings);
    ObjectRef rect = MakeRect(host, {10, 20, 30, 40});
    ObjectRef oldSlice = MakeRect(host, {1, 1, 1, 1});
    ObjectRef oldRemainder = MakeRect(host, {2, 2, 2, 2});
    // Guards the numbers in the table: if a helper above made one object more or fewer, the
    // failure would strike a different request and the cases would no longer mean what their
    // labels say.
    ASSERT_EQ(host.newInstanceRequests(), 3);
    // Copying handles creates no objects, so the count of requests stays at 3.
    ObjectRef slice = oldSlice;
    ObjectRef remainder = oldRemainder;
    Divide(host, rect.get(), slice, remainder, 10, 0);
    if (c.sliceMade) {
      ExpectRect(host, slice, {10, 20, 10, 40});
    } else {
      // Nil, and not the old object: the variable is emptied even when there is nothing to put in
      // it.
      EXPECT_FALSE(slice);
    }
    // Checked apart from the slice, since a failure of one piece must not stop the other from
    // being delivered.
    if (c.remainderMade) {
      ExpectRect(host, remainder, {20, 20, 20, 40});
    } else {
      EXPECT_FALSE(remainder);
    }
    // The test's own references must still be good after a failed creation, which a second release
    // on the error path would break.
    ExpectRect(host, oldSlice, {1, 1, 1, 1});
    ExpectRect(host, oldRemainder, {2, 2, 2, 2});
  }
}

}  // namespace
