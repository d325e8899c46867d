#!/usr/bin/env python3
"""Checks the sky-angle conversions written by the test against a float32
re-implementation in NumPy, bit for bit.

Each input line holds, as hexadecimal float bits: elevation, azimuth,
distance, the point's x, y and z, and the angles read back from the point
(elevation, azimuth). Exit status 0 when every value matches.

The float32 arithmetic (its order, its constants, its roundings) is NumPy's;
the sine, cosine and two-argument arc tangent are the C library's single
precision functions, which the conversions are defined to use.
"""
import ctypes
import ctypes.util
import sys

import numpy as np

LIBM = ctypes.CDLL(ctypes.util.find_library("m"))
for name in ("sinf", "cosf"):
    getattr(LIBM, name).restype = ctypes.c_float
    getattr(LIBM, name).argtypes = [ctypes.c_float]
LIBM.atan2f.restype = ctypes.c_float
LIBM.atan2f.argtypes = [ctypes.c_float, ctypes.c_float]


def libm(function, *columns):
    return np.array([function(*values) for values in zip(*(c.tolist() for c in columns))], dtype=np.float32)

PI = np.float32(3.1415927)
HALF_TURN = np.float32(180.0)
QUARTER_TURN_OFFSET = np.float32(-1.5707958)


def floats(words):
    return np.array([int(w, 16) for w in words], dtype=np.uint32).view(np.float32)


def offset_radians(degrees):
    return (degrees * PI) / HALF_TURN + QUARTER_TURN_OFFSET


def main(path):
    rows = [floats(line.split()) for line in open(path) if line.strip()]
    data = np.array(rows, dtype=np.float32)
    elevation, azimuth, distance = data[:, 0], data[:, 1], data[:, 2]
    a = offset_radians(elevation)
    b = offset_radians(azimuth)
    sa, ca = libm(LIBM.sinf, a), libm(LIBM.cosf, a)
    sb, cb = libm(LIBM.sinf, b), libm(LIBM.cosf, b)
    t = sa * distance
    expected = [t * cb, ca * distance, t * sb]
    x, y, z = data[:, 3], data[:, 4], data[:, 5]
    horizontal = np.sqrt(x * x + z * z)
    elevation_back = libm(LIBM.atan2f, y, horizontal)
    azimuth_back = libm(LIBM.atan2f, x, z)
    expected += [elevation_back, azimuth_back]
    names = ["x", "y", "z", "elevation", "azimuth"]
    failures = 0
    for column, (name, want) in enumerate(zip(names, expected)):
        got = data[:, 3 + column]
        mismatch = np.nonzero(got.view(np.uint32) != want.astype(np.float32).view(np.uint32))[0]
        for row in mismatch[:5]:
            print(f"row {row}: {name} {got[row]!r} != {want[row]!r}")
        failures += len(mismatch)
    print(f"{len(data)} angles, {failures} values differ")
    return 0 if failures == 0 and len(data) == 10000 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
