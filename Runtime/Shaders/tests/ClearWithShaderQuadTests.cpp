// Clearing a partial viewport on a device whose clears ignore the viewport:
// a quad drawn with the pass of the built-in clear shader that the clear
// flags select.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// Counts the calls it records.
class CountingDevice : public RecordingGfxDevice
{
public:
    CountingDevice() : RecordingGfxDevice(kGfxRendererUnsupported) {}
    int Count(const char* name) const
    {
        int count = 0;
        for (const Call& call : Calls())
            count += call.name == name ? 1 : 0;
        return count;
    }
};

// The built-in clear shader whose pass k sets the stencil reference k, so
// that the device shows which pass was applied.
ShaderFixture NumberedClearShader()
{
    ShaderFixture shader = MakeClearShaderFixture(68);
    std::string text;
    int pass = 0;
    size_t from = 0;
    // Copies the script up to each pass, then writes the pass opening again with a stencil block
    // behind it. Numbering starts at 0, so the first pass gets Ref 0 and the second Ref 1.
    for (size_t at = shader.script.find(" Pass {\n"); at != std::string::npos;
         at = shader.script.find(" Pass {\n", from))
    {
        text += shader.script.substr(from, at - from) + " Pass {\n  Stencil { Ref " + std::to_string(pass++) +
                " }\n";
        // The marker is 8 characters long, newline included; stepping over it keeps the search
        // from finding the same pass again.
        from = at + 8;
    }
    shader.script = text + shader.script.substr(from);
    return shader;
}

// The stencil reference of the last pass applied.
int64_t LastStencilRef(const RecordingGfxDevice& device)
{
    // Stays -1 when no stencil call was recorded, which keeps that case apart from reference 0.
    // The loop does not stop early, so the latest call wins.
    int64_t ref = -1;
    for (const RecordingGfxDevice::Call& call : device.Calls())
    {
        if (call.name == "SetStencilState" || call.name == "SetStencilRefBits")
            ref = call.a;
    }
    return ref;
}

class ClearWithShaderQuadTest : public ShaderObjectTest
{
protected:
    void SetUp() override
    {
        ShaderObjectTest::SetUp();
        SetGfxDevice(&m_Quad);
        SetCurrentDirectory(m_Folder.c_str());
        mkdir(PathOf("Library").c_str(), 0755);
        // The file has to exist, and the current directory has to be the test folder, before the
        // built-in resources are initialized from it.
        WriteFile("Library/orvex default resources",
                  WriteShaderFile({MakeErrorShaderFixture(17), NumberedClearShader()}));
        InitializeBuiltinResources();
        // Selects the behaviour under test. The setting is global, so TearDown puts it back.
        GetGraphicsCaps().viewportClears = false;

        std::memset(&m_Surface, 0, sizeof(m_Surface));
        m_Surface.width = 64;
        m_Surface.height = 32;
        m_Surface.colorSurface = 1;
        RenderSurfaceBase* colors[] = {&m_Surface};
        GraphicsHelper::SetRenderTargets(m_Quad, 1, colors, nullptr, 0, -1, 0);
    }
    void TearDown() override
    {
        GetGraphicsCaps().viewportClears = true;
        // The device of the base class returns before its TearDown runs, since m_Quad is a member
        // and ends with the test.
        SetGfxDevice(m_Device.get());
        ShaderObjectTest::TearDown();
    }

    CountingDevice m_Quad;
    RenderSurfaceBase m_Surface;
};

TEST_F(ClearWithShaderQuadTest, PartialViewportDrawsTheQuadWithThePassOfTheFlags)
{
    // Also makes sure the clear shader is loaded before the recorded calls are reset, so loading
    // does not disturb the counts.
    ASSERT_NE(nullptr, Shader::GetClearShader());
    // One column short of the 64 wide surface, which is enough to count as partial.
    m_Quad.SetViewport(RectInt{0, 0, 63, 32});
    m_Quad.ClearCalls();
    GraphicsHelper::Clear(9, ColorRGBA(0.5f, 0, 0, 1), 1.0f, 0, nullptr);
    EXPECT_EQ(0, m_Quad.Count("Clear"));
    EXPECT_EQ(1, m_Quad.Count("ImmediateBegin"));
    EXPECT_EQ(4, m_Quad.Count("ImmediateVertex"));
    EXPECT_EQ(1, m_Quad.Count("ImmediateEnd"));
    for (const RecordingGfxDevice::Call& call : m_Quad.Calls())
    {
        if (call.name == "ImmediateVertex")
        {
            EXPECT_EQ(-100000, call.c);
        }
        if (call.name == "ImmediateColor")
        {
            // The recorder stores colours in thousandths, so the red of 0.5 appears as 500.
            EXPECT_EQ(500, call.a);
        }
    }
    // Flags 9 select pass 1, as 9 & 7 = 1.
    EXPECT_EQ(1, LastStencilRef(m_Quad));
    // Only the low three flag bits choose the pass: 2 gives pass 2, while 7 and 15 both give pass
    // 7. Earlier calls stay recorded, which does no harm because the last reference counts.
    for (uint32_t flags : {2u, 7u, 15u})
    {
        GraphicsHelper::Clear(flags, ColorRGBA(0, 0, 0, 1), 1.0f, 0, nullptr);
        EXPECT_EQ(int64_t(flags & 7), LastStencilRef(m_Quad)) << flags;
    }
    EXPECT_FALSE(m_Quad.GetWireframe());
}

TEST_F(ClearWithShaderQuadTest, WholeSurfaceUsesTheDeviceClear)
{
    // The viewport covers the 64 by 32 surface exactly, so the device clear is right even though
    // it ignores viewports, and no quad is needed.
    m_Quad.SetViewport(RectInt{0, 0, 64, 32});
    m_Quad.ClearCalls();
    GraphicsHelper::Clear(7, ColorRGBA(0, 0, 0, 1), 1.0f, 0, nullptr);
    EXPECT_EQ(1, m_Quad.Count("Clear"));
    EXPECT_EQ(0, m_Quad.Count("ImmediateBegin"));
}
} // namespace
