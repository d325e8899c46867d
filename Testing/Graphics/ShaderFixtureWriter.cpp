/*
 * Turns descriptions of shaders into the bytes a serialized file holds, and supplies ready
 * descriptions of several built-in shaders. A ShaderFixture pairs script text with a list of GPU
 * program entries, and the two are tied by position alone: GpuProgramIndex n in the script means
 * entry n of the list. WriteShaderRecord packs the entries into a compressed blob inside one
 * object record, AddShaderRecord places that record and the Shader type tree in a file
 * description, and WriteShaderFile writes the description out. ProduceShaderFromRecord goes the
 * other way and loads one record into a live Shader without a file.
 */
#include "Testing/Graphics/ShaderFixtureWriter.h"

#include <lz4.h>

#include <memory>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/GpuProgramBlobWriter.h"

namespace
{
// Lengths, sizes and counts in the blob and the record are all 32 bits wide and share one fixed
// byte order. A big-endian file gets its order later, when AddShaderRecord swaps the finished
// record.
void Word(std::vector<uint8_t>& out, uint32_t value)
{
    AppendValue(out, value, false);
}

// Alignment is counted from the start of the vector, so the buffer itself has to begin on a
// four-byte boundary of the record. A size of 6 gains two zero bytes, a size of 8 gains none.
void Pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The stated length covers the text alone, without padding or a terminator. "ab" takes 8 bytes: 4
// of length, 2 of text, 2 of padding. An empty text is just its zero length.
void String(std::vector<uint8_t>& out, const std::string& text)
{
    Word(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    Pad(out);
}

// The Shader class's own type tree, taken once from a shader that is never registered.
const TypeTree& ShaderTypeTree()
{
    // A function-local static is initialised on the first call, and concurrent first calls wait
    // for it. The tree then keeps one address, which matters because file descriptions store a
    // pointer to it and not a copy.
    static const std::unique_ptr<TypeTree> s_Tree = []
    {
        auto tree = std::make_unique<TypeTree>();
        Object* prototype = ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeProduceOnly);
        GenerateTypeTree(*prototype, *tree, kTransferSerializedFile);
        // The prototype is needed only while the tree is generated from it. It has to be freed
        // here, as nothing else holds a pointer to it.
        DestructAndFreeObject(prototype);
        return tree;
    }();
    return *s_Tree;
}

// Entries of a simple GLSL ES 3 program pair per pass. A GLSL program is one
// text with a vertex and a fragment section; the vertex program's text is
// the one the device links, the fragment program carries the same text.
std::vector<std::vector<uint8_t>> ProgramEntries(int passCount)
{
    static const char kProgram[] =
        "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { "
        "gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nprecision mediump "
        "float;\nout vec4 color;\nvoid main() { color = vec4(1.0, 0.0, 1.0, 1.0); }\n"
        "#endif\n";
    std::vector<std::vector<uint8_t>> entries;
    // The counter runs over entries, two for each pass, so 3 passes give 6 identical blobs: the
    // even ones serve as vertex programs and the odd ones as fragment programs.
    for (int pass = 0; pass < 2 * passCount; ++pass)
        entries.push_back(WriteGlslEs3ProgramBlob(kProgram));
    return entries;
}

// The same in GLSL ES 1.00 (program type 5), for the OpenGL ES 2 level.
std::vector<std::vector<uint8_t>> Es2ProgramEntries(int passCount)
{
    GpuProgramBlobDescription description;
    description.programType = 5;
    description.code =
        "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
        "#endif\n#ifdef FRAGMENT\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, "
        "0.0, 1.0, 1.0); }\n#endif\n";
    description.bindings = {{0, 0}, {2, 1}};
    std::vector<std::vector<uint8_t>> entries;
    for (int pass = 0; pass < 2 * passCount; ++pass)
        entries.push_back(GpuProgramBlobWriter::Write(description));
    return entries;
}

// A built-in shader: pass k runs entries 2k and 2k + 1 at the OpenGL ES 3
// level ("gles3 ") and entries 2n + 2k and 2n + 2k + 1 at the OpenGL ES 2
// level ("gles "), n passes in all.
ShaderFixture BuiltinShaderFixture(int64_t pathID, const std::string& name, int passCount)
{
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = name;
    std::string text = "Shader \"" + name + "\" {\nSubShader {\n";
    for (int pass = 0; pass < passCount; ++pass)
    {
        // The OpenGL ES 2 indices start after all 2n entries of the ES 3 level. With 8 passes,
        // pass 3 names entries 6 and 7 for "gles3 " and 22 and 23 for "gles ".
        const std::string es3 = std::to_string(2 * pass), es2 = std::to_string(2 * passCount + 2 * pass);
        const std::string es3Fragment = std::to_string(2 * pass + 1);
        const std::string es2Fragment = std::to_string(2 * passCount + 2 * pass + 1);
        text += " Pass {\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " + es3 +
                " } SubProgram \"gles \" { GpuProgramIndex " + es2 +
                " } }\n  Program \"fp\" { SubProgram \"gles3 \" "
                "{ GpuProgramIndex " +
                es3Fragment + " } SubProgram \"gles \" { GpuProgramIndex " + es2Fragment + " } }\n }\n";
    }
    shader.script = text + "}\n}\n";
    // The order of these two steps must match the indices written into the script: the ES 3
    // entries first, then the ES 2 ones. Swapping them would hand each level the other level's
    // GLSL.
    shader.entries = ProgramEntries(passCount);
    for (std::vector<uint8_t>& entry : Es2ProgramEntries(passCount))
        shader.entries.push_back(std::move(entry));
    shader.baked = true;
    return shader;
}
} // namespace

