// CGPointVOK and CGSizeVOK through the loaded plug-in and the emulated host.
// The two classes share their scheme, so most tables run over both.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "geometry_test_support.h"
#include "plugin_fixture.h"

namespace {

using geometry_test::Object;
using geometry_test::SameValues;
using xhost::ObjectRef;
using xhost::Value;
using Two = std::array<double, 2>;
using Six = std::array<double, 6>;

// Runs the point and size classes through the host's own entry points: constructors, shared and
// global factories, methods and properties. PairTest loads the plug-in before each test and
// supplies the helpers that make objects and read their two fields back. Tests of common behaviour
// take a PairClass as parameter and run once for each class, while Equal and ApplyAffineTransform
// are driven by case tables. Nil is passed as an empty ObjectRef, both as argument and as
// instance. The last test loads the plug-in again with a host that refuses to create the class
// under test.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A class of two doubles and the names of its two properties.
struct PairClass {
  const char* name;
  // In storage order: fields[0] names the double in the first eight bytes of the instance,
  // fields[1] the one after it.
  std::array<const char*, 2> fields;
};
constexpr PairClass kPoint{"CGPointVOK", {"X", "Y"}};
constexpr PairClass kSize{"CGSizeVOK", {"Width", "Height"}};

// Becomes part of the generated test names, where GoogleTest accepts only letters, digits and
// underscores. Any class other than the point is labelled Size, so a third class would need its
// own branch.
std::string ClassLabel(const PairClass& cls) {
  return std::string_view(cls.name) == kPoint.name ? "Point" : "Size";
}

// GoogleTest finds this overload by argument-dependent lookup and prints the class name for a
// parameter instead of its raw bytes.
void PrintTo(const PairClass& cls, std::ostream* os) { *os << cls.name; }

class PairTest : public PluginTest {
 protected:
  void SetUp() override { Load(); }

