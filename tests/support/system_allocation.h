// The system's allocation functions, for the probe's seams that stand in
// front of them: the probe's own definitions are hidden, so the plug-in's
// objects linked into it bind to those, and these reach the ones underneath.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace probe_system {

#ifdef _WIN32
// The library carries its own C++ runtime, linked statically, so there is no
// other operator new to reach: the C runtime's allocator is what it uses.
// Looked up without a guarded static: the guard's lock allocates with calloc
// on first use, which would come back here and wait on itself.
inline void* Calloc(size_t count, size_t size) {
  using Proc = void* (*)(size_t, size_t);
  static Proc system = nullptr;
  if (!system)
    system = reinterpret_cast<Proc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "calloc")));
  return system(count, size);
}
inline void* NothrowNew(size_t size) noexcept { return std::malloc(size ? size : 1); }
inline void* New(size_t size) {
  if (void* block = NothrowNew(size)) return block;
  throw std::bad_alloc();
}
inline void* NewArray(size_t size) { return New(size); }
inline void* NothrowNewArray(size_t size) noexcept { return NothrowNew(size); }
#else
// RTLD_DEFAULT never sees the probe's hidden definitions: it finds the
// process's, the sanitizer's under AddressSanitizer.
template <class Proc>
Proc Find(const char* name) {
  return reinterpret_cast<Proc>(dlsym(RTLD_DEFAULT, name));
}
inline void* Calloc(size_t count, size_t size) {
  static const auto system = Find<void* (*)(size_t, size_t)>("calloc");
  return system(count, size);
}
inline void* New(size_t size) {
  static const auto system = Find<void* (*)(size_t)>("_Znwm");
  return system(size);
}
inline void* NewArray(size_t size) {
  static const auto system = Find<void* (*)(size_t)>("_Znam");
  return system(size);
}
inline void* NothrowNew(size_t size) noexcept {
  static const auto system = Find<void* (*)(size_t, const std::nothrow_t&) noexcept>("_ZnwmRKSt9nothrow_t");
  return system(size, std::nothrow);
}
inline void* NothrowNewArray(size_t size) noexcept {
  static const auto system = Find<void* (*)(size_t, const std::nothrow_t&) noexcept>("_ZnamRKSt9nothrow_t");
  return system(size, std::nothrow);
}
#endif

}  // namespace probe_system
