// The recording Metal layer: what it refuses, what it runs on the CPU and how
// it decodes a command stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Metal/Metal.h"

namespace
{
class MetalLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Queue = m_Device.newCommandQueue();
        m_Target =
            m_Device.newTexture(mtl::TextureDescriptor::Texture2D(mtl::PixelFormatBGRA8Unorm, 8, 8, false));
        mtl::Error error;
        mtl::LibraryRef library =
            m_Device.newLibraryWithSource("vertex float4 vmain(uint id [[vertex_id]]) { return float4(0); }\n"
                                          "fragment half4 fmain() { return half4(1); }\n",
                                          &error);
        ASSERT_NE(library, nullptr);
        mtl::RenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->newFunctionWithName("vmain");
        descriptor.fragmentFunction = library->newFunctionWithName("fmain");
        descriptor.colorAttachments[0].pixelFormat = mtl::PixelFormatBGRA8Unorm;
        descriptor.vertexDescriptor.attributes[0].format = mtl::VertexFormatFloat3;
        descriptor.vertexDescriptor.attributes[0].bufferIndex = 1;
        descriptor.vertexDescriptor.layouts[1].stride = 12;
        descriptor.hasVertexDescriptor = true;
        m_Pipeline = m_Device.newRenderPipelineStateWithDescriptor(descriptor, &error);
        ASSERT_NE(m_Pipeline, nullptr);
        m_Vertices = m_Device.newBuffer(36, 0);
        m_Constants = m_Device.newBuffer(1024, 0);
    }
    void TearDown() override { EXPECT_TRUE(m_Device.errors().empty()) << Errors(); }

    std::string Errors() const
    {
        std::string text;
        for (const std::string& error : m_Device.errors())
            text += error + "\n";
        return text;
    }
    // Whether exactly one violation containing the text was recorded; clears them.
    bool Violated(const char* text)
    {
        const bool found =
            m_Device.errors().size() == 1 && m_Device.errors()[0].find(text) != std::string::npos;
        if (!found)
            ADD_FAILURE() << "expected \"" << text << "\", got:\n" << Errors();
        m_Device.ClearErrors();
        return found;
    }
    mtl::RenderPassDescriptor Pass(mtl::LoadAction load = mtl::LoadActionLoad)
    {
        mtl::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = m_Target;
        pass.colorAttachments[0].loadAction = load;
        pass.colorAttachments[0].storeAction = mtl::StoreActionStore;
        return pass;
    }

public:
    mtl::Device m_Device;
    mtl::CommandQueueRef m_Queue;
    mtl::TextureRef m_Target;
    mtl::RenderPipelineStateRef m_Pipeline;
    mtl::BufferRef m_Vertices;
    mtl::BufferRef m_Constants;
};
} // namespace

TEST_F(MetalLayerTest, AValidPassDecodesToText)
{
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    m_Target->setLabel("target");
    m_Pipeline->setLabel("Unlit");
    m_Vertices->setLabel("mesh");
    mtl::RenderCommandEncoderRef encoder =
        buffer->renderCommandEncoderWithDescriptor(Pass(mtl::LoadActionClear));
    encoder->setRenderPipelineState(m_Pipeline);
    encoder->setVertexBuffer(m_Vertices, 0, 1);
    encoder->setFragmentBuffer(m_Constants, 256, 0);
    encoder->drawPrimitives(mtl::PrimitiveTypeTriangle, 0, 3);
    encoder->endEncoding();
    buffer->commit();
    EXPECT_TRUE(buffer->completed());
    EXPECT_EQ(mtl::DecodeCommands(*buffer),
              "begin render pass\n"
              "  color0 target format 80 level 0 slice 0 load Clear (0, 0, 0, 1) store Store\n"
              "setRenderPipelineState Unlit\n"
              "setVertexBuffer mesh offset 0 index 1\n"
              "setFragmentBuffer buffer#" +
                  std::to_string(m_Constants->objectID()) +
                  " offset 256 index 0\n"
                  "drawPrimitives Triangle start 0 count 3\n"
                  "end render pass\n");
}

TEST_F(MetalLayerTest, AnEncoderOpenedBeforeThePreviousEndedIsRefused)
{
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    mtl::RenderCommandEncoderRef first = buffer->renderCommandEncoderWithDescriptor(Pass());
    EXPECT_EQ(buffer->blitCommandEncoder(), nullptr);
    EXPECT_TRUE(Violated("an encoder is open"));
    first->endEncoding();
    buffer->commit();
}

