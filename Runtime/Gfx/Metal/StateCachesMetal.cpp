/*
 * Turns engine render state into Metal state objects and keeps each result in a map, so a repeated
 * request costs a lookup. Blend, depth, stencil and raster descriptions are first interned into
 * map entries, and the pointers to those entries then travel inside the pipeline and depth-stencil
 * keys. On a miss, a cache builds a Metal descriptor from the key with the translation functions,
 * asks the device for the object and stores it under that key. The pointers in a key must still be
 * valid when the miss is handled, because the descriptions are read through them.
 */
#include "Runtime/Gfx/Metal/StateCachesMetal.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Gfx/Metal/GpuProgramMetal.h"

// ---------------------------------------------------------------------------
// State handles

const DeviceBlendStateMetal* RenderStateMapsMetal::Blend(const GfxBlendState& state)
{
    // The description's padding byte stays zero in the key.
    BytesKeyMetal<GfxBlendState> key;
    // Clearing the whole key and then copying field by field keeps stray padding in the caller's
    // struct from making equal states look different. A field added to the description must be
    // copied here too; otherwise two states that differ only in it share one entry, and the later
    // call overwrites the earlier description.
    std::memset(&key, 0, sizeof(key));
    key.value.renderTargetWriteMask = state.renderTargetWriteMask;
    key.value.srcBlend = state.srcBlend;
    key.value.dstBlend = state.dstBlend;
    key.value.srcBlendAlpha = state.srcBlendAlpha;
    key.value.dstBlendAlpha = state.dstBlendAlpha;
    key.value.blendOp = state.blendOp;
    key.value.blendOpAlpha = state.blendOpAlpha;
    key.value.alphaToMask = state.alphaToMask;
    auto inserted = m_Blend.try_emplace(key);
    // On a hit this rewrites the values the entry already holds. The caller gets a pointer into
    // the map, so equal states yield the same pointer.
    inserted.first->second.description = state;
    return &inserted.first->second;
}

const DeviceDepthStateMetal* RenderStateMapsMetal::Depth(const GfxDepthState& state)
{
    // The whole description serves as the key here, so a newly added field takes part in the
    // lookup without a change to this function.
    auto inserted = m_Depth.try_emplace(BytesKeyMetal<GfxDepthState>{state});
    inserted.first->second.description = state;
    return &inserted.first->second;
}

const DeviceStencilStateMetal* RenderStateMapsMetal::Stencil(const GfxStencilState& state)
{
    auto inserted = m_Stencil.try_emplace(BytesKeyMetal<GfxStencilState>{state});
    inserted.first->second.description = state;
    return &inserted.first->second;
}

const DeviceRasterStateMetal* RenderStateMapsMetal::Raster(const GfxRasterState& state)
{
    auto inserted = m_Raster.try_emplace(BytesKeyMetal<GfxRasterState>{state});
    inserted.first->second.description = state;
    return &inserted.first->second;
}

// ---------------------------------------------------------------------------
// Translation tables

mtl::MTLBlendOperation TranslateBlendOperationMetal(int operation)
{
    // The position in the table is the engine's operation number, so the order must not change.
    static const mtl::MTLBlendOperation kTable[] = {mtl::BlendOperationAdd, mtl::BlendOperationSubtract,
                                                    mtl::BlendOperationReverseSubtract,
                                                    mtl::BlendOperationMin, mtl::BlendOperationMax};
    // Numbers outside 0 to 4 fall back to addition, which FillColorAttachmentMetal also counts as
    // the default operation.
    return operation >= 0 && operation < 5 ? kTable[operation] : mtl::BlendOperationAdd;
}

mtl::MTLBlendFactor TranslateBlendFactorMetal(int factor)
{
    // Indexed by the engine's factor number: 5 gives source alpha and 10 gives one minus source
    // alpha, the usual pair for transparency. A number outside 0 to 10 becomes zero, which drops
    // that term from the blend.
    static const mtl::MTLBlendFactor kTable[] = {
        mtl::BlendFactorZero,
        mtl::BlendFactorOne,
        mtl::BlendFactorDestinationColor,
        mtl::BlendFactorSourceColor,
        mtl::BlendFactorOneMinusDestinationColor,
        mtl::BlendFactorSourceAlpha,
        mtl::BlendFactorOneMinusSourceColor,
        mtl::BlendFactorDestinationAlpha,
        mtl::BlendFactorOneMinusDestinationAlpha,
        mtl::BlendFactorSourceAlphaSaturated,
        mtl::BlendFactorOneMinusSourceAlpha,
    };
    return factor >= 0 && factor < 11 ? kTable[factor] : mtl::BlendFactorZero;
}

