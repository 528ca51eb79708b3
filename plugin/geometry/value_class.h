// What the four geometry value classes share. Each instance carries one
// CoreGraphics value as a run of doubles in its instance data; every
// operation that yields a value yields a new object.
//
// Where the data lives: methods, constructors and the filling of a fresh
// result object address it at the fixed position behind the host's 48-byte
// object header; property accessors add the class record's forSystemUse,
// which the host fills in at registration. Both reach the same bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "geometry/coregraphics.h"
#include "runtime/exceptions.h"
#include "core/host_entries.h"
#include "runtime/memory_block.h"

inline char* InstanceBytes(REALobject instance) { return reinterpret_cast<char*>(instance) + kREALObjectHeaderSize; }

// The instance's value, or the class's neutral value for a nil handle. Data
// is copied with memcpy: the host promises no alignment for it.
template <class T>
T ReadValue(REALobject instance, const T& neutral) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (!instance) return neutral;
  T value;
  std::memcpy(&value, InstanceBytes(instance), sizeof value);
  return value;
}

template <class T>
void WriteValue(REALobject instance, const T& value) {
  if (instance) std::memcpy(InstanceBytes(instance), &value, sizeof value);
}

// A new object of the class holding value, or nil when the host cannot make
// one. Callers compute the value first, so nothing is asked of the host for
// an operation that would fail before it.
template <class T>
REALobject NewValueObject(const char* className, const T& value) {
  REALobject result = REALnewInstance(className);
  WriteValue(result, value);
  return result;
}

// "Constructor(p as Ptr)": the data size in bytes from p, unchecked, in the
// host's byte order. A nil p raises and leaves the instance as it was.
template <class T>
void ConstructValueFromPtr(REALobject instance, const void* p) {
  if (!p) {
    RaiseException("NilObjectException", "pointer is nil");
    return;
  }
  if (instance) std::memcpy(InstanceBytes(instance), p, sizeof(T));
}

// "Binary as MemoryBlock": exactly the value's bytes, fields in order.
template <class T>
REALmemoryBlock ValueBinary(REALobject instance, const T& neutral) {
  const T value = ReadValue(instance, neutral);
  return REALBuildMemoryblock(&value, sizeof value);
}

// Property accessors reach one double field through forSystemUse. A nil
// handle reads as the neutral value's field and ignores a store.
inline double GetField(REALobject instance, const REALclassDefinition& cls, size_t offset, double neutral) {
  if (!instance) return neutral;
  double value;
  std::memcpy(&value, reinterpret_cast<char*>(instance) + cls.forSystemUse + offset, sizeof value);
  return value;
}

inline void SetField(REALobject instance, const REALclassDefinition& cls, size_t offset, double value) {
  if (instance) std::memcpy(reinterpret_cast<char*>(instance) + cls.forSystemUse + offset, &value, sizeof value);
}
