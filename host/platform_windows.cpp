// The host's system seam on Windows: libraries loaded from private copies in
// the temporary folder, standard error captured into a delete-on-close file,
// environment by _putenv_s, structured exceptions caught by a vectored handler,
// the watchdog on a thread of its own.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crash_report.h"
#include "emulated_host.h"
#include "library_file.h"
#include "platform.h"

namespace xhost::platform {

namespace {

// Where reports go: the original standard error, also while it is captured.
std::atomic<HANDLE> reportHandle{nullptr};

HANDLE ReportHandle() {
  HANDLE handle = reportHandle.load();
  return handle ? handle : GetStdHandle(STD_ERROR_HANDLE);
}

std::string SystemText(DWORD error) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length && text ? std::string(text, length) : "error " + std::to_string(error);
  if (text) LocalFree(text);
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '.'))
    result.pop_back();
  return result;
}

std::string LastErrorText(const std::string& what) { return what + ": " + SystemText(GetLastError()); }

// The folder for private copies: TMPDIR when set (as on POSIX), else the
// system's temporary folder.
std::string TempFolder() {
  std::string folder;
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) {
    folder = dir;
  } else {
    char buffer[MAX_PATH + 1];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    folder = n > 0 && n < sizeof buffer ? std::string(buffer, n) : ".";
  }
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

constexpr char kCopyStem[] = "xhost-plugin-";

bool ProcessIsAlive(unsigned long id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to look at
  DWORD code = 0;
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
}