mtl::MTLCompareFunction TranslateCompareFunctionMetal(int function)
{
    // Both 0 and 8 map to Always, as does a number out of range. DepthStencilCacheMetal::Get
    // treats a stencil function of 0 differently: it leaves that face without a stencil
    // descriptor.
    static const mtl::MTLCompareFunction kTable[] = {
        mtl::CompareFunctionAlways,   mtl::CompareFunctionNever,        mtl::CompareFunctionLess,
        mtl::CompareFunctionEqual,    mtl::CompareFunctionLessEqual,    mtl::CompareFunctionGreater,
        mtl::CompareFunctionNotEqual, mtl::CompareFunctionGreaterEqual, mtl::CompareFunctionAlways,
    };
    return function >= 0 && function < 9 ? kTable[function] : mtl::CompareFunctionAlways;
}

mtl::MTLVertexFormat TranslateVertexFormatMetal(const ChannelInfo& channel)
{
    const int dimension = channel.dimension;
    switch (channel.GetFormat())
    {
    case ChannelFormat::Float32:
    {
        static const mtl::MTLVertexFormat kFloat[] = {mtl::VertexFormatFloat, mtl::VertexFormatFloat2,
                                                      mtl::VertexFormatFloat3, mtl::VertexFormatFloat4};
        // Dimensions start at 1, hence the shift: dimension 3 reads index 2, Float3.
        return dimension >= 1 && dimension <= 4 ? kFloat[dimension - 1] : mtl::VertexFormatInvalid;
    }
    case ChannelFormat::Float16:
    {
        static const mtl::MTLVertexFormat kHalf[] = {mtl::VertexFormatHalf2, mtl::VertexFormatHalf3,
                                                     mtl::VertexFormatHalf4};
        // The half table starts at two components, so dimension 2 reads index 0 and a single half
        // is reported as invalid.
        return dimension >= 2 && dimension <= 4 ? kHalf[dimension - 2] : mtl::VertexFormatInvalid;
    }
    case ChannelFormat::UNorm8:
        // Colours are four normalised bytes; other byte channels unsigned.
        if (dimension == 4)
            return mtl::VertexFormatUChar4Normalized;
        return dimension == 2   ? mtl::VertexFormatUChar2
               : dimension == 3 ? mtl::VertexFormatUChar3
                                : mtl::VertexFormatInvalid;
    default:
        return mtl::VertexFormatInvalid;
    }
}

void FillColorAttachmentMetal(mtl::RenderPipelineColorAttachmentDescriptor& attachment,
                              const DeviceBlendStateMetal* blend, uint32_t pixelFormat)
{
    // The format is set before the early return, so an attachment without blend state still gets
    // its format. A format of 0 means there is no attachment to blend into.
    attachment.pixelFormat = mtl::MTLPixelFormat(pixelFormat);
    if (blend == nullptr || pixelFormat == 0)
        return;
    const GfxBlendState& state = blend->description;
    // Factors 1 and 0 with addition give source * 1 + destination * 0, a plain overwrite.
    // Operations are compared after translation, so an out-of-range number counts as addition.
    const bool defaults = state.srcBlend == 1 && state.dstBlend == 0 && state.srcBlendAlpha == 1 &&
                          state.dstBlendAlpha == 0 &&
                          TranslateBlendOperationMetal(state.blendOp) == mtl::BlendOperationAdd &&
                          TranslateBlendOperationMetal(state.blendOpAlpha) == mtl::BlendOperationAdd;
    // A partial write mask also takes the full path, since the mask is only copied below. With
    // mask 7 and default factors, blending is on but still yields the source colour, and alpha is
    // left unwritten.
    attachment.blendingEnabled = !defaults || state.renderTargetWriteMask != 15;
    if (!attachment.blendingEnabled)
        return;
    attachment.rgbBlendOperation = TranslateBlendOperationMetal(state.blendOp);
    attachment.alphaBlendOperation = TranslateBlendOperationMetal(state.blendOpAlpha);
    attachment.sourceRGBBlendFactor = TranslateBlendFactorMetal(state.srcBlend);
    attachment.destinationRGBBlendFactor = TranslateBlendFactorMetal(state.dstBlend);
    attachment.sourceAlphaBlendFactor = TranslateBlendFactorMetal(state.srcBlendAlpha);
    attachment.destinationAlphaBlendFactor = TranslateBlendFactorMetal(state.dstBlendAlpha);
    attachment.writeMask = state.renderTargetWriteMask & 15u;
}