// Lays out a count, then an (offset, size) pair for each entry, then the entry bytes back to back.
// No entries give a blob of four bytes holding the count 0.
std::vector<uint8_t> BuildSubProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> blob;
    Word(blob, static_cast<uint32_t>(entries.size()));
    // Offsets are measured from the start of the blob, so the first entry begins right after the
    // table. Two entries of 10 and 6 bytes give a table end of 4 + 16 = 20, offsets 20 and 30, and
    // a blob of 36 bytes.
    uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        Word(blob, offset);
        Word(blob, static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

// Produces a bare LZ4 block with no frame and no size in it, so the reader has to learn the
// decompressed size elsewhere; WriteShaderRecord states it in front of the block.
std::vector<uint8_t> CompressLz4Block(const std::vector<uint8_t>& bytes)
{
    // LZ4_compressBound gives the worst-case output size, so even data that does not shrink fits
    // and compression cannot fail for lack of room.
    std::vector<uint8_t> out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(bytes.size()))));
    const int written =
        LZ4_compress_default(reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<char*>(out.data()),
                             static_cast<int>(bytes.size()), static_cast<int>(out.size()));
    // LZ4 returns the number of bytes written, or 0 on failure. The buffer is cut to that number,
    // so a failure comes back as an empty vector and not as a block with leftover zeros.
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

