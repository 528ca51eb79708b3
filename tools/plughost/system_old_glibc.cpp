// plughost links its C++ runtime, libffi and ICU statically. Built on a
// current glibc, it and those archives reach for glibc symbols under versions
// only newer releases have; the link wraps each of them (--wrap, listed in
// tools/CMakeLists.txt) to reach one that glibc 2.14 (x86-64) or 2.17
// (arm64) has, so plughost runs wherever the plug-in loads. Before glibc 2.34
// the dl and pthread functions live in libdl and libpthread, and before 2.17
// clock_gettime in librt: the link names all three, and the dynamic loader
// finds a versioned symbol in whichever loaded library defines that version
// of it. A test reads the binary's versioned needs and fails on anything
// newer.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>

#if defined(__x86_64__)
#define PLUGHOST_GLIBC_BASE "GLIBC_2.2.5"
constexpr int kStatVersion = 1;  // _STAT_VER_LINUX of the stat wrappers before glibc 2.33
#elif defined(__aarch64__)
#define PLUGHOST_GLIBC_BASE "GLIBC_2.17"
constexpr int kStatVersion = 0;
#else
#error "Name the first glibc symbol version of this architecture"
#endif

// base_<name> is <name> as the first glibc of the architecture has it.
#define PLUGHOST_BASE(name) __asm__(".symver base_" #name ", " #name "@" PLUGHOST_GLIBC_BASE)

extern "C" {

using Main = int (*)(int, char**, char**);
using Initializer = void (*)(int, char**, char**);
int base___libc_start_main(Main, int, char**, Initializer, void (*)(), void (*)(), void*);
void* base_dlopen(const char*, int);
void* base_dlsym(void*, const char*);
int base_dlclose(void*);
char* base_dlerror();
int base_pthread_once(pthread_once_t*, void (*)());
int base_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
int base_pthread_join(pthread_t, void**);
int base_pthread_attr_setstacksize(pthread_attr_t*, size_t);
int base___xstat(int, const char*, struct stat*);
int base___lxstat(int, const char*, struct stat*);
int base___fxstat(int, int, struct stat*);
int base___fxstat64(int, int, struct stat64*);
double base_exp(double);
float base_expf(float);
double base_log(double);
double base_pow(double, double);
int base_clock_gettime(clockid_t, struct timespec*);
void* base_memalign(size_t, size_t);
PLUGHOST_BASE(__libc_start_main);
PLUGHOST_BASE(dlopen);
PLUGHOST_BASE(dlsym);
PLUGHOST_BASE(dlclose);
PLUGHOST_BASE(dlerror);
PLUGHOST_BASE(pthread_once);
PLUGHOST_BASE(pthread_create);
PLUGHOST_BASE(pthread_join);
PLUGHOST_BASE(pthread_attr_setstacksize);
PLUGHOST_BASE(__xstat);
PLUGHOST_BASE(__lxstat);
PLUGHOST_BASE(__fxstat);
PLUGHOST_BASE(__fxstat64);
PLUGHOST_BASE(exp);
PLUGHOST_BASE(expf);
PLUGHOST_BASE(log);
PLUGHOST_BASE(pow);
PLUGHOST_BASE(clock_gettime);
PLUGHOST_BASE(memalign);

// Since glibc 2.34 the start-up code passes no initialiser and the new
// __libc_start_main runs the program's constructors itself; the first one
// runs those it is given. So it is given this, which does what the start-up
// code's own initialiser did before 2.34.
extern Initializer __preinit_array_start[] __attribute__((visibility("hidden")));
extern Initializer __preinit_array_end[] __attribute__((visibility("hidden")));
extern Initializer __init_array_start[] __attribute__((visibility("hidden")));
extern Initializer __init_array_end[] __attribute__((visibility("hidden")));
void _init();

static void RunConstructors(int argc, char** argv, char** envp) {
  for (Initializer* f = __preinit_array_start; f != __preinit_array_end; ++f) (*f)(argc, argv, envp);
  _init();
  for (Initializer* f = __init_array_start; f != __init_array_end; ++f) (*f)(argc, argv, envp);
}

int __wrap___libc_start_main(Main main, int argc, char** argv, Initializer, void (*)(), void (*rtld_fini)(),
                             void* stack_end) {
  return base___libc_start_main(main, argc, argv, RunConstructors, nullptr, rtld_fini, stack_end);
}

void* __wrap_dlopen(const char* file, int mode) { return base_dlopen(file, mode); }
void* __wrap_dlsym(void* handle, const char* name) { return base_dlsym(handle, name); }
int __wrap_dlclose(void* handle) { return base_dlclose(handle); }
char* __wrap_dlerror() { return base_dlerror(); }
int __wrap_pthread_once(pthread_once_t* once, void (*init)()) { return base_pthread_once(once, init); }
int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  return base_pthread_create(thread, attributes, start, argument);
}
int __wrap_pthread_join(pthread_t thread, void** result) { return base_pthread_join(thread, result); }
int __wrap_pthread_attr_setstacksize(pthread_attr_t* attributes, size_t size) {
  return base_pthread_attr_setstacksize(attributes, size);
}

// Before glibc 2.33 stat and its kin were inline calls of these.
int __wrap_stat(const char* path, struct stat* buf) { return base___xstat(kStatVersion, path, buf); }
int __wrap_lstat(const char* path, struct stat* buf) { return base___lxstat(kStatVersion, path, buf); }
int __wrap_fstat(int fd, struct stat* buf) { return base___fxstat(kStatVersion, fd, buf); }
int __wrap_fstat64(int fd, struct stat64* buf) { return base___fxstat64(kStatVersion, fd, buf); }

// glibc 2.27's and 2.29's versions only stopped setting errno.
double __wrap_exp(double x) { return base_exp(x); }
float __wrap_expf(float x) { return base_expf(x); }
double __wrap_log(double x) { return base_log(x); }
double __wrap_pow(double x, double y) { return base_pow(x, y); }

int __wrap_clock_gettime(clockid_t clock, struct timespec* time) { return base_clock_gettime(clock, time); }

// glibc's memalign is what its aligned_alloc (2.16) calls; free() takes both.
void* __wrap_aligned_alloc(size_t alignment, size_t size) { return base_memalign(alignment, size); }

// The C++ runtime's random_device and libffi's closures, through the system
// calls themselves (Linux 3.17 on); an older kernel gets the calls' own
// fallbacks: /dev/urandom, and libffi's other ways to make a closure.
static bool RandomBytes(void* buffer, size_t length) {
  auto* at = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const long n = syscall(SYS_getrandom, at, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    length -= static_cast<size_t>(n);
  }
  if (length == 0) return true;
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (length > 0) {
    const ssize_t n = read(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    length -= static_cast<size_t>(n);
  }
  close(fd);
  return length == 0;
}

int __wrap_getentropy(void* buffer, size_t length) {
  if (length > 256) {
    errno = EIO;
    return -1;
  }
  if (RandomBytes(buffer, length)) return 0;
  errno = EIO;
  return -1;
}

uint32_t __wrap_arc4random() {
  uint32_t value = 0;
  if (!RandomBytes(&value, sizeof value)) __builtin_trap();
  return value;
}

int __wrap_memfd_create(const char* name, unsigned flags) {
  return static_cast<int>(syscall(SYS_memfd_create, name, flags));
}

// libstdc++ reads this (glibc 2.32) to skip atomic reference counting while
// the process has one thread. Never claiming so only keeps the atomic path.
char __libc_single_threaded = 0;

}  // extern "C"
