/* A constant CFString, as CFSTR makes it: clang lays out the string object
   and points it at CoreFoundation's ___CFConstantStringClassReference. */
#ifndef __COREFOUNDATION_CFSTRING__
#define __COREFOUNDATION_CFSTRING__
typedef const struct __CFString* CFStringRef;
#define CFSTR(text) ((CFStringRef)__builtin___CFStringMakeConstantString("" text ""))
#endif
