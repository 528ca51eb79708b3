// What the loading tests look at in the operating system: which file a loaded
// function came from, where standard error points, a raw write to it, and
// whether a file system has FIFOs and devices.
#pragma once

#include <cstddef>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host_system {

#ifdef _WIN32
inline std::string LibraryFileOf(void* symbol) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<const char*>(symbol), &module))
    return "";
  char name[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameA(module, name, sizeof name);
  return n > 0 && n < sizeof name ? std::string(name, n) : "";
}

// What the standard error handle, which the plug-in's log writes to, refers
// to. Redirecting descriptor 2 gives the handle a new value even for the same
// pipe or file, so two are compared by the kernel object behind them.
class ErrorIdentity {
 public:
  ErrorIdentity() {
    const HANDLE self = GetCurrentProcess();
    DuplicateHandle(self, GetStdHandle(STD_ERROR_HANDLE), self, &copy_, 0, FALSE, DUPLICATE_SAME_ACCESS);
  }
  ~ErrorIdentity() {
    if (copy_) CloseHandle(copy_);
  }
  ErrorIdentity(const ErrorIdentity&) = delete;
  ErrorIdentity& operator=(const ErrorIdentity&) = delete;
  bool operator==(const ErrorIdentity& other) const {
    using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
    static const auto compare = reinterpret_cast<Compare>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CompareObjectHandles")));
    return compare ? compare(copy_, other.copy_) != FALSE : false;
  }

 private:
  HANDLE copy_ = nullptr;
};
inline ErrorIdentity StandardError() { return ErrorIdentity(); }

// The C runtime holds no empty variable: setting one to "" removes it.
inline constexpr bool kEmptyVariables = false;

// As the plug-in's log writes: straight to the handle.
inline bool WriteRaw(const char* text, size_t size) {
  DWORD written = 0;
  return WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr) &&
         written == size;
}

inline bool MakeFifo(const std::string&) { return false; }
inline constexpr bool kHasFifosAndDevices = false;
inline constexpr bool kCopyOnDiskWhileLoaded = true;    // a DLL is mapped from a file
inline constexpr const char kPrivateName[] = "xhost-plugin-";
#else
inline std::string LibraryFileOf(void* symbol) {
  Dl_info info{};
  return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

struct ErrorIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const ErrorIdentity&) const = default;
};
inline ErrorIdentity StandardError() {
  struct stat info {};
  fstat(2, &info);
  return {info.st_dev, info.st_ino};
}

inline bool WriteRaw(const char* text, size_t size) {
  return write(2, text, size) == static_cast<ssize_t>(size);
}

inline constexpr bool kEmptyVariables = true;

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
inline constexpr bool kHasFifosAndDevices = true;
inline constexpr bool kCopyOnDiskWhileLoaded = false;  // a memory file
inline constexpr const char kPrivateName[] = "/proc/";
#endif

}  // namespace host_system