// Field order and padding here have to agree with what the Shader class transfers, since the bytes
// carry no field names. The optional fields of the fixture replace computed values one by one,
// which lets a caller write a record whose parts disagree on purpose or by need.
std::vector<uint8_t> WriteShaderRecord(const ShaderFixture& shader)
{
    std::vector<uint8_t> blob;
    // A raw blob wins over the entry list, even when it is empty. With neither, the blob stays
    // empty and the record says the shader has no programs.
    if (shader.rawBlob)
        blob = *shader.rawBlob;
    else if (!shader.entries.empty())
        blob = BuildSubProgramBlob(shader.entries);
    // Given stored bytes go in as they are, without compression. An empty blob is not passed to
    // LZ4, because LZ4 encodes even empty input as a one-byte block and the stored size would then
    // not be 0.
    const std::vector<uint8_t> stored = shader.storedBytes ? *shader.storedBytes
                                        : blob.empty()     ? std::vector<uint8_t>()
                                                           : CompressLz4Block(blob);
    // Without an override this is the size of the uncompressed blob, even when the stored bytes
    // were supplied separately. A fixture that sets only storedBytes therefore states the size of
    // its entries or raw blob, or 0 if it has neither.
    const uint32_t statedSize =
        shader.decompressedSize ? *shader.decompressedSize : static_cast<uint32_t>(blob.size());

    std::vector<uint8_t> out;
    String(out, shader.name);
    String(out, shader.script);
    String(out, shader.pathName);
    Word(out, statedSize);
    Word(out, static_cast<uint32_t>(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
    // The compressed block can have any length, so the dependency count after it needs realigning.
    // The size written above leaves this padding out.
    Pad(out);
    Word(out, static_cast<uint32_t>(shader.dependencies.size()));
    for (const auto& [fileID, pathID] : shader.dependencies)
    {
        AppendValue(out, fileID, false);
        AppendValue(out, pathID, false);
    }
    // The flag takes one byte, and the padding after it brings the record's length to a multiple
    // of four.
    out.push_back(shader.baked ? 1 : 0);
    Pad(out);
    return out;
}

// Set description.bigEndian before the first call, because the record's byte order is settled here
// and not when the file is written. Path IDs are stored as the fixture gives them.
void AddShaderRecord(SerializedFileDescription& description, const ShaderFixture& shader)
{
    const TypeTree& tree = ShaderTypeTree();
    bool typeListed = false;
    for (const SerializedFileDescription::Type& type : description.types)
        typeListed = typeListed || type.typeID == Shader::kClassID;
    // The Shader type is listed once however many shaders are added, and the later records refer
    // to it by its type ID. The scan also finds a Shader type that the caller listed beforehand
    // and leaves that one in place.
    if (!typeListed)
    {
        SerializedFileDescription::Type type;
        type.typeID = Shader::kClassID;
        type.tree = &tree;
        description.types.push_back(type);
    }
    SerializedFileDescription::Object record;
    record.pathID = shader.pathID;
    record.typeID = Shader::kClassID;
    record.classID = Shader::kClassID;
    record.bytes = WriteShaderRecord(shader);
    // Swapping needs the type tree to know where each field starts and how wide it is; text and
    // blob bytes must keep their order while the numbers around them are reversed.
    if (description.bigEndian)
        SwapObjectBytes(tree, record.bytes);
    description.objects.push_back(std::move(record));
}

std::vector<uint8_t> WriteShaderFile(const std::vector<ShaderFixture>& shaders, bool bigEndian)
{
    SerializedFileDescription description;
    // This has to come before the loop, since AddShaderRecord reads the flag for each record. An
    // empty list still writes a file, with no types and no objects.
    description.bigEndian = bigEndian;
    for (const ShaderFixture& shader : shaders)
        AddShaderRecord(description, shader);
    return WriteSerializedFile(description);
}

// Makes only the script, with programs for the "gles3 " level alone, so the caller supplies 2 *
// passCount entries in the order vertex, fragment for each pass. Two passes use indices 0 and 1,
// then 2 and 3.
std::string MakeBlobShaderText(const std::string& name, int passCount, const std::string& extra)
{
    std::string text = "Shader \"" + name + "\" {\nSubShader {\n";
    for (int pass = 0; pass < passCount; ++pass)
    {
        text += " Pass {\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                std::to_string(2 * pass) +
                " } }\n  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                std::to_string(2 * pass + 1) + " } }\n }\n";
    }
    // The extra text lands after the SubShader is closed but inside the Shader braces, so it has
    // to be something that is valid at that level.
    text += "}\n" + extra + "}\n";
    return text;
}

ShaderFixture MakeErrorShaderFixture(int64_t pathID)
{
    return BuiltinShaderFixture(pathID, "Hidden/InternalErrorShader", 1);
}

// Eight passes at two levels make 32 entries; the last pass uses 14 and 15 for ES 3 and 30 and 31
// for ES 2.
ShaderFixture MakeClearShaderFixture(int64_t pathID)
{
    return BuiltinShaderFixture(pathID, "Hidden/InternalClear", 8);
}

