// Helpers shared by the geometry class tests: values out of host results,
// exact double comparison and the class records as the host received them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "emulated_host.h"

namespace geometry_test {

// Turns results from the emulated host into plain C++ values and checks them with GoogleTest.
// Object and String unwrap a Value, Fields and Bytes copy an object's contents out, and SameValue,
// SameBits and SameValues compare doubles exactly, without a tolerance. ExpectRegisteredAs holds a
// registered class record against a ClassShape that the test writes down. A value of the wrong
// kind records a failure and yields an empty reference, so the test keeps running and has to check
// the reference before using it.
inline xhost::ObjectRef Object(xhost::Value value) {
  if (auto* object = std::get_if<xhost::ObjectRef>(&value)) return std::move(*object);
  ADD_FAILURE() << "expected an object, got " << xhost::Describe(value);
  return {};
}

inline xhost::StringRef String(xhost::Value value) {
  if (auto* text = std::get_if<xhost::StringRef>(&value)) return std::move(*text);
  ADD_FAILURE() << "expected a string, got " << xhost::Describe(value);
  return {};
}

// Equal as IEEE values, with NaN matching NaN; where the sign of a zero
// matters the test says so with SameBits.
inline bool SameValue(double actual, double expected) {
  // Only the expected value is tested for NaN: a NaN against an expected 1.0 still fails, because
  // == is false for it. 0.0 and -0.0 count as the same.
  return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}
inline bool SameBits(double actual, double expected) {
  // Stricter than ==: 0.0 and -0.0 differ here, and a NaN matches only a NaN with the same sign
  // and payload.
  return std::bit_cast<uint64_t>(actual) == std::bit_cast<uint64_t>(expected);
}

// Stops at the first field that differs, but prints the whole actual array, so swapped or shifted
// fields show in one message.
template <size_t N>
::testing::AssertionResult SameValues(const std::array<double, N>& actual,
                                      const std::array<double, N>& expected) {
  for (size_t i = 0; i < N; ++i) {
    if (!SameValue(actual[i], expected[i])) {
      auto failure = ::testing::AssertionFailure();
      failure << "field " << i << " is " << actual[i] << ", expected " << expected[i] << "; all:";
      for (double d : actual) failure << ' ' << d;
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

// Reads the named double properties of an object, in order.
template <size_t N>
std::array<double, N> Fields(xhost::Host& host, const xhost::ObjectRef& object,
                             const std::array<const char*, N>& names) {
  // Zero-filled, so a missing object returns zeros. The recorded failure keeps a test that expects
  // zeros from passing on it.
  std::array<double, N> values{};
  if (!object) {
    ADD_FAILURE() << "no object to read";
    return values;
  }
  for (size_t i = 0; i < N; ++i) values[i] = xhost::AsDouble(host.getProperty(object.get(), names[i]));
  return values;
}

inline std::vector<uint8_t> Bytes(xhost::Host& host, const xhost::ObjectRef& block) {
  // No failure is recorded here; the empty result has to fail the caller's own comparison or size
  // check.
  if (!block) return {};
  const std::span<uint8_t> bytes = host.memoryBlockBytes(block.get());
  // Copies the bytes, so the result stays valid after a temporary block passed by the caller is
  // released.
  return {bytes.begin(), bytes.end()};
}

// What a class record looks like once the host holds it.
struct PropertyShape {
  const char* name;
  const char* type;
  // Writable unless stated, so {"X", "double"} demands a setter.
  bool readOnly = false;
};
struct ClassShape {
  const char* name;
  int64_t dataSize;
  std::vector<const char*> methods;
  std::vector<const char*> sharedMethods;
  std::vector<PropertyShape> properties;
};

inline void ExpectMethodTable(const REALmethodDefinition* table, uint64_t count,
                              const std::vector<const char*>& declarations) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, so the caller goes on with
  // its remaining checks.
  ASSERT_EQ(count, declarations.size());
  for (size_t i = 0; i < declarations.size(); ++i) {
    SCOPED_TRACE(declarations[i]);
    // Compared by position and as exact text: a reordered table or a renamed parameter fails.
    EXPECT_STREQ(table[i].declaration, declarations[i]);
    EXPECT_NE(table[i].function, nullptr);
    EXPECT_EQ(table[i].setterFunction, nullptr);
    EXPECT_EQ(table[i].mFlags, 0x4u);
    EXPECT_EQ(table[i].attributeCount, 0u);
    EXPECT_EQ(table[i].attributes, nullptr);
  }
}

inline void ExpectRegisteredAs(const xhost::Host& host, const ClassShape& shape) {
  const REALclassDefinition* cls = host.findClass(shape.name);
  ASSERT_NE(cls, nullptr) << shape.name << " is not registered";
  EXPECT_STREQ(cls->name, shape.name);
  EXPECT_EQ(cls->superName, nullptr);
  EXPECT_EQ(cls->dataSize, shape.dataSize);
  EXPECT_EQ(cls->forSystemUse, 48);  // written by the host: the data lies behind its header
  EXPECT_EQ(cls->mFlags, 0x4u);
  ASSERT_TRUE(host.registeredPluginVersion().has_value());
  EXPECT_EQ(cls->version, *host.registeredPluginVersion());
  EXPECT_EQ(cls->constructor, nullptr);
  EXPECT_EQ(cls->destructor, nullptr);
  for (uint64_t count : {cls->eventCount, cls->eventInstanceCount, cls->attributeCount, cls->constantCount,
                         cls->sharedPropertyCount, cls->delegateCount, cls->enumCount}) {
    EXPECT_EQ(count, 0u);
  }
  {
    // Both tables go through the same helper, so the trace tells which one a failure belongs to.
    SCOPED_TRACE("methods");
    ExpectMethodTable(cls->methods, cls->methodCount, shape.methods);
  }
  {
    SCOPED_TRACE("shared methods");
    ExpectMethodTable(cls->sharedMethods, cls->sharedMethodCount, shape.sharedMethods);
  }
  ASSERT_EQ(cls->propertyCount, shape.properties.size());
  for (size_t i = 0; i < shape.properties.size(); ++i) {
    const REALproperty& p = cls->properties[i];
    SCOPED_TRACE(shape.properties[i].name);
    EXPECT_EQ(p.group, nullptr);
    EXPECT_STREQ(p.name, shape.properties[i].name);
    EXPECT_STREQ(p.type, shape.properties[i].type);
    EXPECT_EQ(p.flags, 0x6u);
    EXPECT_NE(p.getter, nullptr);
    EXPECT_NE(p.getter, kREALDirectAccess);
    // A read-only property must have no setter at all; a setter that merely ignores the store
    // would fail here.
    if (shape.properties[i].readOnly) {
      EXPECT_EQ(p.setter, nullptr);
    } else {
      EXPECT_NE(p.setter, nullptr);
      EXPECT_NE(p.setter, kREALDirectAccess);
    }
    EXPECT_EQ(p.param, 0);
    EXPECT_EQ(p.editor, nullptr);
    EXPECT_EQ(p.enumCount, 0u);
    EXPECT_EQ(p.attributeCount, 0u);
  }
}

}  // namespace geometry_test
