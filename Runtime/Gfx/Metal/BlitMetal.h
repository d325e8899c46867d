#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceMetal;
struct RenderSurfaceMetal;

// The final blit of the front end: the embedded program ("vprog" and
// "fshader"), a full-screen quad, and a pipeline for the destination's pixel
// format (rebuilt only when that format changes).
struct BlitRecordMetal
{
    mtl::FunctionRef vertexFunction;
    mtl::FunctionRef fragmentFunction;
    mtl::BufferRef vertexBuffer;
    mtl::BufferRef indexBuffer;
    mtl::RenderPipelineStateRef pipeline;
    mtl::VertexDescriptor vertexDescriptor;
    // The destination the pipeline was built for, and its pixel format.
    mtl::TextureRef destination;
    uint32_t pipelineFormat = 0;
    bool prepared = false;
};

// The embedded Metal source of the blit program.
extern const char kBlitShaderSourceMetal[];

// Answers whether the blit functions exist.
bool PrepareBlit(GfxDeviceMetal& device, BlitRecordMetal& record, RenderSurfaceMetal* destination);
// Encodes the blit of the texture registered for the ID over the destination.
// Nothing is encoded without functions, a pipeline or a source texture.
void DrawBlit(GfxDeviceMetal& device, BlitRecordMetal& record, TextureID source);
