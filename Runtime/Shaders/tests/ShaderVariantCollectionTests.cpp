// Shader variant collections: the variants they list and the warm-up that
// draws one invisible triangle per variant, on recording devices.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/ShaderVariantCollection.h"
#include "Runtime/Shaders/tests/ShaderObjectTestSupport.h"
#include "Runtime/Shaders/tests/ShaderRuntimeTestDevice.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// A device that answers chunks and keeps what was drawn with them: the
// chunk request, and per draw the channel mask and the global keywords.
class WarmUpDevice : public ProgramTestDevice
{
public:
    // The keywords are copied at the moment of the draw, because the warm-up changes the global
    // set from variant to variant and restores it at the end.
    struct Draw
    {
        uint32_t channelMask;
        ShaderKeywordSet keywords;
    };
    // Writes its records into the device's public vectors, so a test can read them without
    // reaching the buffer object.
    class ChunkVBO : public DynamicVBO
    {
    public:
        explicit ChunkVBO(WarmUpDevice& device) : m_Device(device) {}
        bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology,
                      DynamicVBOChunkHandle& handle) override
        {
            // The request is recorded before the availability check, so a refused request shows up
            // too.
            m_Device.chunkRequests.push_back(
                {stride, vertexCount, indexCount, static_cast<uint32_t>(topology)});
            if (!m_Device.chunksAvailable)
                return false;
            // Filled with a non-zero pattern, so a test can tell that the warm-up itself cleared
            // the vertices.
            m_Device.vertices.assign(stride * vertexCount, 0xAB);
            handle.vertexPointer = m_Device.vertices.data();
            handle.chunkID = 1;
            return true;
        }
        void ReleaseChunk(DynamicVBOChunkHandle&, uint32_t vertexCount, uint32_t indexCount) override
        {
            m_Device.released.push_back({vertexCount, indexCount});
        }
        void DrawChunk(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t channelMask,
                       VertexDeclaration*, const ChunkDrawRange*) override
        {
            m_Device.draws.push_back({channelMask, GlobalPassContext().keywords});
        }
        void EndFrame(uint16_t) override {}

    private:
        WarmUpDevice& m_Device;
    };

    WarmUpDevice() : ProgramTestDevice(kGfxRendererMetal) {}
    // The buffer object holds a reference to this device, so it has to go while the vectors below
    // still exist; they are destroyed after this body.
    ~WarmUpDevice() override { DestroyDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override { return new ChunkVBO(*this); }

    // Each row is stride, vertex count, index count and topology, in that order.
    std::vector<std::vector<uint32_t>> chunkRequests;
    // Each row is the vertex count and index count given back when a chunk is released.
    std::vector<std::vector<uint32_t>> released;
    std::vector<Draw> draws;
    std::vector<uint8_t> vertices;
    // When false, GetChunk fails as if no vertex memory were left.
    bool chunksAvailable = true;
};

// Forward base and shadow caster passes in a subshader of LOD 300 (above
// the global maximum in some tests), then a forward base pass and a grab
// pass of light mode "Meta" in a subshader of LOD 100. The forward base pass
// of the first subshader has vertex variants for "WARM_A" and for "WARM_B
// WARM_C" besides the plain one. Programs are blobs of the Metal program
// type, which the test devices take.
ShaderFixture WarmUpShader(int64_t pathID)
{
    // Writes one program blob. Only the code and the keywords differ between the entries; an empty
    // keyword list makes the plain variant.
    auto entry = [](const char* code, std::vector<std::string> keywords)
    {
        GpuProgramBlobDescription description;
        description.programType = 23;
        description.code = code;
        description.keywords = std::move(keywords);
        description.bindings = {{0, 0}};
        return GpuProgramBlobWriter::Write(description);
    };
    ShaderFixture shader;
    shader.pathID = pathID;
    shader.name = "WarmUp";
    // The position in this list is the GpuProgramIndex the script uses: 0 for WARM_A, 1 for WARM_B
    // with WARM_C, 2 for the plain vertex program and 3 for the fragment program. Reordering the
    // list means renumbering the script.
    shader.entries = {entry("vertex a", {"WARM_A"}), entry("vertex bc", {"WARM_B", "WARM_C"}),
                      entry("vertex", {}), entry("fragment", {})};
    const std::string plain =
        " Program \"vp\" { SubProgram { GpuProgramIndex 2 } } Program \"fp\" { SubProgram "
        "{ GpuProgramIndex 3 } } ";
    // The stencil reference 7 appears only in the LOW pass, so a recorded 7 would show that the
    // second subshader's pass was applied.
    shader.script = "Shader \"WarmUp\" { SubShader { LOD 300 Pass { Name \"HIGH\" Tags { \"LightMode\" = "
                    "\"ForwardBase\" } Program \"vp\" { SubProgram { GpuProgramIndex 0 } SubProgram { "
                    "GpuProgramIndex 1 } SubProgram { GpuProgramIndex 2 } } Program \"fp\" { SubProgram { "
                    "GpuProgramIndex 3 } } } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } " +
                    plain +
                    "} } SubShader { LOD 100 Pass { Name \"LOW\" Tags { \"LightMode\" = \"ForwardBase\" } "
                    "Stencil { Ref 7 } " +
                    plain + "} GrabPass { \"_Grabbed\" Tags { \"LightMode\" = \"Meta\" } } } }";
    return shader;
}

