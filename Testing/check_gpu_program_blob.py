#!/usr/bin/env python3
"""Independent decoder of a compiled-program blob (standard library only).

    check_gpu_program_blob.py <golden blob>
        Decodes the blob that WriteGpuProgramGoldenBlob writes and checks every
        field against what the writer was asked to produce.

Nothing here is shared with the engine's reader or the writer.
"""
import struct
import sys

TAG = 0x0C02C8A6


class Blob:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def word(self):
        if self.pos + 4 > len(self.data):
            raise ValueError("word past the end at %d" % self.pos)
        (value,) = struct.unpack_from("<I", self.data, self.pos)
        self.pos += 4
        return value

    def int(self):
        value = self.word()
        return value - (1 << 32) if value & 0x80000000 else value

    def raw(self, length):
        if self.pos + length > len(self.data):
            raise ValueError("%d bytes past the end at %d" % (length, self.pos))
        value = self.data[self.pos:self.pos + length]
        self.pos += length
        while self.pos % 4:
            if self.data[self.pos] != 0:
                raise ValueError("non-zero padding at %d" % self.pos)
            self.pos += 1
        return value

    def string(self):
        return self.raw(self.word()).decode("utf-8")


def decode(data):
    b = Blob(data)
    out = {}
    if b.word() != TAG:
        raise ValueError("bad tag")
    out["type"] = b.word()
    out["reserved"] = [b.word(), b.word(), b.word()]
    out["keywords"] = [b.string() for _ in range(b.word())]
    out["code"] = b.raw(b.word()).decode("utf-8")
    out["extra_mask"] = b.word()
    out["bindings"] = [(b.int(), b.int()) for _ in range(b.word())]
    groups = []
    for _ in range(b.word()):
        name = b.string()
        size = b.word()
        params = []
        for _ in range(b.word()):
            pname = b.string()
            words = [b.word() for _ in range(6)]
            params.append((pname, words[0], words[1], words[2], words[3] != 0, words[5]))
        groups.append((name, size, params))
    out["groups"] = groups
    resources = []
    for _ in range(b.word()):
        name = b.string()
        resources.append((name, b.word(), b.word(), b.word()))
    out["resources"] = resources
    if b.pos != len(data):
        raise ValueError("%d bytes after the last resource" % (len(data) - b.pos))
    return out


EXPECTED = {
    "type": 4,
    "reserved": [0x11111111, 0x22222222, 0x33333333],
    "keywords": ["DIRECTIONAL", "SHADOWS_SCREEN", "FOG_EXP2"],
    "code": "#version 300 es\nvoid main() {}\n",
    "extra_mask": 0x80,
    "bindings": [(0, 0), (2, 1), (3, -1)],
    "groups": [
        ("$Globals", 96, [("_Color", 0, 1, 4, False, 0), ("_Cutoff", 0, 1, 1, False, 16),
                          ("orvex_MatrixVP", 0, 4, 4, True, 32)]),
        ("PerDraw", 64, [("_Object2World", 0, 4, 4, True, 0)]),
    ],
    "resources": [("_MainTex", 0, 0, 0xFFFFFF02), ("PerDraw", 1, 1, 0), ("_Skip", 7, 0, 0), ("_Data", 2, 3, 0)],
}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    decoded = decode(data)
    failures = [key for key in EXPECTED if decoded.get(key) != EXPECTED[key]]
    for key in failures:
        print("%s: decoded %r, expected %r" % (key, decoded.get(key), EXPECTED[key]))
    texture = decoded["resources"][0]
    if texture[3] & 0xFF != 2 or texture[3] >> 8 != 0xFFFFFF:
        failures.append("texture value2")
    if len(data) % 4:
        failures.append("length not a multiple of 4")
    print("golden blob: %d bytes, %s" % (len(data), "ok" if not failures else "FAILED"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
