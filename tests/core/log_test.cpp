// LogMessageX: one line per call, cut at 4095 bytes, whatever the switch.
#include <string>

#include "core_test.h"

namespace {

class Log : public CoreProbeTest {};

TEST_F(Log, OneLinePerCallCutAt4095Bytes) {
  xhost::Host& host = LoadProbeAt(2024.0);
  ASSERT_EQ(State().debuggingEnabled, 0);
  auto log = Probe<ProbeLogMessageProc>("ProbeLogMessage");
  for (size_t length : {size_t{0}, size_t{1}, size_t{4094}, size_t{4095}, size_t{4096}, size_t{5000}}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 23);
    host.clearLog();
    log(text.c_str());
    EXPECT_EQ(host.logLines(), Lines{text.substr(0, 4095)});
  }
}

TEST_F(Log, TextIsWrittenAsGiven) {
  xhost::Host& host = LoadProbeAt(2024.0);
  Probe<ProbeLogMessageProc>("ProbeLogMessage")("100% %s %d");
  Probe<ProbeLogMessageProc>("ProbeLogMessage")("second");
  EXPECT_EQ(host.logLines(), (Lines{"100% %s %d", "second"}));
}

}  // namespace