// A loaded DLL's file cannot be removed, so a copy outlives a process that
// dies with the library loaded. The first load of a process, before it makes
// a copy of its own, removes the copies of processes that are gone (or of an
// earlier process with this one's number); a live one's copy may be between
// its copying and its loading, and is left alone.
void RemoveStaleCopies(const std::string& folder) {
  static bool swept = false;
  if (swept) return;
  swept = true;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + kCopyStem + "*.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const unsigned long owner = std::strtoul(found.cFileName + sizeof kCopyStem - 1, nullptr, 10);
    if (owner == GetCurrentProcessId() || !ProcessIsAlive(owner))
      DeleteFileA((folder + found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Through the C runtime, so that a missing file is told in the same words as
// on POSIX ("No such file or directory").
void CheckLibraryFile(const std::string& path) {
  struct _stat64 info {};
  if (_stat64(path.c_str(), &info) != 0) throw HostError("cannot load " + path + ": " + std::strerror(errno));
  if ((info.st_mode & _S_IFMT) == _S_IFDIR)
    throw HostError("cannot load " + path + ": a directory, not a library");
  if ((info.st_mode & _S_IFMT) != _S_IFREG) throw HostError("cannot load " + path + ": not a regular file");
  const long long size = info.st_size;
  if (size > kLargestLibrary)
    throw HostError("cannot load " + path + ": " + std::to_string(size) +
                    " bytes, larger than any plug-in (" + std::to_string(kLargestLibrary) + " at most)");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw HostError("cannot load " + path + ": " + std::strerror(errno));
  const ReadAt read = [file](uint64_t offset, void* out, size_t count) {
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
  };
  const std::string why = LibraryFileProblem(read, static_cast<uint64_t>(size));
  std::fclose(file);
  if (!why.empty()) throw HostError("cannot load " + path + ": " + why);
}

// The copy gets a name of its own, so the loader sees a library it has not
// loaded yet and gives it fresh static state.
std::string CopyToTemp(const std::string& path) {
  CheckLibraryFile(path);
  static std::atomic<unsigned> serial{0};
  const std::string folder = TempFolder();
  RemoveStaleCopies(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string copy =
        folder + kCopyStem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial) + ".dll";
    if (CopyFileA(path.c_str(), copy.c_str(), TRUE)) return copy;
    if (GetLastError() != ERROR_FILE_EXISTS)
      throw HostError(LastErrorText("cannot load " + path + ": cannot copy it"));
  }
  throw HostError("cannot load " + path + ": no free name for a private copy");
}

}  // namespace

void LibraryInstance::load(const std::string& path) {
  unload();
  std::string copy = CopyToTemp(path);
  // No message box when the library or one it needs is missing or broken.
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  DWORD error = GetLastError();
  SetErrorMode(previous);
  if (!module) {
    DeleteFileA(copy.c_str());
    throw HostError("cannot load " + path + ": " + SystemText(error));
  }
  handle_ = module;
  copy_ = copy;
}

void* LibraryInstance::symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void LibraryInstance::unload() {
  if (handle_) {
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
  if (!copy_.empty()) {
    // Fails while something still holds the library; the next start removes it.
    DeleteFileA(copy_.c_str());
    copy_.clear();
  }
}

// The plug-in writes its log to the standard error handle and the host's own
// C runtime to descriptor 2; both are pointed at the file. _dup2 onto
// descriptor 2 closes the handle it held and sets the standard handle to its
// own copy, so the original is kept as a copy of ours: sanitizer_ holds it
// (Windows builds have no sanitizer), for the reports written while captured.
void ErrorCapture::start() {
  std::fflush(stderr);
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof folder, folder);
  if (n == 0 || n >= sizeof folder || !GetTempFileNameA(folder, "xhl", 0, name))
    throw HostError(LastErrorText("cannot make a log file"));
  HANDLE file =
      CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    throw HostError(LastErrorText("cannot make a log file"));
  }
  const HANDLE self = GetCurrentProcess();
  HANDLE crtHandle = nullptr;
  HANDLE original = nullptr;
  const HANDLE standard = GetStdHandle(STD_ERROR_HANDLE);
  if (standard && standard != INVALID_HANDLE_VALUE)
    DuplicateHandle(self, standard, self, &original, 0, FALSE, DUPLICATE_SAME_ACCESS);
  if (!DuplicateHandle(self, file, self, &crtHandle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    if (original) CloseHandle(original);
    CloseHandle(file);
    throw HostError(LastErrorText("cannot capture standard error"));
  }
  int crtFile = _open_osfhandle(reinterpret_cast<intptr_t>(crtHandle), _O_BINARY | _O_APPEND);
  int saved = _dup(2);
  if (crtFile < 0 || saved < 0 || _dup2(crtFile, 2) != 0) {
    if (saved >= 0) _close(saved);
    if (crtFile >= 0)
      _close(crtFile);
    else
      CloseHandle(crtHandle);
    if (original) CloseHandle(original);
    CloseHandle(file);
    throw HostError("cannot capture standard error");
  }
  _close(crtFile);
  SetStdHandle(STD_ERROR_HANDLE, file);
  reportHandle.store(original);
  file_ = reinterpret_cast<intptr_t>(file);
  saved_ = saved;
  sanitizer_ = reinterpret_cast<intptr_t>(original);
  from_ = 0;
}

void ErrorCapture::stop() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  // Descriptor 2 and the standard handle both back on the original's copy.
  _dup2(static_cast<int>(saved_), 2);
  _close(static_cast<int>(saved_));
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  reportHandle.store(nullptr);
  if (sanitizer_ != 0 && sanitizer_ != -1) CloseHandle(reinterpret_cast<HANDLE>(sanitizer_));
  CloseHandle(reinterpret_cast<HANDLE>(file_));
  saved_ = file_ = sanitizer_ = -1;
}

std::string ErrorCapture::text() const {
  if (file_ < 0) return {};
  std::fflush(stderr);
  HANDLE file = reinterpret_cast<HANDLE>(file_);
  std::string text;
  char buffer[4096];
  unsigned long long at = static_cast<unsigned long long>(from_);
  for (;;) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &n, &where) || n == 0) break;
    text.append(buffer, n);
    at += n;
  }
  // A read at an offset moves the shared file position; writers go on at the end.
  LARGE_INTEGER zero{};
  SetFilePointerEx(file, zero, nullptr, FILE_END);
  return text;
}

