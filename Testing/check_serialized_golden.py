#!/usr/bin/env python3
"""Independent decoder of serialized files (standard library only).

    check_serialized_golden.py <golden folder>
        Reads the files that WriteSerializedGoldenFiles writes and checks
        header, metadata, type trees and object bytes against what the writer
        was asked to produce.
    check_serialized_golden.py --sample-data <Data folder>
        Decodes the sample Data folder's scenes ("level0", the sky view, and
        "level1", the sample scene) and "globalgamemanagers" through their own
        type trees and checks the sample scene's game objects, transforms and
        hierarchy, the sky scene's script components and their stored fields,
        and the managers' places and key values.

Nothing here is shared with the engine's reader or the writer.
"""
import os
import re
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


# ---- files described by their own type trees (versions 14 and 15) ---------

PRIMITIVES = {"bool": "?", "char": "c", "SInt8": "b", "UInt8": "B", "SInt16": "h", "short": "h", "UInt16": "H",
              "unsigned short": "H", "int": "i", "SInt32": "i", "unsigned int": "I", "UInt32": "I",
              "long long": "q", "SInt64": "q", "unsigned long long": "Q", "UInt64": "Q", "float": "f",
              "double": "d"}


class Node:
    def __init__(self, name, type_name, byte_size, is_array, flags, version=1):
        self.name, self.type, self.byte_size, self.is_array, self.flags = name, type_name, byte_size, is_array, flags
        self.version = version
        self.children = []


def read_tree(r):
    count, size = r.take("I"), r.take("I")
    records = [r.take("HBBiiiiI") for _ in range(count)]
    own = r.data[r.pos:r.pos + size]
    r.pos += size
    stack, root = [], None
    for version, depth, is_array, type_offset, name_offset, byte_size, index, flags in records:
        node = Node(name_at(name_offset, own), name_at(type_offset, own), byte_size, is_array, flags, version)
        del stack[depth:]
        if depth == 0:
            root = node
        else:
            stack[-1].children.append(node)
        stack.append(node)
    return root


class ValueReader:
    def __init__(self, data, start, end, prefix):
        self.data, self.start, self.pos, self.end, self.prefix = data, start, start, end, prefix

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > self.end:
            fail("value past the end of its object")
        value = struct.unpack_from(self.prefix + fmt, self.data, self.pos)[0]
        self.pos += size
        return value

    def align(self):
        self.pos = self.start + ((self.pos - self.start + 3) & ~3)


def decode(node, v):
    if node.is_array:
        count = decode(node.children[0], v)
        element = node.children[1]
        if element.type in ("char", "UInt8") and not element.children:
            if v.pos + count > v.end:
                fail("array past the end of its object")
            value = v.data[v.pos:v.pos + count]
            v.pos += count
        else:
            value = [decode(element, v) for _ in range(count)]
    elif not node.children and node.type not in PRIMITIVES:
        if node.byte_size > 0:
            fail("unknown leaf type %s of %s" % (node.type, node.name))
        value = {}
    elif not node.children:
        value = v.take(PRIMITIVES[node.type])
    elif node.type == "string":
        value = decode(node.children[0], v).decode()
    else:
        value = {}
        for child in node.children:
            value[child.name] = decode(child, v)
        if len(node.children) == 1 and node.children[0].is_array:
            value = value[node.children[0].name]
    if node.flags & 0x4000:
        v.align()
    return value


def read_described_file(path, trees_out=None):
    """{path ID: (class ID, decoded fields)} of a version 14 or 15 file with type trees; with trees_out, also
    {path ID: type tree} there."""
    data = open(path, "rb").read()
    metadata_size, file_size, version, data_offset = struct.unpack_from(">IIII", data, 0)
    if version not in (14, 15) or file_size != len(data):
        fail("header of %s" % path)
    big = data[16] == 1
    r = Reader(data[20:20 + metadata_size], big)
    if r.cstring() != "5.3.0p0":
        fail("engine version of %s" % path)
    r.take("i")
    if r.take("B") != 1:
        fail("%s has no type trees" % path)
    trees = {}
    for _ in range(r.take("i")):
        type_id = r.take("i")
        if type_id < 0:
            r.take("16s")
        r.take("16s")
        trees[type_id] = read_tree(r)
    objects = {}
    for _ in range(r.take("i")):
        r.align()
        path_id = r.take("q")
        start, size, type_id, class_id, script_index = r.take("IIiHh")
        if version >= 15:
            r.take("B")
        begin = data_offset + start
        if begin + size > file_size or type_id not in trees:
            fail("object record %d of %s" % (path_id, path))
        v = ValueReader(data, begin, begin + size, ">" if big else "<")
        fields = decode(trees[type_id], v)
        if v.pos != begin + size:
            fail("object %d of %s: %d bytes decoded of %d" % (path_id, path, v.pos - begin, size))
        objects[path_id] = (class_id, fields)
        if trees_out is not None:
            trees_out[path_id] = trees[type_id]
    return objects


def vector(fields):
    return (fields["x"], fields["y"], fields["z"])


