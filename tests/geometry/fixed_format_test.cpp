// The fixed-notation writer against glibc's snprintf "%f" in the C locale,
// which is the text it has to reproduce.
#include "geometry/fixed_format.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "comma_locale.h"

namespace {

// The first 198 digits of the exact decimal value of the double nearest 1e300.
constexpr char k1e300Cut[] =
    "[1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
    "04370444383288387817694252323536043057564479218478670698284838720092657580373783023379478809005936";

using Limits = std::numeric_limits<double>;

// MinGW's printf writes a NaN without its sign bit ("nan"); glibc's, which
// the writer follows, keeps it ("-nan"). Where the C library drops it, the
// reference puts it back.
bool PrintfKeepsNanSign() {
  char text[16];
  std::snprintf(text, sizeof text, "%f", std::copysign(Limits::quiet_NaN(), -1.0));
  return text[0] == '-';
}

std::string Reference(double value) {
  char text[kFixedMaxChars + 1];
  const int length = std::snprintf(text, sizeof text, "%f", value);
  std::string result(text, static_cast<size_t>(length));
  if (std::isnan(value) && std::signbit(value) && result[0] != '-') result.insert(result.begin(), '-');
  return result;
}

std::string Written(double value) {
  char text[kFixedMaxChars];
  return std::string(text, WriteFixed6(text, value));
}

std::string ReferenceList(const std::array<double, 6>& v, size_t size) {
  static const bool keepsNanSign = PrintfKeepsNanSign();
  if (!keepsNanSign) {
    std::string whole = "[";
    for (double d : v) whole += Reference(d) + " ";
    whole.back() = ']';
    return whole.substr(0, size > 0 ? size - 1 : 0);
  }
  // A string, not a vector of size + 1: GCC at -O2 took that for a size
  // that may wrap to an empty vector's null buffer.
  std::string text(size, '\x7f');
  std::snprintf(text.data(), size, "[%f %f %f %f %f %f]", v[0], v[1], v[2], v[3], v[4], v[5]);
  return text.c_str();
}

std::string WrittenList(const std::array<double, 6>& v, size_t size) {
  std::vector<char> text(size + 1, '\x7f');
  const size_t length = FormatFixedList(text.data(), size, v);
  EXPECT_EQ(text[length], '\0');
  return text.data();
}

// Values where a fixed writer usually goes wrong: signs of zero and NaN, the
// extremes, subnormals, exact halfway cases at the sixth decimal (odd
// multiples of 1/128 end in ...5 at the seventh), values just around them,
// and integers past 2^53.
std::vector<double> HardValues() {
  // clang-format off
  std::vector<double> values = {
      0.0, -0.0, Limits::infinity(), -Limits::infinity(), Limits::quiet_NaN(), std::copysign(Limits::quiet_NaN(), -1.0),
      Limits::max(), -Limits::max(), Limits::min(), -Limits::min(), Limits::denorm_min(), -Limits::denorm_min(),
      1e300, -1e300, 1e22, 1e23, 9007199254740992.0, 9007199254740993.0, 18446744073709551616.0,
      1.0 / 3, 2.0 / 3, -0.5, 0.5e-6, 4.9999999e-7, 5.000001e-7, 9.999995e-7, 0.9999995, 999999.9999995,
      -1e-9, -4e-7, 1.2246467991473532e-16, 123456789.123456789, 0.1, 0.2, 0.3};
  // clang-format on
  for (int k = 1; k < 512; k += 2) {
    const double half = k / 128.0;
    for (double base : {0.0, 1.0, 1e6, 12345678.0}) {
      values.push_back(base + half);
      values.push_back(-(base + half));
      values.push_back(std::nextafter(base + half, 0.0));
      values.push_back(std::nextafter(base + half, Limits::infinity()));
    }
  }
  return values;
}

class FixedFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::localeconv()->decimal_point, ".") << "the reference needs the C locale";
  }
};

