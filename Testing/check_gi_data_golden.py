#!/usr/bin/env python3
"""Independent reader of precomputed GI data files, standard library only.

  check_gi_data_golden.py <folder>   reads every file named in the folder's
      manifest.json and compares its fields with the manifest; exits 1 on
      the first mismatch.

Block files ("iws", "caw", "rsc", "rpc"): magic 0xAD105174, version, a fixed
head whose first 16 bytes are the GUID, then blocks of (u16 type, u16
platform, s32 length, payload). "vis": u32 length and bytes. "ecm": s32
width, s32 height, s32 per texel. "pos": u32 count, 16 bytes per entry.
"rgb": a "FORM" chunk of type "RTEX" holding "VERS" then "BODY".
"""
import json
import os
import struct
import sys

MAGIC = 0xAD105174
BLOCK_KINDS = {"iws": (16, 16, 5), "caw": (11, 16, 3), "rsc": (36, 48, 4), "rpc": (29, 128, 6)}


def read_block_file(kind, data):
    version, head_size, count = BLOCK_KINDS[kind]
    magic, stored_version = struct.unpack_from("<II", data, 0)
    if magic != MAGIC:
        raise ValueError("magic %#x" % magic)
    if stored_version != version:
        raise ValueError("version %d" % stored_version)
    guid = list(struct.unpack_from("<QQ", data, 8))
    cursor = 8 + head_size
    blocks = []
    for _ in range(count):
        block_type, platform, length = struct.unpack_from("<HHi", data, cursor)
        if length < 0 or cursor + 8 + length > len(data):
            raise ValueError("block length %d" % length)
        blocks.append({"type": block_type, "platform": platform, "length": length})
        cursor += 8 + length
    if cursor != len(data):
        raise ValueError("%d bytes after the last block" % (len(data) - cursor))
    return {"version": version, "guid": guid, "blocks": blocks}


def read_visibility(data):
    (length,) = struct.unpack_from("<I", data, 0)
    if 4 + length != len(data):
        raise ValueError("visibility length %d of %d bytes" % (length, len(data)))
    return {"length": length, "first": data[4]}


def read_chart_map(data):
    width, height = struct.unpack_from("<ii", data, 0)
    count = max(width, 0) * max(height, 0)
    if 8 + 4 * count != len(data):
        raise ValueError("chart map of %d x %d in %d bytes" % (width, height, len(data)))
    values = list(struct.unpack_from("<%di" % count, data, 8))
    return {"width": width, "height": height, "values": values[:8]}


def read_positions(data):
    (count,) = struct.unpack_from("<I", data, 0)
    if 4 + 16 * count != len(data):
        raise ValueError("%d positions in %d bytes" % (count, len(data)))
    return {"count": count, "positions": [list(struct.unpack_from("<4f", data, 4 + 16 * i)) for i in range(count)]}


def read_texture(data):
    ident, length = struct.unpack_from("<4sI", data, 0)
    if ident != b"FORM" or 8 + length != len(data):
        raise ValueError("form")
    if data[8:12] != b"RTEX":
        raise ValueError("form type %r" % data[8:12])
    cursor = 12
    result = {"chunks": []}
    while cursor < len(data):
        ident, length = struct.unpack_from("<4sI", data, cursor)
        body = data[cursor + 8:cursor + 8 + length]
        if len(body) != length:
            raise ValueError("chunk %r runs past the form" % ident)
        name = ident.decode("ascii")
        result["chunks"].append(name)
        if name == "VERS":
            (result["version"],) = struct.unpack("<I", body)
        elif name == "BODY":
            width, height, value0, value1 = struct.unpack_from("<iiII", body, 0)
            if 16 + 4 * width * height != length:
                raise ValueError("body of %d x %d in %d bytes" % (width, height, length))
            result.update({"width": width, "height": height, "values": [value0, value1],
                           "first_texel": struct.unpack_from("<I", body, 16)[0]})
        cursor += 8 + length
    return result


READERS = {"vis": read_visibility, "ecm": read_chart_map, "pos": read_positions, "rgb": read_texture}


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "manifest.json")) as handle:
        manifest = json.load(handle)
    for entry in manifest["files"]:
        with open(os.path.join(folder, entry["path"]), "rb") as handle:
            data = handle.read()
        kind = entry["kind"]
        got = read_block_file(kind, data) if kind in BLOCK_KINDS else READERS[kind](data)
        for key, want in entry["expect"].items():
            if got.get(key) != want:
                print("%s: %s is %r, expected %r" % (entry["path"], key, got.get(key), want))
                return 1
    print("checked %d GI data files" % len(manifest["files"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
