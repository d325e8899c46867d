#!/usr/bin/env python3
"""Independent decoder of the golden serialized files (standard library only).

Reads the files that WriteSerializedGoldenFiles writes and checks header,
metadata, type trees and object bytes against what the writer was asked to
produce, without sharing any code with the engine's reader or the writer.
"""
import os
import struct
import sys

COMMON = ("AABB AnimationClip AnimationCurve AnimationState Array Base BitField bitset bool char ColorRGBA "
          "Component data deque double dynamic_array FastPropertyName first float Font GameObject").split()
COMMON += ["Generic Mono"] + ("GradientNEW GUID GUIStyle int list").split() + ["long long"] + (
    "map Matrix4x4f MdFour MonoBehaviour MonoScript m_ByteSize m_Curve m_EditorClassIdentifier m_EditorHideFlags "
    "m_Enabled m_ExtensionPtr m_GameObject m_Index m_IsArray m_IsStatic m_MetaFlag m_Name m_ObjectHideFlags "
    "m_PrefabInternal m_PrefabParentObject m_Script m_StaticEditorFlags m_Type m_Version Object pair "
    "PPtr<Component> PPtr<GameObject> PPtr<Material> PPtr<MonoBehaviour> PPtr<MonoScript> PPtr<Object> "
    "PPtr<Prefab> PPtr<Sprite> PPtr<TextAsset> PPtr<Texture> PPtr<Texture2D> PPtr<Transform> Prefab Quaternionf "
    "Rectf RectInt RectOffset second set short size SInt16 SInt32 SInt64 SInt8 staticvector string TextAsset "
    "TextMesh Texture Texture2D Transform TypelessData UInt16 UInt32 UInt64 UInt8").split() + [
    "unsigned int", "unsigned long long", "unsigned short", "vector", "Vector2f", "Vector3f", "Vector4f",
    "m_ScriptingClassIdentifier"]
COMMON_BUFFER = b"".join(s.encode() + b"\0" for s in COMMON) + b"\0"

FIELDS = [("Base", "Golden"), ("m_Value", "int"), ("m_Name", "string"), ("Array", "Array"), ("size", "int"),
          ("data", "char"), ("m_Scale", "float")]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


class Reader:
    def __init__(self, data, big):
        self.data, self.pos = data, 0
        self.prefix = ">" if big else "<"

    def take(self, fmt):
        fmt = self.prefix + fmt
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            fail("metadata value past its end")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def cstring(self):
        stop = self.data.index(b"\0", self.pos)
        text = self.data[self.pos:stop].decode()
        self.pos = stop + 1
        return text

    def align(self):
        self.pos = (self.pos + 3) & ~3


def name_at(offset, own):
    buffer = COMMON_BUFFER if offset & 0x80000000 else own
    offset &= 0x7FFFFFFF
    return buffer[offset:buffer.index(b"\0", offset)].decode()


def read_blob(r):
    count, size = r.take("I"), r.take("I")
    nodes = []
    for _ in range(count):
        version, depth, is_array, type_offset, name_offset, byte_size, index, flags = r.take("HBBiiiiI")
        nodes.append([depth, type_offset, name_offset, byte_size, flags])
    own = r.data[r.pos:r.pos + size]
    r.pos += size
    return [(depth, name_at(n, own), name_at(t, own), byte_size, flags) for depth, t, n, byte_size, flags in nodes]


def read_legacy(r, depth, out):
    type_name, name = r.cstring(), r.cstring()
    byte_size, index, is_array, version, flags, children = r.take("iiiiIi")
    out.append((depth, name, type_name, byte_size, flags))
    for _ in range(children):
        read_legacy(r, depth + 1, out)
    return out


def check_tree(nodes):
    if [(n[1], n[2]) for n in nodes] != FIELDS:
        fail("unexpected tree %r" % (nodes,))
    if [n[0] for n in nodes] != [0, 1, 1, 2, 3, 3, 1]:
        fail("unexpected depths")
    if nodes[3][4] & 0x4000 == 0 or nodes[2][4] & 0x8000 == 0:
        fail("the string's characters must align")


def check_file(path, version, big, trees):
    data = open(path, "rb").read()
    metadata_size, file_size, file_version, data_offset = struct.unpack_from(">IIII", data, 0)
    if file_version != version or file_size != len(data):
        fail("header of %s" % path)
    if version >= 9:
        if data[16] != (1 if big else 0):
            fail("byte order byte")
        metadata = data[20:20 + metadata_size]
        limit = file_size
    else:
        end = file_size - metadata_size
        if data[end] != (1 if big else 0):
            fail("byte order byte at the end")
        metadata = data[end + 1:end + metadata_size]
        data_offset, limit = 0, end
    r = Reader(metadata, big)
    if version >= 7 and r.cstring() != "5.3.0p0":
        fail("engine version")
    if version >= 8 and r.take("i") != 9:
        fail("target platform")
    if version >= 13:
        has_trees = r.take("B")
        count = r.take("i")
        for _ in range(count):
            type_id = r.take("i")
            r.take("16s")
            if has_trees:
                check_tree(read_blob(r))
    else:
        count = r.take("i")
        has_trees = count > 0
        for _ in range(count):
            type_id = r.take("i")
            check_tree(read_blob(r) if version in (10, 12) else read_legacy(r, 0, []))
    if bool(has_trees) != trees:
        fail("type-tree flag")
    if 7 <= version <= 13:
        r.take("i")
    objects = []
    for _ in range(r.take("i")):
        if version >= 14:
            r.align()
            path_id = r.take("q")
        else:
            path_id = r.take("i")
        start, size, type_id, class_id, script_index = r.take("IIiHh")
        if version >= 15:
            r.take("B")
        if start + data_offset + size > limit or type_id != 1000 or class_id != 1000:
            fail("object record of %d" % path_id)
        objects.append((path_id, start + data_offset, size))
    if version >= 11:
        if r.take("i") != 0:
            fail("script types")
    if r.take("i") != 1:
        fail("external count")
    if version >= 6:
        r.cstring()
    if version >= 5:
        guid, kind = r.take("IIII"), r.take("i")
        if guid != (0, 0, 14, 0):
            fail("external GUID")
    if r.cstring() != "sharedassets0.assets":
        fail("external path")
    if [o[0] for o in objects] != [1, 2, 5]:
        fail("path IDs")
    prefix = ">" if big else "<"
    for path_id, start, size in objects:
        value, length = struct.unpack_from(prefix + "ii", data, start)
        name = data[start + 8:start + 8 + length].decode()
        scale_at = start + 8 + ((length + 3) & ~3)
        scale = struct.unpack_from(prefix + "f", data, scale_at)[0]
        if scale_at + 4 - start != size:
            fail("object %d size %d" % (path_id, size))
        if value != path_id * 10 or name != ("even" if path_id % 2 == 0 else "odd!!") or scale != 1.5 * path_id:
            fail("object %d holds %r" % (path_id, (value, name, scale)))


def main():
    folder = sys.argv[1]
    check_file(os.path.join(folder, "golden_v15_le.serialized"), 15, False, True)
    check_file(os.path.join(folder, "golden_v9_be.serialized"), 9, True, False)
    check_file(os.path.join(folder, "golden_v8_le.serialized"), 8, False, True)
    if len(COMMON_BUFFER) != 1043:
        fail("common buffer length")
    print("golden serialized files check out")


if __name__ == "__main__":
    main()
