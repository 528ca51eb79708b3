// Loading a private copy of a library, and capturing standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_internal.h"

// Copies a plug-in library to a temporary file and opens the copy, and redirects descriptor 2 to
// an unlinked temporary file whose text can be read back as lines. A successful load must come
// before symbol, which otherwise returns null; unload closes the library and then deletes its
// copy. The capture methods share file_, saved_ and from_, the last being the offset at which the
// text still of interest begins. When load or start fails, it undoes its partial work and throws
// HostError.
extern "C" void __sanitizer_set_report_fd(void*) __attribute__((weak));

namespace xhost::detail {

namespace {

// An unset or empty TMPDIR falls back to /tmp. With TMPDIR=/var/tmp and stem xhost-log the result
// is /var/tmp/xhost-log-XXXXXX, whose six X characters mkstemp overwrites in place.
std::string TempTemplate(const char* stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path + stem + "-XXXXXX";
}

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

// The copy gets a name of its own, so the loader sees a library it has not
// loaded yet and gives it fresh static state.
std::string CopyToTemp(const std::string& path) {
  int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw HostError(ErrnoText("cannot load " + path));
  std::string copy = TempTemplate("xhost-plugin");
  int out = ::mkstemp(copy.data());
  if (out < 0) {
    ::close(in);
    throw HostError(ErrnoText("cannot make a private copy of " + path));
  }
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  // The errno text is taken before the close calls below can change errno.
  std::string reason = ok ? "" : ErrnoText("cannot copy " + path);
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    reason = ErrnoText("cannot copy " + path);
  }
  if (!ok) {
    ::unlink(copy.c_str());
    throw HostError(reason);
  }
  return copy;
}

}  // namespace

void LoadedLibrary::load(const std::string& path) {
  copy_ = CopyToTemp(path);
  // RTLD_NOW makes an unresolved function fail here instead of at its first call.
  handle_ = ::dlopen(copy_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* reason = ::dlerror();
    std::string message = "cannot load " + path + ": " + (reason ? reason : "unknown reason");
    unload();
    throw HostError(message);
  }
}

void* LoadedLibrary::symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return ::dlsym(handle_, name);
}

void LoadedLibrary::unload() {
  if (handle_) {
    ::dlclose(handle_);
    handle_ = nullptr;
  }
  if (!copy_.empty()) {
    ::unlink(copy_.c_str());
    copy_.clear();
  }
}

void LogCapture::start() {
  std::fflush(stderr);
  std::string path = TempTemplate("xhost-log");
  file_ = ::mkstemp(path.data());
  if (file_ < 0) throw HostError(ErrnoText("cannot make a log file"));
  ::unlink(path.c_str());
  // The minimum of 3 keeps the duplicate clear of the standard descriptors.
  saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || ::dup2(file_, 2) < 0) {
    int error = errno;
    if (saved_ >= 0) ::close(saved_);
    ::close(file_);
    saved_ = file_ = -1;
    errno = error;
    throw HostError(ErrnoText("cannot capture standard error"));
  }
  // Sanitizer reports still reach the terminal, not the captured log.
  if (&__sanitizer_set_report_fd) {
    sanitizer_ = ::fcntl(saved_, F_DUPFD_CLOEXEC, 3);
    if (sanitizer_ >= 0) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<uintptr_t>(sanitizer_)));
  }
  from_ = 0;
}

void LogCapture::stop() {
  if (saved_ < 0) return;
  // Must precede dup2, or text still buffered would go to the original standard error instead of
  // the captured file.
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  ::close(file_);
  saved_ = file_ = -1;
  if (sanitizer_ >= 0) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(uintptr_t{2}));
    ::close(sanitizer_);
    sanitizer_ = -1;
  }
}

std::vector<std::string> LogCapture::lines() const {
  std::vector<std::string> result;
  if (file_ < 0) return result;
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  off_t at = static_cast<off_t>(from_);
  for (;;) {
    // pread leaves the file offset alone. Descriptor 2 shares that offset, so a plain read would
    // move the place where the next log line lands.
    ssize_t n = ::pread(file_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The text "a\n\nb" gives "a", "" and "b"; a newline at the very end adds no empty line.
    if (end == std::string::npos) end = text.size();
    result.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return result;
}

void LogCapture::clear() {
  if (file_ < 0) return;
  std::fflush(stderr);
  struct stat info {};
  // Only the reading start moves; the file keeps its earlier text.
  if (::fstat(file_, &info) == 0) from_ = info.st_size;
}

}  // namespace xhost::detail