# What the sample Data folder's tool was asked to write: name, parent, local
# position, local scale.
# (0.9, 1.3 and 1.65 are stored as the nearest 32-bit floats.)
SAMPLE_SCENE = [("SampleRoot", None, (2.0, 1.0, -3.0), (1.0, 1.0, 1.0)),
                ("SampleChildA", "SampleRoot", (-1.5, 0.5, 4.0), (1.0, 1.0, 1.0)),
                ("SampleChildB", "SampleRoot", (0.0, 2.25, -0.75), (2.0, 2.0, 2.0)),
                ("Main Camera", None, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                ("SampleSlider", None, (-0.5, 0.0, 4.0), (1.0, 1.0, 1.0)),
                ("OpaqueQuad", "SampleSlider", (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                ("TransparentQuad", None, (1.0, 0.25, 3.5), (1.0, 1.0, 1.0)),
                ("SampleLabel", None, (-0.5, 1.5, 3.0), (1.0, 1.0, 1.0)),
                ("SampleSpriteTinted", None, (-0.8999999761581421, 1.2999999523162842, 3.0), (1.0, 1.0, 1.0)),
                ("SampleSpriteChecker", None, (0.8999999761581421, 1.2999999523162842, 3.0), (1.0, 1.0, 1.0)),
                ("SampleBitmapFont", None, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                ("SampleKitLabel", None, (-1.649999976158142, 0.75, 3.0), (1.0, 1.0, 1.0)),
                ("SampleKitText3D", None, (0.0, -1.4500000476837158, 3.0), (1.0, 1.0, 1.0)),
                ("SampleTone", None, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                ("LitQuad", None, (-1.7999999523162842, -1.3700000047683716, 4.0), (1.0, 1.0, 1.0)),
                ("Sun", None, (0.0, 0.0, 0.0), (1.0, 1.0, 1.0)),
                ("HaloLight", None, (1.7300000190734863, -1.440000057220459, 4.0), (1.0, 1.0, 1.0))]


def local_reference(pptr, objects, what):
    if pptr["m_FileID"] != 0 or pptr["m_PathID"] not in objects:
        fail("%s refers to %r outside the file" % (what, pptr))
    return pptr["m_PathID"]


def child(node, name):
    for c in node.children:
        if c.name == name:
            return c
    fail("%s has no field %s" % (node.name, name))


# The scene's lightmap settings: fields in order, the stream size of one
# element of each of the GI scene mapping's arrays, and the empty values.
LIGHTMAP_SETTINGS_FIELDS = ["m_EnlightenSceneMapping", "m_LightProbes", "m_Lightmaps", "m_LightmapsMode",
                            "m_GISettings", "m_RuntimeCPUUsage"]
MAPPING_ELEMENTS = [("m_Renderers", "EnlightenRendererInformation", 48), ("m_Systems", "EnlightenSystemInformation", 52),
                    ("m_Probesets", "Hash128", 16), ("m_SystemAtlases", "EnlightenSystemAtlasInformation", 24),
                    ("m_TerrainChunks", "EnlightenTerrainChunksInformation", 12)]


def check_sample_lightmap_settings(objects, trees):
    settings = [path_id for path_id, (class_id, _) in objects.items() if class_id == 157]
    if len(settings) != 1:
        fail("the scene holds %d lightmap settings" % len(settings))
    tree, fields = trees[settings[0]], objects[settings[0]][1]
    if tree.type != "LightmapSettings" or tree.version != 6:
        fail("lightmap settings of type %s version %d" % (tree.type, tree.version))
    if [c.name for c in tree.children] != LIGHTMAP_SETTINGS_FIELDS:
        fail("lightmap settings fields %r" % [c.name for c in tree.children])
    mapping = child(tree, "m_EnlightenSceneMapping")
    if [c.name for c in mapping.children] != [name for name, _, _ in MAPPING_ELEMENTS]:
        fail("GI scene mapping fields %r" % [c.name for c in mapping.children])
    for name, type_name, size in MAPPING_ELEMENTS:
        element = child(child(child(mapping, name), "Array"), "data")
        if element.type != type_name or element.byte_size != size:
            fail("%s elements: %s of %d bytes" % (name, element.type, element.byte_size))
        if fields["m_EnlightenSceneMapping"][name] != []:
            fail("the sample's %s is not empty" % name)
    lightmap = child(child(child(tree, "m_Lightmaps"), "Array"), "data")
    if lightmap.type != "LightmapData" or lightmap.byte_size != 24:
        fail("lightmap entries: %s of %d bytes" % (lightmap.type, lightmap.byte_size))
    gi = child(tree, "m_GISettings")
    if gi.version != 2 or gi.byte_size != 22:
        fail("GI settings version %d of %d bytes" % (gi.version, gi.byte_size))
    expected_gi = {"m_BounceScale": 1.0, "m_IndirectOutputScale": 1.0, "m_AlbedoBoost": 1.0,
                   "m_TemporalCoherenceThreshold": 1.0, "m_EnvironmentLightingMode": 0,
                   "m_EnableBakedLightmaps": True, "m_EnableRealtimeLightmaps": True}
    if fields["m_GISettings"] != expected_gi:
        fail("GI settings %r" % fields["m_GISettings"])
    if (fields["m_LightProbes"] != {"m_FileID": 0, "m_PathID": 0} or fields["m_Lightmaps"] != [] or
            fields["m_LightmapsMode"] != 1 or fields["m_RuntimeCPUUsage"] != 25):
        fail("lightmap settings %r" % fields)


# The label: a text mesh (class 102) without a font, its fields in order,
# beside a mesh renderer (class 23) with one empty material slot.
TEXT_MESH_FIELDS = ["m_GameObject", "m_Text", "m_OffsetZ", "m_CharacterSize", "m_LineSpacing", "m_Anchor",
                    "m_Alignment", "m_TabSize", "m_FontSize", "m_FontStyle", "m_RichText", "m_Font", "m_Color"]


def check_sample_label(objects, trees):
    meshes = [path_id for path_id, (class_id, _) in objects.items() if class_id == 102]
    if len(meshes) != 1:
        fail("the scene holds %d text meshes" % len(meshes))
    tree, fields = trees[meshes[0]], objects[meshes[0]][1]
    if tree.type != "TextMesh" or [c.name for c in tree.children] != TEXT_MESH_FIELDS:
        fail("text mesh of type %s with fields %r" % (tree.type, [c.name for c in tree.children]))
    if (fields["m_Text"] != "Orvex sky" or fields["m_CharacterSize"] != float32(0.1) or fields["m_Anchor"] != 0 or
            fields["m_RichText"] is not True or fields["m_Font"] != {"m_FileID": 0, "m_PathID": 0} or
            fields["m_FontSize"] != 0):
        fail("text mesh %r" % fields)
    owner = local_reference(fields["m_GameObject"], objects, "the text mesh")
    components = [local_reference(pair["second"], objects, "the label") for pair in objects[owner][1]["m_Component"]]
    renderers = [c for c in components if objects[c][0] == 23]
    if len(renderers) != 1:
        fail("the label has %d mesh renderers" % len(renderers))
    materials = objects[renderers[0]][1]["m_Materials"]
    if materials != [{"m_FileID": 0, "m_PathID": 0}]:
        fail("the label's renderer holds the materials %r" % materials)


# The sprites' atlas: 8 x 4 RGBA32 texels, rows bottom first, a white cell
# and a checker of two colours in blocks of two texels.
def sample_atlas_texels():
    white, checker = (255, 255, 255, 255), ((255, 204, 0, 255), (0, 153, 51, 255))
    texels = bytearray()
    for y in range(4):
        for x in range(8):
            texels += bytes(white if x < 4 else checker[((x % 4) // 2 + y // 2) % 2])
    return bytes(texels)


def check_sample_sprites(objects):
    atlases = [path_id for path_id, (class_id, fields) in objects.items()
               if class_id == 28 and fields["m_Name"] == "SampleAtlas"]
    if len(atlases) != 1:
        fail("the scene holds %d sprite atlases" % len(atlases))
    atlas = objects[atlases[0]][1]
    if (atlas["m_Width"], atlas["m_Height"], atlas["m_TextureFormat"], atlas["m_MipCount"]) != (8, 4, 4, 1):
        fail("sprite atlas %r" % {k: v for k, v in atlas.items() if k != "image data"})
    if atlas["m_TextureSettings"]["m_FilterMode"] != 0 or bytes(atlas["image data"]) != sample_atlas_texels():
        fail("the sprite atlas's filter or texels differ")
    material = objects.get(1002)
    if material is None or material[0] != 21 or material[1]["m_Name"] != "SampleSpriteMaterial":
        fail("no sprite material at 1002")
    fields = material[1]
    textures = {entry["first"]["name"]: entry["second"]["m_Texture"] for entry in fields["m_SavedProperties"]["m_TexEnvs"]}
    if (textures != {"_MainTex": {"m_FileID": 0, "m_PathID": atlases[0]}} or
            fields["m_Shader"] != {"m_FileID": 0, "m_PathID": 1001}):
        fail("sprite material %r" % fields)
    for name in ("SampleSpriteTinted", "SampleSpriteChecker"):
        owner = [path_id for path_id, (class_id, f) in objects.items() if class_id == 1 and f["m_Name"] == name]
        components = [local_reference(pair["second"], objects, name) for pair in objects[owner[0]][1]["m_Component"]]
        if sorted(objects[c][0] for c in components) != [4, 23, 33]:
            fail("%s has the components %r" % (name, [objects[c][0] for c in components]))
        renderer = [c for c in components if objects[c][0] == 23][0]
        if objects[renderer][1]["m_Materials"] != [{"m_FileID": 0, "m_PathID": 1002}]:
            fail("%s draws with %r" % (name, objects[renderer][1]["m_Materials"]))


# The slide: an animator (class 95) on the opaque quad's parent playing a
# controller (class 91) of the one clip (class 74).
def check_sample_slide(objects):
    animators = [fields for class_id, fields in objects.values() if class_id == 95]
    if len(animators) != 1:
        fail("the scene holds %d animators" % len(animators))
    animator = animators[0]
    owner = objects[local_reference(animator["m_GameObject"], objects, "the animator")][1]
    if owner["m_Name"] != "SampleSlider":
        fail("the animator is on %s" % owner["m_Name"])
    controller_id = local_reference(animator["m_Controller"], objects, "the animator")
    class_id, controller = objects[controller_id]
    if class_id != 91 or controller["m_Name"] != "SampleSlideController":
        fail("the animator plays %r" % controller.get("m_Name"))
    clips = [local_reference(clip, objects, "the controller") for clip in controller["m_AnimationClips"]]
    if [objects[c][0] for c in clips] != [74] or objects[clips[0]][1]["m_Name"] != "SampleSlide":
        fail("the controller's clips %r" % controller["m_AnimationClips"])
    if sorted(controller["m_TOS"][i]["second"] for i in range(len(controller["m_TOS"]))) != ["Idle", "Slide"]:
        fail("the controller's names %r" % controller["m_TOS"])


# The sprite kit's label: a text mesh whose stored font is the scene's bitmap
# font data, a table of codes 0 to 255 in which the degree sign has a quad.
def check_sample_kit_label(objects):
    behaviours = {path_id: fields for path_id, (class_id, fields) in objects.items() if class_id == 114}
    fonts = [path_id for path_id, fields in behaviours.items() if "glyphTable" in fields]
    labels = [fields for fields in behaviours.values() if "legacyFont" in fields]
    if len(fonts) != 1 or len(labels) != 1:
        fail("%d bitmap fonts and %d kit labels in the sample scene" % (len(fonts), len(labels)))
    table = behaviours[fonts[0]]["glyphTable"]
    degree = table[176] if len(table) == 256 else None
    if degree is None or degree["advance"] <= 0 or degree["corner1"]["y"] <= degree["corner0"]["y"]:
        fail("the bitmap font's glyph table (%d entries)" % len(table))
    label = labels[0]
    if local_reference(label["legacyFont"], objects, "the kit label") != fonts[0] or label["legacyText"] != "Seconds: 0":
        fail("the kit label's font and text %r" % ((label["legacyFont"], label["legacyText"]),))


# The tone: the camera's audio listener (class 81) and one audio source
# (class 82) that loops its clip (class 83) from waking; the clip names the
# whole sample bank beside the scene.
def check_sample_sound(objects, folder):
    listeners = [fields for class_id, fields in objects.values() if class_id == 81]
    sources = [fields for class_id, fields in objects.values() if class_id == 82]
    if len(listeners) != 1 or len(sources) != 1:
        fail("%d audio listeners and %d audio sources in the sample scene" % (len(listeners), len(sources)))
    source = sources[0]
    if source["m_PlayOnAwake"] is not True or source["Loop"] is not True:
        fail("the tone's source %r" % source)
    clip = objects[local_reference(source["m_audioClip"], objects, "the tone's source")]
    resource = clip[1]["m_Resource"]
    bank = os.path.join(folder, resource["m_Source"])
    with open(bank, "rb") as bank_file:
        data = bank_file.read()
    if clip[0] != 83 or resource["m_Offset"] != 0 or resource["m_Size"] != len(data) or data[:4] != b"FSB5":
        fail("the tone's clip %r" % (clip,))


# The lights: a directional sun (class 108, type 1) and a point light
# (type 2) with a halo, each on the game object of its name; the render
# settings (class 104) give a flat ambient (mode 3).
def check_sample_lights(objects):
    lights = {}
    for class_id, fields in objects.values():
        if class_id == 108:
            owner = objects[local_reference(fields["m_GameObject"], objects, "a light")][1]["m_Name"]
            lights[owner] = (fields["m_Type"], fields["m_DrawHalo"], float32(fields["m_Range"]))
    if lights != {"Sun": (1, False, float32(10.0)), "HaloLight": (2, True, float32(0.8))}:
        fail("the scene's lights %r" % lights)
    settings = [fields for class_id, fields in objects.values() if class_id == 104]
    if len(settings) != 1 or settings[0]["m_AmbientMode"] != 3:
        fail("the scene's render settings %r" % settings)


def check_sample_scene(path):
    trees = {}
    objects = read_described_file(path, trees)
    check_sample_lights(objects)
    check_sample_sound(objects, os.path.dirname(path))
    check_sample_lightmap_settings(objects, trees)
    check_sample_label(objects, trees)
    check_sample_kit_label(objects)
    check_sample_sprites(objects)
    check_sample_slide(objects)
    game_objects = {fields["m_Name"]: (path_id, fields) for path_id, (class_id, fields) in objects.items()
                    if class_id == 1}
    if sorted(game_objects) != sorted(entry[0] for entry in SAMPLE_SCENE):
        fail("game objects of the scene: %r" % sorted(game_objects))
    transform_of = {}
    for name, (path_id, fields) in game_objects.items():
        components = [(pair["first"], local_reference(pair["second"], objects, name)) for pair in fields["m_Component"]]
        if any(objects[c][0] != class_id for class_id, c in components):
            fail("%s lists its components under other class IDs" % name)
        transforms = [c for class_id, c in components if class_id == 4]
        if len(transforms) != 1:
            fail("%s has %d transforms" % (name, len(transforms)))
        transform_of[name] = transforms[0]
        if local_reference(objects[transforms[0]][1]["m_GameObject"], objects, name) != path_id:
            fail("the transform of %s belongs to another game object" % name)
    for name, parent, position, scale in SAMPLE_SCENE:
        transform = objects[transform_of[name]][1]
        if vector(transform["m_LocalPosition"]) != position or vector(transform["m_LocalScale"]) != scale:
            fail("%s is at %r scaled %r" % (name, transform["m_LocalPosition"], transform["m_LocalScale"]))
        father = transform["m_Father"]
        if parent is None:
            if father["m_FileID"] != 0 or father["m_PathID"] != 0:
                fail("%s has a parent" % name)
        elif local_reference(father, objects, name) != transform_of[parent]:
            fail("%s is not a child of %s" % (name, parent))
        children = [local_reference(child, objects, name) for child in transform["m_Children"]]
        if children != [transform_of[n] for n, p, _, _ in SAMPLE_SCENE if p == name]:
            fail("children of %s: %r" % (name, children))


# The sky scene: every script component (class 114) refers to a script of the
# global managers' assets (its first external file) from local identifier 100
# on; the loading controller's stored fields carry the scene's values and its
# material is one of the scene's own.
def check_sky_scene(path):
    objects = read_described_file(path)
    behaviours = [fields for class_id, fields in objects.values() if class_id == 114]
    if len(behaviours) < 10:
        fail("the sky scene holds %d script components" % len(behaviours))
    for fields in behaviours:
        script = fields["m_Script"]
        if script["m_FileID"] != 1 or script["m_PathID"] < 100:
            fail("a script component refers to %r" % script)
    loaders = [fields for fields in behaviours if "contentVersion" in fields and "progressMaterial" in fields]
    if len(loaders) != 1:
        fail("%d loading controllers in the sky scene" % len(loaders))
    loader = loaders[0]
    if loader["contentVersion"] != 1.0 or loader["isLoading"] not in (1, True):
        fail("the loading controller's fields %r" % loader)
    material = local_reference(loader["progressMaterial"], objects, "the loading controller")
    if objects[material][0] != 21:
        fail("the loading controller's material is class %d" % objects[material][0])
    return objects


# What the sky view needs of its scene: each script class it must hold, and
# the fields of it that must refer to objects of the scene (a field name
# followed by ":N" is an array of at least N references).
SKY_COMPONENTS = {
    "CameraRig": ["viewCamera", "tweenedObject", "lookPivot", "framePivot", "yawPivot", "aimProxy", "zoomPivot",
                  "spinPivot", "tiltPivot", "aimHelper", "gyroParallax"],
    "OrientationCameraControl": ["compassIndicator", "compassFrame"],
    "GyroParallax": ["target"],
    "DeviceSetup": [],
    "SceneController": ["touchCamera", "noTargetMarker", "starPrefab", "snapshotBackdrop", "flashOverlay",
                        "detailPanel", "listPanel", "loadingPanel", "hintItems:3", "reminderBack", "reminderFront",
                        "reminderTitle1", "reminderCountdown1", "reminderLabel1", "reminderTitle2",
                        "reminderCountdown2", "reminderLabel2", "selectedRowParent", "topPanels", "bottomPanels",
                        "overlayFader", "loadingRefs:6", "skyPanel", "resetMarker", "resetSlider", "tabContentRoot",
                        "tabFade", "listLoadingIndicator", "detailCollider", "scrollIndicator", "starOverlay",
                        "starPanel", "snapshotCard", "altViewPanel", "locationTitle", "locationSubtitle",
                        "clockText", "webRefs:3", "reminderModeText", "tabButtons:3", "tabMarkers:3", "infoPanel", "starSpriteA", "starSpriteB"],
    "InfoPanel": ["partA", "partB", "partC", "partD", "partE", "partF", "partG", "partH", "lineText1", "lineText2",
                  "lineText3", "lineText4", "lineText5", "yearsText", "titleText"],
    "FadeGroup": ["panelA", "panelB", "panelC", "accentPanel", "panelD", "slidePivot"],
    "TouchTarget": [],
    "ScreenshotSaver": ["captureBehaviour"],
    "SnapshotCaption": ["captionText"],
    "LoadingController": ["lookTarget", "progressMaterial"],
    "OnlineLocationService": ["focusMarker", "placePanelAnimator", "placePanelFade", "lookSource", "lookProbe"],
    "DayRotator": ["dayPivot", "lookTarget", "follower"],
    "DayDial": ["dial"],
    "RotationCopier": ["source"],
    "RotationFollower": ["source", "target"],
    "MarkerFollower": ["followed"],
    "ScreenEdgePlacer": ["viewCamera"],
    "TipRotator": ["tipEffects:3", "tipViews:3"],
    "UiTextRefs": ["placeText", "regionText", "latitudeText", "longitudeText", "locationStatusText",
                   "zoneOffsetText", "webInfoStatusText", "pathDataStatusText"],
    "SettingsScreen": [],
    "TimeKeeper": [],
    "NotificationScheduler": [],
    "WebInfoUpdater": [],
    "SkyAngleMath": [],
    "ColourHelper": [],
    "EntryListPresenter": ["listParent", "rowObjects:16", "rowSlots:16", "rowViews:16", "listFrameFade", "emptyListFade",
                           "pathLineMaterial", "glowLineMaterial", "markerPrefab"],
    "EntryRow": ["rowCollider", "snapshotHidden", "bodyFade", "mainText", "detailFade", "tintRenderer", "tintFade",
                 "flashFade", "activeFade", "star1", "star2", "star3", "star4", "star5", "dayTimeText",
                 "dayTimeFade", "countdownText", "alertFade", "statusFade", "startClockFade", "startClockText",
                 "keyClockFade", "keyClockText", "valueFade", "valueText", "directionFade", "directionText",
                 "reminderIconFade", "reminderFade", "pathFade", "dimMark", "mark1", "mark2", "mark3", "mark4",
                 "mark5", "closeFades:1"],
    "zorpSprite": ["spriteCollection"],
    "zorpSpriteCollectionData": ["mainMaterial", "materials:1"],
    "PageCarousel": ["strip", "pages:4", "pageEffects:4", "introPivot", "introBackdrop", "introCard", "linkNotice"],
    "PagePanel": ["hint", "revealFaderA", "extraFaderA", "extraFaderB", "revealFaderB", "extraFaderC", "stagedFader",
                  "titleSweep"],
    "TextColourSweep": ["sweepText", "popFade"],
    "TouchButtonPair": ["touchCamera", "buttonObjectA", "buttonA", "buttonObjectB", "buttonB"],
    "TouchButton": [],
    "ScreenLayoutHelper": ["tintSprite", "hiddenPartA", "hiddenPartB", "hiddenPartC", "bottomMarker"],
    "SpawnTimingProbe": ["spawnPoint", "prefab"],
    "WebProbe": [],
    "MessageBanner": ["textMeshes:1", "effects:1"],
    "SwipeTracker": ["touchCamera"],
    "PathLineView": ["labelTextA", "labelTextB", "nearTimeText", "labelEffect", "lineAMaterial", "lineBMaterial",
                     "markerTransform", "showEffect", "labelPulseEffect", "nearestLabelEffect", "showAnimator",
                     "nearestMarker"],
    "AudioPlayer": ["sourceParent", "clip1", "clip2", "clip3", "clip4", "clip5", "clip6"],
    "FadeTweenEffect": [],
    "RemoteImagePanel": ["layoutCamera", "topLeftAnchor", "bottomRightAnchor", "pressFade", "overlay", "percentText",
                         "statusText", "imageMaterial"],
    "IdleHandler": [],
    "GaugeDataView": ["needle", "valueText", "modeText", "tiltObject"],
    "TextWidthScaler": ["text"],
    "RemoteTexture": [],
    "RemoteBlendTexture": ["material"],
    "XmlCheck": [],
    "IpLocationWeatherLookup": [],
    "SceneLoader": [],
    "MessageSequence": ["target"],
    "NameLogger": [],
    "TagProbe": ["probeCamera"],
    "PaletteIndexTag": [],
    "RotationBlender": ["leader", "follower"],
    "TextLayoutFixer": [],
    "EmptyMarker": [],
    "TextObjectNamer": [],
    "TextScanProbe": [],
    "FadeListCollector": [],
}

# The curve indices the scripts read from the scene controller's library
# (camera returns, tweens, choreographies, the entry list's sweeps), and the
# least number of curves and palette colours the scripts address.
SKY_CURVE_INDICES = (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28)
SKY_CURVE_COUNT = 29
SKY_PALETTE_COUNT = 22
# Rows of the entry list: one for each entry the services list for a day.
SKY_ROW_COUNT = 16
# Smooth times (seconds) and limits the scripts damp and clamp with: a value
# outside its range freezes, snaps or turns the view over.
SKY_RANGES = {
    "CameraRig": {"lookSmoothTime": (0.01, 2.0), "tiltSmoothTime": (0.01, 2.0), "framePitchSmoothTime": (0.01, 2.0),
                  "frameYawSmoothTime": (0.01, 2.0), "zoomSmoothTime": (0.01, 2.0), "pitchLimit": (1.0, 90.0),
                  "zoomMin": (1.0, 90.0), "zoomMax": (1.0, 120.0), "spinMin": (-180.0, 0.0), "spinMax": (0.0, 180.0)},
    "GyroParallax": {"smoothTime": (0.01, 2.0)},
    "PageCarousel": {"smoothTime": (0.01, 2.0)},
    "SceneController": {"listSmoothTime": (0.01, 2.0), "listEdgeMargin": (0.0, 4.0)},
    "TextWidthScaler": {"widthFactor": (0.1, 10.0)},
}
# The scene controller's faders the choreography fades in from nothing
# (hidden at start), and those that stand from the first frame.
SKY_HIDDEN_AT_START = ("detailPanel", "listPanel", "loadingPanel", "flashOverlay", "snapshotBackdrop",
                       "starOverlay", "snapshotCard", "scrollIndicator", "listLoadingIndicator", "altViewPanel",
                       "tabFade", "starPanel")
SKY_SHOWN_AT_START = ("reminderBack", "reminderFront")
# Faders that fade parts the user sees, by the component and field that
# hold them: each must hold the items it fades (its sprites, text meshes,
# renderer objects or texts).
SKY_FADERS_WITH_ITEMS = {
    "SceneController": SKY_HIDDEN_AT_START + SKY_SHOWN_AT_START + ("hintItems", "skyPanel"),
    "FadeGroup": ("panelA", "panelB", "panelC", "accentPanel", "panelD"),
    "EntryRow": ("bodyFade", "dayTimeFade", "alertFade", "startClockFade", "keyClockFade", "valueFade",
                 "directionFade"),
    "EntryListPresenter": ("listFrameFade", "emptyListFade"),
    "TipRotator": ("tipEffects",),
    "MessageBanner": ("effects",),
    "OnlineLocationService": ("placePanelFade",),
    "RemoteImagePanel": ("overlay", "pressFade"),
    "PageCarousel": ("pageEffects",),
}
FADER_ITEM_FIELDS = ("sprites", "textMeshes", "rendererObjects", "texts")

# Renderer classes: a mesh renderer and a skinned one.
RENDERER_CLASSES = (23, 137)


def script_class_names(assets_path):
    """{local identifier: class name} of the script assets (class 115) of a file."""
    return {path_id: fields["m_ClassName"] for path_id, (class_id, fields) in read_described_file(assets_path).items()
            if class_id == 115}


def sky_scene_faults(objects, class_names):
    """What the sky scene lacks of SKY_COMPONENTS: a message for each class it does not hold and for each field
    of a held component that refers to no object of the scene."""
    held = {}
    for path_id, (class_id, fields) in objects.items():
        if class_id == 114:
            held.setdefault(class_names.get(fields["m_Script"]["m_PathID"]), []).append((path_id, fields))
    faults = []
    for name, required in SKY_COMPONENTS.items():
        if name not in held:
            faults.append("the sky scene has no %s" % name)
            continue
        for path_id, fields in held[name]:
            for field in required:
                field, _, minimum = field.partition(":")
                value = fields.get(field)
                references = value if isinstance(value, list) else [value]
                if minimum and len(references) < int(minimum):
                    faults.append("%s %d: %s holds %d references, fewer than %s" % (name, path_id, field,
                                                                                  len(references), minimum))
                for reference in references:
                    if not isinstance(reference, dict) or reference.get("m_FileID") != 0 or \
                            reference.get("m_PathID") not in objects:
                        faults.append("%s %d: %s refers to a missing object (%r)" % (name, path_id, field, reference))
    # A touch reaches a touch target only through a collider of its object.
    for path_id, fields in held.get("TouchTarget", []):
        owner = owner_of(objects, fields)
        if not any(objects.get(entry["second"]["m_PathID"], (None,))[0] in COLLIDER_CLASSES
                   for entry in owner.get("m_Component", [])):
            faults.append("TouchTarget %d: its object %r has no collider" % (path_id, owner.get("m_Name")))
    # The snapshot caption's message needs a receiver on its own object, the
    # idle handler.
    handler_objects = {fields["m_GameObject"]["m_PathID"] for _, fields in held.get("IdleHandler", [])}
    for path_id, fields in held.get("SnapshotCaption", []):
        if fields["m_GameObject"]["m_PathID"] not in handler_objects:
            faults.append("SnapshotCaption %d: its object %r has no receiver of its message (IdleHandler)" %
                          (path_id, owner_of(objects, fields).get("m_Name")))
    # The snapshot sets the texture of the card's own renderer.
    for path_id, fields in held.get("SceneController", []):
        card = objects.get(fields.get("snapshotCard", {}).get("m_PathID"))
        if card is None:
            continue
        owner = owner_of(objects, card[1])
        if not any(objects.get(entry["second"]["m_PathID"], (None,))[0] in RENDERER_CLASSES
                   for entry in owner.get("m_Component", [])):
            faults.append("SceneController %d: the snapshot card's object %r has no renderer" %
                          (path_id, owner.get("m_Name")))
    return faults + sky_scene_value_faults(objects, held, class_names)


def components_of(objects, owner, class_names):
    """(class ID, script class name or None) of each component of a game object's fields."""
    found = []
    for entry in owner.get("m_Component", []):
        class_id, fields = objects.get(entry["second"]["m_PathID"], (None, {}))
        found.append((class_id, class_names.get(fields.get("m_Script", {}).get("m_PathID")) if class_id == 114
                      else None))
    return found


def sky_scene_value_faults(objects, held, class_names):
    """What the sky scene's values break of the scripts' rules: the curve library and the palette too short for
    the indices read, smooth times and limits out of range, faders without their items or hidden when the
    choreography needs them shown (or the reverse), and the settings the components need to reach the services."""
    faults = []

    def first(name):
        return held.get(name, [(None, {})])[0][1]

    def referred(reference):
        return objects.get(reference.get("m_PathID"), (None, None))[1] if isinstance(reference, dict) else None

    curves = first("SceneController").get("curves") or []
    if len(curves) < SKY_CURVE_COUNT:
        faults.append("SceneController: %d curves, fewer than %d" % (len(curves), SKY_CURVE_COUNT))
    for index in SKY_CURVE_INDICES:
        keys = curves[index].get("m_Curve", []) if index < len(curves) else []
        if len(keys) < 2:
            faults.append("SceneController: curve %d, which the scripts read, has %d keys" % (index, len(keys)))
    palette = first("ColourHelper").get("palette") or []
    if len(palette) < SKY_PALETTE_COUNT:
        faults.append("ColourHelper: %d palette colours, fewer than %d" % (len(palette), SKY_PALETTE_COUNT))
    for field in ("paletteIndexOn", "paletteIndexOff", "paletteIndexDim"):
        value = first("EntryListPresenter").get(field)
        if value is not None and not 0 <= value < len(palette):
            faults.append("EntryListPresenter: %s %d is outside the palette" % (field, value))
    # The time keeper colours a countdown with the tag's entry less one and
    # the entry itself, on the countdown text's own object.
    for path_id, fields in held.get("PaletteIndexTag", []):
        if not 1 <= fields.get("paletteIndex", 0) < len(palette):
            faults.append("PaletteIndexTag %d: paletteIndex %d leaves the palette" % (path_id, fields["paletteIndex"]))
        if (114, "TextKit3D") not in components_of(objects, owner_of(objects, fields), class_names):
            faults.append("PaletteIndexTag %d: its object holds no countdown text" % path_id)
    for name, ranges in SKY_RANGES.items():
        for path_id, fields in held.get(name, []):
            for field, (low, high) in ranges.items():
                value = fields.get(field)
                if value is None or not low <= value <= high:
                    faults.append("%s %d: %s %r is outside %g to %g" % (name, path_id, field, value, low, high))
    for path_id, rig in held.get("CameraRig", []):
        for field in ("zoom", "zoomTarget"):
            if not rig.get("zoomMin", 0) <= rig.get(field, -1) <= rig.get("zoomMax", 0):
                faults.append("CameraRig %d: %s %r is outside its limits" % (path_id, field, rig.get(field)))
    for path_id, gyro in held.get("GyroParallax", []):
        limit = gyro.get("limit") or {}
        if not all(0.0 < limit.get(axis, 0.0) <= 45.0 for axis in "xyz"):
            faults.append("GyroParallax %d: limit %r is outside 0 to 45 degrees" % (path_id, limit))
    controller = first("SceneController")
    for field in SKY_HIDDEN_AT_START + SKY_SHOWN_AT_START:
        fader = referred(controller.get(field))
        if fader is not None and bool(fader.get("startHidden")) != (field in SKY_HIDDEN_AT_START):
            faults.append("SceneController: the fader of %s %s at start" %
                          (field, "shows" if field in SKY_HIDDEN_AT_START else "is hidden"))
    for name, fields_of_faders in SKY_FADERS_WITH_ITEMS.items():
        for path_id, fields in held.get(name, []):
            for field in fields_of_faders:
                value = fields.get(field)
                for reference in value if isinstance(value, list) else [value]:
                    fader = referred(reference)
                    if fader is not None and not any(fader.get(items) for items in FADER_ITEM_FIELDS):
                        faults.append("%s %d: the fader of %s (%r) fades no items" %
                                      (name, path_id, field, owner_of(objects, fader).get("m_Name")))
    # The gauge is fed by a touch target's drags; the pictures and the
    # weather's image ask the services for something; the message sequence's
    # receivers are the image panel's; the XML check is asked by an animator's
    # clip on its own object.
    if not any(fields.get("dragTurnsGauge") for _, fields in held.get("TouchTarget", [])):
        faults.append("no TouchTarget hands its drags to the gauge (dragTurnsGauge)")
    for name, field in (("RemoteTexture", "imageUrl"), ("RemoteBlendTexture", "imageUrl"),
                        ("IpLocationWeatherLookup", "imageKey")):
        for path_id, fields in held.get(name, []):
            if not fields.get(field):
                faults.append("%s %d: %s is empty" % (name, path_id, field))
    for path_id, fields in held.get("MessageSequence", []):
        target = objects.get(fields.get("target", {}).get("m_PathID"), (None, {}))[1]
        if (114, "RemoteImagePanel") not in components_of(objects, target, class_names):
            faults.append("MessageSequence %d: its target has no receiver of its messages (RemoteImagePanel)" %
                          path_id)
    for path_id, fields in held.get("XmlCheck", []):
        if (95, None) not in components_of(objects, owner_of(objects, fields), class_names):
            faults.append("XmlCheck %d: its object has no animator to ask for the check" % path_id)
    return faults


def owner_of(objects, fields):
    """The fields of the game object a component belongs to ({} when it is not in the scene)."""
    return objects.get(fields["m_GameObject"]["m_PathID"], (None, {}))[1]


# Box, sphere, capsule and mesh colliders.
COLLIDER_CLASSES = (65, 135, 136, 64)


# Managers at slot + 1 by class ID, and the values the tool sets.
SAMPLE_MANAGERS = {1: 129, 2: 13, 3: 78, 6: 116, 7: 30, 8: 5, 9: 98, 11: 141, 12: 47, 13: 147, 20: 300}


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def check_sample_managers(path):
    objects = read_described_file(path)
    for path_id, class_id in SAMPLE_MANAGERS.items():
        if objects.get(path_id, (None,))[0] != class_id:
            fail("local identifier %d of %s holds class %r, not %d" % (path_id, path, objects.get(path_id), class_id))
    if objects[6][1]["m_AssemblyNames"] != ["OrvexEngine.dll", "OrvexEngine.UI.dll", "AppScripts.dll"]:
        fail("assembly names %r" % objects[6][1]["m_AssemblyNames"])
    build = objects[11][1]
    if build["scenes"] != ["Assets/Scenes/Sky.scene", "Assets/Scenes/Sample.scene"] or build["usesOnMouseEvents"] is not True:
        fail("build settings %r" % build)
    axes = objects[2][1]["m_Axes"]
    if len(axes) != 18 or axes[0]["m_Name"] != "Horizontal":
        fail("the input manager's axes: %r" % [axis["m_Name"] for axis in axes])
    time = objects[8][1]
    if (time["Fixed Timestep"], time["Maximum Allowed Timestep"], time["m_TimeScale"]) != (
            float32(0.02), float32(1.0 / 3.0), 1.0):
        fail("time settings %r" % time)
    if len(objects[12][1]["m_QualitySettings"]) != 6:
        fail("%d quality levels" % len(objects[12][1]["m_QualitySettings"]))


# The shaders the script mapper names, each a Shader record of that name in
# the global managers' assets file (the managers' first external file).
SAMPLE_MAPPED_SHADERS = {"UI/Default": 3, "Hidden/CubeCopy": 4, "Hidden/CubeBlur": 5, "Hidden/CubeBlend": 6,
                         "Particles/Sheet Blend": 5900, "Lines/VertexColors": 5903,
                         "Hidden/Camera-DepthNormalTexture": 5920}


def effect_shader_names():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "ImageEffects", "Shaders")
    names = []
    for entry in sorted(os.listdir(folder)):
        if entry.endswith(".glsl"):
            with open(os.path.join(folder, entry)) as source:
                source.readline()
                names.append(re.search(r'"(Hidden/[^"]+)"', source.readline()).group(1))
    return names


def check_sample_mapped_shaders(managers_path, assets_path):
    mappers = [fields for class_id, fields in read_described_file(managers_path).values() if class_id == 94]
    if len(mappers) != 1:
        fail("%d script mappers in %s" % (len(mappers), managers_path))
    named = {entry["second"]: (entry["first"]["m_FileID"], entry["first"]["m_PathID"])
             for entry in mappers[0]["m_Shaders"]["m_ObjectToName"]}
    # The camera image effects' shaders besides, one for each source in the
    # effects' shader folder (its name in quotes on the source's second line),
    # from local identifier 5000 on.
    effects = {name: key for name, key in named.items() if name.startswith("Hidden/Effects/")}
    named = {name: key for name, key in named.items() if name not in effects}
    # The halo shader, a baked shader of the built-in resources (the
    # managers' second external file) at its fixed local identifier.
    if named.pop("Hidden/Internal-Halo", None) != (2, 105):
        fail("the script mapper does not name the built-in halo shader")
    builtin = read_described_file(os.path.join(os.path.dirname(assets_path), "orvex default resources"))
    class_id, fields = builtin.get(105, (None, {}))
    if class_id != 48 or fields.get("m_Name") != "Hidden/Internal-Halo" or not fields.get("m_ShaderIsBaked"):
        fail("local identifier 105 of the built-in resources is not the baked halo shader")
    if named != {name: (1, path_id) for name, path_id in SAMPLE_MAPPED_SHADERS.items()}:
        fail("the script mapper names %r" % named)
    if set(effects) != set(effect_shader_names()):
        fail("the effect shaders named %r" % sorted(effects))
    if any(file_id != 1 or path_id < 5000 for file_id, path_id in effects.values()) or len(
            {path_id for _, path_id in effects.values()}) != len(effects):
        fail("the effect shaders' identifiers %r" % effects)
    assets = read_described_file(assets_path)
    for name, (_, path_id) in effects.items():
        class_id, fields = assets.get(path_id, (None, {}))
        if class_id != 48 or fields.get("m_Name") != name or not fields.get("m_ShaderIsBaked"):
            fail("local identifier %d of %s is not the baked shader %s" % (path_id, assets_path, name))
    for name, path_id in SAMPLE_MAPPED_SHADERS.items():
        class_id, fields = assets.get(path_id, (None, {}))
        if class_id != 48 or fields.get("m_Name") != name or not fields.get("m_ShaderIsBaked"):
            fail("local identifier %d of %s is not the baked shader %s" % (path_id, assets_path, name))


def check_sample_data(folder):
    sky = check_sky_scene(os.path.join(folder, "level0"))
    faults = sky_scene_faults(sky, script_class_names(os.path.join(folder, "globalgamemanagers.assets")))
    if faults:
        fail("; ".join(faults))
    check_sample_scene(os.path.join(folder, "level1"))
    check_sample_managers(os.path.join(folder, "globalgamemanagers"))
    check_sample_mapped_shaders(os.path.join(folder, "globalgamemanagers"),
                                os.path.join(folder, "globalgamemanagers.assets"))
    print("sample Data folder checks out")


def main():
    if sys.argv[1] == "--sample-data":
        check_sample_data(sys.argv[2])
        return
    folder = sys.argv[1]
    check_file(os.path.join(folder, "golden_v15_le.serialized"), 15, False, True)
    check_file(os.path.join(folder, "golden_v9_be.serialized"), 9, True, False)
    check_file(os.path.join(folder, "golden_v8_le.serialized"), 8, False, True)
    if len(COMMON_BUFFER) != 1043:
        fail("common buffer length")
    print("golden serialized files check out")


if __name__ == "__main__":
    main()