// Light mode numbers of the passes in the script, handed to AddVariant as the pass type.
constexpr int32_t kForwardBase = 4;
constexpr int32_t kShadowCaster = 8;
constexpr int32_t kMeta = 11;

class ShaderVariantCollectionTest : public ShaderObjectTest
{
protected:
    void SetUp() override
    {
        ShaderObjectTest::SetUp();
        m_Collection = static_cast<ShaderVariantCollection*>(AllocateInstanceID(
            ProduceObjectOfClass<ShaderVariantCollection>(kMemShader, kCreationModeRegister)));
        // The keyword set is global and shared by all tests, so it is emptied before and after
        // each one.
        GlobalPassContext().keywords.Reset();
    }
    void TearDown() override
    {
        DestroyAndFreeObject(m_Collection);
        // The largest 32-bit integer, so no subshader is above the limit for the tests that
        // follow.
        Tintforge::SetGlobalMaximumShaderLOD(2147483647);
        GlobalPassContext().keywords.Reset();
        // The current device may be m_WarmUp, a member of this fixture. The base fixture's device
        // is put back before the base tear-down and before the member is destroyed.
        SetGfxDevice(m_Device.get());
        ShaderObjectTest::TearDown();
    }
    // The shader, loaded while the current device is installed.
    Shader& LoadShader()
    {
        // Each load gets its own path ID and file name, so a test can load the shader more than
        // once without meeting an earlier copy.
        const int64_t pathID = ++m_Loads;
        const std::string name = "warmup" + std::to_string(pathID) + ".shaders";
        WriteFile(name.c_str(), WriteShaderFile({WarmUpShader(pathID)}));
        EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(PathOf(name.c_str()).c_str()));
        Shader* shader = LoadedShader(name.c_str(), pathID);
        EXPECT_NE(nullptr, shader);
        EXPECT_TRUE(shader->IsSupported());
        return *shader;
    }
    Shader& UseWarmUpDevice()
    {
        // The device is installed before the load, so the shader is loaded with the recording
        // device and not with the base fixture's.
        SetGfxDevice(&m_WarmUp);
        return LoadShader();
    }

    WarmUpDevice m_WarmUp;
    int64_t m_Loads = 0;
    ShaderVariantCollection* m_Collection = nullptr;
};

TEST_F(ShaderVariantCollectionTest, VariantsAreListedOncePerShader)
{
    Shader& shader = LoadShader();
    const ShaderKeywordSet a = Keywords({"WARM_A"});
    // A variant is the shader, the pass type and the exact keyword set together. The repeated add
    // is refused and the shadow caster one is new, which makes two variants under one shader. A
    // null shader is refused as well.
    EXPECT_TRUE(m_Collection->AddVariant(&shader, kForwardBase, a));
    EXPECT_FALSE(m_Collection->AddVariant(&shader, kForwardBase, a));
    EXPECT_TRUE(m_Collection->AddVariant(&shader, kShadowCaster, a));
    EXPECT_FALSE(m_Collection->AddVariant(nullptr, kForwardBase, a));
    EXPECT_TRUE(m_Collection->ContainsVariant(&shader, kShadowCaster, a));
    // The lookup needs the same keywords; the empty set does not match an entry listed with
    // WARM_A.
    EXPECT_FALSE(m_Collection->ContainsVariant(&shader, kShadowCaster, ShaderKeywordSet()));
    EXPECT_EQ(1, m_Collection->GetShaderCount());
    EXPECT_EQ(2, m_Collection->GetVariantCount());
    m_Collection->Clear();
    EXPECT_EQ(0, m_Collection->GetVariantCount());
}