namespace
{
// The vertex and fragment entries of one pass whose program the maker writes
// in GLSL ES 3 (true) and GLSL ES 1.00 (false), feeding position, colour and
// the first texture coordinates: entries 0 and 1 for the first level, 2 and 3
// for the second.
template <class ProgramMaker> void AddTwoLevelEntries(ShaderFixture& shader, const ProgramMaker& program)
{
    // Entries are appended, so the indices 0 to 3 hold only if the fixture has none yet. The ES 3
    // level must come first to match the scripts of the callers.
    for (bool es3 : {true, false})
    {
        GpuProgramBlobDescription description;
        description.programType = es3 ? 4 : 5;
        description.code = program(es3);
        description.bindings = {{0, 0}, {2, 1}, {3, 4}};
        // The same description is written twice because its text holds both stages, while the
        // script needs a separate index for the vertex and the fragment program.
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
        shader.entries.push_back(GpuProgramBlobWriter::Write(description));
    }
}
} // namespace

ShaderFixture MakeUIDefaultShaderFixture(int64_t pathID)
{
    // One body serves both languages by swapping keywords. GLSL ES 3 uses "out" in the vertex
    // stage and "in" in the fragment stage where GLSL ES 1.00 says "varying" in both, and it has
    // no gl_FragColor, so the fragment section declares its own output.
    const auto program = [](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // GLSL ES requires the version directive ahead of everything but comments and white space,
        // so it stands before the stage sections. Clipping compares the untransformed vertex
        // position with _ClipRect: for a rectangle (0,0,10,10) the point (12,5) gives inside =
        // (0,1), so alpha becomes 0, and with _AlphaClip on the pixel is discarded.
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
               "uniform lowp vec4 _Color;\n" +
               out + " lowp vec4 xlv_COLOR;\n" + out + " highp vec2 xlv_TEXCOORD0;\n" + out +
               " highp vec2 xlv_TEXCOORD1;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor * _Color; "
               "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; xlv_TEXCOORD1 = _glesVertex.xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n"
               "uniform lowp vec4 _TextureSampleAdd;\nuniform highp float _UseClipRect;\nuniform highp vec4 _ClipRect;\n"
               "uniform highp float _AlphaClip;\n" +
               varyingIn + " lowp vec4 xlv_COLOR;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               varyingIn + " highp vec2 xlv_TEXCOORD1;\n" + (es3 ? "out vec4 color;\n" : "") +
               "void main() {\n  vec4 c = (" + (es3 ? "texture" : "texture2D") +
               "(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;\n"
               "  if (_UseClipRect > 0.5) {\n    vec2 inside = step(_ClipRect.xy, xlv_TEXCOORD1) * "
               "step(xlv_TEXCOORD1, _ClipRect.zw);\n    c.a *= inside.x * inside.y;\n  }\n"
               "  if (_AlphaClip > 0.5 && c.a < 0.001) discard;\n  " +
               (es3 ? "color" : "gl_FragColor") + " = c;\n}\n#endif\n";
    };
    ShaderFixture shader;
    AddTwoLevelEntries(shader, program);
    shader.pathID = pathID;
    shader.name = "UI/Default";
    // Names in square brackets take their value from the material property of that name, so
    // stencil and colour mask can change per material without another shader. Renaming a property
    // means changing its bracket too.
    shader.script =
        "Shader \"UI/Default\" {\nProperties {\n"
        " _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n _Color (\"Tint\", Color) = (1,1,1,1)\n"
        " _StencilRef (\"Stencil Reference\", Float) = 0\n _StencilPass (\"Stencil Operation\", Float) = 0\n"
        " _StencilCompare (\"Stencil Comparison\", Float) = 8\n _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n"
        " _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n _ColorWriteMask (\"Colour Mask\", Float) = 15\n"
        " _UseClipRect (\"Use Clip Rect\", Float) = 0\n _ClipRect (\"Clip Rect\", Vector) = (-32767,-32767,32767,32767)\n"
        " _AlphaClip (\"Alpha Clip\", Float) = 0\n}\n"
        "SubShader {\n Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" }\n Pass {\n"
        "  Stencil { Ref [_StencilRef] Comp [_StencilCompare] Pass [_StencilPass] ReadMask [_StencilReadMask] "
        "WriteMask [_StencilWriteMask] }\n"
        "  Cull Off\n  Lighting Off\n  ZWrite Off\n  ZTest [orvex_GUIZTestMode]\n"
        "  Blend SrcAlpha OneMinusSrcAlpha\n  ColorMask [_ColorWriteMask]\n"
        "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
        "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
        " }\n}\n}\n";
    shader.baked = true;
    return shader;
}

