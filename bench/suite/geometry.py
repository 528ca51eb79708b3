# Foreign calls through ctypes, of the same shapes as the plug-in's: two
# rectangles made, their intersection and its MidX, each trip.
import ctypes
import sys

lib = ctypes.CDLL(sys.argv[1])
Rect = ctypes.c_double * 4
make = lib.VokBenchMakeRect
make.argtypes = [ctypes.c_void_p, ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_double]
make.restype = None
intersection = lib.VokBenchIntersection
intersection.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
intersection.restype = None
mid_x = lib.VokBenchMidX
mid_x.argtypes = [ctypes.c_void_p]
mid_x.restype = ctypes.c_double

def main():
    total = 0.0
    for i in range(1, %N% + 1):
        a = Rect()
        make(a, i % 50, 0, 50, 50)
        b = Rect()
        make(b, 25, 25, 50, 50)
        c = Rect()
        intersection(a, b, c)
        total = total + mid_x(c)
    print(int(total * 2))

main()
