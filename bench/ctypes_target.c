// What CPython's ctypes calls in the benchmarks' comparisons: C functions of
// the same shapes as CGMakeRectVOK, CGRectVOK.Intersection and
// CGRectVOK.MidX, a rectangle being four doubles (x, y, width, height).
double VokBenchMidX(const double* rect) { return rect[0] + rect[2] * 0.5; }

void VokBenchMakeRect(double* rect, double x, double y, double width, double height) {
  rect[0] = x;
  rect[1] = y;
  rect[2] = width;
  rect[3] = height;
}

static double Min(double a, double b) { return a < b ? a : b; }
static double Max(double a, double b) { return a > b ? a : b; }

// Rectangles of positive sizes that overlap, as the benchmark gives them.
void VokBenchIntersection(const double* a, const double* b, double* out) {
  const double x = Max(a[0], b[0]), y = Max(a[1], b[1]);
  out[0] = x;
  out[1] = y;
  out[2] = Min(a[0] + a[2], b[0] + b[2]) - x;
  out[3] = Min(a[1] + a[3], b[1] + b[3]) - y;
}