void ErrorCapture::clear() {
  if (file_ < 0) return;
  std::fflush(stderr);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(reinterpret_cast<HANDLE>(file_), &size)) from_ = size.QuadPart;
}

// Through the C runtime, which the plug-in shares (msvcrt.dll), so its getenv
// sees the change; _putenv_s also sets the process's environment block. An
// empty value is the same as no variable on Windows.
void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  _putenv_s(name, value ? value->c_str() : "");
}

namespace {

struct ExceptionName {
  DWORD code;
  const char* text;
};
constexpr ExceptionName kFatalExceptions[] = {
    {EXCEPTION_ACCESS_VIOLATION, "EXCEPTION_ACCESS_VIOLATION (invalid memory access)"},
    {EXCEPTION_IN_PAGE_ERROR, "EXCEPTION_IN_PAGE_ERROR (bus error)"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "EXCEPTION_DATATYPE_MISALIGNMENT (bus error)"},
    {EXCEPTION_STACK_OVERFLOW, "EXCEPTION_STACK_OVERFLOW (stack overflow)"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "EXCEPTION_ILLEGAL_INSTRUCTION (illegal instruction)"},
    {EXCEPTION_PRIV_INSTRUCTION, "EXCEPTION_PRIV_INSTRUCTION (illegal instruction)"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "EXCEPTION_INT_DIVIDE_BY_ZERO (arithmetic fault)"},
    {EXCEPTION_INT_OVERFLOW, "EXCEPTION_INT_OVERFLOW (arithmetic fault)"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "EXCEPTION_FLT_DIVIDE_BY_ZERO (arithmetic fault)"},
    {EXCEPTION_FLT_INVALID_OPERATION, "EXCEPTION_FLT_INVALID_OPERATION (arithmetic fault)"},
};

// First in line for every structured exception; C++ exceptions and the
// debugger's events pass through untouched.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  for (const ExceptionName& entry : kFatalExceptions)
    if (entry.code == code) crash::ReportFatal(entry.text, true);
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) { crash::ReportFatal("SIGABRT (abort)", false); }

unsigned watchdogSeconds = 0;
HANDLE watchdogDisarm = nullptr;
HANDLE watchdogThread = nullptr;

DWORD WINAPI Watchdog(void*) {
  if (WaitForSingleObject(watchdogDisarm, watchdogSeconds * 1000ul) == WAIT_TIMEOUT)
    crash::ReportTimeout(watchdogSeconds);
  return 0;
}

}  // namespace

void InstallCrashHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Room on the faulting thread's stack for the report after an overflow.
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
  AddVectoredExceptionHandler(1, OnException);
  // abort() raises SIGABRT before anything else it does.
  std::signal(SIGABRT, OnAbort);
}

void PrepareThreadForCrashReports() {
  ULONG reserve = 64 * 1024;
  SetThreadStackGuarantee(&reserve);
}

void InstallExitHandlers() {
  // As on POSIX; msvcrt has no quick_exit, the universal runtime has.
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit([] { crash::ReportExit("exit"); });
#if defined(_UCRT)
  std::at_quick_exit([] { crash::ReportExit("quick_exit"); });
#endif
}

void StartWatchdog(unsigned seconds) {
  if (watchdogThread) {
    SetEvent(watchdogDisarm);
    WaitForSingleObject(watchdogThread, INFINITE);
    CloseHandle(watchdogThread);
    watchdogThread = nullptr;
  }
  watchdogSeconds = seconds;
  if (seconds == 0) return;
  if (!watchdogDisarm) watchdogDisarm = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ResetEvent(watchdogDisarm);
  watchdogThread = CreateThread(nullptr, 64 * 1024, Watchdog, nullptr, 0, nullptr);
}

void WriteReport(const char* text, size_t size) {
  HANDLE handle = ReportHandle();
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, text, static_cast<DWORD>(size), &written, nullptr) || written == 0) return;
    text += written;
    size -= written;
  }
}

void PrintSanitizerStack() {}

void ExitNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) {
  }
}

}  // namespace xhost::platform
