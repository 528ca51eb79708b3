/* CoreGraphics' base types: CGFloat is a double in 64-bit code. */
#ifndef CGBASE_H_
#define CGBASE_H_
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define CG_EXTERN_C_BEGIN extern "C" {
#define CG_EXTERN_C_END }
#else
#define CG_EXTERN_C_BEGIN
#define CG_EXTERN_C_END
#endif
#define CG_EXTERN extern
#define CG_INLINE static inline

typedef double CGFloat;
#endif
