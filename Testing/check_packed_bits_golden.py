#!/usr/bin/env python3
"""Independent decoder of packed bit vectors (standard library only).

    check_packed_bits_golden.py <golden folder>
        Reads the vectors that WritePackedBitGoldenFiles writes, checks their
        serialized layout (counts, range, start, data length, padding, bit
        size) and recomputes every bit from the writer's inputs with
        single-precision arithmetic.

Nothing here is shared with the engine.
"""
import math
import os
import struct
import sys


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read_form(path, ranged):
    data = open(path, "rb").read()
    pos = 0

    def u32():
        nonlocal pos
        value = struct.unpack_from("<I", data, pos)[0]
        pos += 4
        return value

    items = u32()
    rng = start = None
    if ranged:
        rng = struct.unpack_from("<f", data, pos)[0]
        start = struct.unpack_from("<f", data, pos + 4)[0]
        pos += 8
    count = u32()
    payload = data[pos:pos + count]
    pos += count
    while pos % 4:
        if data[pos] != 0:
            fail(path + ": padding after the data is not zero")
        pos += 1
    bits = None
    if ranged is not None:
        bits = data[pos]
        if data[pos + 1:pos + 4] != b"\0\0\0":
            fail(path + ": padding after the bit size is not zero")
        pos += 4
    if pos != len(data):
        fail("%s: %d bytes left over" % (path, len(data) - pos))
    return items, rng, start, payload, bits


def pack(codes, bits):
    stream = 0
    for i, code in enumerate(codes):
        stream |= code << (i * bits)
    size = (len(codes) * bits + 7) // 8
    return stream.to_bytes(size, "little") if size else b""


def unpack(payload, count, bits):
    stream = int.from_bytes(payload, "little")
    return [(stream >> (i * bits)) & ((1 << bits) - 1) for i in range(count)]


def float_codes(values, bits):
    lo, hi = min(values), max(values)
    rng = f32(hi - lo)
    scale = f32(1.0 / rng) if rng > 0 else 0.0
    top = f32(float((1 << bits) - 1))
    codes = []
    for v in values:
        t = min(max(f32(f32(v - lo) * scale), 0.0), 1.0)
        codes.append(min(int(f32(f32(top * t) + 0.5)), (1 << bits) - 1))
    return lo, rng, codes


def check_floats(folder, name, values, requested, adjust):
    items, rng, start, payload, bits = read_form(os.path.join(folder, name), True)
    values = [f32(v) for v in values]
    size = requested
    expected_range = f32(max(values) - min(values))
    if adjust and expected_range > 0:
        size += int(math.ceil(f32(math.log2(expected_range))))
    size = max(0, min(32, size))
    lo, expected_range, codes = float_codes(values, size)
    if (items, bits) != (len(values), size):
        fail("%s: %d items at %d bits, expected %d at %d" % (name, items, bits, len(values), size))
    if rng != expected_range or start != lo:
        fail("%s: range %r start %r, expected %r %r" % (name, rng, start, expected_range, lo))
    if payload != pack(codes, size):
        fail("%s: data %s, expected %s" % (name, payload.hex(), pack(codes, size).hex()))
    step = rng / ((1 << size) - 1)
    for value, code in zip(values, unpack(payload, items, size)):
        if abs(step * code + start - value) > step / 2 + 1e-6:
            fail("%s: %r decodes to %r" % (name, value, step * code + start))


def check_ints(folder, name, values, expected_bytes=None):
    items, _, _, payload, bits = read_form(os.path.join(folder, name), False)
    size = max(values).bit_length()
    if (items, bits) != (len(values), size):
        fail("%s: %d items at %d bits, expected %d at %d" % (name, items, bits, len(values), size))
    if unpack(payload, items, bits) != values:
        fail("%s: values %r" % (name, unpack(payload, items, bits)))
    if expected_bytes is not None and payload != expected_bytes:
        fail("%s: data %s" % (name, payload.hex()))


def check_rotations(folder, name, quaternions):
    items, _, _, payload, _ = read_form(os.path.join(folder, name), None)
    if items != len(quaternions) or len(payload) != 4 * items:
        fail(name + ": wrong rotation count or length")
    for i, q in enumerate(quaternions):
        q = [f32(c) for c in q]
        largest = 0
        for j in range(1, 4):
            if abs(q[j]) > abs(q[largest]):
                largest = j
        word = largest + (4 if q[largest] < 0 else 0)
        shift = 3
        for j in range(4):
            if j == largest:
                continue
            width = 9 if j == (largest + 1) % 4 else 10
            t = min(max(f32(f32(q[j] + 1.0) * 0.5), 0.0), 1.0)
            word |= int(f32(float((1 << width) - 1) * t)) << shift
            shift += width
        stored = struct.unpack_from("<I", payload, 4 * i)[0]
        if stored != word:
            fail("%s: rotation %d is %08x, expected %08x" % (name, i, stored, word))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    folder = sys.argv[1]
    check_floats(folder, "floats-2bit", [0.0, 0.5, 1.0], 2, False)
    _, _, _, payload, _ = read_form(os.path.join(folder, "floats-2bit"), True)
    if payload != bytes([0x38]):
        fail("floats-2bit: codes are not 0, 2, 3")
    check_floats(folder, "floats-13bit", [f32(f32(i * f32(0.37)) - 1.0) for i in range(7)], 13, False)
    check_floats(folder, "floats-chunked", [0.0, 0.25, 0.125, 0.0625, f32(0.2), f32(0.1)], 8, True)
    check_ints(folder, "ints-3bit", [5, 1, 7], bytes([0xCD, 0x01]))
    check_ints(folder, "ints-wide", [i * 3000 + i % 5 for i in range(14)])
    check_rotations(folder, "rotations", [(0, 0, 0, 1), (-0.5, 0.5, 0.5, 0.5), (0.1, -0.9, 0.3, 0.3)])
    print("packed bit goldens: OK")


if __name__ == "__main__":
    main()
