#!/usr/bin/env python3
"""Independent reader and hostile writer of "FSB5" sample banks, standard
library only.

  check_fsb5_golden.py check <folder>   reads every bank named in the folder's
      manifest.json and compares its header fields, samples, names, loops and
      PCM data with the manifest.
  check_fsb5_golden.py hostile <folder> writes banks whose sizes, offsets or
      chunks lie, with hostile.json naming the result the reader must give.
"""
import json
import os
import struct
import sys

RATES = [4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000]
CHANNELS = [1, 2, 6, 8]


def read_bank(data):
    if data[:4] != b"FSB5":
        raise ValueError("magic")
    version, count, headers_size, names_size, data_size, codec, _, flags = struct.unpack_from("<8I", data, 4)
    if version == 0:
        header_size = len(data) - headers_size - names_size - data_size
        hash_at = 48 if header_size == 64 else 44
    else:
        header_size = 60
        hash_at = 44
    bank = {"version": version, "codec": codec, "flags": flags, "hash": data[hash_at:hash_at + 16].hex(),
            "samples": []}
    cursor = header_size
    end = header_size + headers_size
    for _ in range(count):
        (word,) = struct.unpack_from("<Q", data, cursor)
        cursor += 8
        sample = {"frequency": RATES[(word >> 1) & 15], "channels": CHANNELS[(word >> 5) & 3],
                  "offset": ((word >> 7) & 0x7FFFFFF) * 32, "frames": word >> 34}
        more = word & 1
        while more:
            (chunk,) = struct.unpack_from("<I", data, cursor)
            more = chunk & 1
            size = (chunk >> 1) & 0xFFFFFF
            kind = chunk >> 25
            body = data[cursor + 4:cursor + 4 + size]
            if kind == 1:
                sample["channels"] = body[0]
            elif kind == 2:
                sample["frequency"] = struct.unpack("<I", body)[0]
            elif kind == 3:
                sample["loop"] = list(struct.unpack("<II", body))
            cursor += 4 + size
        bank["samples"].append(sample)
    if cursor > end:
        raise ValueError("sample headers overrun their block")
    names_at = end
    data_at = end + names_size
    for i, sample in enumerate(bank["samples"]):
        if names_size:
            (offset,) = struct.unpack_from("<I", data, names_at + 4 * i)
            raw = data[names_at + offset:names_at + names_size]
            sample["name"] = raw[:raw.index(b"\0")].decode()
        stop = bank["samples"][i + 1]["offset"] if i + 1 < count else data_size
        sample["bytes"] = data[data_at + sample["offset"]:data_at + stop]
    return bank


def check(folder):
    with open(os.path.join(folder, "manifest.json")) as f:
        manifest = json.load(f)
    failures = 0
    for entry in manifest:
        with open(os.path.join(folder, entry["file"]), "rb") as f:
            bank = read_bank(f.read())
        for key in ("version", "codec", "hash"):
            if bank[key] != entry[key]:
                print(f"{entry['file']}: {key} {bank[key]!r} != {entry[key]!r}")
                failures += 1
        for got, want in zip(bank["samples"], entry["samples"]):
            for key in ("name", "frequency", "channels", "frames", "loop"):
                if key in want and got.get(key) != want[key]:
                    print(f"{entry['file']}: sample {key} {got.get(key)!r} != {want[key]!r}")
                    failures += 1
            if "pcm16" in want:
                values = list(struct.unpack_from("<%dh" % len(want["pcm16"]), got["bytes"]))
                if values != want["pcm16"]:
                    print(f"{entry['file']}: PCM differs")
                    failures += 1
        if len(bank["samples"]) != len(entry["samples"]):
            print(f"{entry['file']}: {len(bank['samples'])} samples")
            failures += 1
    return failures


def header(count, headers, names, data, codec=2, version=1):
    out = b"FSB5" + struct.pack("<8I", version, count, len(headers), len(names), len(data), codec, 1, 0)
    out += b"\0" * 8 + b"\0" * 16
    return out + headers + names + data


def word(rate=8, channels=0, offset=0, frames=16, chunks=False):
    return struct.pack("<Q", int(chunks) | rate << 1 | channels << 5 | offset << 7 | frames << 34)


def hostile(folder):
    pcm = b"\1\0" * 16
    names = struct.pack("<I", 4) + b"a\0\0\0"
    cases = {
        # The data block is said to be larger than the bank.
        "data_size.fsb": (header(1, word(), b"", pcm)[:-8], 25),
        # The sample-header block is said to be huge.
        "header_block.fsb": (b"FSB5" + struct.pack("<8I", 1, 1, 0x7FFFFFF0, 0, 32, 2, 1, 0) + b"\0" * 24 +
                             word() + pcm, 25),
        # A sample's data starts beyond the data block.
        "sample_offset.fsb": (header(1, word(offset=1000), b"", pcm), 25),
        # A chunk runs past the sample-header block.
        "chunk_size.fsb": (header(1, word(chunks=True) + struct.pack("<I", 3 << 25 | 500 << 1), b"", pcm), 25),
        # More samples than headers.
        "sample_count.fsb": (b"FSB5" + struct.pack("<8I", 1, 9, 8, 0, 32, 2, 1, 0) + b"\0" * 24 + word() + pcm,
                             25),
        # A name offset outside the table gives an empty name.
        "name_offset.fsb": (header(1, word(), struct.pack("<I", 4000) + b"a\0\0\0", pcm), 0),
        # A name without its terminator ends at the table's end.
        "name_unterminated.fsb": (header(1, word(), struct.pack("<I", 4) + b"abcd", pcm), 0),
        "good.fsb": (header(1, word(), names, pcm), 0),
    }
    # A length of 0x3FFFFFFF frames in eight channels over 32 data bytes, for
    # each codec: the PCM data cannot hold it; MPEG in more than two channels
    # is refused outside stream mode, in two it yields what its data decodes
    # to (nothing); Vorbis names a setup no bank registered.
    forged = word(channels=3, frames=0x3FFFFFFF)
    for codec in (1, 2, 5, 7):
        cases[f"forged_length_{codec}.fsb"] = (header(1, forged, b"", pcm, codec=codec), 25)
    cases["forged_length_11.fsb"] = (header(1, forged, b"", pcm, codec=11), 77)
    cases["forged_length_11_stereo.fsb"] = (header(1, word(channels=1, frames=0x3FFFFFFF), b"", pcm, codec=11), 0)
    vorbis = struct.pack("<II", 11 << 25 | 4 << 1, 0x5EED5EED)
    cases["forged_length_15.fsb"] = (header(1, word(channels=3, frames=0x3FFFFFFF, chunks=True) + vorbis, b"", pcm,
                                            codec=15), 25)
    manifest = {}
    for name, (data, result) in cases.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        manifest[name] = result
    with open(os.path.join(folder, "hostile.json"), "w") as f:
        json.dump(manifest, f)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "hostile"):
        print(__doc__)
        sys.exit(2)
    sys.exit(1 if (check if sys.argv[1] == "check" else hostile)(sys.argv[2]) else 0)
