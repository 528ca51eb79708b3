/*
 * Turns a finished TestRun into the console summary and a JUnit XML document. WriteSummary takes
 * its totals from Count, while WriteJUnit takes its own from CountSuite, because the two formats
 * sort results differently: the summary puts errors among the failures and keeps unimplemented
 * tests apart, the XML separates errors and reports unimplemented tests as skipped. A masked
 * ReportClock keeps real times out of both, so two runs with the same results print alike.
 */
#include "test_report.h"

#include <cstdio>

#include "text.h"
#include "utf8.h"

namespace plughost {

namespace {

constexpr const char* kMaskedTime = "0.000";

std::string Seconds(double seconds, const ReportClock& clock) {
  if (clock.masked) return kMaskedTime;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  return buffer;
}

// The local time as "YYYY-MM-DD HH:MM:SS": the same on every machine and
// locale, where XojoUnit prints the locale's short date and time; with iso,
// "YYYY-MM-DDTHH:MM:SS", as JUnit's timestamps are written.
std::string LocalTime(std::time_t when, bool iso = false) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &when);
#else
  localtime_r(&when, &parts);
#endif
  char buffer[32];
  std::strftime(buffer, sizeof buffer, iso ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

// Passes a fraction on, 3 of 4 as 0.75. whole must not be zero; WriteSummary tests n.run() before
// each call.
std::string Percent(size_t part, size_t whole) { return FormatMask(static_cast<double>(part) / whole, "#,##0.00%"); }

struct SuiteCounts {
  size_t failures = 0, errors = 0, skipped = 0;
  double seconds = 0;
};

SuiteCounts CountSuite(const TestGroupResult& group) {
  SuiteCounts counts;
  for (const TestResult& r : group.results) {
    counts.seconds += r.seconds;
    // The conditional picks the counter itself, so one increment serves both; an error is a Failed
    // result with its flag set.
    if (r.state == TestState::Failed) ++(r.error ? counts.errors : counts.failures);
    if (r.state == TestState::Skipped || r.state == TestState::NotImplemented) ++counts.skipped;
  }
  return counts;
}

std::string ClassName(const TestGroupResult& group) { return group.name.empty() ? group.file : group.name; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Writes one testcase element. A passed test returns early, closed at once or holding its messages
// as system-out; the other states share the opening and closing tags around the switch.
void WriteCase(std::ostream& xml, const TestGroupResult& group, const TestResult& r, const ReportClock& clock) {
  xml << "    <testcase name=\"" << XmlEscape(r.name) << "\" classname=\"" << XmlEscape(ClassName(group))
      << "\" file=\"" << XmlEscape(group.file) << "\" time=\"" << Seconds(r.seconds, clock) << "\"";
  if (r.state == TestState::Passed) {
    // What Assert.Message wrote in a test that passed.
    if (r.messages.empty())
      xml << "/>\n";
    else
      xml << ">\n      <system-out>" << XmlEscape(Joined(r.messages)) << "</system-out>\n    </testcase>\n";
    return;
  }
  xml << ">\n";
  const std::string first = r.messages.empty() ? std::string() : r.messages.front();
  switch (r.state) {
    case TestState::Failed: {
      const char* element = r.error ? "error" : "failure";
      const std::string type = r.type.empty() ? "AssertionFailure" : r.type;
      xml << "      <" << element << " message=\"" << XmlEscape(first) << "\" type=\"" << XmlEscape(type) << "\">"
          << XmlEscape(Joined(r.messages)) << "</" << element << ">\n";
      break;
    }
    case TestState::NotImplemented:
      // JUnit has no such state; a reader shows it as skipped, with the reason.
      xml << "      <skipped message=\"not implemented\"" << (r.messages.empty() ? "/>\n" : ">");
      // The tag above closed itself when there were no messages; otherwise it is still open and
      // needs its text and end tag.
      if (!r.messages.empty()) xml << XmlEscape(Joined(r.messages)) << "</skipped>\n";
      break;
    default:
      xml << "      <skipped message=\"" << XmlEscape(first.empty() ? "skipped" : first) << "\"/>\n";
      break;
  }
  xml << "    </testcase>\n";
}

}  // namespace

// Such a result counts as failed in Count and as an error, not a failure, in CountSuite; its time
// keeps TestResult's default.
TestResult ErrorResult(const std::string& name, const std::string& type, const std::string& message) {
  TestResult result;
  result.name = name;
  result.state = TestState::Failed;
  result.error = true;
  result.type = type;
  result.messages.push_back(message);
  return result;
}

TestCounts Count(const TestRun& run) {
  TestCounts counts;
  for (const TestGroupResult& group : run.groups) {
    // Set by the first result that is not Skipped. A group of two skipped tests adds 2 to
    // collected and skipped but nothing to groups; one unimplemented test is enough to count it.
    bool included = false;
    for (const TestResult& r : group.results) {
      ++counts.collected;
      switch (r.state) {
        case TestState::Passed:
          ++counts.passed;
          break;
        case TestState::Failed:
          ++counts.failed;
          break;
        case TestState::Skipped:
          ++counts.skipped;
          break;
        case TestState::NotImplemented:
          ++counts.notImplemented;
          break;
      }
      included = included || r.state != TestState::Skipped;
    }
    counts.groups += included ? 1 : 0;
  }
  return counts;
}

const char* StateWord(TestState state) {
  switch (state) {
    case TestState::Passed:
      return "PASS";
    case TestState::Failed:
      return "FAIL";
    case TestState::Skipped:
      return "SKIP";
    case TestState::NotImplemented:
      // Padded to four characters so that it lines up with the other words.
      return "N/A ";
  }
  return "";
}

void WriteSummary(std::ostream& out, const TestRun& run, const ReportClock& clock) {
  const TestCounts n = Count(run);
  // XojoUnit takes the start line's time when it prints it.
  out << "Start: " << (clock.masked ? "<start>" : LocalTime(std::time(nullptr))) << "\n";
  out << "Duration: " << (clock.masked ? "<duration>" : FormatMask(run.seconds, "#,##0.0000000")) << "s\n";
  out << "Groups: " << n.groups << "\n";
  out << "Total: " << n.run();
  // The collected number appears just when it differs from the number run, so a full run of five
  // reads "Total: 5 tests were run".
  if (n.run() != n.collected) out << " of " << n.collected;
  out << " tests were run\n";
  out << "Passed: " << n.passed;
  if (n.run()) out << " (" << Percent(n.passed, n.run()) << ")";
  out << "\nFailed: " << n.failed;
  if (n.run()) out << " (" << Percent(n.failed, n.run()) << ")";
  out << "\nSkipped: " << n.skipped << "\n";
  out << "Not Implemented: " << n.notImplemented << "\n";
  for (const TestGroupResult& group : run.groups)
    for (const TestResult& r : group.results) {
      if (r.state != TestState::Failed) continue;
      out << "FAILED " << group.file << ": " << r.name << "\n";
      for (const std::string& message : r.messages) out << "  " << message << "\n";
    }
  out << n.passed << " passed, " << n.failed << " failed";
  if (n.skipped) out << ", " << n.skipped << " skipped";
  out << "\n";
}

// Goes over the groups twice, because the totals are attributes of the root element and must be
// known before the first suite is written. The root's time is the run's own duration, not the sum
// of the suites' times.
void WriteJUnit(std::ostream& xml, const TestRun& run, const ReportClock& clock) {
  SuiteCounts all;
  size_t tests = 0;
  for (const TestGroupResult& group : run.groups) {
    const SuiteCounts counts = CountSuite(group);
    all.failures += counts.failures;
    all.errors += counts.errors;
    all.skipped += counts.skipped;
    tests += group.results.size();
  }
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml << "<testsuites name=\"plughost\" tests=\"" << tests << "\" failures=\"" << all.failures << "\" errors=\""
      << all.errors << "\" skipped=\"" << all.skipped << "\" time=\"" << Seconds(run.seconds, clock) << "\">\n";
  for (const TestGroupResult& group : run.groups) {
    const SuiteCounts counts = CountSuite(group);
    xml << "  <testsuite name=\"" << XmlEscape(group.file) << "\" tests=\"" << group.results.size()
        << "\" failures=\"" << counts.failures << "\" errors=\"" << counts.errors << "\" skipped=\"" << counts.skipped
        << "\" time=\"" << Seconds(counts.seconds, clock) << "\"";
    // Each suite carries the same start time, the clock's; a masked report leaves the attribute
    // out.
    if (!clock.masked) xml << " timestamp=\"" << LocalTime(clock.start, true) << "\"";
    xml << ">\n";
    for (const TestResult& r : group.results) WriteCase(xml, group, r, clock);
    xml << "  </testsuite>\n";
  }
  xml << "</testsuites>\n";
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // A parser turns a raw line break or tab inside an attribute into a space; a character
      // reference survives, so multi-line messages keep their lines.
      case '\n':
        out += "&#10;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        // char may be signed, which would make bytes from 0x80 up negative, hence the casts here
        // and below.
        if (static_cast<unsigned char>(c) >= 0x80) {
          // UTF-8 passes through, but for the two code points XML 1.0 has no
          // place for (U+FFFE, U+FFFF); any other byte is U+FFFD.
          const size_t n = xhost::Utf8SequenceLength(text, at);
          const std::string_view sequence = std::string_view(text).substr(at, n);
          const bool allowed = n > 0 && sequence != "\xEF\xBF\xBE" && sequence != "\xEF\xBF\xBF";
          out += allowed ? sequence : std::string_view("\xEF\xBF\xBD");
          // The loop adds the last 1 itself: a three-byte sequence at 5 moves at to 7, then to 8.
          // With n at 0 only the one bad byte is replaced and the next is tried on its own.
          if (n) at += n - 1;
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\r') {
          out += '?';  // XML 1.0 has no place for the other control characters
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace plughost
