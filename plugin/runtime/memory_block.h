// Bytes handed to host code as a "MemoryBlock".
#pragma once

#include <cstdint>
#include <exception>

#include "plugin_sdk.h"

// Passed through the host's exception guard to the creation step.
struct MemoryBlockRequest {
  int64_t requestedSize;
  REALmemoryBlock block;  // set only when the creation step succeeds
  // What a host entry threw during the creation step: kept here rather than
  // thrown through the host's guard, and rethrown once the guard returns.
  std::exception_ptr thrown;
};

// A new block holding a copy of length bytes, or nil with an
// "OutOfMemoryException" pending (no exception for nil data).
REALmemoryBlock REALBuildMemoryblock(const void* data, int64_t length);

// The creation step; the argument is a MemoryBlockRequest.
void REALNewMemoryBlockWork(void* request);
