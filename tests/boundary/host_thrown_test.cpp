// A host's own C++ exception, thrown by the emulated host (with its own C++
// runtime, linked apart from the plug-in's) from an entry the shipped library
// calls. Where the plug-in guards the call, each kind becomes the host
// exception the plug-in raises for it; where it does not, the exception
// unwinds through the plug-in's frames back to the host code that made the
// call, untouched. Either way nothing is left behind in the ledger.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace {

using xhost::Thrown;

constexpr Thrown kKinds[] = {Thrown::BadAlloc, Thrown::RuntimeError, Thrown::NotStandard};

const char* KindName(Thrown kind) {
  switch (kind) {
    case Thrown::BadAlloc: return "std::bad_alloc";
    case Thrown::RuntimeError: return "std::runtime_error";
    case Thrown::NotStandard: return "int";
  }
  return "?";
}

// What the host sees after the call: "raised <class>: <message>", "thrown
// back <what the host threw>", or "nothing".
std::string Outcome(xhost::Host& host, const std::function<void(xhost::Host&)>& call) {
  try {
    call(host);
  } catch (const std::bad_alloc&) {
    return "thrown back std::bad_alloc";
  } catch (const std::runtime_error& error) {
    return std::string("thrown back std::runtime_error: ") + error.what();
  } catch (int number) {
    return "thrown back int " + std::to_string(number);
  }
  xhost::ObjectRef exception = host.takeException();
  if (!exception) return "nothing";
  const xhost::ExceptionInfo info = host.exceptionInfo(exception.get());
  EXPECT_TRUE(info.errorNumberSet && info.errorNumber == 0);
  return "raised " + info.className + ": " + info.message.value_or("(nil)");
}

struct Site {
  const char* name;                  // the test's name
  const char* what;                  // what the call does
  const char* entry;                 // the entry that throws, at its first call
  std::vector<std::string> missing;  // entries this host does not have
  std::function<void(xhost::Host&)> call;
  std::string whenBadAlloc, whenRuntimeError, whenNotStandard;

  const std::string& expected(Thrown kind) const {
    return kind == Thrown::BadAlloc ? whenBadAlloc : kind == Thrown::RuntimeError ? whenRuntimeError : whenNotStandard;
  }
};

const std::string kBlockFailed = "raised OutOfMemoryException: Failed to allocate a memoryblock with 16 bytes in size.";

void TransformText(xhost::Host& host) {
  xhost::ObjectRef transform = host.construct("CGAffineTransformVOK");
  EXPECT_FALSE(xhost::AsString(host.call(transform.get(), "Operator_Convert")));
}

void PointBinary(xhost::Host& host) {
  xhost::ObjectRef point = host.construct("CGPointVOK", {1.0, 2.0});
  EXPECT_FALSE(xhost::AsObject(host.call(point.get(), "Binary")));
}

const std::vector<Site>& Sites() {
  static const std::vector<Site> sites = {
      {"TextUnderStringGuard", "a transform's text, in the string building's guard", "REALBuildStringWithEncoding", {}, TransformText,
       "raised OutOfMemoryException: Failed to allocate memory: std::bad_alloc",
       "raised RuntimeException: C++ Exception: thrown by the host",
       "raised RuntimeException: Sorry, but there was an unnamed C++ Exception."},
      {"BlockUnderHostGuard", "a point's Binary, the block made under the host's guard", "PluginNewInstance", {}, PointBinary,
       kBlockFailed, kBlockFailed, kBlockFailed},
      {"BlockBytesAfterGuard", "a point's Binary, the block's bytes after the guard", "memoryBlockGetPtr", {}, PointBinary, kBlockFailed,
       kBlockFailed, kBlockFailed},
      {"BlockOnHostWithoutGuard", "a point's Binary on a host without the guard", "PluginNewInstance",
       {"PluginCallFunctionWithExceptionHandler"}, PointBinary, kBlockFailed, kBlockFailed, kBlockFailed},
      {"FactoryOutsideGuards", "a global factory's result, outside every guard", "PluginNewInstance", {},
       [](xhost::Host& host) { host.callGlobal("CGMakePointVOK", {1.0, 2.0}); },
       "thrown back std::bad_alloc", "thrown back std::runtime_error: thrown by the host", "thrown back int 20"},
      // The message string is built before the exception instance: the
      // unwinding releases it.
      {"RaiseOutsideGuards", "the exception for a nil pointer, outside every guard", "PluginNewInstance", {},
       [](xhost::Host& host) { host.construct("CGPointVOK", {xhost::Ptr{}}); },
       "thrown back std::bad_alloc", "thrown back std::runtime_error: thrown by the host", "thrown back int 20"},
  };
  return sites;
}

class HostThrownTest : public PluginTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(HostThrownTest, BecomesItsHostExceptionOrReturnsToTheHost) {
  const Site& site = Sites()[GetParam()];
  for (Thrown kind : kKinds) {
    SCOPED_TRACE(std::string(site.what) + ", " + KindName(kind));
    xhost::Settings settings;
    settings.missing.insert(site.missing.begin(), site.missing.end());
    settings.throwFrom = {.entry = site.entry, .thrown = kind};
    xhost::Host& host = Load(settings);
    EXPECT_EQ(Outcome(host, site.call), site.expected(kind));
    EXPECT_FALSE(host.exceptionPending());
    const xhost::LedgerReport report = host.ledger();
    EXPECT_TRUE(report.clean()) << report.describe();
    // The plug-in still answers afterwards.
    xhost::ObjectRef point = xhost::AsObject(host.callGlobal("CGMakePointVOK", {3.0, 4.0}));
    EXPECT_EQ(xhost::AsDouble(host.getProperty(point.get(), "X")), 3.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Sites, HostThrownTest, ::testing::Range<size_t>(0, Sites().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return Sites()[info.param].name; });

}  // namespace
