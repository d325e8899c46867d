#!/usr/bin/env python3
"""Independent reader of the lightmap settings' golden scene file (standard library only).

    check_lightmap_settings_golden.py <file>
        The file holds one object, the lightmap settings (class 157, path ID 5),
        with its type tree. The tree must be the serialized layout of the lightmap
        settings and their GI scene mapping, node by node; the object's bytes are
        then read by that layout alone (fixed record sizes, not through the tree)
        and compared with the values the fixture was given. Exits 1 on the first
        difference.

The serialized file's header, metadata and tree blob are read with the helpers of
check_serialized_golden.py, which share nothing with the engine either.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_serialized_golden as sf  # noqa: E402

ALIGN = 0x4000


def pptr(depth, type_name, name):
    return [(depth, type_name, name, 12), (depth + 1, "int", "m_FileID", 4), (depth + 1, "SInt64", "m_PathID", 8)]


def hash128(depth, name):
    return [(depth, "Hash128", name, 16)] + [(depth + 1, "UInt8", "bytes[%d]" % i, 1) for i in range(16)]


def vector(depth, name, element_type, element_size, element_fields):
    nodes = [(depth, "vector", name, -1), (depth + 1, "Array", "Array", -1), (depth + 2, "int", "size", 4)]
    if element_fields is None:
        return nodes + hash128(depth + 2, "data")
    return nodes + [(depth + 2, element_type, "data", element_size)] + element_fields(depth + 3)


def renderer_fields(d):
    return (pptr(d, "PPtr<Object>", "renderer") + [(d, "Vector4f", "dynamicLightmapSTInSystem", 16)] +
            [(d + 1, "float", axis, 4) for axis in "xyzw"] + [(d, "int", "systemId", 4)] + hash128(d, "instanceHash"))


def system_fields(d):
    return ([(d, "unsigned int", "rendererIndex", 4), (d, "unsigned int", "rendererSize", 4),
             (d, "int", "atlasIndex", 4), (d, "int", "atlasOffsetX", 4), (d, "int", "atlasOffsetY", 4)] +
            hash128(d, "inputSystemHash") + hash128(d, "radiositySystemHash"))


def atlas_fields(d):
    return [(d, "int", "atlasSize", 4)] + hash128(d, "atlasHash") + [(d, "int", "firstSystemId", 4)]


def terrain_fields(d):
    return [(d, "int", "firstSystemId", 4), (d, "int", "numChunksInX", 4), (d, "int", "numChunksInY", 4)]


def lightmap_fields(d):
    return pptr(d, "PPtr<Texture2D>", "m_Lightmap") + pptr(d, "PPtr<Texture2D>", "m_IndirectLightmap")


# (depth, type, name, byte size) of every node, in order.
LAYOUT = ([(0, "LightmapSettings", "Base", -1), (1, "EnlightenSceneMapping", "m_EnlightenSceneMapping", -1)] +
          vector(2, "m_Renderers", "EnlightenRendererInformation", 48, renderer_fields) +
          vector(2, "m_Systems", "EnlightenSystemInformation", 52, system_fields) +
          vector(2, "m_Probesets", "Hash128", 16, None) +
          vector(2, "m_SystemAtlases", "EnlightenSystemAtlasInformation", 24, atlas_fields) +
          vector(2, "m_TerrainChunks", "EnlightenTerrainChunksInformation", 12, terrain_fields) +
          pptr(1, "PPtr<LightProbes>", "m_LightProbes") +
          vector(1, "m_Lightmaps", "LightmapData", 24, lightmap_fields) +
          [(1, "int", "m_LightmapsMode", 4), (1, "GISettings", "m_GISettings", 22),
           (2, "float", "m_BounceScale", 4), (2, "float", "m_IndirectOutputScale", 4), (2, "float", "m_AlbedoBoost", 4),
           (2, "float", "m_TemporalCoherenceThreshold", 4), (2, "unsigned int", "m_EnvironmentLightingMode", 4),
           (2, "bool", "m_EnableBakedLightmaps", 1), (2, "bool", "m_EnableRealtimeLightmaps", 1),
           (1, "int", "m_RuntimeCPUUsage", 4)])


def counting(first):
    return bytes(range(first, first + 16))


# What the fixture was given; references are (file ID, path ID).
EXPECTED = {
    "renderers": [((1, 11), (0.5, 0.25, 0.125, 0.0625), 0, counting(0x10)),
                  ((1, 12), (1.0, 1.0, 0.0, 0.0), 1, counting(0x20))],
    "systems": [(0, 1, 0, 0, 0, counting(0x30), counting(0x40)), (1, 1, 0, 16, 8, counting(0x50), counting(0x60))],
    "probesets": [counting(0x70)],
    "atlases": [(64, counting(0x80), 0)],
    "terrains": [(1, 2, 3)],
    "light_probes": (1, 20),
    "lightmaps": [((1, 30), (1, 31)), ((1, 32), (0, 0))],
    "mode": 2,
    "gi": (1.5, 0.75, 2.0, 0.5, 1, False, True),
    "cpu": 50,
}


def flatten(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node))
    for c in node.children:
        flatten(c, depth + 1, out)
    return out


def check_tree(root):
    nodes = flatten(root)
    found = [(depth, n.type, n.name, n.byte_size) for depth, n in nodes]
    for index, (want, got) in enumerate(zip(LAYOUT, found)):
        if want != got:
            sf.fail("node %d: %r, the layout has %r" % (index, got, want))
    if len(found) != len(LAYOUT):
        sf.fail("%d nodes, the layout has %d" % (len(found), len(LAYOUT)))
    by_name = {n.name: n for _, n in nodes}
    if root.version != 6 or by_name["m_GISettings"].version != 2:
        sf.fail("versions %d and %d" % (root.version, by_name["m_GISettings"].version))
    if not by_name["dynamicLightmapSTInSystem"].flags & 0x200000:
        sf.fail("the scale-offset lacks meta flag 0x200000")
    arrays = [n.name for _, n in nodes if n.is_array]
    if arrays != ["Array"] * 6:
        sf.fail("array nodes %r" % arrays)
    # The stream is aligned after the mode and after the GI settings' last bool.
    if not by_name["m_LightmapsMode"].flags & ALIGN:
        sf.fail("no alignment after m_LightmapsMode")
    if not (by_name["m_GISettings"].flags & ALIGN or by_name["m_EnableRealtimeLightmaps"].flags & ALIGN):
        sf.fail("no alignment after the GI settings")


class Cursor:
    def __init__(self, data, start, end, prefix):
        self.data, self.start, self.pos, self.end, self.prefix = data, start, start, end, prefix

    def take(self, fmt):
        size = struct.calcsize(self.prefix + fmt)
        if self.pos + size > self.end:
            sf.fail("record %s past the object's end" % fmt)
        values = struct.unpack_from(self.prefix + fmt, self.data, self.pos)
        self.pos += size
        return values

    def array(self, fmt):
        (count,) = self.take("i")
        if count < 0 or count > 1000:
            sf.fail("count %d" % count)
        return [self.take(fmt) for _ in range(count)]

    def align(self):
        self.pos = self.start + ((self.pos - self.start + 3) & ~3)


def read_settings(c):
    got = {}
    got["renderers"] = [((f, p), (x, y, z, w), s, h) for f, p, x, y, z, w, s, h in c.array("iq4fi16s")]
    got["systems"] = c.array("IIiii16s16s")
    got["probesets"] = [h for (h,) in c.array("16s")]
    got["atlases"] = c.array("i16si")
    got["terrains"] = c.array("iii")
    got["light_probes"] = c.take("iq")
    got["lightmaps"] = [((a, b), (e, f)) for a, b, e, f in c.array("iqiq")]
    (got["mode"],) = c.take("i")
    c.align()
    got["gi"] = c.take("4fI??")
    c.align()
    (got["cpu"],) = c.take("i")
    return got


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    path = sys.argv[1]
    data = open(path, "rb").read()
    metadata_size, file_size, version, data_offset = struct.unpack_from(">IIII", data, 0)
    if version != 15 or file_size != len(data):
        sf.fail("header: version %d, %d bytes of %d" % (version, file_size, len(data)))
    big = data[16] == 1
    r = sf.Reader(data[20:20 + metadata_size], big)
    r.cstring()
    r.take("i")
    if r.take("B") != 1:
        sf.fail("no type trees")
    trees = {}
    for _ in range(r.take("i")):
        type_id = r.take("i")
        if type_id < 0:
            r.take("16s")
        r.take("16s")
        trees[type_id] = sf.read_tree(r)
    count = r.take("i")
    if count != 1:
        sf.fail("%d objects" % count)
    r.align()
    path_id = r.take("q")
    start, size, type_id, class_id, _ = r.take("IIiHh")
    r.take("B")
    if path_id != 5 or class_id != 157 or type_id not in trees:
        sf.fail("object %d of class %d" % (path_id, class_id))
    check_tree(trees[type_id])
    begin = data_offset + start
    cursor = Cursor(data, begin, begin + size, ">" if big else "<")
    got = read_settings(cursor)
    if cursor.pos != begin + size:
        sf.fail("%d bytes read of the object's %d" % (cursor.pos - begin, size))
    for key, want in EXPECTED.items():
        value = got[key]
        if isinstance(want, list):
            value = [tuple(v) if isinstance(v, tuple) else v for v in value]
        if value != want and tuple(value) != tuple(want):
            sf.fail("%s: %r, expected %r" % (key, value, want))
    print("lightmap settings golden: %d nodes, %d bytes of object, all fields as given" % (len(LAYOUT), size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
