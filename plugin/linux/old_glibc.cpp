// The plug-in links libstdc++ in statically. Built on a current glibc, that
// archive reaches for a glibc symbol that only newer releases have; it is met
// here, so the library loads on old systems too. Everything here is hidden:
// it serves only the runtime copy inside this library. A test reads the
// library's versioned needs and fails on anything newer.
//
// The unwinder is the system's libgcc_s, so what libgcc's own unwinder would
// reach for (_dl_find_object, the glibc 2.34 pthread_once) is not needed here.

extern "C" {

// libstdc++ reads this (glibc 2.32) to skip atomic reference counting while
// the process has one thread. Never claiming so only keeps the atomic path.
char __libc_single_threaded = 0;

}  // extern "C"
