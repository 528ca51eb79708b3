/* dlsym(3) on macOS: a symbol's name without the leading underscore;
   RTLD_DEFAULT searches every image in load order. */
#ifndef _DLFCN_H_
#define _DLFCN_H_
#include <_darwin_types.h>
#define RTLD_DEFAULT ((void*)-2)
__DARWIN_BEGIN_DECLS
void* dlsym(void*, const char*);
__DARWIN_END_DECLS
#endif