ShaderFixture MakeHaloShaderFixture(int64_t pathID)
{
    const auto program = [](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        // Brightness falls from the centre of the quad to its edge: f is 1 at (0.5,0.5), 0.5 at
        // (0.75,0.5) and 0 at (1,0.5). In the corners the value would be negative and is clamped
        // to 0. Squaring f softens the rim, so the second point keeps a quarter of the colour.
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" + out +
               " lowp vec4 xlv_COLOR;\n" + out +
               " highp vec2 xlv_TEXCOORD0;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
               "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\n" +
               varyingIn + " lowp vec4 xlv_COLOR;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               (es3 ? "out vec4 color;\n" : "") +
               "void main() {\n  float f = clamp(1.0 - 2.0 * length(xlv_TEXCOORD0 - vec2(0.5)), 0.0, 1.0);\n  " +
               (es3 ? "color" : "gl_FragColor") + " = vec4(xlv_COLOR.rgb * (f * f), 0.0);\n}\n#endif\n";
    };
    ShaderFixture shader;
    AddTwoLevelEntries(shader, program);
    shader.pathID = pathID;
    shader.name = "Hidden/Internal-Halo";
    // With Blend One One the output is added to the target, so the zero alpha written by the
    // fragment stage leaves the target's alpha as it was.
    shader.script =
        "Shader \"Hidden/Internal-Halo\" {\nSubShader {\n Tags { \"Queue\"=\"Transparent\" }\n Pass {\n"
        "  Cull Off\n  ZWrite Off\n  Blend One One\n"
        "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
        "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
        " }\n}\n}\n";
    shader.baked = true;
    return shader;
}

ShaderFixture MakeGUITextureClipShaderFixture(int64_t pathID, bool text)
{
    // For text only the alpha of _MainTex is used and the colour comes from the vertices;
    // otherwise the whole texel is multiplied by the vertex colour. Both variants then scale alpha
    // by the clip texture, whose coordinates come from the view-space position, so the clip area
    // does not move with the object's own transform.
    const auto program = [text](bool es3)
    {
        const std::string in = es3 ? "in" : "attribute";
        const std::string out = es3 ? "out" : "varying";
        const std::string varyingIn = es3 ? "in" : "varying";
        const std::string sample = es3 ? "texture" : "texture2D";
        return std::string(es3 ? "#version 300 es\n" : "") + "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" +
               in + " vec4 _glesColor;\n" + in +
               " vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
               "uniform highp mat4 glstate_matrix_modelview0;\nuniform highp mat4 _GUIClipTextureMatrix;\n" +
               out + " lowp vec4 xlv_COLOR;\n" + out + " highp vec2 xlv_TEXCOORD0;\n" + out +
               " highp vec2 xlv_TEXCOORD1;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
               "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; "
               "xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }\n#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\nuniform sampler2D _GUIClipTexture;\n" +
               varyingIn + " lowp vec4 xlv_COLOR;\n" + varyingIn + " highp vec2 xlv_TEXCOORD0;\n" +
               varyingIn + " highp vec2 xlv_TEXCOORD1;\n" + (es3 ? "out vec4 color;\n" : "") +
               "void main() {\n  vec4 c = " +
               (text ? "vec4(xlv_COLOR.rgb, xlv_COLOR.a * " + sample + "(_MainTex, xlv_TEXCOORD0).a);\n"
                     : sample + "(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;\n") +
               "  c.a *= " + sample + "(_GUIClipTexture, xlv_TEXCOORD1).a;\n  " +
               (es3 ? "color" : "gl_FragColor") + " = c;\n}\n#endif\n";
    };
    ShaderFixture shader;
    AddTwoLevelEntries(shader, program);
    shader.pathID = pathID;
    shader.name = text ? "Hidden/Internal-GUITextureClipText" : "Hidden/Internal-GUITextureClip";
    // The script takes its name from shader.name, so the name in the record and the one in the
    // text stay the same for both variants.
    shader.script =
        "Shader \"" + shader.name + "\" {\nProperties {\n _MainTex (\"" +
        (text ? "Font Texture" : "Texture") +
        "\", 2D) = \"white\" {}\n}\n"
        "SubShader {\n Pass {\n  Cull Off\n  Lighting Off\n  ZWrite Off\n  ZTest Always\n"
        "  Blend SrcAlpha OneMinusSrcAlpha\n"
        "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { GpuProgramIndex 2 } }\n"
        "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { GpuProgramIndex 3 } }\n"
        " }\n}\n}\n";
    shader.baked = true;
    return shader;
}

