/*
 * Gives the Metal tests a complete device without a display, and reads back what it recorded as
 * text. The fixture installs layer hooks that answer from the running test, creates the device
 * through them and wraps its own textures as the display surfaces. A test then calls StartFrame,
 * draws, and calls EndFrame, whose decoded command stream is searched line by line with
 * LinesStartingWith. DrawSetupMetal supplies the objects for one triangle; BindPrograms comes
 * before Draw. It keeps a reference to the device, so it must be gone before TearDown deletes that
 * device, as a local of the test body is.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/Metal/GfxDeviceMetal.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

// A Metal device on a recording layer of its own, with a 64 x 32 back buffer
// (BGRA8 colour, depth and stencil) handed in as the layer's display
// surfaces. Every test ends with no layer violation.
class MetalDeviceTest : public testing::Test
{
public:
    // Static constants, so the hook lambdas can use them without a capture.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 32;

protected:
    // The running test, for the hooks: their lambdas capture nothing and find the fixture through
    // this pointer. It is valid from the start of SetUp to the end of TearDown.
    static MetalDeviceTest*& Current()
    {
        static MetalDeviceTest* current = nullptr;
        return current;
    }

    void SetUp() override
    {
        // Set before any hook is installed, because most of them dereference it when called.
        Current() = this;
        // The caps are global, so they are reset here to keep one test's values from reaching the
        // next device.
        GetGraphicsCaps().SetDefaults();
        MetalLayerHooks& hooks = GetMetalLayerHooks();
        hooks = MetalLayerHooks();
        hooks.initMetalRendering = [](uint32_t* width, uint32_t* height)
        {
            *width = kWidth;
            *height = kHeight;
        };
        // The flag is read at call time, so a test can clear it later and create a device as if
        // there were no Metal.
        hooks.getDevice = []() -> mtl::Device*
        { return Current()->m_HasDevice ? &Current()->m_Metal : nullptr; };
        hooks.getCommandQueue = []() -> mtl::CommandQueue* { return Current()->m_Queue.get(); };
        hooks.getDisplaySurfaces = [](RenderSurfaceBase** color, RenderSurfaceBase** depth)
        {
            *color = Current()->m_DisplayColor;
            *depth = Current()->m_DisplayDepth;
            // Lets a test count how often the device asks for its back buffer.
            ++Current()->m_DisplayQueries;
        };
        // Made before the device, so the queue hook already has a queue to give while the device
        // is created.
        m_Queue = m_Metal.newCommandQueue();
        {
            ConsoleCapture console;
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            m_CreationText = console.text();
        }
        // A failed assertion leaves SetUp early and skips the test body, but TearDown still runs,
        // which is why it checks m_Device for null.
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device);
        // Comes last because the wrapping goes through m_Device.
        MakeDisplaySurfaces(mtl::PixelFormatBGRA8Unorm);
    }

    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // The device that wrapped the surfaces also destroys them, so this has to precede its
            // deletion; it stops being the current device before that too.
            m_Device->DestroyDisplaySurface(m_DisplayColor);
            m_Device->DestroyDisplaySurface(m_DisplayDepth);
            SetGfxDevice(nullptr);
            OrvexDelete(m_Device, kMemGfxDevice);
        }
        GetMetalLayerHooks() = MetalLayerHooks();
        // Checked after the device is gone, so violations during its destruction count as well.
        EXPECT_TRUE(m_Metal.errors().empty()) << Errors();
        Current() = nullptr;
    }

    // The first call passes null surfaces to the wrap functions, and a later one passes the
    // existing surfaces along with new textures. The functions get raw pointers, while the members
    // hold the references.
    void MakeDisplaySurfaces(mtl::MTLPixelFormat format)
    {
        mtl::TextureDescriptor color = mtl::TextureDescriptor::Texture2D(format, kWidth, kHeight, false);
        m_DrawableTexture = m_Metal.newTexture(color);
        mtl::TextureDescriptor depth =
            mtl::TextureDescriptor::Texture2D(mtl::PixelFormatDepth32Float, kWidth, kHeight, false);
        m_DepthTexture = m_Metal.newTexture(depth);
        // The descriptor is reused with another format, so the stencil texture has the same size
        // as the depth texture.
        depth.pixelFormat = mtl::PixelFormatStencil8;
        m_StencilTexture = m_Metal.newTexture(depth);
        const DisplaySurfaceDesc desc = {kWidth, kHeight, 1, 1, 1};
        m_DisplayColor =
            m_Device->WrapMetalDisplaySurface(m_DisplayColor, m_DrawableTexture.get(), nullptr, desc);
        m_DisplayDepth = m_Device->WrapMetalDepthDisplaySurface(m_DisplayDepth, m_DepthTexture.get(),
                                                                m_StencilTexture.get(), desc);
    }

    // The front end's frame start: a frame, its back buffer and BeginFrame.
    void StartFrame()
    {
        m_Device->BeginMetalFrame(m_DisplayColor, m_DisplayDepth);
        m_Device->BeginFrame();
    }

    // Ends the frame and answers its decoded command stream.
    std::string EndFrame()
    {
        m_Device->EndFrame();
        m_Device->PresentBackBuffer();
        mtl::CommandBufferRef buffer = m_Device->EndMetalFrame();
        // Without a command buffer the answer is an empty string, in which a search for lines
        // finds nothing.
        if (buffer == nullptr)
            return std::string();
        buffer->commit();
        return mtl::DecodeCommands(*buffer);
    }

    std::string Errors() const
    {
        std::string text;
        for (const std::string& error : m_Metal.errors())
            text += error + "\n";
        return text;
    }

    // A colour render surface of the device.
    RenderSurfaceBase* MakeColorSurface(int width, int height, int samples, int dimension, int format,
                                        uint32_t flags = 0)
    {
        // Takes a new texture ID for the surface; the test destroys it with DestroyRenderSurface.
        return m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, samples, 1,
                                                  dimension, format, flags);
    }

    static RenderSurfaceSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth, int face = -1)
    {
        // Zeroing leaves mip level 0 and zero load actions, and a null colour gives a colour count
        // of 0, as for a depth-only setup.
        RenderSurfaceSetup setup = {};
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.cubemapFace = face;
        return setup;
    }

    // Declared first and so destroyed last, after the queue and textures that were made from it.
    mtl::Device m_Metal;
    mtl::CommandQueueRef m_Queue;
    bool m_HasDevice = true;
    GfxDeviceMetal* m_Device = nullptr;
    std::string m_CreationText;
    mtl::TextureRef m_DrawableTexture;
    mtl::TextureRef m_DepthTexture;
    mtl::TextureRef m_StencilTexture;
    RenderSurfaceBase* m_DisplayColor = nullptr;
    RenderSurfaceBase* m_DisplayDepth = nullptr;
    int m_DisplayQueries = 0;
};

// A vertex and a fragment program whose sources define "xlatMtlMain".
constexpr const char kVertexSourceMetal[] =
    "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n";
constexpr const char kFragmentSourceMetal[] = "fragment half4 xlatMtlMain() { return half4(1); }\n";

// What one draw needs: programs with tables of one constant buffer each, a
// declaration with a float3 position in stream 0, a vertex and an index buffer.
struct DrawSetupMetal
{
    explicit DrawSetupMetal(GfxDeviceMetal& device, int vertexConstants = 128, int fragmentConstants = 64)
        : device(device)
    {
        // The length leaves out the string's terminating zero.
        vertexProgram = CreateGpuProgramMetal(23, reinterpret_cast<const uint8_t*>(kVertexSourceMetal),
                                              sizeof(kVertexSourceMetal) - 1);
        fragmentProgram = CreateGpuProgramMetal(24, reinterpret_cast<const uint8_t*>(kFragmentSourceMetal),
                                                sizeof(kFragmentSourceMetal) - 1);
        vertexTable.AddConstantBuffer("VGlobals", vertexConstants, 0);
        // The 4 x 4 float matrix takes bytes 0 to 63, so vertexConstants should be at least 64.
        vertexTable.AddMatrixParam(0, 0, "glstate_matrix_mvp", 4, 4, 0, nullptr);
        fragmentTable.AddConstantBuffer("FGlobals", fragmentConstants, 0);
        VertexChannelsLayout layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
        // Source channel 0 feeds target 12, the mask bit of attribute 0.
        channels.Bind(0, 12);
        vertexBuffer = device.CreateVertexBuffer();
        // Three vertices of three floats, 12 bytes each, which is the stride Draw passes.
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        device.UpdateBuffer(vertexBuffer, 0, 0, sizeof(positions), positions, 0);
        indexBuffer = device.CreateIndexBuffer();
        const uint16_t indices[3] = {0, 1, 2};
        device.UpdateBuffer(indexBuffer, 0, 0, sizeof(indices), indices, 0);
    }
    ~DrawSetupMetal()
    {
        device.DeleteBuffer(vertexBuffer);
        device.DeleteBuffer(indexBuffer);
        device.DestroyGpuProgram(vertexProgram);
        device.DestroyGpuProgram(fragmentProgram);
    }
    // Binds the two programs with empty value buffers.
    void BindPrograms()
    {
        // The values end in the order they are read: -1 closes the program's own values, -1 closes
        // those of the one constant buffer, 0 is the count of texture bindings, and -1 closes the
        // buffer bindings. A table with a second constant buffer would need one more -1.
        static const int32_t kEmptyValues[] = {-1, -1, 0, -1};
        // The arrays are indexed by shader stage, with slot 0 left null, the vertex program at 1
        // and the fragment program at 2.
        const GpuProgram* programs[kShaderStageCount] = {nullptr, vertexProgram, fragmentProgram};
        const GpuProgramParamTable* tables[kShaderStageCount] = {nullptr, &vertexTable, &fragmentTable};
        const uint8_t* values[kShaderStageCount] = {nullptr, reinterpret_cast<const uint8_t*>(kEmptyValues),
                                                    reinterpret_cast<const uint8_t*>(kEmptyValues)};
        device.SetShadersThreadable(programs, tables, values);
    }
    // The default of 3 draws the one triangle that the index buffer holds.
    void Draw(int indexCount = 3)
    {
        VertexStreamSource stream;
        stream.buffer = vertexBuffer;
        stream.stride = 12;
        DrawBuffersRange range = {kPrimitiveTriangles, 0, indexCount, 0, 0, 3, 1};
        device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, channels);
    }

    GfxDeviceMetal& device;
    GpuProgram* vertexProgram = nullptr;
    GpuProgram* fragmentProgram = nullptr;
    GpuProgramParamTable vertexTable;
    GpuProgramParamTable fragmentTable;
    VertexDeclaration* declaration = nullptr;
    // A test may change these bindings between construction and Draw, for example to ask for an
    // attribute without a source.
    VertexChannelBindings channels;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
};

// The lines of a decoded stream that start with a prefix.
inline std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The match is anchored at the start of the line and leaves its end open, so a prefix
        // ending in "index 3" would also accept "index 30". A line shorter than the prefix does
        // not match.
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
