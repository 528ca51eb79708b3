// What the loading tests look at in the operating system: which file a loaded
// function came from, where standard error points, a raw write to it, and
// the system's own words for a file that is not a library.
#pragma once

#include <cstddef>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host_system {

#ifdef _WIN32
inline std::string LibraryFileOf(void* symbol) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<const char*>(symbol), &module))
    return "";
  char name[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameA(module, name, sizeof name);
  return n > 0 && n < sizeof name ? std::string(name, n) : "";
}

// The standard error handle and the C runtime's descriptor 2: both move while
// a host captures, the plug-in writing to the first and stdio to the second.
struct ErrorIdentity {
  HANDLE handle;
  intptr_t descriptor;
  bool operator==(const ErrorIdentity&) const = default;
};
inline ErrorIdentity StandardError() { return {GetStdHandle(STD_ERROR_HANDLE), _get_osfhandle(2)}; }

// As the plug-in's log writes: straight to the handle.
inline bool WriteRaw(const char* text, size_t size) {
  DWORD written = 0;
  return WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr) &&
         written == size;
}

inline bool MakeFifo(const std::string&) { return false; }
inline constexpr bool kHasFifosAndDevices = false;
inline constexpr bool kCopyOnDiskWhileLoaded = true;  // a DLL is mapped from a file
inline constexpr const char kNotALibraryReason[] = "";  // Wine and Windows word it differently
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

inline bool MakeFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }
inline constexpr bool kHasFifosAndDevices = true;
inline constexpr bool kCopyOnDiskWhileLoaded = false;  // a memory file
inline constexpr const char kNotALibraryReason[] = "invalid ELF header";
inline constexpr const char kPrivateName[] = "/proc/";
#endif

}  // namespace host_system
