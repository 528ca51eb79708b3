/* stdlib(3) on macOS: the C standard's general utilities. */
#ifndef _STDLIB_H_
#define _STDLIB_H_
#include <_darwin_types.h>

/* Declares the general utilities: memory, number parsing, sorting, process end and multibyte
   conversion. The division result structs come first because div and its wider forms return them
   by value. Memory from any of the allocation calls here goes back through free. */
typedef struct { int quot, rem; } div_t;
typedef struct { long quot, rem; } ldiv_t;
typedef struct { long long quot, rem; } lldiv_t;

#define EXIT_FAILURE 1
#define EXIT_SUCCESS 0
#define RAND_MAX 0x7fffffff

__DARWIN_BEGIN_DECLS
extern int __mb_cur_max;
/* Reads a variable on each use, so the value follows the locale and is no constant expression; it
   cannot size a static array. */
#define MB_CUR_MAX ((size_t)__mb_cur_max)

void abort(void) __attribute__((__noreturn__));
/* The const attribute says the result depends on the arguments alone, so the compiler may merge
   repeated calls. */
int abs(int) __attribute__((__const__));
int atexit(void (*)(void));
double atof(const char*);
int atoi(const char*);
long atol(const char*);
long long atoll(const char*);
void* bsearch(const void*, const void*, size_t, size_t, int (*)(const void*, const void*));
void* calloc(size_t, size_t);
div_t div(int, int) __attribute__((__const__));
void exit(int) __attribute__((__noreturn__));
void _Exit(int) __attribute__((__noreturn__));
void free(void*);
char* getenv(const char*);
long labs(long) __attribute__((__const__));
ldiv_t ldiv(long, long) __attribute__((__const__));
long long llabs(long long);
lldiv_t lldiv(long long, long long);
void* malloc(size_t);
int mblen(const char*, size_t);
size_t mbstowcs(wchar_t*, const char*, size_t);
int mbtowc(wchar_t*, const char*, size_t);
/* Returns an error number and leaves errno alone; the alignment must be a power of two and a
   multiple of the pointer size. */
int posix_memalign(void**, size_t, size_t);
void qsort(void*, size_t, size_t, int (*)(const void*, const void*));
int rand(void);
/* On failure the old block stays valid, so do not overwrite the only pointer to it with the
   result. */
void* realloc(void*, size_t);
void srand(unsigned);
double strtod(const char*, char**);
float strtof(const char*, char**);
long strtol(const char*, char**, int);
long double strtold(const char*, char**);
long long strtoll(const char*, char**, int);
unsigned long strtoul(const char*, char**, int);
unsigned long long strtoull(const char*, char**, int);
int system(const char*);
size_t wcstombs(char*, const wchar_t*, size_t);
int wctomb(char*, wchar_t);
void* aligned_alloc(size_t, size_t);
__DARWIN_END_DECLS
#endif
