// CGAffineTransformVOK through the loaded plug-in and the emulated host.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "geometry_test_support.h"
#include "plugin_fixture.h"

namespace {

// The first 198 digits of the exact decimal value of the double nearest 1e300.
constexpr char k1e300Cut[] =
    "[1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
    "04370444383288387817694252323536043057564479218478670698284838720092657580373783023379478809005936";

using geometry_test::Object;
using geometry_test::SameValues;
using geometry_test::String;
using xhost::ObjectRef;
using xhost::Value;
using Six = std::array<double, 6>;

// The class name that each construct, callShared and callMethod goes through.
// RefusedCreationGivesNilWithoutAnException also passes it as the class the host must refuse to
// create.
constexpr char kTransform[] = "CGAffineTransformVOK";
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A Six holds the fields in the order A, B, C, D, TX, TY, so the ones stand at indexes 0 and 3.
// PropertiesOfNilReadTheIdentityAndIgnoreStores indexes this array in step with the property
// names.
constexpr Six kIdentity = {1, 0, 0, 1, 0, 0};
constexpr char kIdentityText[] = "[1.000000 0.000000 0.000000 1.000000 0.000000 0.000000]";

// Every test starts with the plug-in loaded under default settings. A test that needs other
// settings calls Load again with them before it creates its objects.
class TransformTest : public PluginTest {
 protected:
  void SetUp() override { Load(); }

