// Loading and unloading the shipped library again and again, in one process,
// returns every block it allocated: its module record, what its C++ runtime
// keeps (the exception emergency pool of a linked-in libstdc++), and what the
// host made for it. Counted through the process's allocator, after rounds
// that settle what this process keeps for good: the test framework's and the
// C library's first allocations, and the table glibc's loader makes at the
// second load of a library for its lookup of objects (_dl_find_object, 2 KB)
// and keeps for later loads. glibc counts the blocks in its per-thread
// cache of freed blocks as in use, so the test runs with that cache off
// (GLIBC_TUNABLES, set where the test is declared).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>

#if defined(_WIN32) || defined(__GLIBC__)
#include <malloc.h>
#endif

#include "emulated_host.h"

namespace {

// Bytes the allocator has handed out and not had back; nullopt where this
// system gives no such count. The sanitizers' count grows by a few bytes at
// each load, which neither glibc's count nor valgrind sees; that build has
// LeakSanitizer look for lost blocks instead.
std::optional<size_t> BytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;
#elif defined(_WIN32)
  size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
#elif defined(__GLIBC__)
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (!tunables || !std::strstr(tunables, "glibc.malloc.tcache_count=0")) {
    ADD_FAILURE() << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0";
    return std::nullopt;
  }
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return std::nullopt;
#endif
}

// One load of the library, through start-up, a few calls that make objects,
// strings, a memory block and a host exception, and the unload.
void LoadUseUnload(const xhost::Settings& settings) {
  xhost::Host host(QUARVELIND_PLUGIN_PATH, settings);
  xhost::ObjectRef point = xhost::AsObject(host.callGlobal("CGMakePointVOK", {1.0, 2.0}));
  xhost::ObjectRef block = xhost::AsObject(host.call(point.get(), "Binary"));
  xhost::ObjectRef transform = host.construct("CGAffineTransformVOK");
  xhost::StringRef text = xhost::AsString(host.call(transform.get(), "Operator_Convert"));
  host.construct("CGPointVOK", {xhost::Ptr{}});  // raises NilObjectException
  xhost::ObjectRef raised = host.takeException();
  EXPECT_TRUE(raised);
  EXPECT_TRUE(block);
  EXPECT_FALSE(text.bytes().empty());
}

struct Shape {
  const char* name;
  xhost::Settings settings;
  friend void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }
};

// With the module (from host version 2013) and with the functions one by one.
class LoadUnloadTest : public ::testing::TestWithParam<Shape> {};

TEST_P(LoadUnloadTest, ManyLoadsReturnEveryBlock) {
  const xhost::Settings& settings = GetParam().settings;
  constexpr int kSettlingLoads = 2;
  constexpr int kLoads = 20;
  for (int i = 0; i < kSettlingLoads; ++i) LoadUseUnload(settings);
  const std::optional<size_t> settled = BytesInUse();
  if (!settled) GTEST_SKIP() << "no count of the bytes in use here";
  for (int i = 0; i < kLoads; ++i) LoadUseUnload(settings);
  const std::optional<size_t> after = BytesInUse();
  EXPECT_EQ(*after, *settled) << kLoads << " loads kept " << static_cast<int64_t>(*after - *settled)
                              << " bytes";
}

xhost::Settings At(double version) {
  xhost::Settings settings;
  settings.version = version;
  return settings;
}

INSTANTIATE_TEST_SUITE_P(Hosts, LoadUnloadTest,
                         ::testing::Values(Shape{"WithTheModule", At(2024.0)}, Shape{"FunctionsOneByOne", At(2012.0)}),
                         [](const ::testing::TestParamInfo<Shape>& info) { return info.param.name; });

}  // namespace
