/* sched_yield(2) on macOS. */
#ifndef _SCHED_H_
#define _SCHED_H_
#include <_darwin_types.h>
__DARWIN_BEGIN_DECLS
int sched_yield(void);
__DARWIN_END_DECLS
#endif
