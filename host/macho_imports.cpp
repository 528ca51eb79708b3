// The imports of a Mach-O library, bound in this process (see
// macho_imports.h). Tables name every import that needs more than the C
// library's or the C++ runtime's symbol of the same name.
#include "macho_imports.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include "geometry/coregraphics.h"
#include "platform.h"

namespace xhost::macho {

namespace {

struct StandIn {
  const char* name;
  void* address;
};

template <class Signature>
void* Function(Signature* function) {
  return reinterpret_cast<void*>(function);
}

void* Find(const std::vector<StandIn>& table, const char* name) {
  for (const StandIn& entry : table)
    if (std::strcmp(entry.name, name) == 0) return entry.address;
  return nullptr;
}

// ---- libSystem ----------------------------------------------------------------

// errno is per thread in both C libraries; Darwin reaches it through __error().
int* DarwinError() { return &errno; }

// The stack protector's canary: a variable on Darwin (in a register-relative
// slot on Linux), read by every protected function's prologue and epilogue.
uintptr_t gStackGuard = 0x5f3759df2b8e61a4;

void DarwinBzero(void* block, size_t size) { std::memset(block, 0, size); }

struct SineCosine {
  double sine, cosine;
};
// Returned in xmm0 and xmm1, as Darwin's is.
SineCosine DarwinSinCos(double x) { return {std::sin(x), std::cos(x)}; }

// RTLD_DEFAULT is (void*)-2 on Darwin; only that search is offered.
void* DarwinDlsym(void* handle, const char* name) {
  if (handle != reinterpret_cast<void*>(-2)) return nullptr;
  return ::dlsym(RTLD_DEFAULT, name);
}

// Every lazy pointer is bound at load, so no stub ever asks dyld for one.
void LazyBindingNotExpected() {
  static constexpr char kText[] = "Mach-O loader: a lazy stub reached dyld_stub_binder, which is never bound lazily here\n";
  platform::WriteReport(kText, sizeof kText - 1);
  platform::ExitNow(134);
}

struct ExitTimeDestructor {
  void (*run)(void*);
  void* argument;
  const void* dso;
};
std::mutex gDestructorsLock;
std::vector<ExitTimeDestructor>& Destructors() {
  static auto* list = new std::vector<ExitTimeDestructor>;  // outlives every image
  return *list;
}

// An image's static destructors run when it is unloaded, not at the
// process's exit, when its code would be gone.
int DarwinCxaAtexit(void (*run)(void*), void* argument, const void* dso) {
  std::lock_guard<std::mutex> hold(gDestructorsLock);
  Destructors().push_back({run, argument, dso});
  return 0;
}

const std::vector<StandIn> kSystem = {
    {"___error", Function(&DarwinError)},
    {"___stack_chk_guard", &gStackGuard},
    {"___bzero", Function(&DarwinBzero)},
    {"_bzero", Function(&DarwinBzero)},
    {"___sincos_stret", Function(&DarwinSinCos)},
    {"___cxa_atexit", Function(&DarwinCxaAtexit)},
    {"_dlsym", Function(&DarwinDlsym)},
    {"dyld_stub_binder", Function(&LazyBindingNotExpected)},
    {"___stdinp", &stdin},
    {"___stdoutp", &stdout},
    {"___stderrp", &stderr},
};

// ---- libc++ ----------------------------------------------------------------------

// libc++'s std::exception_ptr and the host runtime's are both one pointer to
// the thrown object; libc++'s members are given the host's, so an exception
// caught in the image and rethrown is the host's own.
static_assert(sizeof(std::exception_ptr) == sizeof(void*));
void ExceptionPointerCopy(std::exception_ptr* self, const std::exception_ptr* other) {
  new (self) std::exception_ptr(*other);
}
void ExceptionPointerDestroy(std::exception_ptr* self) { self->~exception_ptr(); }
std::exception_ptr* ExceptionPointerAssign(std::exception_ptr* self, const std::exception_ptr* other) {
  *self = *other;
  return self;
}
// Passed by value, so by the address of a copy.
[[noreturn]] void ExceptionPointerRethrow(std::exception_ptr* pointer) { std::rethrow_exception(*pointer); }

// Inline in the host's runtime, so not among its symbols; the object is the
// same vtable pointer in both.
void BadAllocConstruct(std::bad_alloc* self) { new (self) std::bad_alloc(); }

const std::vector<StandIn> kCxxLibrary = {
    {"__ZNSt9bad_allocC1Ev", Function(&BadAllocConstruct)},
    {"__ZNSt9bad_allocC2Ev", Function(&BadAllocConstruct)},
    {"__ZNSt13exception_ptrC1ERKS_", Function(&ExceptionPointerCopy)},
    {"__ZNSt13exception_ptrC2ERKS_", Function(&ExceptionPointerCopy)},
    {"__ZNSt13exception_ptrD1Ev", Function(&ExceptionPointerDestroy)},
    {"__ZNSt13exception_ptrD2Ev", Function(&ExceptionPointerDestroy)},
    {"__ZNSt13exception_ptraSERKS_", Function(&ExceptionPointerAssign)},
    {"__ZSt17rethrow_exceptionSt13exception_ptr", Function(&ExceptionPointerRethrow)},
};

// Debian's libc++ 14, for the std::__1 members the host's runtime has no
// namesake of. Its own references to the C++ ABI (and those of the libc++abi
// and libunwind it brings along) resolve to the host's runtime, which the
// process loaded first, so only one C++ runtime is at work.
void* CxxLibraryMember(const char* name) {
  static void* library = ::dlopen("libc++.so.1", RTLD_NOW | RTLD_LOCAL);
  return library ? ::dlsym(library, name) : nullptr;
}

// ---- CoreGraphics, from the portable layer ---------------------------------------

const std::vector<StandIn> kCoreGraphics = {
    {"_CGPointZero", const_cast<CGPoint*>(&CGPointZero)},
    {"_CGSizeZero", const_cast<CGSize*>(&CGSizeZero)},
    {"_CGRectZero", const_cast<CGRect*>(&CGRectZero)},
    {"_CGRectNull", const_cast<CGRect*>(&CGRectNull)},
    {"_CGRectInfinite", const_cast<CGRect*>(&CGRectInfinite)},
    {"_CGAffineTransformIdentity", const_cast<CGAffineTransform*>(&CGAffineTransformIdentity)},
    {"_CGPointEqualToPoint", Function<bool(CGPoint, CGPoint)>(&CGPointEqualToPoint)},
    {"_CGSizeEqualToSize", Function<bool(CGSize, CGSize)>(&CGSizeEqualToSize)},
    {"_CGRectGetMinX", Function<CGFloat(CGRect)>(&CGRectGetMinX)},
    {"_CGRectGetMidX", Function<CGFloat(CGRect)>(&CGRectGetMidX)},
    {"_CGRectGetMaxX", Function<CGFloat(CGRect)>(&CGRectGetMaxX)},
    {"_CGRectGetMinY", Function<CGFloat(CGRect)>(&CGRectGetMinY)},
    {"_CGRectGetMidY", Function<CGFloat(CGRect)>(&CGRectGetMidY)},
    {"_CGRectGetMaxY", Function<CGFloat(CGRect)>(&CGRectGetMaxY)},
    {"_CGRectEqualToRect", Function<bool(CGRect, CGRect)>(&CGRectEqualToRect)},
    {"_CGRectStandardize", Function<CGRect(CGRect)>(&CGRectStandardize)},
    {"_CGRectIsEmpty", Function<bool(CGRect)>(&CGRectIsEmpty)},
    {"_CGRectIsNull", Function<bool(CGRect)>(&CGRectIsNull)},
    {"_CGRectIsInfinite", Function<bool(CGRect)>(&CGRectIsInfinite)},
    {"_CGRectInset", Function<CGRect(CGRect, CGFloat, CGFloat)>(&CGRectInset)},
    {"_CGRectIntegral", Function<CGRect(CGRect)>(&CGRectIntegral)},
    {"_CGRectUnion", Function<CGRect(CGRect, CGRect)>(&CGRectUnion)},
    {"_CGRectIntersection", Function<CGRect(CGRect, CGRect)>(&CGRectIntersection)},
    {"_CGRectOffset", Function<CGRect(CGRect, CGFloat, CGFloat)>(&CGRectOffset)},
    {"_CGRectDivide", Function<void(CGRect, CGRect*, CGRect*, CGFloat, CGRectEdge)>(&CGRectDivide)},
    {"_CGRectContainsPoint", Function<bool(CGRect, CGPoint)>(&CGRectContainsPoint)},
    {"_CGRectContainsRect", Function<bool(CGRect, CGRect)>(&CGRectContainsRect)},
    {"_CGRectIntersectsRect", Function<bool(CGRect, CGRect)>(&CGRectIntersectsRect)},
    {"_CGAffineTransformMake",
     Function<CGAffineTransform(CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat)>(&CGAffineTransformMake)},
    {"_CGAffineTransformMakeTranslation",
     Function<CGAffineTransform(CGFloat, CGFloat)>(&CGAffineTransformMakeTranslation)},
    {"_CGAffineTransformMakeScale", Function<CGAffineTransform(CGFloat, CGFloat)>(&CGAffineTransformMakeScale)},
    {"_CGAffineTransformMakeRotation", Function<CGAffineTransform(CGFloat)>(&CGAffineTransformMakeRotation)},
    {"_CGAffineTransformIsIdentity", Function<bool(CGAffineTransform)>(&CGAffineTransformIsIdentity)},
    {"_CGAffineTransformTranslate",
     Function<CGAffineTransform(CGAffineTransform, CGFloat, CGFloat)>(&CGAffineTransformTranslate)},
    {"_CGAffineTransformScale",
     Function<CGAffineTransform(CGAffineTransform, CGFloat, CGFloat)>(&CGAffineTransformScale)},
    {"_CGAffineTransformRotate", Function<CGAffineTransform(CGAffineTransform, CGFloat)>(&CGAffineTransformRotate)},
    {"_CGAffineTransformInvert", Function<CGAffineTransform(CGAffineTransform)>(&CGAffineTransformInvert)},
    {"_CGAffineTransformConcat",
     Function<CGAffineTransform(CGAffineTransform, CGAffineTransform)>(&CGAffineTransformConcat)},
    {"_CGAffineTransformEqualToTransform",
     Function<bool(CGAffineTransform, CGAffineTransform)>(&CGAffineTransformEqualToTransform)},
    {"_CGPointApplyAffineTransform",
     Function<CGPoint(CGPoint, CGAffineTransform)>(&CGPointApplyAffineTransform)},
    {"_CGSizeApplyAffineTransform", Function<CGSize(CGSize, CGAffineTransform)>(&CGSizeApplyAffineTransform)},
    {"_CGRectApplyAffineTransform", Function<CGRect(CGRect, CGAffineTransform)>(&CGRectApplyAffineTransform)},
};

// ---- CoreFoundation and Foundation -------------------------------------------------

// What CFSTR lays out in the image: the class, flags, the text and its length.
struct ConstantString {
  const void* isa;
  uint64_t flags;
  const char* text;
  long length;
};
// Only its address matters: each constant string points at it.
uint64_t gConstantStringClass[16];

// NSLog's one-line contract: the formatted text, with a line break added
// when it has none, written in one piece. The real NSLog puts the time and
// the process before it; the stand-in writes the text alone to standard
// error, which the host captures.
void NSLogStandIn(const ConstantString* format, ...) {
  char line[8192];
  size_t length;
  if (!format || format->isa != gConstantStringClass || !format->text) {
    length = static_cast<size_t>(std::snprintf(line, sizeof line, "(NSLog stand-in: the format is not a constant string)"));
  } else {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line - 1, format->text, args);
    va_end(args);
    length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 2);
  }
  if (length == 0 || line[length - 1] != '\n') line[length++] = '\n';
  size_t written = 0;
  while (written < length) {
    const ssize_t n = ::write(2, line + written, length - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

}  // namespace

std::optional<Library> LibraryNamed(std::string_view installName) {
  static constexpr struct {
    std::string_view installName;
    Library library;
  } kLibraries[] = {
      {"/usr/lib/libSystem.B.dylib", Library::System},
      {"/usr/lib/libc++.1.dylib", Library::CxxLibrary},
      {"/System/Library/Frameworks/CoreGraphics.framework/Versions/A/CoreGraphics", Library::CoreGraphics},
      {"/System/Library/Frameworks/Foundation.framework/Versions/C/Foundation", Library::Foundation},
      {"/System/Library/Frameworks/CoreFoundation.framework/Versions/A/CoreFoundation", Library::CoreFoundation},
  };
  for (const auto& row : kLibraries)
    if (row.installName == installName) return row.library;
  return std::nullopt;
}

void* Resolve(Library library, const char* name) {
  // A C name is the Mach-O name without its leading underscore; a name
  // with a '$' suffix is a Darwin variant that nothing here matches.
  auto processSymbol = [name]() -> void* {
    if (name[0] != '_' || std::strchr(name, '$')) return nullptr;
    return ::dlsym(RTLD_DEFAULT, name + 1);
  };
  switch (library) {
    case Library::System:
      if (void* shim = Find(kSystem, name)) return shim;
      return processSymbol();
    case Library::CxxLibrary:
      if (void* shim = Find(kCxxLibrary, name)) return shim;
      if (std::strstr(name, "NSt3__1")) return name[0] == '_' ? CxxLibraryMember(name + 1) : nullptr;
      return processSymbol();
    case Library::CoreGraphics:
      return Find(kCoreGraphics, name);
    case Library::Foundation:
      return std::strcmp(name, "_NSLog") == 0 ? Function(&NSLogStandIn) : nullptr;
    case Library::CoreFoundation:
      return std::strcmp(name, "___CFConstantStringClassReference") == 0 ? gConstantStringClass : nullptr;
  }
  return nullptr;
}

void RunExitTimeDestructors(const void* dso) {
  for (;;) {
    ExitTimeDestructor next{};
    {
      std::lock_guard<std::mutex> hold(gDestructorsLock);
      auto& list = Destructors();
      auto found = std::find_if(list.rbegin(), list.rend(), [dso](const ExitTimeDestructor& d) { return d.dso == dso; });
      if (found == list.rend()) return;
      next = *found;
      list.erase(std::next(found).base());
    }
    next.run(next.argument);
  }
}

}  // namespace xhost::macho
