/*
 * Runs a callable on a new pthread and blocks until it ends, bringing any exception back through a
 * Job both threads use.
 */
#include "script_stack.h"

#include <pthread.h>

#include <exception>
#include <string>

#include "crash_report.h"

namespace plughost {

namespace {

// Per thread, so a thread that did not start in RunJob reads 0.
thread_local size_t ownStack = 0;

struct Job {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void* RunJob(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  ownStack = kScriptStack;
  xhost::crash::EnableOnThisThread();
  try {
    (*job.body)();
  } catch (...) {
    // An exception leaving a thread's start function would end the process, so it is kept for the
    // caller to rethrow.
    job.failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void RunOnScriptStack(const std::function<void()>& body) {
  Job job{&body, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, kScriptStack);
  pthread_t thread;
  if (error == 0) error = pthread_create(&thread, &attributes, RunJob, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0)
    throw ScriptStackUnavailable("cannot start a thread with a stack of " + std::to_string(kScriptStack >> 20) + " MB");
  // job lives on this stack frame, so the thread must end before it is read or goes away.
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

size_t ScriptStackSize() { return ownStack; }

}  // namespace plughost
