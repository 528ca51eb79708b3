// The host's system seam on Linux and other POSIX systems: libraries loaded
// from memory files (on Linux; elsewhere from a private file removed once it
// is loaded), standard error captured into one, environment by setenv, fatal
// signals caught on an alternate stack, the watchdog by SIGALRM.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crash_report.h"
#include "emulated_host.h"
#include "library_file.h"
#include "platform.h"
#ifdef QUARVELIND_HOST_MACHO
#include "macho_image.h"
#endif

extern "C" void __sanitizer_set_report_fd(void*) __attribute__((weak));
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace xhost::platform {

namespace {

// Where reports go: the original standard error, also while it is captured.
std::atomic<int> reportFd{2};

using SetReportFdProc = void (*)(void*);

// GCC links AddressSanitizer and UndefinedBehaviorSanitizer as two runtimes,
// each with a report file of its own: the weak reference reaches the first,
// the loader finds the other. Each needs a descriptor of its own.
SetReportFdProc UbsanSetReportFd() {
  void* ubsan = ::dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!ubsan) return nullptr;
  auto set = reinterpret_cast<SetReportFdProc>(::dlsym(ubsan, "__sanitizer_set_report_fd"));
  ::dlclose(ubsan);  // still loaded: the process links it
  return set == &__sanitizer_set_report_fd ? nullptr : set;
}

void* AsReportFd(intptr_t fd) { return reinterpret_cast<void*>(static_cast<uintptr_t>(fd)); }

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file at path, opened for reading if it is a regular file of a size the
// loader takes, holding a library this host loads, whole. O_NONBLOCK: opening a FIFO must not wait for a writer.
int OpenLibraryFile(const std::string& path) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) throw HostError(ErrnoText("cannot load " + path));
  struct stat info {};
  std::string problem;
  if (::fstat(in, &info) != 0)
    problem = ErrnoText("cannot load " + path);
  else if (S_ISDIR(info.st_mode))
    problem = "cannot load " + path + ": a directory, not a library";
  else if (!S_ISREG(info.st_mode))
    problem = "cannot load " + path + ": not a regular file";
  else if (info.st_size > kLargestLibrary)
    problem = "cannot load " + path + ": " + std::to_string(info.st_size) +
              " bytes, larger than any plug-in (" + std::to_string(kLargestLibrary) + " at most)";
  if (problem.empty()) {
    const ReadAt read = [in](uint64_t offset, void* out, size_t size) {
      return ::pread(in, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    if (const std::string why = LibraryFileProblem(read, static_cast<uint64_t>(info.st_size)); !why.empty())
      problem = "cannot load " + path + ": " + why;
  }
  if (!problem.empty()) {
    ::close(in);
    throw HostError(problem);
  }
  int flags = ::fcntl(in, F_GETFL);
  if (flags >= 0) ::fcntl(in, F_SETFL, flags & ~O_NONBLOCK);
  return in;
}

// The name the dynamic loader gets. /proc/<pid>/fd/N rather than
// /proc/self/fd/N: a sanitizer's symbolizer runs as a child process and reads
// the library by the name the loader recorded, and to it "self" is itself.
std::string ProcName(int fd) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd); }

#if defined(__linux__)
// A memory file: a new inode each time, never on a disk, gone with its last
// descriptor, also when the process dies.
constexpr bool kMemoryFiles = true;
int NewPrivateFile(const char* stem, std::string& name) {
  int fd = ::memfd_create(stem, MFD_CLOEXEC);
  if (fd >= 0) name = ProcName(fd);
  return fd;
}
#else
// Without memory files: a file of a name of its own in TMPDIR, which the
// caller removes as soon as it is open (or, for a library, loaded).
constexpr bool kMemoryFiles = false;
int NewPrivateFile(const char* stem, std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  name = dir && *dir ? dir : "/tmp";
  if (name.back() != '/') name += '/';
  name += std::string(stem) + "-XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}
#endif

// The library's bytes in a private file: a new inode per load, so the dynamic
// loader maps a fresh instance; name is what to hand the loader.
int CopyToPrivateFile(const std::string& path, std::string& name) {
  int in = OpenLibraryFile(path);
  int out = NewPrivateFile("xhost-plugin", name);
  if (out < 0) {
    ::close(in);
    throw HostError(ErrnoText("cannot load " + path + ": no file for a private copy"));
  }
  char buffer[1 << 16];
  long long total = 0;
  std::string problem;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = ErrnoText("cannot load " + path);
      break;
    }
    if (n == 0) break;
    total += n;
    if (total > kLargestLibrary) {  // grew while being read
      problem = "cannot load " + path + ": larger than any plug-in";
      break;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      problem = ErrnoText("cannot load " + path + ": cannot copy it");
      break;
    }
  }
  ::close(in);
  if (!problem.empty()) {
    ::close(out);
    if (!kMemoryFiles) ::unlink(name.c_str());
    throw HostError(problem);
  }
  return out;
}