TEST_F(FixedFormatTest, MatchesPrintfOnHardValues) {
  for (double value : HardValues()) {
    ASSERT_EQ(Written(value), Reference(value)) << "bits " << std::hex << std::bit_cast<uint64_t>(value);
  }
}

TEST_F(FixedFormatTest, MatchesPrintfOnRandomValues) {
  std::mt19937_64 random(20240517);
  std::uniform_real_distribution<double> moderate(-2e7, 2e7);
  std::uniform_int_distribution<int> decimals(0, 9999999);
  for (int i = 0; i < 100000; ++i) {
    // Any bit pattern (every exponent and NaN payload), a moderate magnitude,
    // and a value close to a seven-decimal step.
    const double anyBits = std::bit_cast<double>(random());
    const double near = std::floor(moderate(random)) + decimals(random) / 1e7;
    for (double value : {anyBits, moderate(random), near}) {
      ASSERT_EQ(Written(value), Reference(value)) << "bits " << std::hex << std::bit_cast<uint64_t>(value);
    }
  }
}

TEST_F(FixedFormatTest, SpellsSpecialValuesAsGlibc) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-0.0, "-0.000000"},
      {Limits::infinity(), "inf"},
      {-Limits::infinity(), "-inf"},
      {Limits::quiet_NaN(), "nan"},
      {std::copysign(Limits::quiet_NaN(), -1.0), "-nan"},
      {-1e-9, "-0.000000"},
      {1.0 / 3, "0.333333"},
      {2.0 / 3, "0.666667"},
      {-0.5, "-0.500000"},
      {0.0078125, "0.007812"},
      {0.0234375, "0.023438"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.value), c.text);
  EXPECT_EQ(Written(Limits::max()).size(), kFixedMaxChars - 1);
  EXPECT_EQ(Written(-Limits::max()).size(), kFixedMaxChars);
}

TEST_F(FixedFormatTest, ListMatchesSnprintfAndItsCut) {
  const std::vector<double> hard = HardValues();
  std::mt19937_64 random(7);
  std::uniform_int_distribution<size_t> pick(0, hard.size() - 1);
  for (int i = 0; i < 5000; ++i) {
    std::array<double, 6> v;
    for (double& d : v) d = hard[pick(random)];
    for (size_t size : {size_t{200}, size_t{1}, size_t{2}, size_t{55}, size_t{56}, size_t{400}}) {
      ASSERT_EQ(WrittenList(v, size), ReferenceList(v, size)) << "size " << size << ", case " << i;
    }
  }
}

TEST_F(FixedFormatTest, CutsAHugeFirstNumberAfter199Characters) {
  const std::array<double, 6> v = {1e300, 0, 0, 1, 0, 0};
  const std::string text = WrittenList(v, 200);
  EXPECT_EQ(text.size(), 199u);
  EXPECT_EQ(text, k1e300Cut);
  EXPECT_EQ(text.find_first_not_of("[0123456789"), std::string::npos);
  EXPECT_EQ(text, ReferenceList(v, 200));
}

TEST_F(FixedFormatTest, SizeZeroWritesNothing) {
  char untouched = 'x';
  EXPECT_EQ(FormatFixedList(&untouched, 0, std::array<double, 1>{1.0}), 0u);
  EXPECT_EQ(untouched, 'x');
}

TEST_F(FixedFormatTest, IgnoresTheProcessLocale) {
  const geometry_test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << comma.reason();
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the comma locale is not in effect";
  EXPECT_EQ(Written(1.5), "1.500000");
  EXPECT_EQ(Written(-1234567.25), "-1234567.250000");
  EXPECT_EQ(WrittenList({1, 0.5, -0.25, 1.0 / 3, 1e6, -0.0}, 200),
            "[1.000000 0.500000 -0.250000 0.333333 1000000.000000 -0.000000]");
}

}  // namespace