void FillVertexDescriptorMetal(mtl::VertexDescriptor& descriptor, const PipelineKeyMetal& key)
{
    bool streamUsed[kMetalStreamCount] = {};
    bool defaultUsed = false;
    for (int i = 0; i < kMetalAttributeCount; ++i)
    {
        // Attribute i is present when bit 12 + i is set, so attribute 0 tests 4096 and attribute 3
        // tests 32768. Absent attributes keep the descriptor's defaults.
        if ((key.channelMask & (1u << (12 + i))) == 0)
            continue;
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a channel number or -1, not a character
        const int channel = key.attributeChannels[i];
        // The default record stays in place when the channel number is negative or too large, when
        // there is no declaration, or when the mesh lacks that channel. The shader input then
        // still has a source to read from.
        ChannelInfo record = kDefaultStreamChannelMetal;
        if (channel >= 0 && channel < kShaderChannelCount && key.declaration != nullptr &&
            key.declaration->channels.channels[channel].IsValid())
            record = key.declaration->channels.channels[channel];
        descriptor.attributes[i].format = TranslateVertexFormatMetal(record);
        descriptor.attributes[i].offset = record.offset;
        // Vertex streams sit one slot up, leaving buffer 0 to other uses: stream 2 is read from
        // buffer 3. The layouts below must use the same shift.
        descriptor.attributes[i].bufferIndex = record.stream + 1u;
        if (record.stream < kMetalStreamCount)
            streamUsed[record.stream] = true;
        else
            defaultUsed = true;
    }
    // Only streams that an attribute reads, and that have a stride, get a per-vertex layout.
    for (int stream = 0; stream < kMetalStreamCount; ++stream)
        if (streamUsed[stream] && key.streamStrides[stream] != 0)
        {
            descriptor.layouts[stream + 1].stride = key.streamStrides[stream];
            descriptor.layouts[stream + 1].stepFunction = mtl::VertexStepFunctionPerVertex;
            descriptor.layouts[stream + 1].stepRate = 1;
        }
    if (defaultUsed)
    {
        // Constant stepping with rate 0 makes every vertex read the same 16 bytes. Slot 5 follows
        // from the shift above for stream number 4.
        descriptor.layouts[5].stride = 16;
        descriptor.layouts[5].stepFunction = mtl::VertexStepFunctionConstant;
        descriptor.layouts[5].stepRate = 0;
    }
}

// ---------------------------------------------------------------------------
// Caches

const mtl::RenderPipelineStateRef& PipelineCacheMetal::Get(mtl::Device& device, const PipelineKeyMetal& key)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;

    mtl::RenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = mtl::MTLPixelFormat(key.depthFormat);
    descriptor.stencilAttachmentPixelFormat = mtl::MTLPixelFormat(key.stencilFormat);
    // A key with sample count 0 is treated as single-sampled.
    descriptor.sampleCount = std::max(1u, key.sampleCount);
    // All colour attachments share the key's one blend state; only the format differs. The second
    // bound keeps a large count inside the descriptor's array.
    for (uint32_t i = 0; i < key.colorCount && i < uint32_t(mtl::kMaxColorAttachments); ++i)
        FillColorAttachmentMetal(descriptor.colorAttachments[i], key.blend, key.colorFormats[i]);
    if (key.vertexProgram != nullptr)
        descriptor.vertexFunction = key.vertexProgram->function();
    if (key.fragmentProgram != nullptr)
    {
        descriptor.fragmentFunction = key.fragmentProgram->function();
        descriptor.label = key.fragmentProgram->label();
    }
    FillVertexDescriptorMetal(descriptor.vertexDescriptor, key);
    descriptor.hasVertexDescriptor = true;

    mtl::Error error;
    mtl::RenderPipelineStateRef state = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    if (state == nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                     error.localizedFailureReason.c_str());
    // A failed build is stored as well, so the error is printed once per key and later calls
    // return the same null state without trying again. Callers must check for null.
    return m_States.emplace(key, std::move(state)).first->second;
}

