#include "script_stack.h"

#include <exception>
#include <string>

#include "crash_report.h"

// Linux switches to the stack in the same thread (ucontext): qemu-user, which
// runs the arm64 build's tests, hangs in a dynamically linked program's
// pthread_create. Under AddressSanitizer, which follows threads exactly but
// not a switched stack, and on other systems (no ucontext on Windows, a
// deprecated one on macOS), the stack is a thread's.
#if defined(PLUGHOST_ADDRESS_SANITIZER) || !defined(__linux__)
#define PLUGHOST_STACK_THREAD 1
#endif

#if defined(PLUGHOST_STACK_THREAD)
#include <pthread.h>
#else
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace plughost {

namespace {

thread_local size_t ownStack = 0;

// The body to run and what it threw, for the function that starts on the
// new stack (which takes no pointer of its own).
struct Job {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void RunJob(Job& job) {
  ownStack = kScriptStack;
  try {
    (*job.body)();
  } catch (...) {
    job.failure = std::current_exception();
  }
  ownStack = 0;
}

[[noreturn]] void Unavailable() {
  throw ScriptStackUnavailable("cannot make a stack of " + std::to_string(kScriptStack >> 20) + " MB for the script");
}

#if defined(PLUGHOST_STACK_THREAD)

void* OnThread(void* argument) {
  xhost::crash::EnableOnThisThread();
  RunJob(*static_cast<Job*>(argument));
  return nullptr;
}

void Switch(Job& job) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kScriptStack);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, OnThread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) Unavailable();
  pthread_join(thread, nullptr);
}

#else

Job* current = nullptr;

void OnStack() { RunJob(*current); }

void Switch(Job& job) {
  // The stack, with a guard page below it, so that running past its end is
  // a fault the crash report tells rather than a write into other memory.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* memory = ::mmap(nullptr, kScriptStack + page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) Unavailable();
  ::mprotect(memory, page, PROT_NONE);
  ucontext_t caller{}, script{};
  if (::getcontext(&script) != 0) {
    ::munmap(memory, kScriptStack + page);
    Unavailable();
  }
  script.uc_stack.ss_sp = static_cast<char*>(memory) + page;
  script.uc_stack.ss_size = kScriptStack;
  script.uc_link = &caller;
  ::makecontext(&script, OnStack, 0);
  current = &job;
  ::swapcontext(&caller, &script);
  current = nullptr;
  ::munmap(memory, kScriptStack + page);
}

#endif

}  // namespace

void RunOnScriptStack(const std::function<void()>& body) {
  Job job{&body, nullptr};
  Switch(job);
  if (job.failure) std::rethrow_exception(job.failure);
}

size_t ScriptStackSize() { return ownStack; }

}  // namespace plughost
