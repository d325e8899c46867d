#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/VertexData/VertexData.h"

class GpuProgramMetal;
class VertexDeclarationMetal;

// The engine's render-state handles on Metal: one stored record per distinct
// description (compared bytewise), so equal descriptions give one handle.
// The tail after the description is the same for every record of a kind.
struct DeviceBlendStateMetal
{
    GfxBlendState description;
    uint32_t presetWriteMask = 15;
    uint8_t presetFactors[4] = {1, 0, 1, 0};
};
struct DeviceDepthStateMetal
{
    GfxDepthState description;
};
struct DeviceStencilStateMetal
{
    GfxStencilState description;
    uint8_t presetMasks[2] = {255, 255};
    uint8_t presetFunction = 8;
    uint8_t presetOperation = 0;
};
struct DeviceRasterStateMetal
{
    GfxRasterState description;
    int32_t presetCull = 2;
};

// A byte-compared map key over a plain record.
template <class T> struct BytesKeyMetal
{
    T value;
    bool operator<(const BytesKeyMetal& other) const
    {
        return std::memcmp(&value, &other.value, sizeof(T)) < 0;
    }
};

class RenderStateMapsMetal
{
public:
    const DeviceBlendStateMetal* Blend(const GfxBlendState& state);
    const DeviceDepthStateMetal* Depth(const GfxDepthState& state);
    const DeviceStencilStateMetal* Stencil(const GfxStencilState& state);
    const DeviceRasterStateMetal* Raster(const GfxRasterState& state);

private:
    std::map<BytesKeyMetal<GfxBlendState>, DeviceBlendStateMetal> m_Blend;
    std::map<BytesKeyMetal<GfxDepthState>, DeviceDepthStateMetal> m_Depth;
    std::map<BytesKeyMetal<GfxStencilState>, DeviceStencilStateMetal> m_Stencil;
    std::map<BytesKeyMetal<GfxRasterState>, DeviceRasterStateMetal> m_Raster;
};

// The channel record of the default stream: four floats of 1.0 in stream 4.
constexpr ChannelInfo kDefaultStreamChannelMetal = {4, 0, 0, 4};
constexpr int kMetalAttributeCount = 16;
constexpr int kMetalStreamCount = 4;

// Everything a render pipeline state depends on; unused parts stay zero.
struct PipelineKeyMetal
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const DeviceBlendStateMetal* blend;
    uint32_t channelMask; // bits 12 to 27: attributes 0 to 15
    int8_t attributeChannels[kMetalAttributeCount];
    uint32_t streamStrides[kMetalStreamCount];
    uint32_t colorFormats[mtl::kMaxColorAttachments];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    uint32_t sampleCount;
    uint32_t colorCount;
    uint32_t needsDefaultStream;

    PipelineKeyMetal() { std::memset(this, 0, sizeof(*this)); }
    bool operator<(const PipelineKeyMetal& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) < 0;
    }
    bool operator==(const PipelineKeyMetal& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }
};

// Pipeline states by key; a failed creation is logged once and cached.
class PipelineCacheMetal
{
public:
    // The cached or new state (null after a failure).
    const mtl::RenderPipelineStateRef& Get(mtl::Device& device, const PipelineKeyMetal& key);
    size_t size() const { return m_States.size(); }

private:
    std::map<PipelineKeyMetal, mtl::RenderPipelineStateRef> m_States;
};

// The engine-to-Metal translation tables.
mtl::MTLBlendOperation TranslateBlendOperationMetal(int operation);
mtl::MTLBlendFactor TranslateBlendFactorMetal(int factor);
mtl::MTLCompareFunction TranslateCompareFunctionMetal(int function);
mtl::MTLVertexFormat TranslateVertexFormatMetal(const ChannelInfo& channel);
// The colour attachment of a pipeline for a blend state and pixel format.
void FillColorAttachmentMetal(mtl::RenderPipelineColorAttachmentDescriptor& attachment,
                              const DeviceBlendStateMetal* blend, uint32_t pixelFormat);
// The vertex descriptor of a key (attributes at buffer index stream + 1, the
// default stream at 5 with a constant step).
void FillVertexDescriptorMetal(mtl::VertexDescriptor& descriptor, const PipelineKeyMetal& key);

struct DepthStencilKeyMetal
{
    const DeviceDepthStateMetal* depth;
    const DeviceStencilStateMetal* stencil;
    uint8_t invertedProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t unused[5];

    DepthStencilKeyMetal() { std::memset(this, 0, sizeof(*this)); }
    bool operator<(const DepthStencilKeyMetal& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) < 0;
    }
};

class DepthStencilCacheMetal
{
public:
    const mtl::DepthStencilStateRef& Get(mtl::Device& device, const DepthStencilKeyMetal& key,
                                         bool keepStencilFaces);
    size_t size() const { return m_States.size(); }

private:
    std::map<DepthStencilKeyMetal, mtl::DepthStencilStateRef> m_States;
};

// The sampling fields of a texture record: the sampler-cache key.
struct SamplerKeyMetal
{
    // Four bytes without padding.
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;
    bool operator<(const SamplerKeyMetal& other) const
    {
        return std::memcmp(this, &other, sizeof(*this)) < 0;
    }
};

class SamplerCacheMetal
{
public:
    const mtl::SamplerStateRef& Get(mtl::Device& device, const SamplerKeyMetal& key);
    size_t size() const { return m_States.size(); }

private:
    std::map<SamplerKeyMetal, mtl::SamplerStateRef> m_States;
};