const mtl::DepthStencilStateRef&
DepthStencilCacheMetal::Get(mtl::Device& device, const DepthStencilKeyMetal& key, bool keepStencilFaces)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;

    mtl::DepthStencilDescriptor descriptor;
    std::shared_ptr<mtl::StencilDescriptor> front;
    std::shared_ptr<mtl::StencilDescriptor> back;
    // Without a stencil description or a stencil buffer, both faces stay null.
    if (key.stencil != nullptr && key.hasStencil != 0)
    {
        const GfxStencilState& stencil = key.stencil->description;
        auto make = [&](int function, int fail, int depthFail, int pass)
        {
            auto result = std::make_shared<mtl::StencilDescriptor>();
            result->stencilCompareFunction = TranslateCompareFunctionMetal(function);
            // The operations pass through as plain numbers, unlike the compare function, so the
            // description must already hold Metal's values.
            result->stencilFailureOperation = uint32_t(fail);
            result->depthFailureOperation = uint32_t(depthFail);
            result->depthStencilPassOperation = uint32_t(pass);
            result->readMask = stencil.readMask;
            result->writeMask = stencil.writeMask;
            return result;
        };
        if (stencil.stencilFuncFront != 0)
            front = make(stencil.stencilFuncFront, stencil.stencilFailOpFront, stencil.stencilZFailOpFront,
                         stencil.stencilPassOpFront);
        if (stencil.stencilFuncBack != 0)
            back = make(stencil.stencilFuncBack, stencil.stencilFailOpBack, stencil.stencilZFailOpBack,
                        stencil.stencilPassOpBack);
    }
    // With no depth description, function 0 translates to Always and writing stays off, so depth
    // neither rejects nor changes anything.
    const GfxDepthState depth = key.depth != nullptr ? key.depth->description : GfxDepthState{0, 0};
    descriptor.depthCompareFunction = TranslateCompareFunctionMetal(depth.depthFunc);
    // Depth writes need both the state's request and a depth buffer in the key.
    descriptor.depthWriteEnabled = depth.depthWrite != 0 && key.hasDepth != 0;
    if (keepStencilFaces || key.invertedProjection == 0)
    {
        descriptor.frontFaceStencil = front;
        descriptor.backFaceStencil = back;
    }
    else
    {
        // An inverted projection flips triangle winding, so what the engine calls front arrives as
        // back. Swapping the descriptors keeps each set of operations on its intended face.
        descriptor.frontFaceStencil = back;
        descriptor.backFaceStencil = front;
    }
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", 0);
    descriptor.label = label;
    return m_States.emplace(key, device.newDepthStencilStateWithDescriptor(descriptor)).first->second;
}

const mtl::SamplerStateRef& SamplerCacheMetal::Get(mtl::Device& device, const SamplerKeyMetal& key)
{
    auto found = m_States.find(key);
    if (found != m_States.end())
        return found->second;
    mtl::SamplerDescriptor descriptor;
    static const mtl::SamplerMinMagFilter kMinMag[] = {
        mtl::SamplerMinMagFilterNearest, mtl::SamplerMinMagFilterLinear, mtl::SamplerMinMagFilterLinear};
    static const mtl::SamplerMipFilter kMip[] = {mtl::SamplerMipFilterNearest, mtl::SamplerMipFilterNearest,
                                                 mtl::SamplerMipFilterLinear};
    // Values above 2 use the last row: 0 is nearest throughout, 1 is linear within a level but
    // nearest between mips, and 2 is linear in both.
    const int filter = std::min<int>(key.filter, 2);
    descriptor.minFilter = kMinMag[filter];
    descriptor.magFilter = kMinMag[filter];
    descriptor.mipFilter = kMip[filter];
    // Zero leaves the descriptor's own default; larger requests are capped at 16, the most Metal
    // accepts.
    if (key.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint32_t>(key.anisotropy, 16);
    const mtl::SamplerAddressMode address =
        key.wrap == 0 ? mtl::SamplerAddressModeRepeat : mtl::SamplerAddressModeClampToEdge;
    descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode = address;
    char label[48];
    // The label shows the raw key value, so a filter of 7 appears as flt7 although it samples like
    // 2.
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", int(key.filter), int(key.wrap));
    descriptor.label = label;
    return m_States.emplace(key, device.newSamplerStateWithDescriptor(descriptor)).first->second;
}
