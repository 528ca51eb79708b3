// Binary of every class under each of the emulated host's memory-block
// faults, with and without the host's exception guard entry: a block the host
// makes at least as large as asked holds the value's bytes; any other fault
// gives nil and one OutOfMemoryException of the plug-in's own, whatever the
// host raised on the way, and the debug line when the switch is on. Only a
// constructor that raises without the guard leaves the host's exception
// pending under the plug-in's: the plug-in raises over it, as documented, and
// the host reports that misuse once per call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace {

struct Fault {
  const char* name;
  std::function<void(xhost::Settings&)> apply;
  int64_t extraBytes;  // for a block made larger than asked; -1: no block at all
};

const Fault kFaults[] = {
    {"a block one byte smaller", [](xhost::Settings& s) { s.memoryBlockSizeDelta = -1; }, -1},
    {"an empty block", [](xhost::Settings& s) { s.memoryBlockSizeDelta = -1000; }, -1},
    {"a block eight bytes larger", [](xhost::Settings& s) { s.memoryBlockSizeDelta = 8; }, 8},
    {"no byte address", [](xhost::Settings& s) { s.memoryBlockNoPointer = true; }, -1},
    {"no constructor", [](xhost::Settings& s) { s.memoryBlockNoConstructor = true; }, -1},
    {"a constructor that raises", [](xhost::Settings& s) { s.memoryBlockConstructorRaises = true; }, -1},
    {"MemoryBlock refused", [](xhost::Settings& s) { s.refuseClasses = {"MemoryBlock"}; }, -1},
};

struct ClassValue {
  const char* className;
  std::vector<double> fields;
};

// Each class with a value of its own; written straight into the instance so
// that only Binary is under test.
const ClassValue kClasses[] = {
    {"CGPointVOK", {1, 2}},
    {"CGSizeVOK", {4, 5}},
    {"CGRectVOK", {1, 2, 3, 4}},
    {"CGAffineTransformVOK", {1, 2, 3, 4, 5, 6}},
};

class MemoryBlockSweep : public PluginTest {};

TEST_F(MemoryBlockSweep, BinaryUnderEveryFault) {
  for (const Fault& fault : kFaults) {
    for (bool guard : {true, false}) {
      for (bool debugging : {false, true}) {
        SCOPED_TRACE(std::string(fault.name) + (guard ? ", guard entry present" : ", no guard entry") +
                     (debugging ? ", debug switch on" : ""));
        xhost::Settings settings;
        fault.apply(settings);
        if (!guard) settings.missing = {"PluginCallFunctionWithExceptionHandler"};
        if (debugging) settings.vokdebug = "1";
        xhost::Host& host = Load(settings);

        for (const ClassValue& value : kClasses) {
          SCOPED_TRACE(value.className);
          const size_t size = value.fields.size() * sizeof(double);
          host.clearLog();
          xhost::ObjectRef instance = host.newInstance(value.className);
          ASSERT_TRUE(instance);
          std::memcpy(host.instanceData(instance.get()), value.fields.data(), size);

          const xhost::Value result = host.call(instance.get(), "Binary");
          const xhost::ObjectRef& block = xhost::AsObject(result);
          const xhost::ObjectRef raised = host.takeException();
          if (fault.extraBytes >= 0) {
            ASSERT_TRUE(block);
            EXPECT_FALSE(raised);
            const std::span<uint8_t> bytes = host.memoryBlockBytes(block.get());
            ASSERT_EQ(bytes.size(), size + static_cast<size_t>(fault.extraBytes));
            EXPECT_EQ(std::memcmp(bytes.data(), value.fields.data(), size), 0);
            EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<ptrdiff_t>(size), bytes.end(), [](uint8_t b) {
              return b == 0;
            })) << "bytes past the value were written";
            continue;
          }
          EXPECT_FALSE(block);
          ASSERT_TRUE(raised);
          const xhost::ExceptionInfo info = host.exceptionInfo(raised.get());
          EXPECT_EQ(info.className, "OutOfMemoryException");
          EXPECT_EQ(info.message,
                    "Failed to allocate a memoryblock with " + std::to_string(size) + " bytes in size.");
          EXPECT_EQ(info.errorNumber, 0);
          const std::vector<std::string> lines = host.logLines();
          const std::string line = "VOK Debug: Error: Failed to allocate memoryblock " + std::to_string(size);
          EXPECT_EQ(std::count(lines.begin(), lines.end(), line), debugging ? 1 : 0);
          const std::vector<std::string> misuses = host.takeMisuses();
          if (!guard && settings.memoryBlockConstructorRaises)
            EXPECT_THAT(misuses, ::testing::ElementsAre(::testing::HasSubstr("raised while")));
          else
            EXPECT_THAT(misuses, ::testing::IsEmpty());
        }
        EXPECT_TRUE(host.ledger().clean()) << host.ledger().describe();
      }
    }
  }
}

}  // namespace
