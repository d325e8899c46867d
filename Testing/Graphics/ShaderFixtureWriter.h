#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Testing/ObjectModel/SerializedFileWriter.h"

// Shader objects as data files hold them, with a real LZ4-compressed
// sub-program blob (count, offset and size table, then the entries), for
// tests and for the sample Data. The record is written field by field here,
// not by the engine's transfer, so that the reader is checked against an
// independent writer.
struct ShaderFixture
{
    int64_t pathID = 0;
    std::string name;
    std::string script;
    std::string pathName;
    // Compiled-program entries (blobs tagged 0x0C02C8A6).
    std::vector<std::vector<uint8_t>> entries;
    // Damaged forms: the decompressed blob instead of one built from the
    // entries, the stored bytes instead of the compressed blob, the stated size.
    std::optional<std::vector<uint8_t>> rawBlob;
    std::optional<std::vector<uint8_t>> storedBytes;
    std::optional<uint32_t> decompressedSize;
    // (file ID, path ID) of each dependency.
    std::vector<std::pair<int32_t, int64_t>> dependencies;
    bool baked = false;
};

// count, (offset, size) per entry, then the entries, little-endian.
std::vector<uint8_t> BuildSubProgramBlob(const std::vector<std::vector<uint8_t>>& entries);
// One LZ4 block, no frame.
std::vector<uint8_t> CompressLz4Block(const std::vector<uint8_t>& bytes);
// The record bytes in little-endian order.
std::vector<uint8_t> WriteShaderRecord(const ShaderFixture& shader);
// Adds the record (swapped for a big-endian file) and the Shader type to a description.
void AddShaderRecord(SerializedFileDescription& description, const ShaderFixture& shader);
std::vector<uint8_t> WriteShaderFile(const std::vector<ShaderFixture>& shaders, bool bigEndian = false);

class Shader;
// A new registered shader read from a little-endian record by its own
// transfer, then awoken as after a load; destroyed by the caller.
Shader* ProduceShaderFromRecord(const std::vector<uint8_t>& record);

// Shader texts whose passes run GLSL ES 3 programs from the blob, under the
// sub-program name "gles3 ": pass k uses entries 2k (vertex) and 2k + 1 (fragment).
std::string MakeBlobShaderText(const std::string& name, int passCount, const std::string& extra = "");
// The built-in error shader ("Hidden/InternalErrorShader", one pass) and the
// clear shader ("Hidden/InternalClear", eight passes), with their programs
// for the OpenGL ES 3 and the OpenGL ES 2 levels.
ShaderFixture MakeErrorShaderFixture(int64_t pathID);
ShaderFixture MakeClearShaderFixture(int64_t pathID);
// The canvas UI's shader ("UI/Default"): one pass blending by source alpha,
// its stencil state, colour mask and depth test read from properties
// ("_StencilRef", "_StencilPass", "_StencilCompare", "_StencilReadMask",
// "_StencilWriteMask", "_ColorWriteMask", the global "orvex_GUIZTestMode"),
// its GLSL ES 3 program (and the same in GLSL ES 1.00) drawing "_MainTex" plus "_TextureSampleAdd" times the
// vertex colour and "_Color", cut to "_ClipRect" (min x, min y, max x, max y)
// while "_UseClipRect" is set, discarding clear pixels while "_AlphaClip" is set.
ShaderFixture MakeUIDefaultShaderFixture(int64_t pathID);
// The halo shader ("Hidden/Internal-Halo"): one additive pass (no culling, no
// depth writes) drawing the vertex colour times a falloff that is 1 at the
// centre of the halo's texture coordinates and 0 from half a unit away, the
// square of 1 - 2 x that distance; in GLSL ES 3 and the same in GLSL ES 1.00.
ShaderFixture MakeHaloShaderFixture(int64_t pathID);
// The immediate-mode GUI's clip shaders, one pass each blending by source
// alpha with no depth test or write and no culling, in GLSL ES 3 and the same
// in GLSL ES 1.00: the vertex's model-view position goes through
// "_GUIClipTextureMatrix" onto the global "_GUIClipTexture", whose alpha
// cuts what lies outside the clip. "Hidden/Internal-GUITextureClip" draws
// "_MainTex" times the vertex colour; "Hidden/Internal-GUITextureClipText"
// (text) the vertex colour with the alpha of the glyph texture "_MainTex".
ShaderFixture MakeGUITextureClipShaderFixture(int64_t pathID, bool text);
// The reflection-probe filters' shaders, one pass each drawing a full-face
// quad whose texture coordinate is the cube direction (no depth test or
// write, no culling), in GLSL ES 3 and the same in GLSL ES 1.00:
// "Hidden/CubeCopy" samples "_MainTex" at level "_Level";
// "Hidden/CubeBlur" blurs level "_Level" of "_MainTex" with a separable tent
// kernel of 2 "_Radius" + 1 taps per axis of the face plane, "_Texel" x
// "_Scale" (in face-plane units of the written level's texels) apart;
// "Hidden/CubeBlend" mixes "_TexA" and "_TexB" at level "_Level" by "_value".
ShaderFixture MakeCubeCopyShaderFixture(int64_t pathID);
ShaderFixture MakeCubeBlurShaderFixture(int64_t pathID);
ShaderFixture MakeCubeBlendShaderFixture(int64_t pathID);