TEST_F(ShaderVariantCollectionTest, EveryVariantIsDrawnOnceWithItsKeywordsAndTheStateIsRestored)
{
    Shader& shader = UseWarmUpDevice();
    const ShaderKeywordSet a = Keywords({"WARM_A"}), b = Keywords({"WARM_B", "WARM_C"});
    m_Collection->AddVariant(&shader, kForwardBase, a);
    m_Collection->AddVariant(&shader, kForwardBase, b);
    // Differs from both variants' keywords, so leaving a variant's set behind would be noticed at
    // the end. The lopsided projection below serves the same purpose for the matrix.
    const ShaderKeywordSet global = Keywords({"WARM_GLOBAL"});
    GlobalPassContext().keywords = global;
    Matrix4x4f projection;
    projection.SetOrtho(-3.0f, 3.0f, -2.0f, 2.0f, 0.5f, 9.0f);
    m_WarmUp.SetProjectionMatrix(projection);
    // Cleared after the set-up calls, so what is counted below comes from the warm-up alone.
    m_WarmUp.ClearCalls();

    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    ASSERT_EQ(1u, m_WarmUp.chunkRequests.size());
    // One chunk serves both draws: 3 vertices of 60 bytes and no indices, 180 bytes in all.
    EXPECT_EQ((std::vector<uint32_t>{60, 3, 0, 1}), m_WarmUp.chunkRequests[0]);
    ASSERT_EQ(1u, m_WarmUp.released.size());
    EXPECT_EQ((std::vector<uint32_t>{3, 0}), m_WarmUp.released[0]);
    // Every byte of the 0xAB pattern is now 0. The three corners coincide, so the triangle has no
    // area.
    EXPECT_EQ(std::vector<uint8_t>(180, 0), m_WarmUp.vertices);
    ASSERT_EQ(2u, m_WarmUp.draws.size());
    // The draws come in the order in which the variants were added.
    EXPECT_EQ(a, m_WarmUp.draws[0].keywords);
    EXPECT_EQ(b, m_WarmUp.draws[1].keywords);
    for (const WarmUpDevice::Draw& draw : m_WarmUp.draws)
    {
        EXPECT_EQ(159u, draw.channelMask);
    }
    // The first subshader's pass: it sets no stencil reference of 7.
    for (const RecordingGfxDevice::Call& call : m_WarmUp.Calls())
    {
        if (call.name == "SetStencilRefBits" || call.name == "SetStencilState")
        {
            EXPECT_NE(7, call.a);
        }
    }
    // No frame was open, so the warm-up begins one and ends it again.
    EXPECT_EQ(1, m_WarmUp.Count("BeginFrame"));
    EXPECT_EQ(1, m_WarmUp.Count("EndFrame"));
    EXPECT_EQ(global, GlobalPassContext().keywords);
    EXPECT_EQ(0, std::memcmp(&projection, &m_WarmUp.GetProjectionMatrix(), sizeof(projection)));

    // A second warm-up does nothing.
    m_WarmUp.ClearCalls();
    m_Collection->WarmUp();
    // ClearCalls does not empty the list of draws, so these are still the two from the first
    // warm-up.
    EXPECT_EQ(2u, m_WarmUp.draws.size());
    EXPECT_TRUE(m_WarmUp.Calls().empty());
}