  // Goes through the shared Make and not a constructor, so tests that build their input here also
  // depend on that method. Anything but an object as the result is recorded as a failure by
  // Object.
  ObjectRef Make(const PairClass& cls, const Two& v) {
    return Object(host().callShared(cls.name, "Make", {v[0], v[1]}));
  }
  // Nil for nullopt.
  ObjectRef MakeOrNil(const PairClass& cls, const std::optional<Two>& v) {
    // The empty reference stands for nil wherever the tests pass it, as the instance or as an
    // argument.
    return v ? Make(cls, *v) : ObjectRef{};
  }
  Two FieldsOf(const PairClass& cls, const ObjectRef& object) {
    return geometry_test::Fields<2>(host(), object, cls.fields);
  }
  void ExpectNoException() {
    ObjectRef pending = host().takeException();
    // The streamed part is evaluated only when the expectation fails, so exceptionInfo is never
    // asked about an empty reference.
    EXPECT_FALSE(pending) << host().exceptionInfo(pending.get()).className;
  }
};

class EachClassTest : public PairTest, public ::testing::WithParamInterface<PairClass> {};

INSTANTIATE_TEST_SUITE_P(Classes, EachClassTest, ::testing::Values(kPoint, kSize),
                         [](const ::testing::TestParamInfo<PairClass>& info) {
                           return ClassLabel(info.param);
                         });

// clang-format off
TEST_F(PairTest, RegistersThePointClassRecord) {
  // The declarations are compared as text and in this order, parameter names included. The four
  // constructors are overloads that differ only in their parameter lists. A dataSize of 16 is two
  // doubles of 8 bytes.
  geometry_test::ExpectRegisteredAs(
      host(), {.name = "CGPointVOK",
               .dataSize = 16,
               .methods = {"Constructor(p as Ptr)", "Constructor(source as CGPointVOK)",
                           "Constructor(x as double, y as double)", "Constructor", "Binary as MemoryBlock",
                           "Equal(p as CGPointVOK) as boolean",
                           "ApplyAffineTransform(p as CGAffineTransformVOK) as CGPointVOK"},
               .sharedMethods = {"Zero as CGPointVOK", "Make(x as double, y as double) as CGPointVOK"},
               .properties = {{"X", "double"}, {"Y", "double"}}});
}
// clang-format on

// clang-format off
TEST_F(PairTest, RegistersTheSizeClassRecord) {
  // Same layout and method order as the point record, but the parameters are width and height, and
  // the class's own name appears as argument and return type.
  geometry_test::ExpectRegisteredAs(
      host(), {.name = "CGSizeVOK",
               .dataSize = 16,
               .methods = {"Constructor(p as Ptr)", "Constructor(source as CGSizeVOK)",
                           "Constructor(width as double, height as double)", "Constructor",
                           "Binary as MemoryBlock", "Equal(p as CGSizeVOK) as boolean",
                           "ApplyAffineTransform(p as CGAffineTransformVOK) as CGSizeVOK"},
               .sharedMethods = {"Zero as CGSizeVOK", "Make(width as double, height as double) as CGSizeVOK"},
               .properties = {{"Width", "double"}, {"Height", "double"}}});
}
// clang-format on

// ---------------------------------------------------------------------------
// Constructors and shared factories.

TEST_P(EachClassTest, ConstructorsAndFactoriesStoreTheirValues) {
  const PairClass& cls = GetParam();
  // Kept in a variable because it serves three times: as the value constructor's case, as the
  // argument of the copy constructor, and for the identity check at the end.
  const ObjectRef source = host().construct(cls.name, {1.5, -2.0});
  const struct {
    const char* label;
    ObjectRef object;
    Two expected;
  } cases[] = {
      {"default constructor", host().construct(cls.name), {0, 0}},
      {"value constructor", source, {1.5, -2}},
      {"copy constructor", host().construct(cls.name, {source}), {1.5, -2}},
      {"copy constructor given nil", host().construct(cls.name, {ObjectRef{}}), {0, 0}},
      {"Make keeps negatives", Make(cls, {-1, -2}), {-1, -2}},
      {"Make keeps infinity and NaN", Make(cls, {kInf, kNaN}), {kInf, kNaN}},
      {"Zero", Object(host().callShared(cls.name, "Zero")), {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Stops before the fields are read, so a factory that returned nil is reported under its
    // label.
    ASSERT_TRUE(c.object);
    EXPECT_TRUE(SameValues(FieldsOf(cls, c.object), c.expected));
  }
  // Index 2 is the copy constructor's row, so inserting or moving rows above it means changing
  // this index. The copy has to be an object of its own, not another reference to the source.
  EXPECT_NE(cases[2].object.get(), source.get());
}

TEST_P(EachClassTest, ZeroIsANewObjectEqualToMakeZero) {
  const PairClass& cls = GetParam();
  const ObjectRef zero = Object(host().callShared(cls.name, "Zero"));
  const ObjectRef again = Object(host().callShared(cls.name, "Zero"));
  // Both references are still held here, so the second object cannot have reused the address of
  // the first.
  EXPECT_NE(zero.get(), again.get());
  EXPECT_TRUE(xhost::AsBool(host().call(zero.get(), "Equal", {Make(cls, {0, 0})})));
}

// ---------------------------------------------------------------------------
// Binary and the constructor from a Ptr.

TEST_F(PairTest, BinaryHoldsTheFieldsLittleEndian) {
  // Each group of eight bytes is one double with its low byte first, so the sign and exponent
  // bytes come last. The first group is the first field.
  const std::vector<uint8_t> point12 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40};
  const std::vector<uint8_t> size45 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40};
  const std::vector<uint8_t> zeros(16, 0);
  // The class and the expected bytes are held by reference, so what they refer to has to outlive
  // the table; the constants and the vectors above do.
  const struct {
    const char* label;
    const PairClass& cls;
    ObjectRef object;
    const std::vector<uint8_t>& bytes;
  } cases[] = {
      {"point (1, 2)", kPoint, host().construct(kPoint.name, {1.0, 2.0}), point12},
      {"size (4, 5)", kSize, host().construct(kSize.name, {4.0, 5.0}), size45},
      {"default point", kPoint, host().construct(kPoint.name), zeros},
      {"default size", kSize, host().construct(kSize.name), zeros},
      {"nil point", kPoint, ObjectRef{}, zeros},
      {"nil size", kSize, ObjectRef{}, zeros},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The class is named explicitly because a nil instance has none to look the method up by. Nil
    // must give the same 16 zero bytes as a default-constructed object.
    const ObjectRef block = Object(host().callMethod(c.cls.name, c.object.get(), "Binary"));
    EXPECT_EQ(geometry_test::Bytes(host(), block), c.bytes);
  }
}

TEST_P(EachClassTest, BinaryRoundTripsThroughThePtrConstructor) {
  const PairClass& cls = GetParam();
  // Values that a detour through text or a narrower type would damage: the sign of zero, an
  // infinity, the smallest subnormal and the lowest finite double.
  for (const Two& v : {Two{1.5, -2.25}, Two{-0.0, kInf}, Two{4.9e-324, -1.7976931348623157e308}}) {
    SCOPED_TRACE(v[0]);
    const ObjectRef original = Make(cls, v);
    const ObjectRef block = Object(host().call(original.get(), "Binary"));
    // The constructor receives a bare address without a length, so the size is settled before the
    // pointer is handed over. The block variable keeps the bytes alive during the call.
    ASSERT_EQ(host().memoryBlockBytes(block.get()).size(), 16u);
    const ObjectRef back =
        host().construct(cls.name, {xhost::Ptr{host().memoryBlockBytes(block.get()).data()}});
    EXPECT_TRUE(xhost::AsBool(host().call(back.get(), "Equal", {original})));
    const Two fields = FieldsOf(cls, back);
    // Equal cannot see a lost sign, since -0.0 equals 0.0, so the bits are compared as well.
    EXPECT_TRUE(geometry_test::SameBits(fields[0], v[0]) && geometry_test::SameBits(fields[1], v[1]));
    // A MemoryBlock passes as the Ptr of its bytes, as in host code.
    EXPECT_TRUE(SameValues(FieldsOf(cls, host().construct(cls.name, {block})), v));
  }
}

TEST_P(EachClassTest, NilPtrRaisesAndStoresNothing) {
  const PairClass& cls = GetParam();
  // The instance is made first and the constructor called on it by hand, so that its storage can
  // be recorded before the call and compared afterwards.
  const ObjectRef object = host().newInstance(cls.name);
  std::array<uint8_t, 16> before;
  std::memcpy(before.data(), host().instanceData(object.get()), before.size());
  // The full declaration picks this overload out of the four constructors, which share one name.
  host().call(object.get(), "Constructor(p as Ptr)", {xhost::Ptr{}});
  const ObjectRef exception = host().takeException();
  ASSERT_TRUE(exception);
  const xhost::ExceptionInfo info = host().exceptionInfo(exception.get());
  EXPECT_EQ(info.className, "NilObjectException");
  EXPECT_EQ(info.message, "pointer is nil");
  // Compares the raw storage, so even a store of the value already expected by a getter would show
  // if it changed a byte.
  EXPECT_EQ(std::memcmp(before.data(), host().instanceData(object.get()), before.size()), 0);
}

// ---------------------------------------------------------------------------
// Equal: both fields equal as doubles; nil counts as 0, 0.

struct EqualCase {
  // Ends up in the generated test name, so it may hold only letters, digits and underscores.
  const char* label;
  std::optional<Two> instance;  // nullopt: nil
  std::optional<Two> argument;  // nullopt: nil
  bool expected;
  // When set, the argument column is ignored and the instance itself is passed.
  bool sameObject = false;  // the instance is passed as its own argument
};

// The pairs with -0.0 are equal because the fields compare as doubles and not as bytes.
// nan_and_itself must be false although both sides are one object, so a shortcut that returns true
// for identical references would fail. zero_one_and_nil and nil_and_one_zero each differ from 0, 0
// in just one field, which catches a comparison that looks at only the first or only the second.
const EqualCase kEqualCases[] = {
    {"zero_and_nil", Two{0, 0}, std::nullopt, true},
    {"negative_zero_and_nil", Two{-0.0, 0}, std::nullopt, true},
    {"zero_and_negative_zero", Two{0, -0.0}, Two{-0.0, 0}, true},
    {"zero_one_and_nil", Two{0, 1}, std::nullopt, false},
    {"equal_values", Two{1.5, -2}, Two{1.5, -2}, true},
    {"swapped_values", Two{1, 2}, Two{2, 1}, false},
    {"infinities", Two{kInf, -kInf}, Two{kInf, -kInf}, true},
    {"nan_and_a_copy", Two{kNaN, 0}, Two{kNaN, 0}, false},
    {"nan_and_itself", Two{0, kNaN}, std::nullopt, false, true},
    {"nil_and_nil", std::nullopt, std::nullopt, true},
    {"nil_and_zero", std::nullopt, Two{0, 0}, true},
    {"nil_and_one_zero", std::nullopt, Two{1, 0}, false},
};

void PrintTo(const EqualCase& c, std::ostream* os) { *os << c.label; }

// The parameter is a class combined with a case: twelve cases for two classes give 24 tests.
class EqualTest : public PairTest, public ::testing::WithParamInterface<std::tuple<PairClass, EqualCase>> {};

TEST_P(EqualTest, ComparesBothFields) {
  const auto& [cls, c] = GetParam();
  const ObjectRef instance = MakeOrNil(cls, c.instance);
  const ObjectRef argument = c.sameObject ? instance : MakeOrNil(cls, c.argument);
  // The result for a nil instance is asked for through the class name, as it has no class of its
  // own.
  EXPECT_EQ(xhost::AsBool(host().callMethod(cls.name, instance.get(), "Equal", {argument})), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualTest,
                         ::testing::Combine(::testing::Values(kPoint, kSize),
                                            ::testing::ValuesIn(kEqualCases)),
                         [](const ::testing::TestParamInfo<std::tuple<PairClass, EqualCase>>& info) {
                           // Gives names such as Point_zero_and_nil; the class prefix keeps them
                           // unique, since each label occurs once for each class.
                           return ClassLabel(std::get<0>(info.param)) + "_" + std::get<1>(info.param).label;
                         });

TEST_F(PairTest, DefaultConstructedEqualsNil) {
  for (const PairClass& cls : {kPoint, kSize}) {
    SCOPED_TRACE(cls.name);
    const ObjectRef object = host().construct(cls.name);
    EXPECT_TRUE(xhost::AsBool(host().call(object.get(), "Equal", {ObjectRef{}})));
  }
}

// ---------------------------------------------------------------------------
// ApplyAffineTransform: the point by (a*x + c*y) + tx, (b*x + d*y) + ty; the
// size by the linear part alone.

struct ApplyCase {
  const char* label;
  // Part of the case and not a separate parameter, because the same input gives different results
  // for the two classes.
  PairClass cls;
  std::optional<Two> instance;   // nullopt: nil
  std::optional<Six> transform;  // nullopt: nil
  Two expected;
};

// cos(-pi/2) and sin(-pi/2) as doubles: MakeRotation(-pi/2).
constexpr Six kQuarterTurnBack = {6.123233995736766e-17, -1, 1, 6.123233995736766e-17, 0, 0};

// For the point (2, 3) and 1 to 6, x is 1*2 + 3*3 + 5 = 16 and y is 2*2 + 4*3 + 6 = 22; the size
// leaves out 5 and 6 and gets (11, 16). A nil transform is computed as the identity and not
// skipped: for the point (inf, 0), y is 0*inf + 1*0, which is NaN. A nil instance counts as (0,
// 0), so the point moves to (5, 6) and the size stays (0, 0).
const ApplyCase kApplyCases[] = {
    {"point_by_one_to_six", kPoint, Two{2, 3}, Six{1, 2, 3, 4, 5, 6}, {16, 22}},
    {"size_by_one_to_six_ignores_translation", kSize, Two{2, 3}, Six{1, 2, 3, 4, 5, 6}, {11, 16}},
    {"point_by_translation", kPoint, Two{2, 3}, Six{1, 0, 0, 1, 5, -7}, {7, -4}},
    {"size_by_translation", kSize, Two{2, 3}, Six{1, 0, 0, 1, 5, -7}, {2, 3}},
    {"point_by_quarter_turn", kPoint, Two{2, 3}, Six{0, 1, -1, 0, 0, 0}, {-3, 2}},
    {"size_by_quarter_turn", kSize, Two{2, 3}, Six{0, 1, -1, 0, 0, 0}, {-3, 2}},
    {"point_by_rotation_minus_half_pi", kPoint, Two{0, 768}, kQuarterTurnBack, {768, 4.702643708725836e-14}},
    {"point_by_nil", kPoint, Two{2, 3}, std::nullopt, {2, 3}},
    {"size_by_nil", kSize, Two{2, 3}, std::nullopt, {2, 3}},
    {"infinite_point_by_nil", kPoint, Two{kInf, 0}, std::nullopt, {kInf, kNaN}},
    {"infinite_size_by_nil", kSize, Two{2, kInf}, std::nullopt, {kNaN, kInf}},
    {"nil_point_by_one_to_six", kPoint, std::nullopt, Six{1, 2, 3, 4, 5, 6}, {5, 6}},
    {"nil_size_by_one_to_six", kSize, std::nullopt, Six{1, 2, 3, 4, 5, 6}, {0, 0}},
};

void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.label; }

class ApplyTest : public PairTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTest, MapsThroughTheTransform) {
  const ApplyCase& c = GetParam();
  const ObjectRef instance = MakeOrNil(c.cls, c.instance);
  ObjectRef transform;
  // Left empty for a nullopt transform, which is then passed as nil.
  if (c.transform) {
    const Six& t = *c.transform;
    transform =
        Object(host().callShared("CGAffineTransformVOK", "Make", {t[0], t[1], t[2], t[3], t[4], t[5]}));
  }
  const ObjectRef result =
      Object(host().callMethod(c.cls.name, instance.get(), "ApplyAffineTransform", {transform}));
  ASSERT_TRUE(result);
  EXPECT_EQ(host().className(result.get()), c.cls.name);
  // Even the identity or a nil transform must give a new object, never the instance itself.
  EXPECT_NE(result.get(), instance.get());
  // Compared without a tolerance, so a change in the order of the arithmetic that alters the
  // rounding can fail a case.
  EXPECT_TRUE(SameValues(FieldsOf(c.cls, result), c.expected));
  // A nil instance has no fields to read back.
  if (c.instance) {
    EXPECT_TRUE(SameValues(FieldsOf(c.cls, instance), *c.instance)) << "the instance is unchanged";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyTest, ::testing::ValuesIn(kApplyCases),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(PairTest, PointThroughMakeRotationMatchesTheReference) {
  // The same numbers as point_by_rotation_minus_half_pi in the table, but here the matrix comes
  // from MakeRotation. The exact comparison therefore covers its sine and cosine too: y is about
  // 6.12e-17 * 768.
  const ObjectRef rotation =
      Object(host().callShared("CGAffineTransformVOK", "MakeRotation", {-std::numbers::pi / 2}));
  const ObjectRef moved =
      Object(host().call(Make(kPoint, {0, 768}).get(), "ApplyAffineTransform", {rotation}));
  EXPECT_TRUE(SameValues(FieldsOf(kPoint, moved), {768, 4.702643708725836e-14}));
}

// ---------------------------------------------------------------------------
// Properties.

TEST_P(EachClassTest, PropertiesReadAndWriteTheFields) {
  const PairClass& cls = GetParam();
  const ObjectRef object = host().construct(cls.name);
  host().setProperty(object.get(), cls.fields[0], -3.5);
  host().setProperty(object.get(), cls.fields[1], kInf);
  EXPECT_TRUE(SameValues(FieldsOf(cls, object), {-3.5, kInf}));
  // Reads the storage past the getters. If getters and setters both had the two fields swapped,
  // the check above would still pass, but the bytes would be in the wrong order.
  const std::vector<uint8_t> bytes =
      geometry_test::Bytes(host(), Object(host().call(object.get(), "Binary")));
  ASSERT_EQ(bytes.size(), 16u);
  Two stored;
  std::memcpy(stored.data(), bytes.data(), 16);
  EXPECT_TRUE(SameValues(stored, {-3.5, kInf})) << "first the first field, then the second";
}

TEST_P(EachClassTest, PropertiesOfNilReadZeroAndIgnoreStores) {
  const PairClass& cls = GetParam();
  for (const char* field : cls.fields) {
    SCOPED_TRACE(field);
    // The store must vanish: the read that follows has to give 0, not the 9 just written.
    host().setPropertyOf(cls.name, nullptr, field, 9.0);
    EXPECT_EQ(xhost::AsDouble(host().getPropertyOf(cls.name, nullptr, field)), 0.0);
  }
  ExpectNoException();
}

// ---------------------------------------------------------------------------
// The global factories are the shared Make.

TEST_F(PairTest, GlobalFactoriesAreTheSharedMake) {
  const ObjectRef point = Object(host().callGlobal("CGMakePointVOK", {1.5, -2.0}));
  ASSERT_TRUE(point);
  EXPECT_EQ(host().className(point.get()), "CGPointVOK");
  // Equal takes a nil argument as 0, 0, so the class name and the fields are checked separately
  // around it.
  EXPECT_TRUE(xhost::AsBool(host().call(point.get(), "Equal", {Make(kPoint, {1.5, -2})})));
  EXPECT_TRUE(SameValues(FieldsOf(kPoint, point), {1.5, -2}));

  const ObjectRef size = Object(host().callGlobal("CGMakeSizeVOK", {4.0, 5.0}));
  ASSERT_TRUE(size);
  EXPECT_EQ(host().className(size.get()), "CGSizeVOK");
  EXPECT_TRUE(xhost::AsBool(host().call(size.get(), "Equal", {Make(kSize, {4, 5})})));
  EXPECT_TRUE(SameValues(FieldsOf(kSize, size), {4, 5}));
  const std::vector<uint8_t> size45 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40};
  EXPECT_EQ(geometry_test::Bytes(host(), Object(host().call(size.get(), "Binary"))), size45);
}

// ---------------------------------------------------------------------------
// Failures of the host.

TEST_P(EachClassTest, RefusedCreationGivesNilWithoutAnException) {
  const PairClass& cls = GetParam();
  xhost::Settings settings;
  // Only the class under test is refused. Transforms can still be created, so a nil result below
  // comes from the refused class and not from a missing argument.
  settings.refuseClasses = {cls.name};
  // Loads again with these settings, after the plain load in SetUp, and before this test makes its
  // first object.
  Load(settings);
  const ObjectRef transform = Object(host().callShared("CGAffineTransformVOK", "MakeScale", {2.0, 2.0}));
  ASSERT_TRUE(transform);
  const std::string global = std::string_view(cls.name) == kPoint.name ? "CGMakePointVOK" : "CGMakeSizeVOK";
  // Building the table makes all the calls; the loop only looks at the results.
  // ApplyAffineTransform runs on a nil instance because no instance of the refused class can be
  // made.
  const struct {
    const char* label;
    Value result;
  } cases[] = {
      {"Zero", host().callShared(cls.name, "Zero")},
      {"Make", host().callShared(cls.name, "Make", {1.0, 2.0})},
      {"global Make", host().callGlobal(global, {1.0, 2.0})},
      {"ApplyAffineTransform", host().callMethod(cls.name, nullptr, "ApplyAffineTransform", {transform})},
      {"ApplyAffineTransform by nil",
       host().callMethod(cls.name, nullptr, "ApplyAffineTransform", {ObjectRef{}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The result must still be an object value that happens to be nil; Object records a failure
    // for any other kind of value.
    EXPECT_FALSE(Object(c.result));
  }
  // Checked once after all five calls, so an exception left pending by one of them fails here
  // without naming the call.
  ExpectNoException();
  // Operations that make no object are unaffected.
  EXPECT_TRUE(xhost::AsBool(host().callMethod(cls.name, nullptr, "Equal", {ObjectRef{}})));
}

}  // namespace
