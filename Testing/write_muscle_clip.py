#!/usr/bin/env python3
"""Independent writer of one serialized muscle clip (standard library only).

    write_muscle_clip.py little|big
        Writes to standard output the stream form of one muscle clip with
        every field set, in little-endian or big-endian byte order. The
        kernel's tests read it back and compare it with what they expect and
        with what the engine writes.

Nothing here is shared with the engine: the layout is written out field by
field from the record descriptions, the binding IDs are zlib's CRC-32.
"""
import struct
import sys
import zlib


class Writer:
    def __init__(self, order):
        self.order = order
        self.data = bytearray()

    def f(self, *values):
        for v in values:
            self.data += struct.pack(self.order + "f", v)

    def i(self, *values):
        for v in values:
            self.data += struct.pack(self.order + "i", v)

    def u(self, *values):
        for v in values:
            self.data += struct.pack(self.order + "I", v)

    def b(self, *values):
        for v in values:
            self.data += struct.pack("B", 1 if v else 0)

    def align(self):
        while len(self.data) % 4:
            self.data += b"\0"

    def xform(self, t=(0, 0, 0, 0), q=(0, 0, 0, 1), s=(1, 1, 1, 1)):
        self.f(*t, *q, *s)


def word(kind, value):
    """A value's bits as one native 32-bit word of the stream store."""
    return struct.unpack("<I", struct.pack("<" + kind, value))[0]


def human_pose(w):
    w.xform(t=(1, 2, 3, 0))
    w.f(0, 1.5, 2, 0)  # look-at position
    w.f(0.5, 0, 0, 0)  # look-at weight
    w.u(4)
    for g in range(4):
        w.xform(t=(g, 0, 0, 0))
        w.f(0.25 * g, 0.5)
        w.f(0, 0, g, 0)
        w.f(1)
    for sign in (1, -1):
        w.xform()
        w.u(20)
        w.f(*[sign * i / 20.0 for i in range(20)])
        w.f(0, 0, 0, 0)
    w.u(52)
    w.f(*[i * 0.01 for i in range(52)])
    w.u(7)
    for k in range(7):
        w.f(k, 0, 0, 0)


def stream_words():
    frames = [
        (0.0, [(0, 0, 0, 1, 0), (1, 0, 0, 0, 2)]),
        (0.5, [(0, 0, 0, 0, 0.5)]),
        (2.0, [(0, 0, 0, 0, 0)]),
    ]
    words = []
    for time, keys in frames:
        words += [word("f", time), len(keys)]
        for curve, c0, c1, c2, c3 in keys:
            words += [word("i", curve), word("f", c0), word("f", c1), word("f", c2), word("f", c3)]
    return words


def muscle_clip(w):
    human_pose(w)
    w.xform(t=(0, 0, 1, 0))
    w.xform()
    w.xform()
    w.f(0, 0, 1.5, 0)
    # Clip: streamed, dense, constant stores and the binding.
    words = stream_words()
    w.u(len(words), *words)
    w.u(2)
    w.i(3)
    w.u(2)
    w.f(30, 0)
    w.u(6)
    w.f(0, 10, 1, 11, 2, 12)
    w.u(2)
    w.f(7, 8)
    names = [b"MotionT.x", b"Hips/Spine", b"m_Enabled"]
    w.u(len(names))
    for index, name in enumerate(names):
        w.u(zlib.crc32(name) & 0xFFFFFFFF, 0, 1, index)
    w.f(0, 2, 0.1, 0.2, 0.3, 0.4)
    index = [-1] * 155
    index[0], index[1], index[42], index[43], index[154] = 0, 1, 2, 3, 5
    w.u(155)
    w.i(*index)
    w.u(6)
    for i in range(6):
        w.f(i, i + 0.5)
    w.u(6)
    w.f(*[i * 2.0 for i in range(6)])
    w.b(False, True, True, False, True, False, False, True, False, True)
    w.align()


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("little", "big"):
        sys.stderr.write("usage: write_muscle_clip.py little|big\n")
        return 2
    w = Writer("<" if sys.argv[1] == "little" else ">")
    muscle_clip(w)
    sys.stdout.buffer.write(bytes(w.data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
