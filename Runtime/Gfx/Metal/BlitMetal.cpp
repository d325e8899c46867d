#include "Runtime/Gfx/Metal/BlitMetal.h"

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"

const char kBlitShaderSourceMetal[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct AppData\n"
    "{\n"
    "    float4 in_pos [[attribute(0)]];\n"
    "};\n"
    "struct VProgOutput\n"
    "{\n"
    "    float4 out_pos [[position]];\n"
    "    float2 texcoord;\n"
    "};\n"
    "struct FShaderOutput\n"
    "{\n"
    "    half4 frag_data [[color(0)]];\n"
    "};\n"
    "vertex VProgOutput vprog(AppData input [[stage_in]])\n"
    "{\n"
    "    VProgOutput out = { float4(input.in_pos.xy, 0, 1), input.in_pos.zw };\n"
    "    return out;\n"
    "}\n"
    "constexpr sampler blit_tex_sampler(address::clamp_to_edge, filter::linear);\n"
    "fragment FShaderOutput fshader(VProgOutput input [[stage_in]], texture2d<half> tex [[texture(0)]])\n"
    "{\n"
    "    FShaderOutput out = { tex.sample(blit_tex_sampler, input.texcoord) };\n"
    "    return out;\n"
    "}\n";

bool PrepareBlit(GfxDeviceMetal& device, BlitRecordMetal& record, RenderSurfaceMetal* destination)
{
    mtl::Device& metal = device.metalDevice();
    if (!record.prepared)
    {
        record.prepared = true;
        mtl::LibraryRef library;
        record.vertexFunction = CompileFunctionMetal(metal, kBlitShaderSourceMetal,
                                                     std::strlen(kBlitShaderSourceMetal), "vprog", &library);
        if (library != nullptr)
        {
            record.fragmentFunction = library->newFunctionWithName("fshader");
            if (record.fragmentFunction == nullptr)
                PrintConsole("Metal: Failed to get shader entry point '%s'\n", "fshader");
        }
        const float quad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
        const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
        record.vertexBuffer = metal.newBuffer(quad, sizeof(quad), 0);
        record.indexBuffer = metal.newBuffer(indices, sizeof(indices), 0);
        record.vertexDescriptor.attributes[0].format = mtl::VertexFormatFloat4;
        record.vertexDescriptor.attributes[0].offset = 0;
        record.vertexDescriptor.attributes[0].bufferIndex = 0;
        record.vertexDescriptor.layouts[0].stride = 16;
        record.vertexDescriptor.layouts[0].stepFunction = mtl::VertexStepFunctionPerVertex;
        record.vertexDescriptor.layouts[0].stepRate = 1;
    }
    if (record.vertexFunction == nullptr || record.fragmentFunction == nullptr)
        return false;
    const mtl::TextureRef texture = destination != nullptr ? destination->texture : mtl::TextureRef();
    if (texture == nullptr)
        return false;
    if (record.pipeline != nullptr && record.pipelineFormat == texture->pixelFormat())
    {
        record.destination = texture;
        return true;
    }
    mtl::RenderPipelineDescriptor descriptor;
    descriptor.sampleCount = 1;
    descriptor.colorAttachments[0].pixelFormat = texture->pixelFormat();
    descriptor.colorAttachments[0].blendingEnabled = false;
    descriptor.vertexFunction = record.vertexFunction;
    descriptor.fragmentFunction = record.fragmentFunction;
    descriptor.vertexDescriptor = record.vertexDescriptor;
    descriptor.hasVertexDescriptor = true;
    descriptor.label = "Final Blit";
    mtl::Error error;
    record.pipeline = metal.newRenderPipelineStateWithDescriptor(descriptor, &error);
    record.pipelineFormat = texture->pixelFormat();
    if (record.pipeline == nullptr)
        PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                     error.localizedFailureReason.c_str());
    record.destination = texture;
    return record.pipeline != nullptr;
}

void DrawBlit(GfxDeviceMetal& device, BlitRecordMetal& record, TextureID source)
{
    // After a failed PrepareBlit there is nothing sound to encode.
    if (record.pipeline == nullptr || record.destination == nullptr || record.vertexFunction == nullptr)
        return;
    const TextureRecordMetal* sourceRecord = device.FindTextureRecord(source);
    if (sourceRecord == nullptr || sourceRecord->texture == nullptr)
        return;
    device.EndRenderPass();
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = record.destination;
    pass.colorAttachments[0].loadAction = mtl::LoadActionDontCare;
    pass.colorAttachments[0].storeAction = mtl::StoreActionStore;
    const mtl::CommandBufferRef& buffer = device.CurrentCommandBuffer();
    mtl::RenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    if (encoder == nullptr)
        return;
    encoder->setRenderPipelineState(record.pipeline);
    encoder->setCullMode(mtl::CullModeNone);
    encoder->setVertexBuffer(record.vertexBuffer, 0, 0);
    encoder->setFragmentTexture(sourceRecord->texture, 0);
    encoder->drawIndexedPrimitives(mtl::PrimitiveTypeTriangle, 6, mtl::IndexTypeUInt16, record.indexBuffer,
                                   0);
    encoder->endEncoding();
}
