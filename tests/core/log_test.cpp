// LogMessageX: one line per call, cut at 4095 bytes, whatever the switch;
// the same bytes from every C runtime.
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "core_test.h"

namespace {

// Checks the bytes that the probe's logging calls leave in the emulated host's captured log. A
// test loads the probe at host version 2024.0, looks up a logging function by name, calls it and
// compares host.logLines() with the exact lines expected. Plain text comes first; a table of
// format, value and expected line then feeds a parameterised fixture, where the type of the value
// decides which probe function is called.
class Log : public CoreProbeTest {};

TEST_F(Log, OneLinePerCallCutAt4095Bytes) {
  xhost::Host& host = LoadProbeAt(2024.0);
  // Pins the debug switch as off, so the lines expected below cannot depend on its being on.
  ASSERT_EQ(State().debuggingEnabled, 0);
  auto log = Probe<ProbeLogMessageProc>("ProbeLogMessage");
  // The lengths sit on both sides of the limit: 4095 bytes stay whole, 4096 lose one and 5000 lose
  // 905. Length 0 still expects one line, an empty one.
  for (size_t length : {size_t{0}, size_t{1}, size_t{4094}, size_t{4095}, size_t{4096}, size_t{5000}}) {
    SCOPED_TRACE(length);
    std::string text;
    // The pattern repeats every 23 bytes, so a line with a block of, say, 256 bytes dropped from
    // its middle would not match.
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 23);
    // The host outlives the loop pass; without this, lines from earlier lengths would still be in
    // logLines().
    host.clearLog();
    log(text.c_str());
    EXPECT_EQ(host.logLines(), Lines{text.substr(0, 4095)});
  }
}

TEST_F(Log, TextIsWrittenAsGiven) {
  xhost::Host& host = LoadProbeAt(2024.0);
  // No arguments go with these conversions, so the text must reach the log without being used as a
  // format.
  Probe<ProbeLogMessageProc>("ProbeLogMessage")("100% %s %d");
  Probe<ProbeLogMessageProc>("ProbeLogMessage")("second");
  EXPECT_EQ(host.logLines(), (Lines{"100% %s %d", "second"}));
}

// Each conversion the plug-in's lines use, with the values where C runtimes
// part ways (msvcrt's own printf has no %lld and rounds %f differently); the
// expected bytes are glibc's, and the Windows build must give the same.
struct FormatCase {
  const char* name;
  std::string format;
  // The alternative held here selects the probe function, so literal types in the table matter: 5u
  // is logged as unsigned, 1ll << 40 as long long.
  std::variant<const char*, int, unsigned, long long, double> value;
  std::string line;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// The cut cases fill the line with x to leave a known room: after 4090 bytes 1234567890123 keeps
// five digits, after 4093 bytes 3.250000 keeps "3.".
const FormatCase kFormatCases[] = {
    {"string", "name %s.", "CGRectVOK", "name CGRectVOK."},
    {"string right", "[%8s]", "ab", "[      ab]"},
    {"string left", "[%-4s]", "ab", "[ab  ]"},
    {"string precision", "%.3s", "abcdef", "abc"},
    {"empty string", "<%s>", "", "<>"},
    {"int", "%d", -42, "-42"},
    {"int minimum", "%d", INT_MIN, "-2147483648"},
    {"int flags", "%+05d", 7, "+0007"},
    {"int left", "[%-4d]", -7, "[-7  ]"},
    {"unsigned", "%u", 4000000000u, "4000000000"},
    {"unsigned maximum", "%u", UINT_MAX, "4294967295"},
    {"long long", "%lld", 1ll << 40, "1099511627776"},
    {"long long minimum", "%lld", LLONG_MIN, "-9223372036854775808"},
    {"long long maximum", "%lld", LLONG_MAX, "9223372036854775807"},
    {"double", "Xojo %f", 2024.0, "Xojo 2024.000000"},
    {"double rounding", "%f", 2013.0400000000001, "2013.040000"},
    {"double half way", "%f", 0.0000005, "0.000000"},      // 4.99999...e-7 in binary
    {"double tie", "%.0f", 2.5, "2"},          // an exact tie goes to the even digit
    {"double tie in decimals", "%.1f", 0.25, "0.2"},
    {"double large", "%f", 1e22, "10000000000000000000000.000000"},
    {"double negative zero", "%f", -0.0, "-0.000000"},
    {"double infinity", "%f", -std::numeric_limits<double>::infinity(), "-inf"},
    {"double NaN", "%f", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"double precision", "%.2f", 2.675, "2.67"},  // 2.67499999... in binary
    {"cut in the text", Repeat('x', 5000) + "%d", 1, Repeat('x', 4095)},
    {"cut in a number", Repeat('x', 4090) + "%lld", 1234567890123ll, Repeat('x', 4090) + "12345"},
    {"cut in a double", Repeat('x', 4093) + "%f", 3.25, Repeat('x', 4093) + "3."},
    {"cut in a string", Repeat('x', 4094) + "%s", "abc", Repeat('x', 4094) + "a"},
    {"cut at the end", Repeat('x', 4094) + "%u", 5u, Repeat('x', 4094) + "5"},
};

class LogFormats : public CoreProbeTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LogFormats, GiveTheSameBytesOnEveryPlatform) {
  const FormatCase& c = GetParam();
  xhost::Host& host = LoadProbeAt(2024.0);
  const char* format = c.format.c_str();
  std::visit(
      [&](auto value) {
        using T = decltype(value);
        // value is taken by copy, so T has no const or reference and the comparisons match. A type
        // added to the variant would fall through to the double branch.
        if constexpr (std::is_same_v<T, const char*>)
          Probe<ProbeLogStringProc>("ProbeLogString")(format, value);
        else if constexpr (std::is_same_v<T, int>)
          Probe<ProbeLogIntProc>("ProbeLogInt")(format, value);
        else if constexpr (std::is_same_v<T, unsigned>)
          Probe<ProbeLogUnsignedProc>("ProbeLogUnsigned")(format, value);
        else if constexpr (std::is_same_v<T, long long>)
          Probe<ProbeLogLongLongProc>("ProbeLogLongLong")(format, value);
        else
          Probe<ProbeLogDoubleProc>("ProbeLogDouble")(format, value);
      },
      c.value);
  EXPECT_EQ(host.logLines(), Lines{c.line});
}

INSTANTIATE_TEST_SUITE_P(Log, LogFormats, ::testing::ValuesIn(kFormatCases), [](const auto& info) {
  std::string name = info.param.name;
  // GoogleTest accepts only letters, digits and underscores in these names, so "string right"
  // becomes "string_right".
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
});

}  // namespace