TEST_F(MetalLayerTest, DrawsAreChecked)
{
    struct Case
    {
        const char* name;
        void (*encode)(MetalLayerTest& test, mtl::RenderCommandEncoder& encoder);
        const char* violation;
    };
    const Case cases[] = {
        {"no pipeline",
         [](MetalLayerTest&, mtl::RenderCommandEncoder& encoder)
         { encoder.drawPrimitives(mtl::PrimitiveTypeTriangle, 0, 3); },
         "no render pipeline state set"},
        {"missing vertex buffer",
         [](MetalLayerTest& test, mtl::RenderCommandEncoder& encoder)
         {
             encoder.setRenderPipelineState(test.m_Pipeline);
             encoder.drawPrimitives(mtl::PrimitiveTypeTriangle, 0, 3);
         },
         "no vertex buffer at index 1"},
        {"constant offset not aligned",
         [](MetalLayerTest& test, mtl::RenderCommandEncoder& encoder)
         { encoder.setVertexBuffer(test.m_Constants, 16, 0); },
         "not aligned to 256"},
        {"constant offset past the end",
         [](MetalLayerTest& test, mtl::RenderCommandEncoder& encoder)
         { encoder.setFragmentBuffer(test.m_Constants, 1024, 0); },
         "past the end"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
        mtl::RenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(Pass());
        c.encode(*this, *encoder);
        EXPECT_TRUE(Violated(c.violation));
        encoder->endEncoding();
    }
}

TEST_F(MetalLayerTest, APipelineOfOtherAttachmentFormatsIsRefused)
{
    mtl::TextureRef other =
        m_Device.newTexture(mtl::TextureDescriptor::Texture2D(mtl::PixelFormatRGBA8Unorm, 8, 8, false));
    mtl::RenderPassDescriptor pass = Pass();
    pass.colorAttachments[0].texture = other;
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    mtl::RenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(m_Pipeline);
    encoder->setVertexBuffer(m_Vertices, 0, 1);
    encoder->drawPrimitives(mtl::PrimitiveTypeTriangle, 0, 3);
    EXPECT_TRUE(Violated("format 80 differs from the pass's 70"));
    encoder->endEncoding();
}

TEST_F(MetalLayerTest, TexturesAreUsedOnlyAsTheirUsageAllows)
{
    mtl::TextureDescriptor sampled =
        mtl::TextureDescriptor::Texture2D(mtl::PixelFormatBGRA8Unorm, 8, 8, false);
    sampled.usage = mtl::TextureUsageShaderRead;
    mtl::TextureRef texture = m_Device.newTexture(sampled);
    mtl::RenderPassDescriptor pass = Pass();
    pass.colorAttachments[0].texture = texture;
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    mtl::RenderCommandEncoderRef encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    EXPECT_TRUE(Violated("lacks the render-target usage"));
    encoder->endEncoding();

    mtl::TextureDescriptor target = sampled;
    target.usage = mtl::TextureUsageRenderTarget;
    mtl::TextureRef renderOnly = m_Device.newTexture(target);
    encoder = buffer->renderCommandEncoderWithDescriptor(Pass());
    encoder->setFragmentTexture(renderOnly, 0);
    EXPECT_TRUE(Violated("lacks the shader-read usage"));
    encoder->endEncoding();
}

TEST_F(MetalLayerTest, CompletionWaitsForTheTestWhenManual)
{
    m_Device.setManualCompletion(true);
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    int completed = 0;
    buffer->addCompletedHandler([&completed](mtl::CommandBuffer&) { ++completed; });
    buffer->commit();
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(buffer->completed());
    m_Device.CompleteCommittedBuffers();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(buffer->completed());
    buffer->commit();
    EXPECT_TRUE(Violated("committed twice"));
}

TEST_F(MetalLayerTest, TextureMemoryRoundTripsAndCopies)
{
    uint8_t pixels[8 * 4];
    for (int i = 0; i < 32; ++i)
        pixels[i] = uint8_t(i);
    m_Target->replaceRegion(mtl::Region::Make2D(0, 2, 8, 1), 0, pixels, 32);
    mtl::TextureRef copy =
        m_Device.newTexture(mtl::TextureDescriptor::Texture2D(mtl::PixelFormatBGRA8Unorm, 8, 8, false));
    mtl::CommandBufferRef buffer = m_Queue->commandBuffer();
    mtl::BlitCommandEncoderRef blit = buffer->blitCommandEncoder();
    blit->copyFromTexture(m_Target, 0, 0, mtl::Origin{2, 2, 0}, mtl::Size{4, 1, 1}, copy, 0, 0,
                          mtl::Origin{0, 5, 0});
    blit->endEncoding();
    uint8_t read[16] = {};
    copy->getBytes(read, 16, mtl::Region::Make2D(0, 5, 4, 1), 0);
    EXPECT_EQ(std::memcmp(read, pixels + 8, 16), 0);
    copy->getBytes(read, 16, mtl::Region::Make2D(6, 5, 4, 1), 0);
    EXPECT_TRUE(Violated("region outside"));
}

TEST_F(MetalLayerTest, CompilationFindsStageFunctionsAndReportsErrors)
{
    mtl::Error error;
    EXPECT_EQ(m_Device.newLibraryWithSource("#error no\n", &error), nullptr);
    EXPECT_EQ(error.localizedDescription, "Compilation failed");
    EXPECT_EQ(error.localizedFailureReason, "program_source: error:  no");
    mtl::LibraryRef library =
        m_Device.newLibraryWithSource("vertex VOut  xlatMtlMain (VIn in [[stage_in]]) {}\n", &error);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library->newFunctionWithName("xlatMtlMain"), nullptr);
    EXPECT_EQ(library->newFunctionWithName("main"), nullptr);
    EXPECT_NE(mtl::MetalFrameworkBundle()->ClassNamed("MTLRenderPipelineDescriptor"), nullptr);
    EXPECT_EQ(mtl::MetalFrameworkBundle()->ClassNamed("MTLNothing"), nullptr);
    const mtl::Class one[] = {{"MTLOnly"}};
    const mtl::Bundle small(one, 1);
    EXPECT_EQ(small.ClassNamed("MTLOnly"), &one[0]);
    EXPECT_EQ(small.ClassNamed("MTLRenderPipelineDescriptor"), nullptr);
    EXPECT_EQ(small.ClassNamed(nullptr), nullptr);
}
