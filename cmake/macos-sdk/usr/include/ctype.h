/* ctype(3) on macOS, as plain functions. */
#ifndef _CTYPE_H_
#define _CTYPE_H_
#include <_darwin_types.h>
/* Declares the single-byte character tests and case conversions with C linkage. Arguments must be
   EOF or fit an unsigned char, so cast a plain char first. */
__DARWIN_BEGIN_DECLS
int isalnum(int);
int isalpha(int);
int isblank(int);
int iscntrl(int);
int isdigit(int);
int isgraph(int);
int islower(int);
int isprint(int);
int ispunct(int);
int isspace(int);
int isupper(int);
int isxdigit(int);
int tolower(int);
int toupper(int);
__DARWIN_END_DECLS
#endif
