/*
 * Turns recorded GPU commands into plain text, so that a stream can be read or compared as
 * strings. DecodeCommands walks a buffer's commands in recorded order and hands each to
 * DecodeCommand, which switches on the op and reads the numbers, reals and objects that op keeps
 * in its slots. The small helpers above them format numbers, object names, enum values and pass
 * attachments. Nothing here changes the buffer or keeps state between calls, so the same commands
 * and labels give the same text.
 */
#include <cstdio>

#include "Platform/Metal/Metal.h"

namespace mtl
{
namespace
{
std::string Real(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// An empty object slot decodes as "nil" instead of being dereferenced.
std::string NameOf(const std::shared_ptr<Object>& object, const char* kind)
{
    return object != nullptr ? object->Name(kind) : std::string("nil");
}

// The default branch serves both DontCare and any value outside the enum; PrimitiveName below
// answers "?" for the latter instead.
const char* LoadName(LoadAction action)
{
    switch (action)
    {
    case LoadActionLoad:
        return "Load";
    case LoadActionClear:
        return "Clear";
    default:
        return "DontCare";
    }
}

const char* StoreName(StoreAction action)
{
    switch (action)
    {
    case StoreActionStore:
        return "Store";
    case StoreActionMultisampleResolve:
        return "MultisampleResolve";
    default:
        return "DontCare";
    }
}

// Takes the raw int64_t because the type comes straight from a command's values array.
const char* PrimitiveName(int64_t type)
{
    switch (type)
    {
    case PrimitiveTypePoint:
        return "Point";
    case PrimitiveTypeLine:
        return "Line";
    case PrimitiveTypeLineStrip:
        return "LineStrip";
    case PrimitiveTypeTriangle:
        return "Triangle";
    case PrimitiveTypeTriangleStrip:
        return "TriangleStrip";
    default:
        return "?";
    }
}

// The attachment must have a texture, since it is dereferenced unchecked; the caller tests for
// that first. The caller also formats the clear value, because colour, depth and stencil clears
// have different types. The result is indented and has no newline at its end.
std::string Attachment(const char* name, const RenderPassAttachmentDescriptor& attachment,
                       const std::string& clear)
{
    // The format is printed as its enum number, so PixelFormatBGRA8Unorm shows as 80.
    std::string line = std::string("  ") + name + " " + attachment.texture->Name("texture") + " format " +
                       std::to_string(attachment.texture->pixelFormat()) + " level " +
                       std::to_string(attachment.level) + " slice " + std::to_string(attachment.slice) +
                       " load " + LoadName(attachment.loadAction);
    // A clear value has no effect under another load action, so it is left out then.
    if (attachment.loadAction == LoadActionClear)
        line += " " + clear;
    line += std::string(" store ") + StoreName(attachment.storeAction);
    if (attachment.resolveTexture != nullptr)
        line += " resolve " + attachment.resolveTexture->Name("texture");
    return line;
}
} // namespace

// What a slot means depends on the op, so the indices read here must match those written when the
// command is recorded; change both together.
std::string DecodeCommand(const Command& command)
{
    const int64_t* v = command.values;
    const double* r = command.reals;
    switch (command.op)
    {
    case CommandOp::BeginRenderPass:
    {
        std::string text = "begin render pass";
        // A begin command must carry its pass, which is dereferenced without a test.
        const RenderPassDescriptor& pass = *command.pass;
        // Needs one name for each of the kMaxColorAttachments slots, as the loop below indexes it
        // up to that limit.
        static const char* kColors[] = {"color0", "color1", "color2", "color3",
                                        "color4", "color5", "color6", "color7"};
        // Empty slots are skipped but the others keep their index: textures in slots 0 and 2 print
        // as color0 and color2.
        for (int i = 0; i < kMaxColorAttachments; ++i)
            if (pass.colorAttachments[i].texture != nullptr)
            {
                const ClearColor& c = pass.clearColors[i];
                text += "\n" + Attachment(kColors[i], pass.colorAttachments[i],
                                          "(" + Real(c.red) + ", " + Real(c.green) + ", " + Real(c.blue) +
                                              ", " + Real(c.alpha) + ")");
            }
        if (pass.depthAttachment.texture != nullptr)
            text += "\n" + Attachment("depth", pass.depthAttachment, Real(pass.clearDepth));
        if (pass.stencilAttachment.texture != nullptr)
            text += "\n" + Attachment("stencil", pass.stencilAttachment, std::to_string(pass.clearStencil));
        return text;
    }
    case CommandOp::EndRenderPass:
        return "end render pass";
    case CommandOp::SetRenderPipelineState:
        return "setRenderPipelineState " + NameOf(command.objects[0], "pipeline");
    case CommandOp::SetDepthStencilState:
        return "setDepthStencilState " + NameOf(command.objects[0], "depthStencil");
    case CommandOp::SetStencilReferenceValue:
        return "setStencilReferenceValue " + std::to_string(v[0]);
    case CommandOp::SetCullMode:
        return std::string("setCullMode ") + (v[0] == CullModeNone    ? "None"
                                              : v[0] == CullModeFront ? "Front"
                                                                      : "Back");
    case CommandOp::SetFrontFacingWinding:
        return std::string("setFrontFacingWinding ") +
               (v[0] == WindingClockwise ? "Clockwise" : "CounterClockwise");
    case CommandOp::SetDepthBias:
        return "setDepthBias " + Real(r[0]) + " " + Real(r[1]) + " " + Real(r[2]);
    case CommandOp::SetTriangleFillMode:
        return std::string("setTriangleFillMode ") + (v[0] == TriangleFillModeLines ? "Lines" : "Fill");
    case CommandOp::SetViewport:
        return "setViewport " + Real(r[0]) + " " + Real(r[1]) + " " + Real(r[2]) + " " + Real(r[3]) + " " +
               Real(r[4]) + " " + Real(r[5]);
    case CommandOp::SetScissorRect:
        return "setScissorRect " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
               std::to_string(v[2]) + " " + std::to_string(v[3]);
    case CommandOp::SetVertexBuffer:
    case CommandOp::SetFragmentBuffer:
        // Buffers keep the offset in v[0] and the index in v[1], whereas textures and samplers
        // below have their index in v[0].
        return std::string(command.op == CommandOp::SetVertexBuffer ? "setVertexBuffer "
                                                                    : "setFragmentBuffer ") +
               NameOf(command.objects[0], "buffer") + " offset " + std::to_string(v[0]) + " index " +
               std::to_string(v[1]);
    case CommandOp::SetVertexTexture:
    case CommandOp::SetFragmentTexture:
        return std::string(command.op == CommandOp::SetVertexTexture ? "setVertexTexture "
                                                                     : "setFragmentTexture ") +
               NameOf(command.objects[0], "texture") + " index " + std::to_string(v[0]);
    case CommandOp::SetVertexSamplerState:
    case CommandOp::SetFragmentSamplerState:
        return std::string(command.op == CommandOp::SetVertexSamplerState ? "setVertexSamplerState "
                                                                          : "setFragmentSamplerState ") +
               NameOf(command.objects[0], "sampler") + " index " + std::to_string(v[0]);
    case CommandOp::DrawPrimitives:
        return std::string("drawPrimitives ") + PrimitiveName(v[0]) + " start " + std::to_string(v[1]) +
               " count " + std::to_string(v[2]);
    case CommandOp::DrawIndexedPrimitives:
        // Values {3, 6, 0, 12} read as "Triangle count 6 UInt16", then the index buffer's name and
        // "offset 12".
        return std::string("drawIndexedPrimitives ") + PrimitiveName(v[0]) + " count " +
               std::to_string(v[1]) + (v[2] == IndexTypeUInt16 ? " UInt16 " : " UInt32 ") +
               NameOf(command.objects[0], "buffer") + " offset " + std::to_string(v[3]);
    case CommandOp::BeginBlitPass:
        return "begin blit pass";
    case CommandOp::CopyFromTexture:
        // This op uses all eight values: source slice, level, x, y, width and height, then
        // destination x and y. Printing another number would need a larger array in Command.
        return "copyFromTexture " + NameOf(command.objects[0], "texture") + " slice " + std::to_string(v[0]) +
               " level " + std::to_string(v[1]) + " origin " + std::to_string(v[2]) + "," +
               std::to_string(v[3]) + " size " + std::to_string(v[4]) + "x" + std::to_string(v[5]) + " to " +
               NameOf(command.objects[1], "texture") + " origin " + std::to_string(v[6]) + "," +
               std::to_string(v[7]);
    case CommandOp::GenerateMipmaps:
        return "generateMipmaps " + NameOf(command.objects[0], "texture");
    case CommandOp::EndBlitPass:
        return "end blit pass";
    case CommandOp::PresentDrawable:
        // The object is named as a texture; a Drawable does not derive from Object and could not
        // sit in the slot.
        return "presentDrawable " + NameOf(command.objects[0], "texture");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets compilers
    // warn when a new op lacks a case.
    return "?";
}

std::string DecodeCommands(const CommandBuffer& buffer)
{
    std::string text;
    // The newline is added here, after the last command too; an empty stream gives an empty
    // string. A begin command spans one line more for each attachment, so lines and commands may
    // differ in number.
    for (const Command& command : buffer.commands())
        text += DecodeCommand(command) + "\n";
    return text;
}
} // namespace mtl