namespace
{
// The vertex stage of a full-face quad: the texture coordinate is the cube
// direction. In GLSL ES 3 (es3) or GLSL ES 1.00.
std::string CubeFaceVertex(bool es3)
{
    // The direction is passed on without normalising, since cube sampling looks only at where it
    // points. The blur, which does need a fixed length, rescales it itself.
    const std::string in = es3 ? "in" : "attribute";
    return "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" + in +
           " vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n" +
           (es3 ? "out" : "varying") +
           " highp vec3 dir;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; dir = _glesMultiTexCoord0.xyz; }\n#endif\n";
}

// What a filter's fragment body is written against: "dir" in, "result" out,
// SAMPLE_CUBE(sampler, direction, level). GLSL ES 1.00 samples the level
// through the texture-LOD extension where the context has it, and the level
// the hardware picks otherwise (about the one written, as the quad covers a
// whole face).
std::string CubeFaceFragmentPrologue(bool es3)
{
    // Both prologues open the FRAGMENT section and leave it open; CubeFilterShaderFixture closes
    // it after the filter body.
    if (es3)
        return "#ifdef FRAGMENT\nprecision highp float;\nin highp vec3 dir;\nout vec4 result;\n"
               "#define SAMPLE_CUBE(s, d, l) textureLod(s, d, l)\n";
    // The extension directive has to precede any ordinary GLSL, so it comes first in the section.
    // Without the extension the macro drops its level argument.
    return "#ifdef FRAGMENT\n#ifdef GL_EXT_shader_texture_lod\n#extension GL_EXT_shader_texture_lod : enable\n"
           "#define SAMPLE_CUBE(s, d, l) textureCubeLodEXT(s, d, l)\n#else\n"
           "#define SAMPLE_CUBE(s, d, l) textureCube(s, d)\n#endif\n"
           "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"
           "varying highp vec3 dir;\n#define result gl_FragColor\n";
}

// One pass over a full cube face: entries 0 and 1 run the GLSL ES 3 text at
// the OpenGL ES 3 level ("gles3 "), entries 2 and 3 the GLSL ES 1.00 text at
// the OpenGL ES 2 level ("gles "); each text holds both stages.
ShaderFixture CubeFilterShaderFixture(int64_t pathID, const std::string& name,
                                      const std::string& fragmentBody)
{
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = name;
    for (bool es3 : {true, false})
    {
        GpuProgramBlobDescription program;
        program.programType = es3 ? 4 : 5;
        // The body must define main, write to result and end with a newline, because the closing
        // #endif has to start a line of its own.
        program.code = std::string(es3 ? "#version 300 es\n" : "") + CubeFaceVertex(es3) +
                       CubeFaceFragmentPrologue(es3) + fragmentBody + "#endif\n";
        shader.entries.push_back(GpuProgramBlobWriter::Write(program));
        shader.entries.push_back(GpuProgramBlobWriter::Write(program));
    }
    shader.script = "Shader \"" + name +
                    "\" {\nSubShader {\n Pass { ZTest Always Cull Off ZWrite Off\n"
                    "  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } SubProgram \"gles \" { "
                    "GpuProgramIndex 2 } }\n"
                    "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } SubProgram \"gles \" { "
                    "GpuProgramIndex 3 } }\n }\n}\n}\n";
    shader.baked = true;
    return shader;
}
} // namespace

