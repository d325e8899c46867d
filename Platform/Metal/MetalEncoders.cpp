/*
 * Turns render and blit encoder calls into Command records appended to a command buffer, and does
 * part of the work at once on the textures' byte storage: clears, resolves, texture copies,
 * mipmaps and one full-screen blit program. Calls are first tested with Check, which reports a
 * violation to the device; some methods then return early, while others record the command
 * regardless. The render encoder also keeps the pass, the pipeline and the bound buffers and
 * textures, so that a later draw can be validated against them. An encoder opens its pass in the
 * constructor and closes it through endEncoding, which lets OnEnd append the closing command
 * before the encoder is marked as ended.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Metal/Metal.h"

namespace mtl
{
namespace
{
// Converts a 32-bit float to half precision by moving the bit fields over. For 1.0f the exponent
// field 127 becomes 15 and the mantissa is 0, giving 0x3C00.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Swaps the float exponent bias of 127 for the half bias of 15. Only results 1 to 30 are
    // normal half exponents; the two tests below take the rest.
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    // Magnitudes below 2^-14 become a zero of the same sign; no subnormal halves are produced.
    if (exponent <= 0)
        return uint16_t(sign);
    // From 65536 upwards the exponent no longer fits, so the result is infinity with the input's
    // sign.
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    // The mantissa shrinks from 23 to 10 bits by dropping the low 13, so the value is cut towards
    // zero and not rounded.
    return uint16_t(sign | (uint32_t(exponent) << 10) | (mantissa >> 13));
}

// Clamping comes first so that the rounded result fits a byte. 0.5 gives 127.5, which lround takes
// away from zero to 128; 1.7 gives 255.
uint8_t UnitToByte(double value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// One pixel of a clear value in a format; false for formats it cannot fill.
bool EncodePixel(MTLPixelFormat format, const double rgba[4], uint8_t* out)
{
    // The caller provides room for one pixel, up to 16 bytes for RGBA32Float. The input is in RGBA
    // order whatever the byte order of the format, and out is left untouched when the result is
    // false.
    switch (format)
    {
    case PixelFormatRGBA8Unorm:
    case PixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            out[i] = UnitToByte(rgba[i]);
        return true;
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
        // BGRA stores blue first, so red and blue change places on the way out.
        out[0] = UnitToByte(rgba[2]);
        out[1] = UnitToByte(rgba[1]);
        out[2] = UnitToByte(rgba[0]);
        out[3] = UnitToByte(rgba[3]);
        return true;
    case PixelFormatR8Unorm:
    case PixelFormatA8Unorm:
        out[0] = UnitToByte(format == PixelFormatA8Unorm ? rgba[3] : rgba[0]);
        return true;
    case PixelFormatRGBA16Float:
        for (int i = 0; i < 4; ++i)
        {
            const uint16_t half = FloatToHalf(float(rgba[i]));
            std::memcpy(out + 2 * i, &half, 2);
        }
        return true;
    case PixelFormatRGBA32Float:
        for (int i = 0; i < 4; ++i)
        {
            const float value = float(rgba[i]);
            std::memcpy(out + 4 * i, &value, 4);
        }
        return true;
    case PixelFormatR32Float:
    case PixelFormatDepth32Float:
    {
        // Depth shares this path with R32Float, so a caller clearing depth has to pass the value
        // in component 0.
        const float value = float(rgba[0]);
        std::memcpy(out, &value, 4);
        return true;
    }
    case PixelFormatStencil8:
        // Stencil is an integer and not a 0..1 fraction: a clear value of 128 is stored as 128,
        // without the scaling by 255.
        out[0] = uint8_t(rgba[0]);
        return true;
    default:
        return false;
    }
}

// Repeats one encoded pixel over the whole storage of a single slice and level. Both the clears of
// the render pass constructor and their depth and stencil variants come through here.
void FillImage(Texture& texture, uint32_t slice, uint32_t level, const double rgba[4])
{
    const uint32_t pixel = BytesPerPixel(texture.pixelFormat());
    // Sixteen bytes hold the largest pixel EncodePixel writes, four 32-bit floats.
    uint8_t value[16] = {};
    // A pixel size of 0 would keep the loop below from advancing, so it is turned away here along
    // with formats EncodePixel cannot fill. The image then keeps its contents.
    if (pixel == 0 || !EncodePixel(texture.pixelFormat(), rgba, value))
        return;
    std::vector<uint8_t>& storage = texture.Storage(slice, level);
    // Testing the end of the pixel, not its start, keeps the last copy inside the storage even if
    // the size is not a multiple of the pixel size.
    for (size_t at = 0; at + pixel <= storage.size(); at += pixel)
        std::memcpy(storage.data() + at, value, pixel);
}

// RGBA of one pixel of an 8-bit four-channel format, in 0..1.
bool DecodePixel(MTLPixelFormat format, const uint8_t* in, float rgba[4])
{
    // The counterpart of EncodePixel for the blit's source. On false rgba is not written, so the
    // caller has to supply a value itself.
    switch (format)
    {
    case PixelFormatRGBA8Unorm:
    case PixelFormatRGBA8Unorm_sRGB:
        for (int i = 0; i < 4; ++i)
            rgba[i] = in[i] / 255.0f;
        return true;
    case PixelFormatBGRA8Unorm:
    case PixelFormatBGRA8Unorm_sRGB:
        rgba[0] = in[2] / 255.0f;
        rgba[1] = in[1] / 255.0f;
        rgba[2] = in[0] / 255.0f;
        rgba[3] = in[3] / 255.0f;
        return true;
    default:
        return false;
    }
}

// Names used in violation messages, indexed by colour attachment slot. The loops that use it run
// to kMaxColorAttachments, so the table needs at least that many entries.
const char* kAttachmentNames[] = {"color0", "color1", "color2", "color3",
                                  "color4", "color5", "color6", "color7"};
} // namespace

// ---------------------------------------------------------------------------
// Encoders

void CommandEncoder::endEncoding()
{
    // A second call stops here, so OnEnd cannot append a second closing command and the buffer is
    // not told twice.
    if (!Check(!m_Ended, "endEncoding: called twice"))
        return;
    // OnEnd has to run before m_Ended is set, because it appends the closing command and Append
    // reports a violation once the flag is true.
    OnEnd();
    m_Ended = true;
    m_Buffer.EncoderEnded();
}

// Reports the violation when the condition is false and hands the condition back, so a caller can
// either return on it or carry on. The message argument is built by the caller even when the
// condition holds.
bool CommandEncoder::Check(bool condition, const std::string& violation) const
{
    if (!condition)
        m_Buffer.device().Error(violation);
    return condition;
}

// Adds an empty command with the given op and returns it for the caller to fill in. Callers finish
// filling it before they append another, so the reference need not outlive growth of the list.
// After endEncoding the call is reported, yet the command is still added.
Command& CommandEncoder::Append(CommandOp op)
{
    Check(!m_Ended, "encoding after endEncoding");
    m_Buffer.MutableCommands().push_back(Command{});
    Command& command = m_Buffer.MutableCommands().back();
    command.op = op;
    return command;
}

// Keeps its own copy of the pass descriptor, so later changes to the caller's descriptor do not
// reach this encoder. The attachments are checked first, then the clears run, and last the pass is
// recorded.
RenderCommandEncoder::RenderCommandEncoder(CommandBuffer& buffer, const RenderPassDescriptor& pass)
    : CommandEncoder(buffer), m_Pass(std::make_shared<RenderPassDescriptor>(pass))
{
    // Every attachment is a render target of one size.
    auto checkAttachment = [&](const RenderPassAttachmentDescriptor& attachment, const char* name)
    {
        if (attachment.texture == nullptr)
            return;
        const Texture& texture = *attachment.texture;
        Check((texture.usage() & TextureUsageRenderTarget) != 0, std::string("renderCommandEncoder: ") +
                                                                     name + " " + texture.Name("texture") +
                                                                     " lacks the render-target usage");
        Check(attachment.level < texture.mipmapLevelCount() && attachment.slice < texture.sliceCount(),
              std::string("renderCommandEncoder: ") + name + " level or slice outside the texture");
        // The size is taken at the attached mip level, so a smaller level of a large texture can
        // share a pass with a small texture.
        const uint32_t width = texture.LevelWidth(attachment.level);
        const uint32_t height = texture.LevelHeight(attachment.level);
        // A width of 0 means no attachment has been seen yet. The first one present sets the pass
        // size, which the later ones must match and which setScissorRect uses as its bounds.
        if (m_Width == 0)
        {
            m_Width = width;
            m_Height = height;
        }
        Check(width == m_Width && height == m_Height,
              std::string("renderCommandEncoder: ") + name + " size differs from the other attachments");
        if (attachment.storeAction == StoreActionMultisampleResolve)
        {
            // A resolve needs a target and a source with more than one sample. The target must
            // also have the same pixel format, since OnEnd copies raw bytes without converting
            // them.
            Check(attachment.resolveTexture != nullptr && texture.sampleCount() > 1,
                  std::string("renderCommandEncoder: ") + name +
                      " resolves without a resolve texture or samples");
            if (attachment.resolveTexture != nullptr)
                Check((attachment.resolveTexture->usage() & TextureUsageRenderTarget) != 0 &&
                          attachment.resolveTexture->pixelFormat() == texture.pixelFormat(),
                      std::string("renderCommandEncoder: ") + name +
                          " resolve texture of another format or usage");
        }
    };
    for (int i = 0; i < kMaxColorAttachments; ++i)
        checkAttachment(pass.colorAttachments[i], kAttachmentNames[i]);
    checkAttachment(pass.depthAttachment, "depth");
    checkAttachment(pass.stencilAttachment, "stencil");

    // Load actions run now.
    for (int i = 0; i < kMaxColorAttachments; ++i)
    {
        // Only LoadActionClear changes anything here; with other load actions the storage stays as
        // it is.
        const RenderPassAttachmentDescriptor& attachment = pass.colorAttachments[i];
        if (attachment.texture != nullptr && attachment.loadAction == LoadActionClear)
        {
            const double rgba[4] = {pass.clearColors[i].red, pass.clearColors[i].green,
                                    pass.clearColors[i].blue, pass.clearColors[i].alpha};
            FillImage(*attachment.texture, attachment.slice, attachment.level, rgba);
        }
    }
    if (pass.depthAttachment.texture != nullptr && pass.depthAttachment.loadAction == LoadActionClear)
    {
        // Depth goes in component 0, where EncodePixel reads it; the other three are padding.
        const double value[4] = {pass.clearDepth, 0, 0, 0};
        FillImage(*pass.depthAttachment.texture, pass.depthAttachment.slice, pass.depthAttachment.level,
                  value);
    }
    if (pass.stencilAttachment.texture != nullptr && pass.stencilAttachment.loadAction == LoadActionClear)
    {
        // The stencil value is passed unscaled, as EncodePixel casts it straight to a byte.
        const double value[4] = {double(pass.clearStencil), 0, 0, 0};
        FillImage(*pass.stencilAttachment.texture, pass.stencilAttachment.slice, pass.stencilAttachment.level,
                  value);
    }
    // The clears above get no commands of their own. The recorded pass shares the encoder's
    // descriptor, which still holds the load actions and clear values.
    Command& command = Append(CommandOp::BeginRenderPass);
    command.pass = m_Pass;
}

void RenderCommandEncoder::OnEnd()
{
    // Multisample resolves: every sample holds the same value here.
    for (const RenderPassAttachmentDescriptor& attachment : m_Pass->colorAttachments)
        if (attachment.texture != nullptr && attachment.storeAction == StoreActionMultisampleResolve &&
            attachment.resolveTexture != nullptr && attachment.resolveTexture->sampleCount() == 1)
        {
            // Because samples are taken as equal, the resolve is a plain byte copy with no
            // averaging. It is bounded by the smaller of the two storages and goes to slice 0,
            // level 0 of the target.
            const std::vector<uint8_t>& source =
                attachment.texture->Storage(attachment.slice, attachment.level);
            std::vector<uint8_t>& destination = attachment.resolveTexture->Storage(0, 0);
            std::memcpy(destination.data(), source.data(), std::min(source.size(), destination.size()));
        }
    // Appended after the resolves so that it is the last command of the pass.
    Append(CommandOp::EndRenderPass);
}

void RenderCommandEncoder::setRenderPipelineState(const RenderPipelineStateRef& state)
{
    // A nil state is refused before it can replace m_Pipeline, so the previous pipeline stays in
    // force for later draws.
    if (!Check(state != nullptr, "setRenderPipelineState: nil pipeline state"))
        return;
    // Remembered as well as recorded, because ValidateDraw compares its formats with the pass and
    // drawIndexedPrimitives looks at its fragment function.
    m_Pipeline = state;
    Append(CommandOp::SetRenderPipelineState).objects[0] = state;
}

void RenderCommandEncoder::setDepthStencilState(const DepthStencilStateRef& state)
{
    Check(state != nullptr, "setDepthStencilState: nil state");
    Append(CommandOp::SetDepthStencilState).objects[0] = state;
}

void RenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    Append(CommandOp::SetStencilReferenceValue).values[0] = value;
}

void RenderCommandEncoder::setCullMode(CullMode mode)
{
    Append(CommandOp::SetCullMode).values[0] = mode;
}

void RenderCommandEncoder::setFrontFacingWinding(Winding winding)
{
    Append(CommandOp::SetFrontFacingWinding).values[0] = winding;
}

void RenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    // The slots of reals follow the parameter order: bias, slope scale, clamp.
    Command& command = Append(CommandOp::SetDepthBias);
    command.reals[0] = bias;
    command.reals[1] = slopeScale;
    command.reals[2] = clamp;
}

void RenderCommandEncoder::setTriangleFillMode(TriangleFillMode mode)
{
    Append(CommandOp::SetTriangleFillMode).values[0] = mode;
}

void RenderCommandEncoder::setViewport(const Viewport& viewport)
{
    // A violation is only reported; the viewport is recorded as given.
    Check(viewport.width >= 0 && viewport.height >= 0 && viewport.znear >= 0 && viewport.zfar <= 1,
          "setViewport: negative size or depth range outside 0..1");
    Command& command = Append(CommandOp::SetViewport);
    command.reals[0] = viewport.originX;
    command.reals[1] = viewport.originY;
    command.reals[2] = viewport.width;
    command.reals[3] = viewport.height;
    command.reals[4] = viewport.znear;
    command.reals[5] = viewport.zfar;
}

void RenderCommandEncoder::setScissorRect(const ScissorRect& rect)
{
    // The sums are made in 64 bits so that they cannot wrap: x = 4294967295 with width 2 gives
    // 4294967297 and fails, where 32 bits would give 1 and pass.
    Check(uint64_t(rect.x) + rect.width <= m_Width && uint64_t(rect.y) + rect.height <= m_Height,
          "setScissorRect: rectangle outside the render pass");
    Command& command = Append(CommandOp::SetScissorRect);
    command.values[0] = rect.x;
    command.values[1] = rect.y;
    command.values[2] = rect.width;
    command.values[3] = rect.height;
}

// Shared by the vertex and fragment setters. A nil buffer is accepted, skips the offset checks and
// clears the remembered binding.
void RenderCommandEncoder::SetBuffer(bool vertex, const BufferRef& buffer, size_t offset, uint32_t index)
{
    const char* call = vertex ? "setVertexBuffer" : "setFragmentBuffer";
    // The early return matters because index is used below to write into the fixed-size binding
    // arrays.
    if (!Check(index < kMaxBufferIndices,
               std::string(call) + ": index " + std::to_string(index) + " out of range"))
        return;
    if (buffer != nullptr)
    {
        // The offset must lie strictly inside the buffer. At index 0 it must also be a multiple of
        // 256: 512 passes, 300 leaves a remainder of 44 and is reported.
        Check(offset < buffer->length(), std::string(call) + ": offset " + std::to_string(offset) +
                                             " past the end of " + buffer->Name("buffer"));
        // Index 0 holds the constant block of the engine's programs.
        if (index == 0)
            Check(offset % 256 == 0, std::string(call) + ": constant-buffer offset " +
                                         std::to_string(offset) + " not aligned to 256");
    }
    Command& command = Append(vertex ? CommandOp::SetVertexBuffer : CommandOp::SetFragmentBuffer);
    command.objects[0] = buffer;
    command.values[0] = int64_t(offset);
    command.values[1] = index;
    if (vertex)
    {
        // Remembered so that ValidateDraw can tell whether each vertex attribute has a buffer at
        // draw time.
        m_VertexBuffers[index] = buffer;
        m_VertexOffsets[index] = offset;
    }
    else
        m_FragmentBuffers[index] = buffer;
}

void RenderCommandEncoder::setVertexBuffer(const BufferRef& buffer, size_t offset, uint32_t index)
{
    SetBuffer(true, buffer, offset, index);
}

void RenderCommandEncoder::setFragmentBuffer(const BufferRef& buffer, size_t offset, uint32_t index)
{
    SetBuffer(false, buffer, offset, index);
}

void RenderCommandEncoder::SetTexture(bool vertex, const TextureRef& texture, uint32_t index)
{
    const char* call = vertex ? "setVertexTexture" : "setFragmentTexture";
    // As in SetBuffer, an index out of range must stop here, before it reaches m_FragmentTextures.
    if (!Check(index < kMaxTextureIndices, std::string(call) + ": index out of range"))
        return;
    if (texture != nullptr)
        Check((texture->usage() & TextureUsageShaderRead) != 0,
              std::string(call) + ": " + texture->Name("texture") + " lacks the shader-read usage");
    Command& command = Append(vertex ? CommandOp::SetVertexTexture : CommandOp::SetFragmentTexture);
    command.objects[0] = texture;
    command.values[0] = index;
    // Only fragment textures are remembered, since RunNativeBlit reads its source from slot 0 of
    // them. Vertex textures are just recorded.
    if (!vertex)
        m_FragmentTextures[index] = texture;
}

void RenderCommandEncoder::setVertexTexture(const TextureRef& texture, uint32_t index)
{
    SetTexture(true, texture, index);
}

void RenderCommandEncoder::setFragmentTexture(const TextureRef& texture, uint32_t index)
{
    SetTexture(false, texture, index);
}

void RenderCommandEncoder::setVertexSamplerState(const SamplerStateRef& sampler, uint32_t index)
{
    // Samplers are recorded and not stored in an array here, so a bad index is reported without
    // stopping the call.
    Check(index < 16, "setVertexSamplerState: index out of range");
    Command& command = Append(CommandOp::SetVertexSamplerState);
    command.objects[0] = sampler;
    command.values[0] = index;
}

void RenderCommandEncoder::setFragmentSamplerState(const SamplerStateRef& sampler, uint32_t index)
{
    Check(index < 16, "setFragmentSamplerState: index out of range");
    Command& command = Append(CommandOp::SetFragmentSamplerState);
    command.objects[0] = sampler;
    command.values[0] = index;
}

// Compares the current pipeline with the pass attachments and the bound vertex buffers. A false
// result does not stop the draws from being recorded; it only keeps drawIndexedPrimitives from
// running the native blit.
bool RenderCommandEncoder::ValidateDraw(const char* call)
{
    const std::string prefix = std::string(call) + ": ";
    // Everything below reads the pipeline's descriptor, so a missing pipeline ends the validation
    // at once.
    if (!Check(m_Pipeline != nullptr, prefix + "no render pipeline state set"))
        return false;
    const RenderPipelineDescriptor& pipeline = m_Pipeline->descriptor();
    bool valid = true;
    for (int i = 0; i < kMaxColorAttachments; ++i)
    {
        const TextureRef& texture = m_Pass->colorAttachments[i].texture;
        // An empty slot counts as PixelFormatInvalid, so a pipeline that declares a format for a
        // slot the pass leaves empty is a mismatch too.
        const MTLPixelFormat passFormat = texture != nullptr ? texture->pixelFormat() : PixelFormatInvalid;
        // The &= form still calls Check after an earlier failure, so one draw reports all its
        // mismatches and not just the first.
        valid &= Check(pipeline.colorAttachments[i].pixelFormat == passFormat,
                       prefix + "pipeline " + kAttachmentNames[i] + " format " +
                           std::to_string(pipeline.colorAttachments[i].pixelFormat) +
                           " differs from the pass's " + std::to_string(passFormat));
        if (texture != nullptr)
            valid &= Check(pipeline.sampleCount == texture->sampleCount(),
                           prefix + "pipeline sample count differs from " + kAttachmentNames[i]);
    }
    const TextureRef& depth = m_Pass->depthAttachment.texture;
    const TextureRef& stencil = m_Pass->stencilAttachment.texture;
    valid &= Check(pipeline.depthAttachmentPixelFormat ==
                       (depth != nullptr ? depth->pixelFormat() : PixelFormatInvalid),
                   prefix + "pipeline depth format differs from the pass");
    valid &= Check(pipeline.stencilAttachmentPixelFormat ==
                       (stencil != nullptr ? stencil->pixelFormat() : PixelFormatInvalid),
                   prefix + "pipeline stencil format differs from the pass");
    if (pipeline.hasVertexDescriptor)
        for (int i = 0; i < kMaxVertexAttributes; ++i)
        {
            const VertexAttributeDescriptor& attribute = pipeline.vertexDescriptor.attributes[i];
            // Attributes without a format are unused and need no buffer.
            if (attribute.format == VertexFormatInvalid)
                continue;
            const uint32_t index = attribute.bufferIndex;
            // The range test has to come first, as it guards the array read to its right.
            valid &= Check(index < kMaxBufferIndices && m_VertexBuffers[index] != nullptr,
                           prefix + "no vertex buffer at index " + std::to_string(index) + " for attribute " +
                               std::to_string(i));
        }
    return valid;
}

// Non-indexed draws are validated and recorded but write no pixels here, even with a native blit
// program set.
void RenderCommandEncoder::drawPrimitives(PrimitiveType type, size_t vertexStart, size_t vertexCount)
{
    ValidateDraw("drawPrimitives");
    Command& command = Append(CommandOp::DrawPrimitives);
    command.values[0] = type;
    command.values[1] = int64_t(vertexStart);
    command.values[2] = int64_t(vertexCount);
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, size_t indexCount, IndexType indexType,
                                                 const BufferRef& indexBuffer, size_t indexBufferOffset)
{
    const bool valid = ValidateDraw("drawIndexedPrimitives");
    // Any type other than IndexTypeUInt16 counts as 4 bytes per index.
    const size_t indexSize = indexType == IndexTypeUInt16 ? 2 : 4;
    Check(indexBuffer != nullptr, "drawIndexedPrimitives: nil index buffer");
    // The start must be aligned to the index size and the last index must end inside the buffer.
    // Six 16-bit indices at offset 12 end at 12 + 6 * 2 = 24, so the buffer needs at least 24
    // bytes.
    if (indexBuffer != nullptr)
        Check(indexBufferOffset % indexSize == 0 &&
                  indexBufferOffset + indexCount * indexSize <= indexBuffer->length(),
              "drawIndexedPrimitives: indices outside " + indexBuffer->Name("buffer"));
    Command& command = Append(CommandOp::DrawIndexedPrimitives);
    command.values[0] = type;
    command.values[1] = int64_t(indexCount);
    command.values[2] = indexType;
    command.values[3] = int64_t(indexBufferOffset);
    command.objects[0] = indexBuffer;
    // The valid test comes first because it implies that m_Pipeline is set, which the two tests
    // after it dereference. The blit ignores the indices and covers the whole target.
    if (valid && m_Pipeline->descriptor().fragmentFunction != nullptr &&
        m_Pipeline->descriptor().fragmentFunction->nativeBlit())
        RunNativeBlit();
}

// The final-blit program: a full-screen quad that samples fragment texture 0
// with linear filtering and clamped addresses; texture coordinate (0, 0) is
// the top-left corner of the target.
void RenderCommandEncoder::RunNativeBlit()
{
    // The result goes to the slice and level attached as colour 0, while the source is read from
    // its slice 0, level 0. With either texture absent nothing is drawn.
    const RenderPassAttachmentDescriptor& target = m_Pass->colorAttachments[0];
    const TextureRef& source = m_FragmentTextures[0];
    if (target.texture == nullptr || source == nullptr)
        return;
    Texture& destination = *target.texture;
    const uint32_t width = destination.LevelWidth(target.level);
    const uint32_t height = destination.LevelHeight(target.level);
    const uint32_t sourceWidth = source->width();
    const uint32_t sourceHeight = source->height();
    const std::vector<uint8_t>& sourceBytes = source->Storage(0, 0);
    std::vector<uint8_t>& destinationBytes = destination.Storage(target.slice, target.level);
    const uint32_t sourcePixel = BytesPerPixel(source->pixelFormat());
    const uint32_t destinationPixel = BytesPerPixel(destination.pixelFormat());
    // Coordinates are signed because the filter asks for texels one step outside the image, such
    // as -1. Clamping repeats the edge texel there. A source format DecodePixel does not know
    // reads as zero in all four channels.
    auto fetch = [&](int x, int y, float rgba[4])
    {
        x = std::clamp(x, 0, int(sourceWidth) - 1);
        y = std::clamp(y, 0, int(sourceHeight) - 1);
        if (!DecodePixel(source->pixelFormat(),
                         sourceBytes.data() + (size_t(y) * sourceWidth + x) * sourcePixel, rgba))
            rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0.0f;
    };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Maps the centre of a target pixel to source texel units, where whole numbers are
            // texel centres. From width 2 to width 4, x = 1 gives 1.5 / 4 * 2 - 0.5 = 0.25: three
            // quarters of texel 0 and one quarter of texel 1.
            const float u = (x + 0.5f) / width * sourceWidth - 0.5f;
            const float v = (y + 0.5f) / height * sourceHeight - 0.5f;
            // Has to be floor, not a plain cast. At x = 0 in the same example u is -0.25; floor
            // gives x0 = -1 and fx = 0.75, while a cast would give 0 and a negative weight.
            const int x0 = int(std::floor(u));
            const int y0 = int(std::floor(v));
            const float fx = u - x0;
            const float fy = v - y0;
            float a[4], b[4], c[4], d[4];
            fetch(x0, y0, a);
            fetch(x0 + 1, y0, b);
            fetch(x0, y0 + 1, c);
            fetch(x0 + 1, y0 + 1, d);
            double rgba[4];
            // Blends each row horizontally by fx, then the two rows by fy. The four weights add up
            // to 1, so a flat colour comes through unchanged up to float rounding.
            for (int i = 0; i < 4; ++i)
                rgba[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
            // Encoding from RGBA lets source and target differ in channel order or format. A
            // target format EncodePixel does not know is left unwritten.
            EncodePixel(destination.pixelFormat(), rgba,
                        destinationBytes.data() + (size_t(y) * width + x) * destinationPixel);
        }
}

BlitCommandEncoder::BlitCommandEncoder(CommandBuffer& buffer) : CommandEncoder(buffer)
{
    Append(CommandOp::BeginBlitPass);
}

void BlitCommandEncoder::OnEnd()
{
    Append(CommandOp::EndBlitPass);
}

// Copies the region between the two storages at once and then records the command. Each failed
// check returns, so a rejected copy neither touches memory nor appears in the buffer.
void BlitCommandEncoder::copyFromTexture(const TextureRef& source, uint32_t sourceSlice, uint32_t sourceLevel,
                                         Origin sourceOrigin, Size sourceSize, const TextureRef& destination,
                                         uint32_t destinationSlice, uint32_t destinationLevel,
                                         Origin destinationOrigin)
{
    if (!Check(source != nullptr && destination != nullptr, "copyFromTexture: nil texture"))
        return;
    // Rows are moved as raw bytes, so both textures must have the same pixel layout.
    if (!Check(source->pixelFormat() == destination->pixelFormat() &&
                   source->sampleCount() == destination->sampleCount(),
               "copyFromTexture: formats or sample counts differ"))
        return;
    // Levels and slices are checked before the region, because the region test asks for the size
    // of those levels.
    if (!Check(sourceLevel < source->mipmapLevelCount() && sourceSlice < source->sliceCount() &&
                   destinationLevel < destination->mipmapLevelCount() &&
                   destinationSlice < destination->sliceCount(),
               "copyFromTexture: level or slice outside a texture"))
        return;
    if (!Check(sourceOrigin.x + sourceSize.width <= source->LevelWidth(sourceLevel) &&
                   sourceOrigin.y + sourceSize.height <= source->LevelHeight(sourceLevel) &&
                   destinationOrigin.x + sourceSize.width <= destination->LevelWidth(destinationLevel) &&
                   destinationOrigin.y + sourceSize.height <= destination->LevelHeight(destinationLevel),
               "copyFromTexture: region outside a texture"))
        return;
    const uint32_t pixel = BytesPerPixel(source->pixelFormat());
    const std::vector<uint8_t>& from = source->Storage(sourceSlice, sourceLevel);
    std::vector<uint8_t>& to = destination->Storage(destinationSlice, destinationLevel);
    // Each stride is the full width of its own level, with no padding between rows. In a level 8
    // pixels wide with 4-byte pixels, origin (2, 1) starts at byte 1 * 32 + 2 * 4 = 40.
    const size_t fromRow = size_t(source->LevelWidth(sourceLevel)) * pixel;
    const size_t toRow = size_t(destination->LevelWidth(destinationLevel)) * pixel;
    // Goes row by row because the two levels may differ in width, and the region may be narrower
    // than either.
    for (uint32_t y = 0; y < sourceSize.height; ++y)
        std::memcpy(to.data() + (destinationOrigin.y + y) * toRow + destinationOrigin.x * pixel,
                    from.data() + (sourceOrigin.y + y) * fromRow + sourceOrigin.x * pixel,
                    sourceSize.width * pixel);
    Command& command = Append(CommandOp::CopyFromTexture);
    command.objects[0] = source;
    command.objects[1] = destination;
    command.values[0] = sourceSlice;
    command.values[1] = sourceLevel;
    command.values[2] = sourceOrigin.x;
    command.values[3] = sourceOrigin.y;
    command.values[4] = sourceSize.width;
    command.values[5] = sourceSize.height;
    command.values[6] = destinationOrigin.x;
    command.values[7] = destinationOrigin.y;
}

// Builds each level of each slice from the level above it, at once, and then records a single
// command for the texture. Level 0 is the input and is not changed.
void BlitCommandEncoder::generateMipmapsForTexture(const TextureRef& texture)
{
    if (!Check(texture != nullptr && BytesPerPixel(texture->pixelFormat()) != 0,
               "generateMipmapsForTexture: nil or block-compressed texture"))
        return;
    const uint32_t pixel = BytesPerPixel(texture->pixelFormat());
    // Averaging byte by byte is only right where each channel is one byte. Channel order does not
    // matter to it, so RGBA and BGRA share the same loop.
    const bool bytes = pixel == 4 && (texture->pixelFormat() == PixelFormatRGBA8Unorm ||
                                      texture->pixelFormat() == PixelFormatRGBA8Unorm_sRGB ||
                                      texture->pixelFormat() == PixelFormatBGRA8Unorm ||
                                      texture->pixelFormat() == PixelFormatBGRA8Unorm_sRGB);
    for (uint32_t slice = 0; slice < texture->sliceCount(); ++slice)
        for (uint32_t level = 1; level < texture->mipmapLevelCount(); ++level)
        {
            const std::vector<uint8_t>& above = texture->Storage(slice, level - 1);
            std::vector<uint8_t>& below = texture->Storage(slice, level);
            const uint32_t aboveWidth = texture->LevelWidth(level - 1);
            const uint32_t aboveHeight = texture->LevelHeight(level - 1);
            const uint32_t width = texture->LevelWidth(level);
            const uint32_t height = texture->LevelHeight(level);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    uint8_t* out = below.data() + (size_t(y) * width + x) * pixel;
                    // The clamp matters once a side of the level above is down to 1: both columns
                    // or both rows then fall on index 0. Going from 4x1 to 2x1, the single row is
                    // counted twice, so dividing by 4 stays correct.
                    const uint32_t x0 = std::min(2 * x, aboveWidth - 1),
                                   x1 = std::min(2 * x + 1, aboveWidth - 1);
                    const uint32_t y0 = std::min(2 * y, aboveHeight - 1),
                                   y1 = std::min(2 * y + 1, aboveHeight - 1);
                    if (!bytes)
                    {
                        // Other formats take the top-left texel of each 2x2 block unchanged, which
                        // works for any pixel size.
                        std::memcpy(out, above.data() + (size_t(y0) * aboveWidth + x0) * pixel, pixel);
                        continue;
                    }
                    for (uint32_t c = 0; c < 4; ++c)
                    {
                        const uint32_t sum = above[(size_t(y0) * aboveWidth + x0) * 4 + c] +
                                             above[(size_t(y0) * aboveWidth + x1) * 4 + c] +
                                             above[(size_t(y1) * aboveWidth + x0) * 4 + c] +
                                             above[(size_t(y1) * aboveWidth + x1) * 4 + c];
                        // Adding 2 before the division rounds to nearest: 10, 10, 11 and 11 sum to
                        // 42, and 44 / 4 gives 11. The largest sum, 1020, gives 255 and still fits
                        // the byte.
                        out[c] = uint8_t((sum + 2) / 4);
                    }
                }
        }
    Append(CommandOp::GenerateMipmaps).objects[0] = texture;
}
} // namespace mtl