// The loader's messages name the private copy; the user knows the path.
std::string InUserTerms(std::string text, const std::string& privateName, const std::string& path) {
  for (size_t at = text.find(privateName); at != std::string::npos;
       at = text.find(privateName, at + path.size()))
    text.replace(at, privateName.size(), path);
  return text;
}

#ifdef QUARVELIND_HOST_MACHO
// A Mac library's bytes, read whole when its header says Mach-O.
bool ReadIfMachO(const std::string& path, std::vector<unsigned char>& bytes) {
  int in = OpenLibraryFile(path);
  unsigned char head[4];
  bool machO = ::pread(in, head, sizeof head, 0) == sizeof head && macho::IsMachO(head, sizeof head);
  for (ssize_t n = 0; machO;) {
    char buffer[1 << 16];
    n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(in);
      throw HostError(ErrnoText("cannot load " + path));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (static_cast<long long>(bytes.size()) > kLargestLibrary) {
      ::close(in);
      throw HostError("cannot load " + path + ": larger than any plug-in");
    }
  }
  ::close(in);
  return machO;
}
#endif

}  // namespace

void LibraryInstance::load(const std::string& path) {
  unload();
#ifdef QUARVELIND_HOST_MACHO
  if (std::vector<unsigned char> bytes; ReadIfMachO(path, bytes)) {
    macho_ = macho::Load(path, bytes);
    return;
  }
#endif
  std::string name;
  int fd = CopyToPrivateFile(path, name);
  handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!kMemoryFiles) ::unlink(name.c_str());
  if (!handle_) {
    const char* reason = ::dlerror();
    ::close(fd);
    std::string text = reason ? reason : "unknown reason";
    std::string message = InUserTerms(text, name, path);
    if (message.rfind(path, 0) != 0) message = path + ": " + message;
    throw HostError("cannot load " + message);
  }
  image_ = fd;
}

void* LibraryInstance::symbol(const char* name) const {
#ifdef QUARVELIND_HOST_MACHO
  if (macho_) return macho::Symbol(macho_, name);
#endif
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void LibraryInstance::unload() {
#ifdef QUARVELIND_HOST_MACHO
  if (macho_) {
    macho::Unload(macho_);
    macho_ = nullptr;
  }
#endif
  if (!handle_) return;
  std::string name = ProcName(static_cast<int>(image_));
  ::dlclose(handle_);
  handle_ = nullptr;
  // The loader knows a library by its name first. Should this instance stay
  // mapped (a library marked not to unload), its memory file stays open, so
  // that the next load cannot get the same descriptor, the same name, and so
  // this old instance instead of a fresh one. (A file in TMPDIR has a name of
  // its own each time.)
  void* still = kMemoryFiles ? ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) : nullptr;
  if (still) {
    ::dlclose(still);
  } else {
    ::close(static_cast<int>(image_));
  }
  image_ = -1;
}

