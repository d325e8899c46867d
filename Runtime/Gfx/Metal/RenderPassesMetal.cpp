/*
 * Implements the device's render passes, draws and read-backs on Metal. Encoders open late:
 * choosing targets only records them, and the first Clear or draw creates the encoder, so that a
 * clear can become a load action. DrawBuffers looks up a pipeline for the current programs, vertex
 * layout and targets, lets BeforeDrawCall open the encoder and supply the matrices, then sends the
 * state that changed and draws each range. Read-backs end the encoder, submit the command buffer
 * and wait for it, so their callers must create a new command buffer afterwards. m_PassState,
 * m_Encoder and m_Setup tie these steps together.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/Image/Image.h"

namespace
{
// Load and store actions are not compared, so a setup that differs only in those counts as the
// same.
bool SameSetup(const RenderSurfaceSetup& a, const RenderSurfaceSetup& b)
{
    if (a.colorCount != b.colorCount || a.depth != b.depth || a.mipLevel != b.mipLevel ||
        a.cubemapFace != b.cubemapFace || a.flags != b.flags)
        return false;
    for (int i = 0; i < a.colorCount && i < kMaxColorRenderTargets; ++i)
        if (a.color[i] != b.color[i])
            return false;
    return true;
}

// Metal has no quad primitive, so quads take the default and go out as triangles.
mtl::PrimitiveType TranslatePrimitive(GfxPrimitiveType type)
{
    switch (type)
    {
    case kPrimitiveTriangleStrip:
        return mtl::PrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return mtl::PrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return mtl::PrimitiveTypeLineStrip;
    case kPrimitivePoints:
        return mtl::PrimitiveTypePoint;
    default:
        return mtl::PrimitiveTypeTriangle;
    }
}

// Used for the statistics only. Incomplete primitives are dropped: 7 triangle-list vertices count
// as 2, a strip of 1 vertex as 0, and 8 quad vertices as 4 triangles.
int PrimitiveCount(GfxPrimitiveType type, int count)
{
    switch (type)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return std::max(0, count - 2);
    case kPrimitiveQuads:
        return count / 4 * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return std::max(0, count - 1);
    default:
        return count;
    }
}

// The image format a read-back of a pixel format gives.
int ImageFormatOfPixelFormat(uint32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case 70:
    case 71:
        return 4;
    case 115:
        return 17;
    case 125:
        return 20;
    default:
        return 14;
    }
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}

// Mirrors a rectangle vertically inside a surface of the given height.
RectInt FlipInside(RectInt rect, int height)
{
    // The distance from one edge becomes the distance from the other: in a height of 100, y 10
    // with height 30 becomes y 60.
    int y = height - rect.y - rect.height;
    int h = rect.height;
    if (y < 0)
    {
        // The part beyond the edge is cut off, not shifted: in a height of 100, y 80 with height
        // 40 gives -20, which leaves y 0 and height 20.
        h += y;
        y = 0;
    }
    if (y + h > height)
        h = height - y;
    rect.y = y;
    // A rectangle wholly outside the surface would end with a negative height; it becomes empty
    // instead.
    rect.height = std::max(0, h);
    return rect;
}
} // namespace

// ---------------------------------------------------------------------------
// Targets and passes

void GfxDeviceMetal::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // The flag makes the switch happen, and be counted, even when the targets are the ones already
    // set.
    const bool force = (setup.flags & kRenderTargetForceSwitch) != 0;
    if (!force && SameSetup(setup, m_Setup))
        return;
    m_Stats.AddRenderTargetChange();
    SetRenderTargetsFromFrontEnd(setup);
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < m_Setup.colorCount && index < kMaxColorRenderTargets ? m_Setup.color[index]
                                                                                      : nullptr;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderDepthSurface() const
{
    return m_Setup.depth;
}

void GfxDeviceMetal::OpenEncoder(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    EnsureCommandBuffer();
    // A setup without a face carries -1, as EndRenderPass sets it; the clamp turns that into slice
    // 0.
    const uint32_t face = uint32_t(std::clamp(m_Setup.cubemapFace, 0, 5));
    const uint32_t level = uint32_t(std::max(0, m_Setup.mipLevel));
    mtl::RenderPassDescriptor pass;
    for (int i = 0; i < m_Setup.colorCount && i < mtl::kMaxColorAttachments; ++i)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(m_Setup.color[i]);
        // An empty slot stays without a texture in the descriptor, and the later attachments keep
        // their indices.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        mtl::RenderPassAttachmentDescriptor& attachment = pass.colorAttachments[i];
        attachment.texture = surface->texture;
        attachment.slice = surface->texture->textureType() == mtl::TextureTypeCube ? face : 0;
        attachment.level = level;
        pass.clearColors[i] = mtl::ClearColor{color.r, color.g, color.b, color.a};
        // A requested clear wins over the setup's load action. Otherwise old contents are loaded
        // unless the setup gave them up with the value 2.
        attachment.loadAction = (clearFlags & kGfxClearColor) != 0 ? mtl::LoadActionClear
                                : m_Setup.colorLoadAction[i] == 2  ? mtl::LoadActionDontCare
                                                                   : mtl::LoadActionLoad;
        if (m_Setup.colorStoreAction[i] == 1)
            attachment.storeAction = mtl::StoreActionDontCare;
        else if (surface->texture->sampleCount() < 2)
            attachment.storeAction = mtl::StoreActionStore;
        else
        {
            // The samples are resolved into the second texture, which is why the read-backs and
            // mipmap generation prefer that texture.
            attachment.storeAction = mtl::StoreActionMultisampleResolve;
            attachment.resolveTexture = surface->secondTexture;
        }
    }
    RenderSurfaceMetal* depthSurface = static_cast<RenderSurfaceMetal*>(m_Setup.depth);
    if (depthSurface != nullptr && depthSurface->texture != nullptr)
    {
        // Multisampled depth is not stored, whatever the setup asks for, so a later pass cannot
        // load it back.
        const bool multisampled = depthSurface->texture->sampleCount() > 1;
        // Depth and stencil share the setup's load and store actions, but each has its own clear
        // bit, so one can be cleared while the other is loaded.
        auto fill = [&](mtl::RenderPassAttachmentDescriptor& attachment, const mtl::TextureRef& texture,
                        uint32_t clearBit)
        {
            attachment.texture = texture;
            attachment.slice = texture->textureType() == mtl::TextureTypeCube ? face : 0;
            attachment.level = level;
            attachment.loadAction = (clearFlags & clearBit) != 0   ? mtl::LoadActionClear
                                    : m_Setup.depthLoadAction == 2 ? mtl::LoadActionDontCare
                                                                   : mtl::LoadActionLoad;
            attachment.storeAction = m_Setup.depthStoreAction == 1 || multisampled ? mtl::StoreActionDontCare
                                                                                   : mtl::StoreActionStore;
        };
        fill(pass.depthAttachment, depthSurface->texture, kGfxClearDepth);
        pass.clearDepth = depth;
        // A depth surface keeps its stencil in the second texture; without one the pass has no
        // stencil attachment.
        if (depthSurface->secondTexture != nullptr)
        {
            fill(pass.stencilAttachment, depthSurface->secondTexture, kGfxClearStencil);
            pass.clearStencil = uint32_t(stencil & 0xFF);
        }
    }
    m_Encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(pass);
    // m_PassState stays as it was, so the next draw tries to open the encoder again.
    if (m_Encoder == nullptr)
        return;
    m_PassState = kPassEncoderOpen;
    // Metal keeps viewport and scissor per encoder, so rectangles set earlier have to be sent to
    // each new one.
    ApplyViewportToEncoder();
    ApplyScissorToEncoder();
}

void GfxDeviceMetal::OpenEncoderIfNeeded()
{
    // Both are tested because ReadRegion can drop the encoder while m_PassState still says it is
    // open. With no clear flags the color, depth and stencil arguments have no effect.
    if (m_PassState != kPassEncoderOpen || m_Encoder == nullptr)
        OpenEncoder(0, ColorRGBA(), 1.0f, 0);
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    // With no encoder yet, the clear costs no draw: it becomes the load action of the pass and
    // covers the whole attachments, whatever the scissor is.
    if (m_PassState == kPassTargetsChosen)
    {
        OpenEncoder(clearFlags, color, depth, stencil);
        return;
    }
    // Load actions apply only when an encoder starts, so a clear inside a pass has to be done
    // within the open encoder.
    OpenEncoderIfNeeded();
    GraphicsHelper::Clear(clearFlags, color, depth, stencil, nullptr);
}

void GfxDeviceMetal::EndRenderPass()
{
    if (m_PassState == kPassEncoderOpen && m_Encoder != nullptr)
    {
        // A command buffer allows one open encoder at a time, so this one must end before the blit
        // encoder below is made.
        m_Encoder->endEncoding();
        m_Encoder = nullptr;
        // Has to be read before m_Setup is reset below, or the mipmaps would be made for the back
        // buffer instead of the surface just drawn.
        const RenderSurfaceMetal* color = ActiveColor();
        if (color != nullptr && color->texture != nullptr && (color->flags & kSurfaceMipMappedMetal) != 0 &&
            (color->flags & kSurfaceAutoMipsMetal) != 0 && m_CommandBuffer != nullptr)
        {
            // For a multisampled surface this is the resolved texture.
            const mtl::TextureRef& mipmapped =
                color->secondTexture != nullptr ? color->secondTexture : color->texture;
            if (mtl::BlitCommandEncoderRef blit = m_CommandBuffer->blitCommandEncoder())
            {
                blit->generateMipmapsForTexture(mipmapped);
                blit->endEncoding();
            }
        }
    }
    m_Encoder = nullptr;
    m_PassState = kPassEnded;
    // Until other targets are chosen, the device falls back to the back buffer, loading its
    // contents since the zeroed load actions mean load.
    RenderSurfaceSetup backBuffer = {};
    backBuffer.color[0] = &m_BackBufferColorRecord;
    backBuffer.depth = &m_BackBufferDepthRecord;
    backBuffer.colorCount = 1;
    backBuffer.mipLevel = 0;
    backBuffer.cubemapFace = -1;
    m_Setup = backBuffer;
    // Set directly, without a flip: the full rectangle is its own mirror image.
    m_Viewport = m_Scissor = RectInt{0, 0, m_BackBufferColorRecord.width, m_BackBufferColorRecord.height};
}

// ---------------------------------------------------------------------------
// Viewport and scissor

void GfxDeviceMetal::ApplyViewportToEncoder()
{
    if (m_Encoder == nullptr)
        return;
    m_Encoder->setViewport(mtl::Viewport{double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                         double(m_Viewport.height), 0.0, 1.0});
}

void GfxDeviceMetal::ApplyScissorToEncoder()
{
    if (m_Encoder == nullptr)
        return;
    // Metal needs the rectangle inside the pass.
    const RenderSurfaceMetal* color = ActiveColor();
    // The limits are those of the mip level being drawn: a surface 256 wide at level 2 gives 64,
    // so a scissor with x 50 and width 100 shrinks to 14 pixels.
    const int level = std::max(0, m_Setup.mipLevel);
    const int width = color != nullptr ? std::max(1, color->width >> level) : m_Scissor.x + m_Scissor.width;
    const int height =
        color != nullptr ? std::max(1, color->height >> level) : m_Scissor.y + m_Scissor.height;
    const int x0 = std::clamp(m_Scissor.x, 0, width);
    const int y0 = std::clamp(m_Scissor.y, 0, height);
    // Using x0 as the lower bound keeps the width from going negative when the rectangle lies
    // outside the target.
    const int x1 = std::clamp(m_Scissor.x + m_Scissor.width, x0, width);
    const int y1 = std::clamp(m_Scissor.y + m_Scissor.height, y0, height);
    m_Encoder->setScissorRect(
        mtl::ScissorRect{uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)});
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    const RenderSurfaceMetal* color = ActiveColor();
    // Flipped surfaces have their rows the other way up, so the rectangle is mirrored before it is
    // stored; m_Viewport holds what the encoder gets, not what the caller passed.
    m_Viewport = color != nullptr && color->flipped != 0 ? FlipInside(rect, color->height) : rect;
    // With no open encoder the stored rectangle is enough, since OpenEncoder sends it later.
    if (m_PassState == kPassEncoderOpen)
        ApplyViewportToEncoder();
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    const RenderSurfaceMetal* color = ActiveColor();
    // Mirrored and deferred like the viewport, so the two keep matching on a flipped surface.
    m_Scissor = color != nullptr && color->flipped != 0 ? FlipInside(rect, color->height) : rect;
    if (m_PassState == kPassEncoderOpen)
        ApplyScissorToEncoder();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceMetal* color = ActiveColor();
    // Metal has no switch for the scissor test; a rectangle over the whole surface takes its
    // place.
    m_Scissor = RectInt{0, 0, color != nullptr ? color->width : 0, color != nullptr ? color->height : 0};
    if (m_PassState == kPassEncoderOpen)
        ApplyScissorToEncoder();
}

// ---------------------------------------------------------------------------
// Draws

void GfxDeviceMetal::BeforeDrawCall()
{
    // Run for each draw before other encoder calls. It opens the encoder, writes the built-in
    // matrices the shaders ask for into the constant block, binds the block and moves the ring on.
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    OpenEncoderIfNeeded();
    if (m_Encoder == nullptr)
        return;
    const Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        const GpuProgramParamTable* table = m_ParamTables[stage];
        if (m_Programs[stage] == nullptr || table == nullptr)
            continue;
        const BuiltinMatrixSlot* slots = table->GetBuiltinMatrixSlots();
        m_StageMatrixSlots[stage] = slots;
        if (table->GetConstantBuffers().empty() || m_Ring.currentBuffer() == nullptr)
            continue;
        const size_t regionSize = size_t(table->GetConstantBuffers()[0].size);
        uint8_t* region = m_Ring.StageData(stage);
        for (int matrix = 0; matrix < kBuiltinPerObjectMatrixCount; ++matrix)
        {
            const int offset = slots[matrix].index;
            // A negative slot means the shader does not use this matrix. The others need room for
            // 64 bytes: in a region of 256 bytes the last valid offset is 192.
            if (offset < 0 || size_t(offset) + 64 > regionSize)
                continue;
            Matrix4x4f value;
            // The cases follow the order of the slots: projection times world-view, world-view,
            // world, inverse world, transposed world-view, and last the inverse transpose of
            // world-view, the usual matrix for normals.
            switch (matrix)
            {
            case 0:
                value = Multiply(projection, worldView);
                break;
            case 1:
                value = worldView;
                break;
            case 2:
                value = m_World;
                break;
            case 3:
                InvertMatrix4x4Affine(m_World, value);
                break;
            case 4:
                value = worldView;
                TransposeMatrix4x4(&value);
                break;
            default:
                InvertMatrix4x4Affine(worldView, value);
                TransposeMatrix4x4(&value);
                break;
            }
            std::memcpy(region + offset, value.GetPtr(), 64);
        }
        // Must come before Advance, since it binds the offset of the block just filled.
        m_Ring.BindStage(*m_Encoder, stage);
    }
    // From here on, writes go to a fresh copy, so the next draw cannot change the constants this
    // one reads. It comes after the loop because all stages share one block.
    m_Ring.Advance(frameNumber(), lastCompletedFrame());
}

void GfxDeviceMetal::ApplyRasterState()
{
    // Without a state or an encoder the dirty flag stays set, so the change is sent by a later
    // draw.
    if (!m_RasterDirty || m_Raster == nullptr || m_Encoder == nullptr)
        return;
    const GfxRasterState& raster = m_Raster->description;
    // -1 means that no cull mode is forced; any other value replaces the one of the raster state.
    const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : raster.cullMode;
    static const mtl::CullMode kCull[] = {mtl::CullModeNone, mtl::CullModeFront, mtl::CullModeBack};
    m_Encoder->setCullMode(cull >= 0 && cull < 3 ? kCull[cull] : mtl::CullModeNone);
    // Each of the three flags reverses the winding, so two of them cancel out. With none set the
    // result is clockwise, with one or all three it is counterclockwise. Without culling it is
    // always clockwise.
    const bool counterClockwise =
        cull != 0 && ((m_OddNegativeScale == m_UserBackfaceMode) == m_InvertProjectionMatrix);
    m_Encoder->setFrontFacingWinding(counterClockwise ? mtl::WindingCounterClockwise : mtl::WindingClockwise);
    // The global bias is added to the state's own, so a change to either takes effect only once
    // m_RasterDirty is set.
    m_Encoder->setDepthBias(float(raster.depthBias) + m_GlobalDepthBias,
                            raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
    m_Encoder->setTriangleFillMode(m_Wireframe ? mtl::TriangleFillModeLines : mtl::TriangleFillModeFill);
    m_RasterDirty = false;
}

void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                 const DrawBuffersRange* ranges, int rangeCount,
                                 VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    if (declaration == nullptr)
        return;
    const VertexDeclarationMetal* metalDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);

    // 1. The pipeline key.
    PipelineKeyMetal key;
    key.vertexProgram = m_Programs[kMetalStageVertex];
    key.fragmentProgram = m_Programs[kMetalStageFragment];
    key.declaration = metalDeclaration;
    key.blend = m_Blend;
    // Bits 12 to 27 of the target mask stand for the vertex attributes: bit 14 is attribute 2.
    key.channelMask = channels.targetMask & 0x0FFFF000u;
    for (int i = 0; i < kMetalAttributeCount; ++i)
    {
        if ((key.channelMask & (1u << (12 + i))) == 0)
            continue;
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a channel number or -1, not a character
        const int channel = channels.sourceForTarget[12 + i];
        key.attributeChannels[i] = int8_t(channel);
        // A channel that is unmapped, or that the mesh does not have, still needs a buffer to read
        // from; the default stream supplies it.
        if (channel < 0 || channel >= kShaderChannelCount ||
            !metalDeclaration->channels.channels[channel].IsValid())
            key.needsDefaultStream = 1;
    }
    // Strides belong to the key because Metal fixes the vertex layout when the pipeline is built.
    for (int stream = 0; stream < streamCount && stream < kMetalStreamCount; ++stream)
        key.streamStrides[stream] = streams[stream].stride;
    // Attachment formats and the sample count must match the pass the pipeline is used in, so both
    // come from the current targets. Format 0 marks an absent attachment.
    key.colorCount = uint32_t(std::clamp(m_Setup.colorCount, 0, int(mtl::kMaxColorAttachments)));
    for (uint32_t i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceMetal* surface = static_cast<const RenderSurfaceMetal*>(m_Setup.color[i]);
        key.colorFormats[i] = surface != nullptr && surface->texture != nullptr
                                  ? uint32_t(surface->texture->pixelFormat())
                                  : 0u;
    }
    const RenderSurfaceMetal* color0 = ActiveColor();
    key.sampleCount = color0 != nullptr && color0->texture != nullptr ? color0->texture->sampleCount() : 1;
    const RenderSurfaceMetal* depthSurface = static_cast<const RenderSurfaceMetal*>(m_Setup.depth);
    const bool hasDepth = depthSurface != nullptr && depthSurface->texture != nullptr;
    const bool hasStencil = depthSurface != nullptr && depthSurface->secondTexture != nullptr;
    key.depthFormat = hasDepth ? uint32_t(depthSurface->texture->pixelFormat()) : 0u;
    key.stencilFormat = hasStencil ? uint32_t(depthSurface->secondTexture->pixelFormat()) : 0u;

    // 2. Pipeline state; a draw whose pipeline could not be made is skipped
    // (the failure was logged once by the cache).
    mtl::RenderPipelineStateRef pipeline = m_Pipelines.Get(m_Device, key);
    // Comes before the null check and before any use of m_Encoder, since the encoder may only be
    // opened here.
    BeforeDrawCall();
    if (pipeline == nullptr || m_Encoder == nullptr)
        return;
    if (pipeline.get() != m_LastPipeline)
    {
        m_Encoder->setRenderPipelineState(pipeline);
        m_LastPipeline = pipeline.get();
    }

    // 3. Depth and stencil.
    if (m_DepthStencilDirty)
    {
        DepthStencilKeyMetal depthKey;
        depthKey.depth = m_Depth;
        depthKey.stencil = m_Stencil;
        // The projection flag and the presence of depth and stencil are part of the key, so the
        // state depends on the targets as well as on m_Depth and m_Stencil.
        depthKey.invertedProjection = m_InvertProjectionMatrix ? 1 : 0;
        depthKey.hasDepth = hasDepth ? 1 : 0;
        depthKey.hasStencil = hasStencil ? 1 : 0;
        const mtl::DepthStencilStateRef& state =
            m_DepthStencilStates.Get(m_Device, depthKey, GetMetalLayerHooks().keepStencilFaces);
        if (hasDepth && state != nullptr)
            m_Encoder->setDepthStencilState(state);
        m_Encoder->setStencilReferenceValue(uint32_t(std::max(0, m_StencilRef)));
        m_DepthStencilDirty = false;
    }

    // 4. Raster state.
    ApplyRasterState();

    // 5. Samplers.
    if (m_SamplersDirty)
    {
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            for (int unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit] != 0)
                    BindTextureUnit(stage, unit, m_BoundSamplers[stage][unit], m_BoundTextures[stage][unit]);
        m_SamplersDirty = false;
    }

    // 6. Submeshes.
    const mtl::BufferRef* indices =
        indexBuffer != nullptr ? &BufferSlotsOfMetal(indexBuffer)->currentBuffer() : nullptr;
    bool drew = false;
    int previousBaseVertex = 0;
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // Testing for the first range is needed because previousBaseVertex starts at 0, which may
        // also be that range's base vertex.
        if (r == 0 || range.baseVertex != previousBaseVertex)
        {
            for (int stream = 0; stream < streamCount && stream < kMetalStreamCount; ++stream)
            {
                if (streams[stream].buffer == nullptr)
                    continue;
                const mtl::BufferRef& buffer = BufferSlotsOfMetal(streams[stream].buffer)->currentBuffer();
                // The base vertex is applied by shifting the streams, so the indices stay as they
                // are: base vertex 100 with a stride of 32 binds at byte 3200.
                const int64_t offset = int64_t(range.baseVertex) * int64_t(streams[stream].stride);
                // Skips a stream that the encoder already has at the same offset, as when
                // consecutive draws share a mesh.
                if (buffer == nullptr ||
                    (m_StreamBuffers[stream] == buffer.get() && m_StreamOffsets[stream] == offset))
                    continue;
                // Buffer index 0 belongs to the constant block set by BindStage, so streams start
                // at 1.
                m_Encoder->setVertexBuffer(buffer, size_t(offset), uint32_t(stream + 1));
                m_StreamBuffers[stream] = buffer.get();
                m_StreamOffsets[stream] = offset;
            }
            previousBaseVertex = range.baseVertex;
        }
        if (key.needsDefaultStream != 0)
            m_Encoder->setVertexBuffer(m_DefaultStream, 0, 5);
        const mtl::PrimitiveType type = TranslatePrimitive(range.topology);
        int count = 0;
        if (indices != nullptr && *indices != nullptr)
        {
            // Indices are 16 bits wide, and the start is given in bytes, not in indices.
            m_Encoder->drawIndexedPrimitives(type, size_t(range.indexCount), mtl::IndexTypeUInt16, *indices,
                                             size_t(range.firstIndexByte));
            count = range.indexCount;
        }
        else
        {
            m_Encoder->drawPrimitives(type, size_t(range.firstVertex), size_t(range.vertexCount));
            count = range.vertexCount;
        }
        // 7. Statistics.
        const int primitives = PrimitiveCount(range.topology, count);
        m_Stats.m_DrawCounters[GfxDeviceStats::kRangeDraws] += 1;
        m_Stats.m_DrawCounters[GfxDeviceStats::kRangePrimitives] += primitives;
        m_Stats.m_DrawCounters[GfxDeviceStats::kRangePrimitivesAgain] += primitives;
        m_Stats.m_DrawCounters[GfxDeviceStats::kRangeVertices] += range.vertexCount;
        drew = true;
    }
    // Counted once per call, while the counters above grow per range: three ranges add 3 range
    // draws and 1 submission.
    if (drew)
        m_Stats.m_DrawCounters[GfxDeviceStats::kDrawSubmissions] += 1;
}

// ---------------------------------------------------------------------------
// Read-backs

bool GfxDeviceMetal::ReadRegion(RenderSurfaceMetal* surface, int x, int y, int width, int height,
                                dynamic_array<uint8_t>& pixels, int& imageFormat)
{
    if (surface == nullptr)
        return false;
    // Whatever comes next loads what this frame drew.
    if (RenderSurfaceMetal* color = ActiveColor())
        color->loadMarker = 0;
    if (RenderSurfaceMetal* depth = static_cast<RenderSurfaceMetal*>(m_Setup.depth))
        depth->loadMarker = 0;
    m_Setup.colorLoadAction[0] = 0;
    m_Setup.depthLoadAction = 0;
    if (m_Encoder != nullptr)
    {
        m_Encoder->endEncoding();
        m_Encoder = nullptr;
    }
    // For a color surface the second texture is the resolved image, but for depth it is the
    // stencil, hence the test of colorSurface.
    const mtl::TextureRef texture = surface->secondTexture != nullptr && surface->colorSurface != 0
                                        ? surface->secondTexture
                                        : surface->texture;
    if (m_CommandBuffer != nullptr)
    {
        // The CPU may read the texture only after the GPU has finished writing it, so the work so
        // far is submitted and waited for.
        m_CommandBuffer->commit();
        m_CommandBuffer->waitUntilCompleted();
        m_CommandBuffer = nullptr;
    }
    if (texture == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 ||
        uint32_t(x + width) > texture->width() || uint32_t(y + height) > texture->height())
        return false;
    imageFormat = ImageFormatOfPixelFormat(texture->pixelFormat());
    const size_t rowBytes = size_t(width) * mtl::BytesPerPixel(texture->pixelFormat());
    pixels.resize_uninitialized(rowBytes * size_t(height));
    // Metal counts rows from the top: in a texture of height 100, y 10 with height 30 starts at
    // row 60.
    texture->getBytes(pixels.data(), rowBytes,
                      mtl::Region::Make2D(uint32_t(x), texture->height() - uint32_t(y + height),
                                          uint32_t(width), uint32_t(height)),
                      0);
    return true;
}

bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    int format = 0;
    const bool read = ReadRegion(&m_BackBufferColorRecord, x, y, width, height, pixels, format);
    // Done before the early return, because ReadRegion takes away the command buffer even when the
    // read fails.
    EnsureCommandBuffer();
    if (!read || rgba32 == nullptr)
        return false;
    // The row size follows from the total; height cannot be 0 here, as ReadRegion would have
    // refused it.
    ImageReference source(width, height, int(pixels.size()) / height, format, pixels.data());
    // ReadRegion delivers the top row first, while this function, like its y, starts at the
    // bottom.
    FlipVertically(source);
    // Rows are packed, so the caller's memory must hold width * height * 4 bytes.
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, rgba32);
    BlitImage(destination, source, ImageBlitMode::Copy);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX,
                                   int destY)
{
    dynamic_array<uint8_t> pixels(kMemTempAlloc);
    int format = 0;
    const bool read = ReadRegion(ActiveColor(), x, y, width, height, pixels, format);
    // The targets are still chosen but their encoder has ended, so the next clear or draw opens
    // another one.
    m_PassState = kPassTargetsChosen;
    EnsureCommandBuffer();
    InvalidateState();
    // The rectangle has to fit the image completely; otherwise nothing is written, though the pass
    // has already been split.
    if (!read || !image.IsValid() || destX < 0 || destY < 0 || destX + width > image.GetWidth() ||
        destY + height > image.GetHeight())
        return false;
    ImageReference source(width, height, int(pixels.size()) / height, format, pixels.data());
    FlipVertically(source);
    // A view into the caller's image, so the blit writes straight to its place and converts to the
    // image's format.
    const ImageReference destination = image.ClipImage(destX, destY, width, height);
    BlitImage(destination, source, ImageBlitMode::Copy);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int x, int y,
                                           int width, int height)
{
    // Copies what the current pass has drawn so far, so without an open encoder there is nothing
    // to do. The second surface is ignored.
    if (m_PassState != kPassEncoderOpen || m_Encoder == nullptr || color == nullptr)
        return;
    RenderSurfaceMetal* destination = static_cast<RenderSurfaceMetal*>(color);
    RenderSurfaceMetal* sourceSurface = ActiveColor();
    const mtl::TextureRef target =
        destination->secondTexture != nullptr ? destination->secondTexture : destination->texture;
    if (sourceSurface == nullptr || target == nullptr || sourceSurface->texture == nullptr)
        return;
    const mtl::TextureRef source =
        sourceSurface->secondTexture != nullptr ? sourceSurface->secondTexture : sourceSurface->texture;
    // A blit copies texels unconverted, so it needs equal formats and sample counts. Everything
    // else takes the slower way through the CPU.
    if (source->pixelFormat() == target->pixelFormat() && source->sampleCount() == target->sampleCount())
    {
        m_Encoder->endEncoding();
        m_Encoder = nullptr;
        const int w = std::clamp(width, 0, int(std::min(source->width(), target->width())));
        const int h = std::clamp(height, 0, int(std::min(source->height(), target->height())));
        // The rectangle is moved inside the source, not shrunk: with a source 1024 wide, x 900 and
        // w 256 start at 768.
        const int sx = std::clamp(x, 0, int(source->width()) - w);
        // y counts from the bottom: in a source of height 768, y 100 with height 200 starts at row
        // 468.
        const int sy = std::clamp(int(source->height()) - y - h, 0, int(source->height()) - h);
        if (w > 0 && h > 0)
            if (mtl::BlitCommandEncoderRef blit = m_CommandBuffer->blitCommandEncoder())
            {
                blit->copyFromTexture(source, 0, 0, mtl::Origin{uint32_t(sx), uint32_t(sy), 0},
                                      mtl::Size{uint32_t(w), uint32_t(h), 1}, target, 0, 0, mtl::Origin{});
                blit->endEncoding();
            }
    }
    else
    {
        dynamic_array<uint8_t> pixels(kMemTempAlloc);
        int format = 0;
        // Only the upper limit is applied here; ReadRegion refuses empty or negative sizes.
        const int w = std::min(width, int(target->width()));
        const int h = std::min(height, int(target->height()));
        if (ReadRegion(sourceSurface, x, y, w, h, pixels, format))
        {
            // Converted to the destination's own format (a fixed half format
            // would not fit destinations of other formats).
            const int targetFormat = ImageFormatOfPixelFormat(target->pixelFormat());
            const size_t targetPixel = mtl::BytesPerPixel(target->pixelFormat());
            // ImageFormatOfPixelFormat has one fallback for all formats it does not list, so the
            // pixel sizes are compared first; on a mismatch the destination keeps its contents.
            if (targetPixel == size_t(GetBytesFromTextureFormat(targetFormat)))
            {
                dynamic_array<uint8_t> converted(kMemTempAlloc);
                converted.resize_uninitialized(size_t(w) * size_t(h) * targetPixel);
                ImageReference from(w, h, int(pixels.size()) / h, format, pixels.data());
                ImageReference to(w, h, int(size_t(w) * targetPixel), targetFormat, converted.data());
                // No vertical flip here, unlike the other read-backs: source and destination are
                // both textures with the top row first.
                BlitImage(to, from, ImageBlitMode::Copy);
                target->replaceRegion(mtl::Region::Make2D(0, 0, uint32_t(w), uint32_t(h)), 0, 0,
                                      converted.data(), size_t(w) * targetPixel, 0);
            }
        }
        // Replaces the command buffer that ReadRegion submitted; the blit path above keeps using
        // the current one.
        EnsureCommandBuffer();
    }
    // Both paths end the encoder, so drawing continues in a new one on the same targets.
    m_PassState = kPassTargetsChosen;
    InvalidateState();
}
