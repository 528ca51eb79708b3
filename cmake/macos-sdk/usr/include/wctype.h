/* wctype(3) on macOS. */
#ifndef _WCTYPE_H_
#define _WCTYPE_H_
#include <wchar.h>
/* Declares the wide-character tests and conversions; wint_t comes from wchar.h. The handles from
   wctype and wctrans are made by name and then passed to iswctype and towctrans. */
typedef unsigned long wctype_t;
typedef int wctrans_t;
__DARWIN_BEGIN_DECLS
int iswalnum(wint_t);
int iswalpha(wint_t);
int iswblank(wint_t);
int iswcntrl(wint_t);
int iswctype(wint_t, wctype_t);
int iswdigit(wint_t);
int iswgraph(wint_t);
int iswlower(wint_t);
int iswprint(wint_t);
int iswpunct(wint_t);
int iswspace(wint_t);
int iswupper(wint_t);
int iswxdigit(wint_t);
wint_t towctrans(wint_t, wctrans_t);
wint_t towlower(wint_t);
wint_t towupper(wint_t);
wctrans_t wctrans(const char*);
wctype_t wctype(const char*);
__DARWIN_END_DECLS
#endif