void ErrorCapture::start() {
  std::fflush(stderr);
  std::string name;
  int file = NewPrivateFile("xhost-log", name);
  if (file < 0) throw HostError(ErrnoText("cannot make a log file"));
  if (!kMemoryFiles) ::unlink(name.c_str());
  int saved = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || ::dup2(file, 2) < 0) {
    int error = errno;
    if (saved >= 0) ::close(saved);
    ::close(file);
    errno = error;
    throw HostError(ErrnoText("cannot capture standard error"));
  }
  file_ = file;
  saved_ = saved;
  reportFd.store(saved);
  // Sanitizer reports still reach the terminal, not the captured log.
  if (&__sanitizer_set_report_fd) {
    sanitizer_ = ::fcntl(saved, F_DUPFD_CLOEXEC, 3);
    if (sanitizer_ >= 0) __sanitizer_set_report_fd(AsReportFd(sanitizer_));
  }
  if (SetReportFdProc ubsan = UbsanSetReportFd()) {
    ubsan_ = ::fcntl(saved, F_DUPFD_CLOEXEC, 3);
    if (ubsan_ >= 0) ubsan(AsReportFd(ubsan_));
  }
  from_ = 0;
}

void ErrorCapture::stop() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(static_cast<int>(saved_), 2);
  reportFd.store(2);
  ::close(static_cast<int>(saved_));
  ::close(static_cast<int>(file_));
  saved_ = file_ = -1;
  if (sanitizer_ >= 0) {
    __sanitizer_set_report_fd(AsReportFd(2));
    ::close(static_cast<int>(sanitizer_));
    sanitizer_ = -1;
  }
  if (ubsan_ >= 0) {
    if (SetReportFdProc ubsan = UbsanSetReportFd()) ubsan(AsReportFd(2));
    ::close(static_cast<int>(ubsan_));
    ubsan_ = -1;
  }
}

std::string ErrorCapture::text() const {
  if (file_ < 0) return {};
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  off_t at = static_cast<off_t>(from_);
  for (;;) {
    ssize_t n = ::pread(static_cast<int>(file_), buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

void ErrorCapture::clear() {
  if (file_ < 0) return;
  std::fflush(stderr);
  struct stat info {};
  if (::fstat(static_cast<int>(file_), &info) == 0) from_ = info.st_size;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

namespace {

struct SignalName {
  int number;
  const char* text;
};
constexpr SignalName kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV (invalid memory access)"},
    {SIGBUS, "SIGBUS (bus error)"},
    {SIGILL, "SIGILL (illegal instruction)"},
    {SIGFPE, "SIGFPE (arithmetic fault)"},
    {SIGABRT, "SIGABRT (abort)"},
    {SIGTRAP, "SIGTRAP (trap)"},
    {SIGSYS, "SIGSYS (bad system call)"},
};

void OnFatalSignal(int number) {
  const char* text = "a fatal signal";
  for (const SignalName& entry : kFatalSignals)
    if (entry.number == number) text = entry.text;
  crash::ReportFatal(text, number != SIGABRT);
}

unsigned watchdogSeconds = 0;

void OnAlarm(int) { crash::ReportTimeout(watchdogSeconds); }

// A signal stack of the calling thread's own (each thread has one), so that
// a stack overflow can still be reported. Kept for the process's life.
bool UseAlternateStack() {
  static constexpr size_t kStackSize = 1 << 16;
  static thread_local void* stack = nullptr;
  if (stack) return true;
  void* memory = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  stack = memory;
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = kStackSize;
  ::sigaltstack(&alternate, nullptr);
  return true;
}

}  // namespace

void PrepareThreadForCrashReports() { UseAlternateStack(); }

void InstallCrashHandlers() {
  if (!UseAlternateStack()) return;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  // SA_NODEFER: a fault inside the report runs the handler again, which then
  // exits at once instead of being killed by the blocked signal.
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const SignalName& entry : kFatalSignals) ::sigaction(entry.number, &action, nullptr);
}

void InstallExitHandlers() {
  // Handlers run last-registered first: registered once, as early as the
  // tool can, they run after the plug-in's own, which are the plug-in's
  // business, and before the C runtime tears down.
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit([] { crash::ReportExit("exit"); });
  std::at_quick_exit([] { crash::ReportExit("quick_exit"); });
}

void StartWatchdog(unsigned seconds) {
  watchdogSeconds = seconds;
  if (seconds == 0) {
    ::alarm(0);
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(seconds);
}

void WriteReport(const char* text, size_t size) { WriteAll(reportFd.load(), text, size); }

void PrintSanitizerStack() {
  if (&__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
}

void ExitNow(int code) { ::_exit(code); }

}  // namespace xhost::platform
