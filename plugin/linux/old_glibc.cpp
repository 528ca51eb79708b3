// The plug-in links libstdc++ and libgcc in statically. Built on a current
// glibc, those archives reach for a few glibc symbols that only newer
// releases have; each is met here by one that every glibc since 2.17 has, so
// the library loads on old systems too. Everything here is hidden: it serves
// only the runtime copy inside this library. A test reads the library's
// versioned needs and fails on anything newer.
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

#include <cerrno>
#include <cstdint>

extern "C" {

// libstdc++ reads this (glibc 2.32) to skip atomic reference counting while
// the process has one thread. Never claiming so only keeps the atomic path.
char __libc_single_threaded = 0;

// libgcc's unwinder finds the unwind tables of the object holding a code
// address through _dl_find_object (glibc 2.35) when built on a glibc that has
// it. This is the same answer from dl_iterate_phdr, which the unwinder used
// before: the object whose loaded segments hold the address, and its
// PT_GNU_EH_FRAME segment.
namespace {

struct ObjectSearch {
  std::uintptr_t address;
  dl_find_object* result;
  bool found;
};

int FindObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  std::uintptr_t low = UINTPTR_MAX;
  std::uintptr_t high = 0;
  bool holds = false;
  void* frames = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD) {
      const std::uintptr_t end = start + segment.p_memsz;
      if (start < low) low = start;
      if (end > high) high = end;
      if (search->address >= start && search->address < end) holds = true;
    } else if (segment.p_type == PT_GNU_EH_FRAME) {
      frames = reinterpret_cast<void*>(start);
    }
  }
  if (!holds) return 0;
  search->result->dlfo_flags = 0;
  search->result->dlfo_map_start = reinterpret_cast<void*>(low);
  search->result->dlfo_map_end = reinterpret_cast<void*>(high);
  search->result->dlfo_link_map = nullptr;
  search->result->dlfo_eh_frame = frames;
  search->found = true;
  return 1;
}

}  // namespace

int _dl_find_object(void* address, dl_find_object* result) noexcept {
  ObjectSearch search{reinterpret_cast<std::uintptr_t>(address), result, false};
  dl_iterate_phdr(FindObject, &search);
  return search.found ? 0 : -1;
}

// The unwinder's once-only set-up and its thread check go through
// pthread_once and __pthread_key_create, which moved into libc in glibc 2.34
// under a new version. The link wraps both (--wrap) to reach the versions
// every glibc has. Before 2.34 they live in libpthread, so they can be absent
// from a process without threads: the references are weak and, without
// libpthread, there is no other thread to race with.
#if defined(__x86_64__)
#define QUARVELIND_GLIBC_BASE "GLIBC_2.2.5"
#elif defined(__aarch64__)
#define QUARVELIND_GLIBC_BASE "GLIBC_2.17"
#else
#error "Name the first glibc symbol version of this architecture"
#endif

int quarvelind_base_pthread_once(pthread_once_t*, void (*)()) __attribute__((weak));
int quarvelind_base_pthread_key_create(pthread_key_t*, void (*)(void*)) __attribute__((weak));
__asm__(".symver quarvelind_base_pthread_once, pthread_once@" QUARVELIND_GLIBC_BASE);
__asm__(".symver quarvelind_base_pthread_key_create, __pthread_key_create@" QUARVELIND_GLIBC_BASE);

int __wrap_pthread_once(pthread_once_t* once, void (*init)()) {
  if (quarvelind_base_pthread_once) return quarvelind_base_pthread_once(once, init);
  static_assert(sizeof(pthread_once_t) == sizeof(int));
  int* state = reinterpret_cast<int*>(once);
  if (*state == PTHREAD_ONCE_INIT) {
    *state = PTHREAD_ONCE_INIT + 1;
    init();
  }
  return 0;
}

int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  if (quarvelind_base_pthread_key_create) return quarvelind_base_pthread_key_create(key, destructor);
  return EAGAIN;
}

}  // extern "C"