TEST_F(ShaderVariantCollectionTest, VariantsWithoutANormalPassOfTheirLightModeAreSkipped)
{
    Shader& shader = UseWarmUpDevice();
    int grabs = 0;
    // The callback captures nothing and reaches the local counter through this static pointer. It
    // is set in a separate statement because a static's initialiser runs only once.
    static int* s_Grabs = nullptr;
    s_Grabs = &grabs;
    Tintforge::GetPassApplyServices().grabPixels = [](void*) { ++*s_Grabs; };
    struct Case
    {
        const char* what;
        int32_t passType;
        int maximumLOD;
        int draws;
    };
    // With a maximum of 200 the LOD 300 subshader is ruled out. Its shadow caster pass then has no
    // counterpart and nothing is drawn, while ForwardBase is found in the LOD 100 subshader and
    // drawn once.
    const Case cases[] = {
        {"pass type above the light modes", 12, 2147483647, 0},
        {"a light mode no subshader has", 1, 2147483647, 0},
        {"a grab pass", kMeta, 2147483647, 0},
        {"a pass of the first subshader", kShadowCaster, 2147483647, 1},
        {"the first subshader above the maximum LOD", kShadowCaster, 200, 0},
        {"the second subshader within it", kForwardBase, 200, 1},
    };
    for (const Case& c : cases)
    {
        Tintforge::SetGlobalMaximumShaderLOD(c.maximumLOD);
        // The collection counts as warmed up after the previous case; clearing it and adding a
        // variant makes the next warm-up do its work. The draws need clearing of their own.
        m_Collection->Clear();
        m_Collection->AddVariant(&shader, c.passType, ShaderKeywordSet());
        m_WarmUp.draws.clear();
        m_WarmUp.ClearCalls();
        m_Collection->WarmUp();
        EXPECT_TRUE(m_Collection->IsWarmedUp()) << c.what;
        EXPECT_EQ(c.draws, static_cast<int>(m_WarmUp.draws.size())) << c.what;
        // The blend state stands for an applied pass: a skipped variant changes no state either,
        // although the frame is still begun and ended.
        EXPECT_EQ(c.draws, m_WarmUp.Count("SetBlendState")) << c.what;
        EXPECT_EQ(1, m_WarmUp.Count("EndFrame")) << c.what;
    }
    EXPECT_EQ(0, grabs);
    // The services are global, and the counter they would write to ends with this test.
    Tintforge::GetPassApplyServices().grabPixels = nullptr;
}

TEST_F(ShaderVariantCollectionTest, NullDeviceDrawsNothingButBeginsAndEndsAFrameWhenNoneIsOpen)
{
    Shader& shader = LoadShader();
    m_Collection->AddVariant(&shader, kForwardBase, Keywords({"WARM_A"}));
    m_Device->ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    EXPECT_EQ(1, m_Device->Count("BeginFrame"));
    // The device is asked once whether it is valid, even though nothing will be drawn.
    EXPECT_EQ(1, m_Device->Count("IsValidState"));
    EXPECT_EQ(1, m_Device->Count("EndFrame"));
    EXPECT_EQ(0, m_Device->Count("CreateDynamicVBO"));

    // Inside a frame the frame is left alone.
    m_Collection->Clear();
    m_Collection->AddVariant(&shader, kForwardBase, ShaderKeywordSet());
    // The test opens this frame itself and then clears the record, so a begin or end counted below
    // could only be the warm-up's. It also has to close the frame at the end.
    m_Device->BeginFrame();
    m_Device->ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    EXPECT_EQ(0, m_Device->Count("BeginFrame"));
    EXPECT_EQ(0, m_Device->Count("EndFrame"));
    m_Device->EndFrame();
}

TEST_F(ShaderVariantCollectionTest, EmptyCollectionsAndLostDevicesDrawNothing)
{
    m_Device->ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    // An empty collection is marked as warmed up without a single device call, not even a frame.
    EXPECT_TRUE(m_Device->Calls().empty());

    Shader& shader = UseWarmUpDevice();
    // Adding a variant is enough to make the collection need warming again; no Clear comes before
    // it here.
    m_Collection->AddVariant(&shader, kForwardBase, ShaderKeywordSet());
    // An invalid device still gets its frame begun and ended, but no pass is applied and no chunk
    // requested. The collection counts as warmed up all the same.
    m_WarmUp.SetValid(false);
    m_WarmUp.ClearCalls();
    m_Collection->WarmUp();
    EXPECT_TRUE(m_Collection->IsWarmedUp());
    EXPECT_EQ(1, m_WarmUp.Count("BeginFrame"));
    EXPECT_EQ(1, m_WarmUp.Count("EndFrame"));
    EXPECT_EQ(0, m_WarmUp.Count("SetBlendState"));
    EXPECT_TRUE(m_WarmUp.chunkRequests.empty());

    // Without a chunk the passes are still applied, nothing is drawn.
    m_WarmUp.SetValid(true);
    m_WarmUp.chunksAvailable = false;
    // Needed because the same variant is added again: as a duplicate it would be refused.
    m_Collection->Clear();
    m_Collection->AddVariant(&shader, kForwardBase, ShaderKeywordSet());
    m_WarmUp.ClearCalls();
    m_Collection->WarmUp();
    EXPECT_EQ(1, m_WarmUp.Count("SetBlendState"));
    EXPECT_TRUE(m_WarmUp.draws.empty());
}
} // namespace
