#!/usr/bin/env python3
"""Independent reader of the golden archives: parses each container with the
standard library only (struct, lzma, zlib and a small LZ4 block decoder) and
compares every node and the CRC with the manifest written next to them."""
import json
import lzma
import os
import struct
import sys
import zlib


def lz4_block(src, size):
    out = bytearray()
    i = 0
    while i < len(src):
        token = src[i]
        i += 1
        run = token >> 4
        if run == 15:
            while True:
                b = src[i]
                i += 1
                run += b
                if b != 255:
                    break
        out += src[i:i + run]
        i += run
        if i >= len(src):
            break
        distance = src[i] | (src[i + 1] << 8)
        i += 2
        match = (token & 15) + 4
        if (token & 15) == 15:
            while True:
                b = src[i]
                i += 1
                match += b
                if b != 255:
                    break
        for _ in range(match):
            out.append(out[-distance])
    if len(out) != size:
        raise ValueError("lz4 block decoded to %d bytes, expected %d" % (len(out), size))
    return bytes(out)


def lzma_unit(unit, size):
    props = unit[0]
    lc, rest = props % 9, props // 9
    lp, pb = rest % 5, rest // 5
    dict_size = struct.unpack("<I", unit[1:5])[0]
    filters = [{"id": lzma.FILTER_LZMA1, "lc": lc, "lp": lp, "pb": pb, "dict_size": dict_size}]
    decoder = lzma.LZMADecompressor(format=lzma.FORMAT_RAW, filters=filters)
    out = decoder.decompress(unit[5:], max_length=size)
    if len(out) != size:
        raise ValueError("lzma unit decoded to %d bytes, expected %d" % (len(out), size))
    return out


def decode(kind, stored, size):
    if kind == 0 or len(stored) == size:
        return stored[:size]
    if kind == 1:
        return lzma_unit(stored, size)
    if kind in (2, 3):
        return lz4_block(stored, size)
    raise ValueError("unknown compression type %d" % kind)


def cstring(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode(), end + 1


def read_fs(data):
    at = 0
    signature, at = cstring(data, at)
    assert signature == "OrvexFS", signature
    version = struct.unpack_from(">I", data, at)[0]
    at += 4
    _, at = cstring(data, at)
    _, at = cstring(data, at)
    total, csize, usize, flags = struct.unpack_from(">qIII", data, at)
    header_size = at + 20
    assert version <= 6 and total == len(data), (version, total, len(data))
    section_at = total - csize if flags & 0x80 else header_size
    data_at = header_size if flags & 0x80 else header_size + csize
    section = decode(flags & 0x3F, data[section_at:section_at + csize], usize)
    count = struct.unpack_from(">I", section, 16)[0]
    blocks = [struct.unpack_from(">IIH", section, 20 + 10 * i) for i in range(count)]
    at = 20 + 10 * count
    nodes = []
    if flags & 0x40:
        node_count = struct.unpack_from(">I", section, at)[0]
        at += 4
        for _ in range(node_count):
            offset, size, node_flags = struct.unpack_from(">qqI", section, at)
            path, at = cstring(section, at + 20)
            nodes.append((path, offset, size))
    content = bytearray()
    stored_at = data_at
    for usize_b, csize_b, block_flags in blocks:
        content += decode(block_flags & 0x3F, data[stored_at:stored_at + csize_b], usize_b)
        stored_at += csize_b
    return bytes(content), nodes


def read_web(data):
    at = 0
    signature, at = cstring(data, at)
    assert signature in ("OrvexWeb", "OrvexRaw"), signature
    version = struct.unpack_from(">I", data, at)[0]
    at += 4
    _, at = cstring(data, at)
    _, at = cstring(data, at)
    if version >= 4:
        at += 20
    _, header_size, _, level_count = struct.unpack_from(">IIII", data, at)
    at += 16
    compressed_end, uncompressed_end = struct.unpack_from(">II", data, at + 8 * (level_count - 1))
    stored = data[header_size:header_size + compressed_end]
    if signature == "OrvexWeb":
        assert struct.unpack_from("<Q", stored, 5)[0] == uncompressed_end
        content = lzma_unit(stored[:5] + stored[13:], uncompressed_end)
    else:
        content = stored[:uncompressed_end]
    count = struct.unpack_from(">I", content, 0)[0]
    at = 4
    nodes = []
    for _ in range(count):
        path, at = cstring(content, at)
        offset, size = struct.unpack_from(">II", content, at)
        at += 8
        nodes.append((path, offset, size))
    return content, nodes


def main(folder):
    with open(os.path.join(folder, "manifest.json")) as handle:
        manifest = json.load(handle)
    failures = 0
    for archive in manifest["archives"]:
        with open(os.path.join(folder, archive["file"]), "rb") as handle:
            data = handle.read()
        content, nodes = (read_fs if data.startswith(b"OrvexFS\0") else read_web)(data)
        found = {path: content[offset:offset + size] for path, offset, size in nodes}
        expected = {path: bytes.fromhex(text) for path, text in archive["nodes"].items()}
        if found != expected:
            print("%s: nodes differ (%s vs %s)" % (archive["file"], sorted(found), sorted(expected)))
            failures += 1
        if "crc" in archive and zlib.crc32(content) != archive["crc"]:
            print("%s: CRC %08x, expected %08x" % (archive["file"], zlib.crc32(content), archive["crc"]))
            failures += 1
    print("checked %d archives, %d failures" % (len(manifest["archives"]), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
