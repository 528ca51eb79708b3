/* time(3) on macOS: the C standard's part. */
#ifndef _TIME_H_
#define _TIME_H_
#include <_darwin_types.h>

/* Declares the calendar, clock and sleep calls and the structs they exchange. */
typedef unsigned long clock_t;
typedef long time_t;
/* tm_mon counts from 0 and tm_year from 1900, so January 2024 is 0 and 124. */
struct tm {
  int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
  long tm_gmtoff;
  char* tm_zone;
};
/* tv_nsec must stay within 0 to 999999999. */
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
#define CLOCKS_PER_SEC 1000000

__DARWIN_BEGIN_DECLS
char* asctime(const struct tm*);
clock_t clock(void);
char* ctime(const time_t*);
double difftime(time_t, time_t);
struct tm* gmtime(const time_t*);
struct tm* localtime(const time_t*);
time_t mktime(struct tm*);
size_t strftime(char*, size_t, const char*, const struct tm*);
time_t time(time_t*);
int nanosleep(const struct timespec*, struct timespec*);
__DARWIN_END_DECLS
#endif