  // Passes all six numbers, so the host's defaults for tx and ty play no part in transforms made
  // here.
  ObjectRef Make(const Six& f) {
    return Object(host().callShared(kTransform, "Make", {f[0], f[1], f[2], f[3], f[4], f[5]}));
  }
  // Reads through the six properties by name, not from the instance's memory, so a broken getter
  // shows up in nearly every test. The order of the names must stay that of Six.
  Six FieldsOf(const ObjectRef& t) {
    return geometry_test::Fields<6>(host(), t, {"A", "B", "C", "D", "TX", "TY"});
  }
  // Host code's "New CGAffineTransformVOK(...)", or a method on a Nil variable.
  Value CallOnNil(const char* method, std::vector<Value> args = {}) {
    // The class is named explicitly because a null instance carries no class from which the method
    // could be found.
    return host().callMethod(kTransform, nullptr, method, std::move(args));
  }
  // Takes the pending exception from the host and fails if there was one. The streamed operand is
  // evaluated only on failure, so exceptionInfo is not asked about a null object.
  void ExpectNoException() {
    ObjectRef pending = host().takeException();
    EXPECT_FALSE(pending) << host().exceptionInfo(pending.get()).className;
  }
};

// clang-format off
TEST_F(TransformTest, RegistersTheClassRecord) {
  // The record is compared by exact declaration text, so a changed parameter name or default fails
  // here even when calls still work. dataSize is six doubles of 8 bytes, 6 * 8 = 48.
  geometry_test::ExpectRegisteredAs(
      host(),
      {.name = kTransform,
       .dataSize = 48,
       .methods = {"Constructor",
                   "Operator_Convert as String",
                   "Constructor(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as "
                   "double = 0.0)",
                   "Constructor(transform as CGAffineTransformVOK)",
                   "Operator_MultiplyRight(other as CGAffineTransformVOK) as CGAffineTransformVOK",
                   "Operator_Multiply(other as CGAffineTransformVOK) as CGAffineTransformVOK",
                   "Constructor(p as Ptr)",
                   "IsIdentity as boolean",
                   "Binary as MemoryBlock",
                   "Scale(sx as double, sy as double) as CGAffineTransformVOK",
                   "Translate(tx as double, ty as double) as CGAffineTransformVOK",
                   "Rotate(angle as double) as CGAffineTransformVOK",
                   "Invert as CGAffineTransformVOK",
                   "Concat(t as CGAffineTransformVOK) as CGAffineTransformVOK",
                   "EqualToTransform(t as CGAffineTransformVOK) as boolean"},
       .sharedMethods = {"Identity as CGAffineTransformVOK",
                         "Make(a as double, b as double, c as double, d as double, tx as double = 0.0, ty as "
                         "double = 0.0) as CGAffineTransformVOK",
                         "MakeTranslation(tx as double, ty as double) as CGAffineTransformVOK",
                         "MakeScale(sx as double, sy as double) as CGAffineTransformVOK",
                         "MakeRotation(angle as double) as CGAffineTransformVOK"},
       .properties = {{"A", "double"},
                      {"B", "double"},
                      {"C", "double"},
                      {"D", "double"},
                      {"TX", "double"},
                      {"TY", "double"},
                      {"StringValue", "String", true}}});
}
// clang-format on

// ---------------------------------------------------------------------------
// Constructors and the shared factories.

TEST_F(TransformTest, DefaultConstructorAndIdentityHoldTheIdentity) {
  // The no-argument constructor and the shared Identity method are separate ways to the same
  // value, so both go through the same checks.
  const ObjectRef constructed = host().construct(kTransform);
  const ObjectRef shared = Object(host().callShared(kTransform, "Identity"));
  for (const ObjectRef* t : {&constructed, &shared}) {
    EXPECT_TRUE(SameValues(FieldsOf(*t), kIdentity));
    EXPECT_TRUE(xhost::AsBool(host().call(t->get(), "IsIdentity")));
    // A Nil argument counts as the identity, so an identity transform equals Nil.
    EXPECT_TRUE(xhost::AsBool(host().call(t->get(), "EqualToTransform", {ObjectRef{}})));
    EXPECT_EQ(String(host().call(t->get(), "Operator_Convert")).bytes(), kIdentityText);
  }
  // shared still holds the first object here, so the second cannot have been given the same
  // address after a release.
  EXPECT_NE(shared.get(), Object(host().callShared(kTransform, "Identity")).get())
      << "a new object each call";
}

TEST_F(TransformTest, HostFillsTheDefaultTranslation) {
  // tx and ty are declared with a default of 0.0, so a call may leave out ty or both. Five
  // arguments bind the fifth to tx: {1, 2, 3, 4, 5} reads back with TX 5 and TY 0.
  const ObjectRef four = host().construct(kTransform, {1.0, 2.0, 3.0, 4.0});
  const ObjectRef five = host().construct(kTransform, {1.0, 2.0, 3.0, 4.0, 5.0});
  const ObjectRef six = host().construct(kTransform, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
  EXPECT_TRUE(SameValues(FieldsOf(four), {1, 2, 3, 4, 0, 0}));
  EXPECT_TRUE(SameValues(FieldsOf(five), {1, 2, 3, 4, 5, 0}));
  EXPECT_TRUE(SameValues(FieldsOf(six), {1, 2, 3, 4, 5, 6}));
  // The shared Make declares the same defaults on its own, so it is checked apart from the
  // constructor.
  const ObjectRef made = Object(host().callShared(kTransform, "Make", {1.0, 2.0, 3.0, 4.0}));
  EXPECT_TRUE(SameValues(FieldsOf(made), {1, 2, 3, 4, 0, 0}));
}

TEST_F(TransformTest, ValuesAreStoredUnchecked) {
  // A NaN, both infinities, a negative zero, a value near the top of the double range and the
  // negative subnormal nearest zero. Any range check, normalization or flush to zero on the way in
  // would change at least one of them.
  const Six odd = {kNaN, -kInf, kInf, -0.0, 1e308, -4.9e-324};
  EXPECT_TRUE(SameValues(
      FieldsOf(host().construct(kTransform, {odd[0], odd[1], odd[2], odd[3], odd[4], odd[5]})), odd));
  EXPECT_TRUE(SameValues(FieldsOf(Make(odd)), odd));
  // Since -0.0 == 0.0 holds for doubles, the sign bit is tested separately to show that the
  // negative zero in D kept its sign.
  EXPECT_TRUE(std::signbit(FieldsOf(Make(odd))[3]));
}

TEST_F(TransformTest, CopyConstructorCopiesOrTakesTheIdentityForNil) {
  const ObjectRef source = Make({1, 2, 3, 4, 5, 6});
  // One object argument has to reach the copy constructor, although the class also has a
  // one-argument constructor that takes a Ptr.
  const ObjectRef copy = host().construct(kTransform, {source});
  EXPECT_NE(copy.get(), source.get());
  EXPECT_TRUE(SameValues(FieldsOf(copy), {1, 2, 3, 4, 5, 6}));
  // A typed Nil still selects the copy constructor, and the result is a usable identity, not an
  // exception as with a nil Ptr.
  EXPECT_TRUE(SameValues(FieldsOf(host().construct(kTransform, {ObjectRef{}})), kIdentity));
}

TEST_F(TransformTest, SharedFactoriesGiveCoreGraphicsValues) {
  // A rotation by angle r is {cos r, sin r, -sin r, cos r, 0, 0}. The double nearest pi is not pi
  // itself, so its sine is 1.2246467991473532e-16 and not 0; an implementation that rounded it
  // away would fail the last case.
  const struct {
    const char* label;
    const char* factory;
    std::vector<Value> args;
    Six expected;
  } cases[] = {
      {"translation", "MakeTranslation", {3.0, -4.0}, {1, 0, 0, 1, 3, -4}},
      {"scale", "MakeScale", {2.0, 3.0}, {2, 0, 0, 3, 0, 0}},
      {"rotation by pi",
       "MakeRotation",
       {std::numbers::pi},
       {-1, 1.2246467991473532e-16, -1.2246467991473532e-16, -1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ObjectRef t = Object(host().callShared(kTransform, c.factory, c.args));
    EXPECT_TRUE(SameValues(FieldsOf(t), c.expected));
    // None of the cases is the identity. Even the tiny sine terms are kept, so IsIdentity has no
    // tolerance to hide behind.
    EXPECT_FALSE(xhost::AsBool(host().call(t.get(), "IsIdentity")));
  }
}

// ---------------------------------------------------------------------------
// Binary and the constructor from a Ptr.

TEST_F(TransformTest, BinaryHoldsTheSixDoublesLittleEndian) {
  // Spelling out the bytes, instead of copying them from doubles, checks their order in memory
  // along with the values.
  const std::vector<uint8_t> oneToSix = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x40,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40};
  const std::vector<uint8_t> identity = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const ObjectRef made = Make({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(geometry_test::Bytes(host(), Object(host().call(made.get(), "Binary"))), oneToSix);
  const ObjectRef constructed = host().construct(kTransform);
  EXPECT_EQ(geometry_test::Bytes(host(), Object(host().call(constructed.get(), "Binary"))), identity);
  // With no instance to read, Binary still gives a full block of 48 bytes, holding the identity.
  EXPECT_EQ(geometry_test::Bytes(host(), Object(CallOnNil("Binary"))), identity);
}

TEST_F(TransformTest, BinaryRoundTripsThroughThePtrConstructor) {
  const ObjectRef made = Make({1, 2, 3, 4, 5, 6});
  const ObjectRef block = Object(host().call(made.get(), "Binary"));
  // The Ptr points into the block's own storage, so block has to stay alive until the constructor
  // has read the 48 bytes.
  const ObjectRef back =
      host().construct(kTransform, {xhost::Ptr{host().memoryBlockBytes(block.get()).data()}});
  EXPECT_TRUE(xhost::AsBool(host().call(back.get(), "EqualToTransform", {made})));
  EXPECT_TRUE(SameValues(FieldsOf(back), {1, 2, 3, 4, 5, 6}));
  // A MemoryBlock passes as the Ptr of its bytes, as in host code.
  const ObjectRef fromBlock = host().construct(kTransform, {block});
  EXPECT_TRUE(SameValues(FieldsOf(fromBlock), {1, 2, 3, 4, 5, 6}));
}

TEST_F(TransformTest, PtrConstructorReadsUnalignedBytes) {
  // 49 bytes leave room for one byte of offset and the six doubles, 1 + 48. When the block itself
  // starts on an even address, data() + 1 is odd and cannot be aligned for a double.
  const ObjectRef block = host().newMemoryBlock(49);
  const Six values = {0.5, -2, 3.25, 4, -5.5, 6e10};
  // memcpy is needed to place the values, since storing through a double pointer at this address
  // would be undefined behaviour.
  std::memcpy(host().memoryBlockBytes(block.get()).data() + 1, values.data(), sizeof values);
  const ObjectRef t =
      host().construct(kTransform, {xhost::Ptr{host().memoryBlockBytes(block.get()).data() + 1}});
  EXPECT_TRUE(SameValues(FieldsOf(t), values));
}

TEST_F(TransformTest, NilPtrRaisesAndStoresNothing) {
  // The instance is made first and the constructor called as a separate step, so that the data can
  // be compared before and after the failing call.
  const ObjectRef t = host().newInstance(kTransform);
  std::array<uint8_t, 48> before;
  std::memcpy(before.data(), host().instanceData(t.get()), before.size());
  // The full declaration picks this one overload by name; several constructors take a single
  // argument or none.
  host().call(t.get(), "Constructor(p as Ptr)", {xhost::Ptr{}});
  const ObjectRef exception = host().takeException();
  ASSERT_TRUE(exception);
  const xhost::ExceptionInfo info = host().exceptionInfo(exception.get());
  EXPECT_EQ(info.className, "NilObjectException");
  EXPECT_EQ(info.message, "pointer is nil");
  // The raw bytes are compared, not the fields, so even a changed zero sign would count as a
  // store.
  EXPECT_EQ(std::memcmp(before.data(), host().instanceData(t.get()), before.size()), 0);
}

// ---------------------------------------------------------------------------
// Products. With x = MakeTranslation(1, 0) and y = MakeScale(2, 2), the
// host-code x * y applies x first: tx 1 is scaled to 2. y * x leaves tx 1.

struct ProductCase {
  const char* label;
  bool onX;  // the receiver: x, or y
  const char* method;
  // The product's fields. They differ between the two orders only in TX, so TX alone tells which
  // factor was applied first.
  Six expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the bytes of the struct.
void PrintTo(const ProductCase& c, std::ostream* os) { *os << c.label; }

// SetUp comes from TransformTest, so each parameter gets its own freshly loaded plug-in.
class TransformProductTest : public TransformTest, public ::testing::WithParamInterface<ProductCase> {};

TEST_P(TransformProductTest, AppliesTheFirstFactorFirst) {
  const ObjectRef x = Object(host().callShared(kTransform, "MakeTranslation", {1.0, 0.0}));
  const ObjectRef y = Object(host().callShared(kTransform, "MakeScale", {2.0, 2.0}));
  const ProductCase& c = GetParam();
  // The argument is whichever of the two transforms is not the receiver, so one flag covers both
  // orders.
  const ObjectRef& receiver = c.onX ? x : y;
  const ObjectRef& argument = c.onX ? y : x;
  const ObjectRef product = Object(host().call(receiver.get(), c.method, {argument}));
  // A Nil product would pass both pointer comparisons below, so the test stops here instead.
  ASSERT_TRUE(product);
  EXPECT_NE(product.get(), receiver.get());
  EXPECT_NE(product.get(), argument.get());
  EXPECT_TRUE(SameValues(FieldsOf(product), c.expected));
  // The factors are left as they were.
  EXPECT_TRUE(SameValues(FieldsOf(x), {1, 0, 0, 1, 1, 0}));
  EXPECT_TRUE(SameValues(FieldsOf(y), {2, 0, 0, 2, 0, 0}));
}

// Followed for a point with x = 3: x * y gives (3 + 1) * 2 = 8, which is 2 * 3 + 2 and so TX 2. y
// * x gives 3 * 2 + 1 = 7, and so TX 1.
constexpr Six kXTimesY = {2, 0, 0, 2, 2, 0};
constexpr Six kYTimesX = {2, 0, 0, 2, 1, 0};

// Operator_MultiplyRight is called on the right-hand operand: y.Operator_MultiplyRight(x) stands
// for x * y and so expects kXTimesY, while Concat and Operator_Multiply take the receiver as the
// left factor. The labels become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Products, TransformProductTest,
    ::testing::Values(ProductCase{"x_Concat_y", true, "Concat", kXTimesY},
                      ProductCase{"x_Operator_Multiply_y", true, "Operator_Multiply", kXTimesY},
                      ProductCase{"y_Operator_MultiplyRight_x", false, "Operator_MultiplyRight", kXTimesY},
                      ProductCase{"y_Concat_x", false, "Concat", kYTimesX},
                      ProductCase{"y_Operator_Multiply_x", false, "Operator_Multiply", kYTimesX},
                      ProductCase{"x_Operator_MultiplyRight_y", true, "Operator_MultiplyRight", kYTimesX}),
    [](const ::testing::TestParamInfo<ProductCase>& info) { return std::string(info.param.label); });

// Ties the order of a product to what a point goes through. Were the factors applied the other way
// round, (3, 4) would be doubled to (6, 8) and then moved to (7, 8).
TEST_F(TransformTest, PointThroughAProductMeetsTheLeftFactorFirst) {
  const ObjectRef x = Object(host().callShared(kTransform, "MakeTranslation", {1.0, 0.0}));
  const ObjectRef y = Object(host().callShared(kTransform, "MakeScale", {2.0, 2.0}));
  const ObjectRef point = Object(host().callShared("CGPointVOK", "Make", {3.0, 4.0}));
  const ObjectRef xy = Object(host().call(x.get(), "Operator_Multiply", {y}));
  const ObjectRef moved = Object(host().call(point.get(), "ApplyAffineTransform", {xy}));
  // (3, 4) moved by 1 to (4, 4), then doubled.
  EXPECT_TRUE(SameValues(geometry_test::Fields<2>(host(), moved, {"X", "Y"}), {8, 8}));
}

TEST_F(TransformTest, NilFactorCountsAsTheIdentity) {
  const ObjectRef t = Make({1, 2, 3, 4, 5, 6});
  for (const char* method : {"Concat", "Operator_Multiply", "Operator_MultiplyRight"}) {
    SCOPED_TRACE(method);
    const ObjectRef product = Object(host().call(t.get(), method, {ObjectRef{}}));
    ASSERT_TRUE(product);
    // Even with nothing to multiply by, the result is a new object, so changing its properties
    // later cannot alter t.
    EXPECT_NE(product.get(), t.get());
    EXPECT_TRUE(SameValues(FieldsOf(product), {1, 2, 3, 4, 5, 6}));
    // On a Nil instance the argument's value comes back.
    EXPECT_TRUE(SameValues(FieldsOf(Object(CallOnNil(method, {t}))), {1, 2, 3, 4, 5, 6}));
  }
}

// ---------------------------------------------------------------------------
// The other operations, with CoreGraphics's reference vectors.

TEST_F(TransformTest, OperationsGiveNewTransforms) {
  // Translate and Scale act before the existing transform. For {1, 2, 3, 4, 5, 6}, Translate by
  // (2, -3) gives TX = 1 * 2 + 3 * -3 + 5 = -2 and TY = 2 * 2 + 4 * -3 + 6 = -2. Scale by (7, 8)
  // multiplies A and B by 7 and C and D by 8, and leaves TX and TY at 5 and 6.
  const struct {
    const char* label;
    Six instance;
    const char* method;
    std::vector<Value> args;
    // Where no inverse exists, the expected result is the instance's own value: {1, 2, 2, 4, 5, 6}
    // has the determinant 1 * 4 - 2 * 2 = 0. Callers get no exception or Nil to tell them so.
    Six expected;
  } cases[] = {
      {"translate", {1, 2, 3, 4, 5, 6}, "Translate", {2.0, -3.0}, {1, 2, 3, 4, -2, -2}},
      {"scale", {1, 2, 3, 4, 5, 6}, "Scale", {7.0, 8.0}, {7, 14, 24, 32, 5, 6}},
      {"rotate the identity",
       kIdentity,
       "Rotate",
       {std::numbers::pi},
       {-1, 1.2246467991473532e-16, -1.2246467991473532e-16, -1, 0, 0}},
      {"invert a scale", {2, 0, 0, 4, 0, 0}, "Invert", {}, {0.5, 0, 0, 0.25, 0, 0}},
      {"invert a zero scale", {0, 0, 0, 0, 0, 0}, "Invert", {}, {0, 0, 0, 0, 0, 0}},
      {"invert a singular transform", {1, 2, 2, 4, 5, 6}, "Invert", {}, {1, 2, 2, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ObjectRef t = Make(c.instance);
    const ObjectRef result = Object(host().call(t.get(), c.method, c.args));
    ASSERT_TRUE(result);
    // This also holds for the singular cases, where the result has the same value as the instance
    // but is still a separate object.
    EXPECT_NE(result.get(), t.get());
    EXPECT_TRUE(SameValues(FieldsOf(result), c.expected));
    EXPECT_TRUE(SameValues(FieldsOf(t), c.instance)) << "the instance is unchanged";
  }
}

TEST_F(TransformTest, TransformTimesItsInverseIsTheIdentity) {
  // The numbers are chosen so that nothing is rounded: the inverse is {0.5, 0, 0, 0.25, -3, 2},
  // and the product's TX is 6 * 0.5 - 3 = 0 and its TY is -8 * 0.25 + 2 = 0. IsIdentity compares
  // exactly, so factors such as 3 could fail here through rounding alone.
  const ObjectRef t = Make({2, 0, 0, 4, 6, -8});
  const ObjectRef inverse = Object(host().call(t.get(), "Invert"));
  const ObjectRef product = Object(host().call(t.get(), "Concat", {inverse}));
  EXPECT_TRUE(xhost::AsBool(host().call(product.get(), "IsIdentity")));
}

TEST_F(TransformTest, NilInstanceCountsAsTheIdentity) {
  EXPECT_TRUE(SameValues(FieldsOf(Object(CallOnNil("Translate", {2.0, -3.0}))), {1, 0, 0, 1, 2, -3}));
  EXPECT_TRUE(SameValues(FieldsOf(Object(CallOnNil("Scale", {7.0, 8.0}))), {7, 0, 0, 8, 0, 0}));
  EXPECT_TRUE(SameValues(FieldsOf(Object(CallOnNil("Invert"))), kIdentity));
  // An angle of 0 has the exact cosine 1 and sine 0, so the result can be compared with the
  // identity itself.
  EXPECT_TRUE(SameValues(FieldsOf(Object(CallOnNil("Rotate", {0.0}))), kIdentity));
  EXPECT_TRUE(xhost::AsBool(CallOnNil("IsIdentity")));
  EXPECT_TRUE(xhost::AsBool(CallOnNil("EqualToTransform", {ObjectRef{}})));
  // Nil is equal to identity values only, not to any transform whatever.
  EXPECT_FALSE(xhost::AsBool(CallOnNil("EqualToTransform", {Make({2, 0, 0, 2, 0, 0})})));
}

TEST_F(TransformTest, EqualToTransformComparesFieldsAsDoubles) {
  const ObjectRef t = Make({1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(xhost::AsBool(host().call(t.get(), "EqualToTransform", {Make({1, 2, 3, 4, 5, 6})})));
  EXPECT_FALSE(xhost::AsBool(host().call(t.get(), "EqualToTransform", {Make({1, 2, 3, 4, 5, 7})})));
  // Nil is taken as the identity here too, and {1, 2, 3, 4, 5, 6} is not the identity.
  EXPECT_FALSE(xhost::AsBool(host().call(t.get(), "EqualToTransform", {ObjectRef{}})));
  // Negative zeros equal positive ones as doubles, so a comparison of raw bytes would wrongly fail
  // this transform.
  const ObjectRef negativeZeros = Make({1, -0.0, -0.0, 1, -0.0, -0.0});
  EXPECT_TRUE(xhost::AsBool(host().call(negativeZeros.get(), "IsIdentity")));
  EXPECT_TRUE(xhost::AsBool(host().call(negativeZeros.get(), "EqualToTransform", {ObjectRef{}})));
  const ObjectRef nan = Make({kNaN, 0, 0, 1, 0, 0});
  // The same object is on both sides. The answer must still be false because NaN is unequal to
  // itself, which rules out a shortcut that compares the object pointers.
  EXPECT_FALSE(xhost::AsBool(host().call(nan.get(), "EqualToTransform", {nan})));
  EXPECT_FALSE(xhost::AsBool(host().call(nan.get(), "IsIdentity")));
}

// ---------------------------------------------------------------------------
// Properties.

TEST_F(TransformTest, PropertiesReadAndWriteTheFields) {
  const ObjectRef t = host().construct(kTransform);
  host().setProperty(t.get(), "A", 2.0);
  const ObjectRef point = Object(host().callShared("CGPointVOK", "Make", {3.0, 4.0}));
  // Applying the transform shows that the setter wrote the value the geometry uses, not a copy
  // seen only by the getter: x = 2 * 3 = 6, and y stays 4.
  const ObjectRef moved = Object(host().call(point.get(), "ApplyAffineTransform", {t}));
  EXPECT_TRUE(SameValues(geometry_test::Fields<2>(host(), moved, {"X", "Y"}), {6, 4}));

  const char* names[] = {"A", "B", "C", "D", "TX", "TY"};
  // Six different values, 10 to 15, so that two properties sharing one field or swapped with each
  // other would show.
  for (size_t i = 0; i < 6; ++i) host().setProperty(t.get(), names[i], 10.0 + static_cast<double>(i));
  EXPECT_TRUE(SameValues(FieldsOf(t), {10, 11, 12, 13, 14, 15}));
  // TX and TY are the last two fields of the data.
  const std::vector<uint8_t> bytes = geometry_test::Bytes(host(), Object(host().call(t.get(), "Binary")));
  // The size must hold before the copies below, which read up to byte 48.
  ASSERT_EQ(bytes.size(), 48u);
  double tx, ty;
  // TX is field 4 and TY field 5, counted from 0, so they start at bytes 4 * 8 = 32 and 5 * 8 =
  // 40.
  std::memcpy(&tx, bytes.data() + 32, 8);
  std::memcpy(&ty, bytes.data() + 40, 8);
  EXPECT_EQ(tx, 14);
  EXPECT_EQ(ty, 15);
}

TEST_F(TransformTest, PropertiesOfNilReadTheIdentityAndIgnoreStores) {
  const char* names[] = {"A", "B", "C", "D", "TX", "TY"};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    // The store comes before the read, so a setter that wrote to some shared identity would make
    // the next line see 7 instead of the identity's value.
    host().setPropertyOf(kTransform, nullptr, names[i], 7.0);
    EXPECT_EQ(xhost::AsDouble(host().getPropertyOf(kTransform, nullptr, names[i])), kIdentity[i]);
  }
  // One check after the loop covers all twelve accesses, since it is here that a pending exception
  // is first taken.
  ExpectNoException();
}

TEST_F(TransformTest, StringValueIsReadOnly) {
  // Looks at the registered record itself: a null setter is what makes the property read-only. The
  // assignment further down then shows the host refusing it.
  const REALproperty* property = host().findProperty(kTransform, "StringValue");
  ASSERT_NE(property, nullptr);
  EXPECT_EQ(property->setter, nullptr);
  const ObjectRef t = host().construct(kTransform);
  EXPECT_THROW(host().setProperty(t.get(), "StringValue", host().newString("[]", kREALTextEncodingASCII)),
               xhost::HostError);
}

// ---------------------------------------------------------------------------
// The text form, from Operator_Convert and from StringValue alike.

struct TextCase {
  const char* label;
  Six fields;
  const char* text;
};

// Shows the label in failure messages instead of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class TransformTextTest : public TransformTest, public ::testing::WithParamInterface<TextCase> {
 protected:
  // Both text operations of one transform, which must agree.
  std::string TextOf(const ObjectRef& t) {
    // Both routes are read on every call, so each text case checks Operator_Convert and
    // StringValue together, and the caller has only one string left to compare.
    const xhost::StringRef converted = String(host().call(t.get(), "Operator_Convert"));
    const xhost::StringRef property = String(host().getProperty(t.get(), "StringValue"));
    EXPECT_EQ(converted.bytes(), property.bytes());
    EXPECT_EQ(converted.encoding(), kREALTextEncodingASCII) << "plain ASCII is labelled ASCII";
    EXPECT_EQ(property.encoding(), kREALTextEncodingASCII);
    return converted.bytes();
  }
};

TEST_P(TransformTextTest, WritesSixFixedNumbers) {
  EXPECT_EQ(TextOf(Make(GetParam().fields)), GetParam().text);
}

// Numbers are rounded to six decimals: 4e-7 becomes 0.000000 and 6e-7 becomes 0.000001, while
// -1e-9 keeps its sign as -0.000000. 0.0078125 is exact in binary and lies halfway between
// 0.007812 and 0.007813, so it goes to the even digit, 0.007812. The locale test runs over this
// table as well.
const TextCase kTextCases[] = {
    {"identity", kIdentity, kIdentityText},
    {"x_times_y", kXTimesY, "[2.000000 0.000000 0.000000 2.000000 2.000000 0.000000]"},
    {"thirds_and_a_half",
     {1.0 / 3, 2.0 / 3, -0.5, 1, 0, 0},
     "[0.333333 0.666667 -0.500000 1.000000 0.000000 0.000000]"},
    {"negative_zeros_and_tiny",
     {-0.0, -1e-9, 4e-7, 6e-7, 1, 0},
     "[-0.000000 -0.000000 0.000000 0.000001 1.000000 0.000000]"},
    {"infinities_and_nan",
     {kInf, -kInf, kNaN, std::copysign(kNaN, -1.0), 1, 0},
     "[inf -inf nan -nan 1.000000 0.000000]"},
    {"large_values",
     {123456789.125, -1e15, 1, 0, 0.0078125, 0},
     "[123456789.125000 -1000000000000000.000000 1.000000 0.000000 0.007812 0.000000]"},
};

INSTANTIATE_TEST_SUITE_P(Texts, TransformTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                           return std::string(info.param.label);
                         });

// An application may run under a locale whose decimal point is a comma; the
// text stays in the C locale's notation.
TEST_F(TransformTest, TextIgnoresADecimalCommaLocale) {
  const geometry_test::CommaLocale comma;
  // Without a usable comma locale the loop below would prove nothing, so the test is reported as
  // skipped, with the reason, and not as passed.
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  char probe[16];
  // Formats 0.5 through the C library to show that the comma is in force. Only then does a dot in
  // the plug-in's text mean that it ignored the locale.
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the comma locale is not in effect";
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.label);
    const ObjectRef t = Make(c.fields);
    EXPECT_EQ(String(host().call(t.get(), "Operator_Convert")).bytes(), c.text);
    EXPECT_EQ(String(host().getProperty(t.get(), "StringValue")).bytes(), c.text);
  }
}

TEST_F(TransformTest, TextOfAHugeNumberIsCutAfter199Characters) {
  // 1e300 has 301 digits before its decimal point, so the first number alone overruns the limit.
  // The 199 characters kept are the opening bracket and 198 digits, with no closing bracket.
  const ObjectRef t = Make({1e300, 0, 0, 1, 0, 0});
  const std::string text = String(host().call(t.get(), "Operator_Convert")).bytes();
  ASSERT_EQ(text.size(), 199u);
  EXPECT_EQ(text, k1e300Cut);
  EXPECT_EQ(text.find_first_not_of("[0123456789"), std::string::npos) << "cut inside the first number";
  EXPECT_EQ(String(host().getProperty(t.get(), "StringValue")).bytes(), text);

  // snprintf writes at most 199 characters and the terminating null into 200 bytes, which makes
  // the same cut as the plug-in's text. The cut falls before any decimal point, so the locale
  // cannot affect this comparison.
  char reference[200];
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"  // the cut is what is compared
#endif
  std::snprintf(reference, sizeof reference, "[%f %f %f %f %f %f]", 1e300, 0.0, 0.0, 1.0, 0.0, 0.0);
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  EXPECT_EQ(text, reference);
}

TEST_F(TransformTest, TextOfNilIsTheIdentity) {
  EXPECT_EQ(String(CallOnNil("Operator_Convert")).bytes(), kIdentityText);
  EXPECT_EQ(String(host().getPropertyOf(kTransform, nullptr, "StringValue")).bytes(), kIdentityText);
  // Six numbers of 8 characters, five spaces and two brackets: 48 + 5 + 2 = 55.
  EXPECT_EQ(std::string(kIdentityText).size(), 55u);
}

// ---------------------------------------------------------------------------
// Failures of the host.

TEST_F(TransformTest, RefusedCreationGivesNilWithoutAnException) {
  xhost::Settings settings;
  settings.refuseClasses = {kTransform};
  // Replaces the default load from SetUp, so that the refusal is in force for everything below.
  Load(settings);
  const ObjectRef point = Object(host().callShared("CGPointVOK", "Make", {1.0, 2.0}));
  const struct {
    const char* label;
    // Says how the case is called. Instance methods run on Nil because a real receiver cannot be
    // created while the class is refused; Nil counts as the identity, so each of them still gets
    // as far as creating its result.
    bool shared;
    const char* method;
    std::vector<Value> args;
  } cases[] = {
      {"Identity", true, "Identity", {}},
      {"Make", true, "Make", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}},
      {"MakeTranslation", true, "MakeTranslation", {1.0, 2.0}},
      {"MakeScale", true, "MakeScale", {1.0, 2.0}},
      {"MakeRotation", true, "MakeRotation", {1.0}},
      {"Operator_Multiply", false, "Operator_Multiply", {ObjectRef{}}},
      {"Operator_MultiplyRight", false, "Operator_MultiplyRight", {ObjectRef{}}},
      {"Concat", false, "Concat", {ObjectRef{}}},
      {"Scale", false, "Scale", {2.0, 3.0}},
      {"Translate", false, "Translate", {2.0, 3.0}},
      {"Rotate", false, "Rotate", {1.0}},
      {"Invert", false, "Invert", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Value result =
        c.shared ? host().callShared(kTransform, c.method, c.args) : CallOnNil(c.method, c.args);
    // A Nil result is the only sign of the failure, as no exception is pending after the call.
    EXPECT_FALSE(Object(result));
    ExpectNoException();
  }
  // Nothing else depends on creating a transform.
  EXPECT_EQ(String(CallOnNil("Operator_Convert")).bytes(), kIdentityText);
  // A Nil transform leaves the point at (1, 2), and the new object made here is a CGPointVOK,
  // which the host does not refuse.
  EXPECT_TRUE(SameValues(
      geometry_test::Fields<2>(
          host(), Object(host().call(point.get(), "ApplyAffineTransform", {ObjectRef{}})), {"X", "Y"}),
      {1, 2}));
}

TEST_F(TransformTest, BinaryWithoutABlockRaisesAndGivesNil) {
  xhost::Settings settings;
  // Only the memory block fails under this setting; transforms can still be created, so t is a
  // real instance.
  settings.memoryBlockNoPointer = true;
  Load(settings);
  const ObjectRef t = host().construct(kTransform);
  EXPECT_FALSE(Object(host().call(t.get(), "Binary")));
  // Unlike a refused transform, a block that cannot be filled leaves both a Nil result and a
  // pending exception, which has to be taken from the host here.
  const ObjectRef exception = host().takeException();
  ASSERT_TRUE(exception);
  EXPECT_EQ(host().exceptionInfo(exception.get()).className, "OutOfMemoryException");
}

}  // namespace
