#include "runtime/memory_block.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "runtime/exceptions.h"
#include "core/host_entries.h"
#include "runtime/log.h"

namespace {

constexpr const char kMemoryBlockConstructor[] = "Constructor(bytes as Integer)";

struct ObjectUnlock {
  void operator()(REALobject object) const { REALUnlockObject(object); }
};
using HeldBlock = std::unique_ptr<REALobjectStruct, ObjectUnlock>;

void RaiseOutOfMemory(int64_t length) {
  char message[200] = {};
  std::snprintf(message, sizeof message, "Failed to allocate a memoryblock with %lld bytes in size.",
                static_cast<long long>(length));
  RaiseException("OutOfMemoryException", message);
}

// failureLogged: set once the failure line is written, so that a raise that
// throws does not have the handler write it again.
REALmemoryBlock FailToAllocate(int64_t length, bool& failureLogged) {
  failureLogged = true;
  if (DebuggingEnabled) {
    LogMessageX("%s%s %lld", kLogPrefix, "Error: Failed to allocate memoryblock", static_cast<long long>(length));
  }
  RaiseOutOfMemory(length);
  return nullptr;
}

// The last attempt, from a handler: what the host throws now stays here.
void RaiseOutOfMemoryQuietly(int64_t length) noexcept {
  try {
    RaiseOutOfMemory(length);
  } catch (...) {
  }
}

REALmemoryBlock BuildMemoryblock(const void* data, int64_t length, bool& failureLogged) {
  MemoryBlockRequest request{.requestedSize = length, .block = nullptr, .thrown = nullptr};
  if (PluginCallFunctionWithExceptionHandlerEntry::Resolve()) {
    // The host's own exception is dropped; ours is raised in its place.
    if (REALobject caught = REALCallFunctionWithExceptionHandler(REALNewMemoryBlockWork, &request)) {
      REALUnlockObject(caught);
    }
  } else {
    REALNewMemoryBlockWork(&request);
  }
  if (request.thrown) std::rethrow_exception(request.thrown);
  if (!request.block) return FailToAllocate(length, failureLogged);

  HeldBlock block(request.block);
  void* bytes = REALMemoryBlockGetPtr(block.get());
  if (!bytes) {
    block.reset();
    return FailToAllocate(length, failureLogged);
  }
  if (length > 0) std::memcpy(bytes, data, static_cast<size_t>(length));
  return block.release();
}

}  // namespace

void REALNewMemoryBlockWork(void* argument) {
  auto* request = static_cast<MemoryBlockRequest*>(argument);
  if (!request) return;
  const int64_t size = request->requestedSize;
  REALmemoryBlock block = nullptr;
  // The host's guard called us: nothing may unwind through its frames.
  try {
    block = REALnewInstance("MemoryBlock");
    if (!block) return;
    auto constructor =
        reinterpret_cast<MemoryBlockConstructorProc>(REALLoadObjectMethod(block, kMemoryBlockConstructor));
    if (constructor) {
      constructor(block, size);
      if (REALMemoryBlockGetSize(block) >= size) {
        request->block = block;
        return;
      }
    }
    // Given up before the release: should the release throw, the handler
    // below must not release the block a second time.
    REALUnlockObject(std::exchange(block, nullptr));
  } catch (...) {
    request->thrown = std::current_exception();
    try {
      if (block) REALUnlockObject(block);
    } catch (...) {
    }
  }
}

REALmemoryBlock REALBuildMemoryblock(const void* data, int64_t length) {
  if (!data) return nullptr;
  bool failureLogged = false;
  try {
    // No caller asks for a negative size, and the host is not asked for one.
    if (length < 0) return FailToAllocate(length, failureLogged);
    return BuildMemoryblock(data, length, failureLogged);
  } catch (const std::bad_alloc& exception) {
    if (DebuggingEnabled) {
      LogMessageX("%s%s %s", kLogPrefix, "Got C++ exception in REALBuildMemoryblock: ", exception.what());
    }
    RaiseOutOfMemoryQuietly(length);
  } catch (...) {
    // Anything else a host entry throws interrupts the creation as a host
    // exception would, and is not let through to the host.
    if (DebuggingEnabled && !failureLogged) {
      LogMessageX("%s%s %lld", kLogPrefix, "Error: Failed to allocate memoryblock", static_cast<long long>(length));
    }
    RaiseOutOfMemoryQuietly(length);
  }
  return nullptr;
}
