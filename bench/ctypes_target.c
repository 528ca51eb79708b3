// What CPython's ctypes calls in plughost_bench's comparison: a C function
// of the same shape as CGRectVOK.MidX, an object's data in, a double out.
double VokBenchMidX(const double* rect) { return rect[0] + rect[2] * 0.5; }
