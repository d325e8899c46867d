#!/usr/bin/env python3
"""Independent decoder of a stored clip's compressed rotation curves
(standard library only).

    check_compressed_clip.py <clip stream file>
        Reads the stream form of the AnimationClip that the animation tests
        write (little-endian, no type information) up to its compressed
        rotation curves, decodes their key times, rotations and slopes from
        the bits, and compares them with the keys the writer was given.

Tolerances: a time is stored in whole hundredths of a second, truncated, so
it decodes at most 0.01 s early and never late; a stored rotation component
of k bits is off by at most one step, 2 / (2^k - 1); the component rebuilt
from the other three is off by at most 0.02; a slope is off by at most one
step of its 6-bit range. Nothing here is shared with the engine.
"""
import math
import struct
import sys

# The keys the writer is given: (time, rotation x y z w, in-slope, out-slope).
KEYS = [
    (0.0, (0.0, 0.0, 0.0, 1.0), (0.0, 1.0, 0.0, 0.0), (0.0, 1.0, 0.0, 0.0)),
    (0.25, (0.0, 0.38268343, 0.0, 0.9238795), (0.5, 0.0, 0.0, -0.5), (0.5, 0.0, 0.0, -0.5)),
    (0.53, (-0.5, 0.5, 0.5, 0.5), (0.0, 0.0, -1.0, 0.0), (0.0, 0.0, 0.25, 0.0)),
    (1.0 / 3.0 + 1.0, (0.1, -0.9, 0.3, 0.3), (0.0, 0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 0.0)),
]
PATH = "hips/spine"
NAME = "turn"
PRE_INFINITY, POST_INFINITY = 1, 2


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        try:
            value = struct.unpack_from("<" + fmt, self.data, self.pos)[0]
        except struct.error:
            fail("the stream ends at byte %d" % self.pos)
        self.pos += struct.calcsize(fmt)
        return value

    def align(self):
        while self.pos % 4:
            if self.data[self.pos] != 0:
                fail("padding at byte %d is not zero" % self.pos)
            self.pos += 1

    def bytes_field(self):
        count = self.take("i")
        if count < 0 or self.pos + count > len(self.data):
            fail("an array of %d bytes at byte %d" % (count, self.pos))
        payload = self.data[self.pos:self.pos + count]
        self.pos += count
        self.align()
        return payload

    def string(self):
        return self.bytes_field().decode("utf-8")


def unpack(payload, count, bits):
    if count * bits > len(payload) * 8:
        fail("%d items of %d bits in %d bytes" % (count, bits, len(payload)))
    stream = int.from_bytes(payload, "little")
    return [(stream >> (i * bits)) & ((1 << bits) - 1) for i in range(count)]


def decode_times(reader):
    count = reader.take("I")
    payload = reader.bytes_field()
    bits = reader.take("B")
    reader.align()
    times, total = [], 0
    for item in unpack(payload, count, bits):
        total += item
        times.append(f32(total * 0.01))
    return times


def decode_rotations(reader):
    count = reader.take("I")
    payload = reader.bytes_field()
    reader.align()
    if len(payload) != 4 * count:
        fail("%d rotations in %d bytes" % (count, len(payload)))
    rotations = []
    for i in range(count):
        word = struct.unpack_from("<I", payload, 4 * i)[0]
        largest, negative, shift = word & 3, (word >> 2) & 1, 3
        q = [0.0] * 4
        squares = 0.0
        for j in range(4):
            if j == largest:
                continue
            width = 9 if j == (largest + 1) % 4 else 10
            code = (word >> shift) & ((1 << width) - 1)
            shift += width
            q[j] = f32(code / (((1 << width) - 1) * 0.5) - 1.0)
            squares += q[j] * q[j]
        q[largest] = math.sqrt(max(0.0, 1.0 - squares)) * (-1.0 if negative else 1.0)
        rotations.append(q)
    return rotations


def decode_slopes(reader):
    count = reader.take("I")
    rng = reader.take("f")
    start = reader.take("f")
    payload = reader.bytes_field()
    bits = reader.take("B")
    reader.align()
    if bits == 0:
        return [start] * count, rng
    return [f32(start + code * rng / 63.0) for code in unpack(payload, count, bits)], rng


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    reader = Reader(open(sys.argv[1], "rb").read())
    if reader.string() != NAME:
        fail("the clip's name")
    legacy, compressed, high_quality = reader.take("B"), reader.take("B"), reader.take("B")
    reader.align()
    if compressed != 1:
        fail("m_Compressed is %d" % compressed)
    if reader.take("i") != 0:
        fail("a compressed clip stores no plain rotation curves")
    if reader.take("i") != 1:
        fail("one compressed rotation curve expected")
    if reader.string() != PATH:
        fail("the curve's path")
    times = decode_times(reader)
    rotations = decode_rotations(reader)
    slopes, slope_range = decode_slopes(reader)
    pre, post = reader.take("i"), reader.take("i")
    if (pre, post) != (PRE_INFINITY, POST_INFINITY):
        fail("infinity modes %d %d" % (pre, post))
    if reader.take("i") != 0:
        fail("the clip's Euler curves follow, none expected")
    n = len(KEYS)
    if len(times) != n or len(rotations) != n or len(slopes) != 8 * n:
        fail("%d times, %d rotations, %d slopes for %d keys" % (len(times), len(rotations), len(slopes), n))
    slope_step = slope_range / 63.0 + 1e-6
    for i, (time, value, in_slope, out_slope) in enumerate(KEYS):
        if not (f32(time) - 0.01 - 1e-6 <= times[i] <= f32(time) + 1e-6):
            fail("key %d: time %r decodes to %r" % (i, time, times[i]))
        decoded = rotations[i]
        largest = max(range(4), key=lambda j: (abs(decoded[j]), -j))
        for j in range(4):
            if j == largest:
                limit = 0.02
            else:
                limit = 2.0 / ((1 << (9 if j == (largest + 1) % 4 else 10)) - 1) + 1e-6
            if abs(decoded[j] - value[j]) > limit:
                fail("key %d: rotation %r decodes to %r" % (i, value, decoded))
        for j in range(4):
            if abs(slopes[4 * i + j] - in_slope[j]) > slope_step:
                fail("key %d: in-slope %r decodes to %r" % (i, in_slope, slopes[4 * i:4 * i + 4]))
            if abs(slopes[4 * n + 4 * i + j] - out_slope[j]) > slope_step:
                fail("key %d: out-slope %r decodes to %r" % (i, out_slope, slopes[4 * n + 4 * i:4 * n + 4 * i + 4]))
    print("compressed clip: OK")


if __name__ == "__main__":
    main()
