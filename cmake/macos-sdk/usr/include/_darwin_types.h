/* The few C types every other header here shares, as macOS defines them for
   64-bit code (LP64; wchar_t is a 32-bit int). */
#ifndef _QUARVELIND_DARWIN_TYPES_H
#define _QUARVELIND_DARWIN_TYPES_H

#define __need_size_t
#define __need_wchar_t
#define __need_NULL
#include <stddef.h>

typedef long __darwin_off_t;
typedef int __darwin_wint_t;
typedef long __darwin_ssize_t;

typedef union {
  char __mbstate8[128];
  long long _mbstateL;
} __mbstate_t;

#ifdef __cplusplus
#define __DARWIN_BEGIN_DECLS extern "C" {
#define __DARWIN_END_DECLS }
#define __DARWIN_NOTHROW throw()
#else
#define __DARWIN_BEGIN_DECLS
#define __DARWIN_END_DECLS
#define __DARWIN_NOTHROW
#endif

#endif
