/* string(3) on macOS: the C standard's string functions. */
#ifndef _STRING_H_
#define _STRING_H_
#include <_darwin_types.h>

/* Declares the memory and zero-terminated string functions with C linkage. The copying ones take
   no destination size, so room for the result is the caller's duty. */
__DARWIN_BEGIN_DECLS
void* memchr(const void*, int, size_t);
int memcmp(const void*, const void*, size_t);
/* The ranges must not overlap; use memmove when they may. */
void* memcpy(void*, const void*, size_t);
void* memmove(void*, const void*, size_t);
void* memset(void*, int, size_t);
char* strcat(char*, const char*);
char* strchr(const char*, int);
int strcmp(const char*, const char*);
int strcoll(const char*, const char*);
char* strcpy(char*, const char*);
size_t strcspn(const char*, const char*);
char* strerror(int);
size_t strlen(const char*);
char* strncat(char*, const char*, size_t);
int strncmp(const char*, const char*, size_t);
/* Adds no terminator when the source has n or more characters. */
char* strncpy(char*, const char*, size_t);
char* strpbrk(const char*, const char*);
char* strrchr(const char*, int);
size_t strspn(const char*, const char*);
char* strstr(const char*, const char*);
/* Keeps its position in hidden state between calls. */
char* strtok(char*, const char*);
size_t strxfrm(char*, const char*, size_t);
size_t strnlen(const char*, size_t);
__DARWIN_END_DECLS
#endif
