#pragma once

#include <cstdint>

struct GraphicsCaps;

// Marks an engine value that has no GL equivalent.
enum : uint32_t
{
    kGLInvalidEnum = 0xBEEFBEEFu
};

enum
{
    kFormatRowCountGLES = 73,
    kFormatFlagCompressed = 1,
    kFormatFlagMinSize4 = 2,
    kFormatFlagImmutable = 4,
    kFormatFlagDepth = 8,
    kFormatFlagStencil = 16,
    kFormatFlagFloat = 32,
    kFormatFlagHalf = 64,
    kFormatFlagInteger = 128,
};

struct FormatDescGLES
{
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
};

// Fixed engine -> GL tables; out-of-range engine values answer kGLInvalidEnum.
uint32_t TranslateCompareFunctionGLES(int function);
uint32_t TranslateStencilOpGLES(int op);
uint32_t TranslateBlendFactorGLES(int factor);
uint32_t TranslateBlendOpGLES(int op);
uint32_t TranslateShaderStageGLES(int stage);
const char* ShaderStageNameGLES(int stage);
uint32_t TranslateTopologyGLES(int topology);
uint32_t TranslateReadBufferGLES(int buffer);
uint32_t TranslateMinFilterGLES(int filter, bool hasMipmaps);
uint32_t TranslateMagFilterGLES(int filter);
uint32_t TranslateWrapModeGLES(int wrap);
uint32_t TranslateBlitMaskGLES(int mask);
uint32_t TranslateCapabilityGLES(int capability);
uint32_t TranslateMemoryBarrierGLES(int barrier);
// The packed attribute record's fields; inline because every vertex attribute
// set-up of every draw computes them.
inline uint32_t AttributeKindCodeGLES(int kind)
{
    return kind >= 0 && kind <= 3 ? static_cast<uint32_t>(kind) : 0;
}
inline uint32_t AttributeComponentCodeGLES(int count)
{
    return count >= 1 && count <= 4 ? (count - 1) * 4u : 0;
}
inline uint32_t AttributeFormatCodeGLES(int format)
{
    static constexpr uint32_t kFormatCodes[] = {0, 16, 48, 32, 64};
    return format >= 0 && format < 5 ? kFormatCodes[format] : 0;
}
int SRGBFormatRowGLES(int row);
// {R, G, B, A} GL swizzle values of swizzle index 0 to 8.
const int32_t* SwizzleGLES(int index);
int FormatRowFromGLInternalFormat(uint32_t internalFormat);

// The 73-row texture format table for a level and the capabilities.
void BuildFormatTableGLES(int level, const GraphicsCaps& caps, FormatDescGLES (&rows)[kFormatRowCountGLES]);

// The per-device tables. Computed from the level and capabilities of the first
// initialisation in the process, and the same for every later device.
class TranslateGLES
{
public:
    void Init(int level);

    uint32_t framebufferTarget(int which) const { return m_FramebufferTargets[which & 1]; }
    // Engine texture dimension 2, 3 or 4.
    uint32_t textureTarget(int dimension) const;
    const FormatDescGLES& formatDesc(int row) const { return m_Formats[row]; }
    // Row of an engine texture format (0 when unsupported), sRGB twin on request.
    int GetFormatRow(int textureFormat, bool sRGB) const;
    // Row of a render-texture format; -1 for a format that has none (logged).
    int GetRenderTextureFormatRow(int renderTextureFormat, bool sRGB) const;
    int depthFormatRow(int depthFormat) const;
    uint32_t vertexType(int vertexFormat) const
    {
        return vertexFormat >= 0 && vertexFormat < 5 ? m_VertexTypes[vertexFormat] : kGLInvalidEnum;
    }
    uint32_t bufferTarget(int index) const;
    uint32_t labelIdentifier(int kind) const;
    // The internal format handed to GL on upload: the unsized format at level 1
    // for uncompressed rows.
    uint32_t UploadInternalFormat(int row) const;

    bool IsDepthStencilFormat(int row) const;
    bool IsFloatFormat(int row) const;
    bool IsIntegerFormat(int row) const;

private:
    int m_Level = 0;
    uint32_t m_FramebufferTargets[2] = {};
    uint32_t m_TextureTargets[3] = {};
    FormatDescGLES m_Formats[kFormatRowCountGLES] = {};
    uint32_t m_VertexTypes[5] = {};
    uint32_t m_LabelIdentifiers[11] = {};
};