ShaderFixture MakeCubeCopyShaderFixture(int64_t pathID)
{
    return CubeFilterShaderFixture(pathID, "Hidden/CubeCopy",
                                   "uniform samplerCube _MainTex;\nuniform float _Level;\n"
                                   "void main() { result = SAMPLE_CUBE(_MainTex, dir, _Level); }\n");
}

// _Radius 1 gives side 2, weights 1, 2, 1 on each axis and a total of 4 * 4 = 16, which is side to
// the fourth power, so a constant colour passes unchanged. A radius below 1 leaves one tap of
// weight 1. The face spans -1 to 1 on the plane, hence the factor 2 in the spacing: _Texel 1/64 at
// _Scale 1 steps by 1/32. Taps beyond the edge are still valid directions and read the
// neighbouring face.
ShaderFixture MakeCubeBlurShaderFixture(int64_t pathID)
{
    // The direction is taken onto the face plane (major axis 1), and the taps
    // step along the plane's two axes; tap (i, j) weighs (r + 1 - |i|)(r + 1 - |j|),
    // which sums to (r + 1)^4.
    return CubeFilterShaderFixture(
        pathID, "Hidden/CubeBlur",
        "uniform samplerCube _MainTex;\nuniform float _Level;\nuniform float _Texel;\nuniform float _Scale;\n"
        "uniform float _Radius;\n"
        "void main() {\n"
        "  vec3 a = abs(dir);\n"
        "  vec3 n = dir / max(a.x, max(a.y, a.z));\n"
        "  vec3 u = a.x >= a.y && a.x >= a.z ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
        "  vec3 v = a.z >= a.x && a.z >= a.y ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);\n"
        "  float side = max(floor(_Radius), 0.0) + 1.0;\n"
        "  int r = int(side) - 1;\n"
        "  float spacing = 2.0 * _Texel * _Scale;\n"
        "  vec4 sum = vec4(0.0);\n"
        "  for (int i = -r; i <= r; ++i) {\n"
        "    float wi = side - abs(float(i));\n"
        "    for (int j = -r; j <= r; ++j)\n"
        "      sum += wi * (side - abs(float(j))) * SAMPLE_CUBE(_MainTex, n + (u * float(i) + v * float(j)) * spacing, "
        "_Level);\n"
        "  }\n"
        "  result = sum / (side * side * side * side);\n"
        "}\n");
}

// Both cubes are read at the same direction and level. _value 0 gives _TexA, 1 gives _TexB, and
// 0.25 gives three quarters of _TexA plus one quarter of _TexB.
ShaderFixture MakeCubeBlendShaderFixture(int64_t pathID)
{
    return CubeFilterShaderFixture(
        pathID, "Hidden/CubeBlend",
        "uniform samplerCube _TexA;\nuniform samplerCube _TexB;\nuniform float _Level;\n"
        "uniform float _value;\n"
        "void main() { result = mix(SAMPLE_CUBE(_TexA, dir, _Level), "
        "SAMPLE_CUBE(_TexB, dir, _Level), _value); }\n");
}

// Expects the bytes as WriteShaderRecord makes them, before any swap for a big-endian file. The
// shader is created in register mode with an instance ID, unlike the type tree's prototype, and is
// not destroyed here: it lives on after the call.
Shader* ProduceShaderFromRecord(const std::vector<uint8_t>& record)
{
    auto* shader = static_cast<Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
    // Reset comes before the transfer so that the values read from the record overwrite it and not
    // the reverse.
    shader->Reset();
    // The memory writer is declared before the reader that uses its blocks, so it is destroyed
    // after it. Writing has to be completed before the blocks are handed over.
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(record.data(), record.size());
    cursor.CompleteWriting();
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(record.size()), 256);
    StreamRead transfer(0, shader->GetMemoryLabel());
    transfer.GetCachedReader().InitRead(reader, 0, record.size());
    shader->TransferRead(transfer);
    transfer.GetCachedReader().EndRead();
    // The shader is finished only once reading has ended: first the step after the file read, then
    // the awake step, both working on the fields the transfer has just filled.
    shader->AfterReadFromFile();
    shader->AwakeAfterLoad(0);
    return shader;
}
