// The stack scripts run on: plughost's own, of a size set here, so that how
// deep a script may call and nest is a property of plughost, the same under
// every stack limit a shell sets (ulimit -s from 128 KB to unlimited) and on
// every system, and not of the main thread the system happened to give.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace plughost {

// Room for the deepest script the language allows (10,000 calls, each with
// the deepest expression and blocks the parser lets through). Only the pages
// a run touches are ever used.
inline constexpr size_t kScriptStack = size_t{256} << 20;

#if defined(__SANITIZE_ADDRESS__)
#define PLUGHOST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUGHOST_ADDRESS_SANITIZER 1
#endif
#endif

// How much of it a script's calls may take. AddressSanitizer cannot clean up
// after an exception thrown from more than 64 MB deep (it reports false
// errors), so under it a runaway recursion is stopped within that.
#if defined(PLUGHOST_ADDRESS_SANITIZER)
inline constexpr size_t kScriptStackBudget = size_t{56} << 20;
#else
inline constexpr size_t kScriptStackBudget = kScriptStack / 8 * 3;
#endif

// No thread with such a stack can be started (an address-space limit, say).
struct ScriptStackUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs body on a thread of its own whose stack is kScriptStack bytes, and
// waits for it; what body throws is thrown here. Crash reports work there
// as on the main thread. Throws ScriptStackUnavailable before body runs.
void RunOnScriptStack(const std::function<void()>& body);

// kScriptStack on that thread, else 0.
size_t ScriptStackSize();

}  // namespace plughost
