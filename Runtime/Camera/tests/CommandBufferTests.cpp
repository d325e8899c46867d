// Rendering command buffers on a recording device: streams written by the
// test writer, target resolution and restore, temporaries, messages, the
// bounds checks of the reader, and the event lists.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferList.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Runtime/Camera/tests/CommandStreamWriter.h"
#include "Testing/LogCapture.h"

namespace
{
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Keeps the colour surface of every render-target setup.
class TargetRecordingDevice : public SetupRecordingGfxDevice
{
public:
    void SetRenderTargets(const RenderSurfaceSetup& setup) override
    {
        colors.push_back(setup.color[0]);
        SetupRecordingGfxDevice::SetRenderTargets(setup);
    }
    std::vector<RenderSurfaceBase*> colors;
};

class CommandBufferTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        // The temporaries the commands take come from the process-wide pool,
        // made on first use: a pool this test made goes with it.
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        SetGfxDevice(&m_Targets);
        m_Targets.SetBackBufferColorDepthSurface(RenderTextureTest::BackColor(),
                                                 RenderTextureTest::BackDepth());
        RenderTexture::SetActive(nullptr);
        m_Targets.colors.clear();
        // Target messages are logged once until the log forgets them (as a
        // scene load makes it): each test starts with none logged yet.
        ClearLogMessages();
    }
    void TearDown() override
    {
        ClearLogMessages();
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (Object* object : m_Owned)
            DestroyObjectImmediate(object, 0);
        RenderTexture::SetActive(nullptr);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseAll();
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        m_Targets.DeallocRenderSurface(m_Targets.GetBackBufferColorSurface());
        m_Targets.DeallocRenderSurface(m_Targets.GetBackBufferDepthSurface());
        SetGfxDevice(&device);
        RenderTextureTest::TearDown();
    }
    Camera& ScreenCamera()
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
        GetCameraRenderRegistry().SetCurrentCamera(&camera);
        return camera;
    }
    GameObject& RendererObject()
    {
        GameObject& object = CreateGameObject("Renderer", "Transform", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        return object;
    }
    Material& OnePassMaterial()
    {
        Material* material = Material::CreateMaterialFromShaderText(
            "Shader \"Test/OnePass\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
            "Program \"fp\" { SubProgram { \"f\" } } } } }",
            0);
        m_Owned.push_back(material);
        m_Owned.push_back(material->GetShader());
        return *material;
    }
    // A buffer with the writer's stream; the test holds its one reference.
    RenderingCommandBuffer* Buffer(const CommandStreamWriter& writer, const char* name)
    {
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(name);
        writer.AppendTo(*buffer);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    ~CommandBufferTest() override
    {
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release(RenderingCommandBuffer::kLabel);
    }

    RenderSurfaceBase* BackColor() { return m_Targets.GetBackBufferColorSurface(); }

    TargetRecordingDevice m_Targets;
    ShaderPassContext m_Context;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Owned;
    std::vector<RenderingCommandBuffer*> m_Buffers;
    bool m_OwnsPool = false;
};

TEST_F(CommandBufferTest, CameraTargetOfAScreenCameraIsTheBackBufferAndThePreviousTargetsReturn)
{
    ScreenCamera();
    RenderTexture& previous = Make(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(&previous));
    m_Targets.colors.clear();

    CommandStreamWriter writer;
    writer.SetRenderTarget(CommandStreamWriter::Builtin(kBuiltinRenderTextureCameraTarget));
    Buffer(writer, "Screen")->Execute(m_Context);

    ASSERT_EQ(2u, m_Targets.colors.size());
    EXPECT_EQ(BackColor(), m_Targets.colors[0]);
    EXPECT_EQ(previous.GetColorSurface(), m_Targets.colors[1]);
    EXPECT_EQ(&previous, RenderTexture::GetActive());
    EXPECT_FALSE(m_Context.stencil);
}

TEST_F(CommandBufferTest, ReleasingANameNeverRequestedDoesNothing)
{
    const int32_t kept = PropertyID("_CommandKept");
    CommandStreamWriter writer;
    writer.GetTemporaryTexture(kept, 32, 32);
    writer.ReleaseTemporaryTexture(PropertyID("_CommandNeverRequested"));
    RenderingCommandBuffer* buffer = Buffer(writer, "Release");
    buffer->Execute(m_Context);

    EXPECT_EQ(1u, buffer->GetTemporaryTextureCount());
    RenderTexture* texture = buffer->FindTemporaryTexture(kept);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(32, texture->GetWidth());
    EXPECT_EQ(1u, GetRenderBufferManager().GetInUseCount());
    // The temporary is bound as the global texture of its name.
    EXPECT_GE(m_Context.properties.FindTextureOffset(kept), 0);

    buffer->ReleaseTemporaryTextures();
    EXPECT_EQ(0u, buffer->GetTemporaryTextureCount());
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());
}

TEST_F(CommandBufferTest, TemporaryTargetsResolveByNameAndAreReleasedByTheirCommand)
{
    const int32_t name = PropertyID("_CommandTarget");
    CommandStreamWriter writer;
    writer.GetTemporaryTexture(name, 16, 16);
    writer.SetRenderTarget(CommandStreamWriter::Temporary(name));
    writer.ReleaseTemporaryTexture(name);
    RenderingCommandBuffer* buffer = Buffer(writer, "Temporaries");
    buffer->Execute(m_Context);

    ASSERT_EQ(2u, m_Targets.colors.size());
    EXPECT_NE(BackColor(), m_Targets.colors[0]);
    EXPECT_EQ(BackColor(), m_Targets.colors[1]);
    EXPECT_EQ(0u, buffer->GetTemporaryTextureCount());
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());
}

TEST_F(CommandBufferTest, UnknownBlitDestinationIsLoggedAndNothingIsBlitted)
{
    CommandStreamWriter writer;
    writer.Blit(CommandStreamWriter::Builtin(kBuiltinRenderTextureCurrentActive),
                CommandStreamWriter::Temporary(PropertyID("_NoSuchBlitTarget")));
    LogCapture capture;
    capture.Expect("CommandBuffer: temporary render texture _NoSuchBlitTarget not found while executing "
                   "BlitBuffer (Blit destination)");
    Buffer(writer, "BlitBuffer")->Execute(m_Context);
    EXPECT_TRUE(m_Targets.colors.empty());
    EXPECT_EQ(0, m_Targets.CountCalls("DrawBuffers"));
}

TEST_F(CommandBufferTest, BuiltinSlotWithoutACameraIsLoggedOnce)
{
    CommandStreamWriter writer;
    writer.SetRenderTarget(CommandStreamWriter::Builtin(7));
    writer.SetRenderTarget(CommandStreamWriter::Builtin(7));
    LogCapture capture;
    capture.Expect(
        "CommandBuffer: built-in render texture type 7 not found while executing Slots (SetRenderTarget)");
    Buffer(writer, "Slots")->Execute(m_Context);
    EXPECT_TRUE(m_Targets.colors.empty());
}

TEST_F(CommandBufferTest, InvalidPassOfDrawRendererIsLoggedAndDrawsNothing)
{
    GameObject& object = RendererObject();
    Material& material = OnePassMaterial();
    ASSERT_EQ(1, material.GetPassCount());
    CommandStreamWriter writer;
    writer.DrawRenderer(object.GetComponentAtIndex(1).GetInstanceID(), material.GetInstanceID(), 0, 5);
    LogCapture capture;
    capture.Expect("RenderingCommandBuffer: invalid pass index 5 in DrawRenderer");
    m_Targets.ClearCalls();
    Buffer(writer, "Draws")->Execute(m_Context);
    EXPECT_EQ(0, m_Targets.CountCalls("DrawBuffers"));
}

TEST_F(CommandBufferTest, UnknownKindFirstReportsPreviousSixteenAndStops)
{
    const int32_t after = PropertyID("_AfterUnknown");
    CommandStreamWriter writer;
    writer.Command(99, {1, 2, 3});
    writer.SetGlobalFloat(after, 3.0f);
    LogCapture capture;
    capture.Expect("Unknown RenderingCommandBuffer command: 99 (previous command: 16) in Unknowns");
    Buffer(writer, "Unknowns")->Execute(m_Context);
    EXPECT_FALSE(m_Context.properties.HasProperty(after));
}

TEST_F(CommandBufferTest, CommandsThatDoNotFitTheStreamStopTheBuffer)
{
    // A DrawMesh whose property block is cut off inside, a fixed payload cut
    // short, and a kind word cut short: each is the unknown-command case.
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyID("_CutTint"), 1.0f, 0.5f, 0.25f, 1.0f);
    sheet.SetFloat(PropertyID("_CutFloat"), false, 2.0f);
    std::vector<uint8_t> block(sheet.GetMemoryUsage());
    sheet.WriteFlat(block.data());
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    const int32_t before = PropertyID("_BeforeCut");
    CommandStreamWriter draw;
    draw.SetGlobalFloat(before, 1.0f);
    const size_t drawStart = draw.Size();
    draw.DrawMesh(identity, 0, 0, 0, -1, block);
    CommandStreamWriter cutInBlock = draw;
    cutInBlock.Truncate(draw.Size() - block.size() / 2);
    CommandStreamWriter cutInPayload = draw;
    cutInPayload.Truncate(drawStart + 40);
    CommandStreamWriter cutInKind = draw;
    cutInKind.Truncate(drawStart + 2);

    const struct
    {
        const CommandStreamWriter* writer;
        const char* expected;
    } cases[] = {
        {&cutInBlock, "Unknown RenderingCommandBuffer command: 1 (previous command: 10) in Cut"},
        {&cutInPayload, "Unknown RenderingCommandBuffer command: 1 (previous command: 10) in Cut"},
        {&cutInKind, "Unknown RenderingCommandBuffer command: -1 (previous command: 10) in Cut"},
    };
    for (const auto& c : cases)
    {
        ShaderPassContext context;
        LogCapture capture;
        capture.Expect(c.expected);
        // The stream is stored in a block of exactly its size.
        Buffer(*c.writer, "Cut")->Execute(context);
        EXPECT_TRUE(context.properties.HasProperty(before));
    }

    // The whole command runs (no mesh or material: nothing is drawn).
    Buffer(draw, "Whole")->Execute(m_Context);
    EXPECT_TRUE(m_Context.properties.HasProperty(before));
}

TEST_F(CommandBufferTest, PropertyBlocksThatLieAboutTheirContentsAreIgnored)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(PropertyID("_LyingTint"), 1.0f, 1.0f, 1.0f, 1.0f);
    std::vector<uint8_t> block(sheet.GetMemoryUsage());
    sheet.WriteFlat(block.data());
    // The value offset of the one property now points far past the block.
    const int32_t farOffset = 1 << 20;
    std::memcpy(block.data() + 28 + 4, &farOffset, 4);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int32_t after = PropertyID("_AfterLyingBlock");
    CommandStreamWriter writer;
    writer.DrawMesh(identity, 0, 0, 0, -1, block);
    writer.SetGlobalFloat(after, 1.0f);
    Buffer(writer, "Lying")->Execute(m_Context);
    EXPECT_TRUE(m_Context.properties.HasProperty(after));
}

// A sheet that records the properties it is handed, as the device gets them.
class SheetRecordingDevice : public TargetRecordingDevice
{
public:
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        TargetRecordingDevice::SetShaderPropertiesCopied(properties);
        names.clear();
        for (int i = 0; i < properties.GetPropertyCount(); ++i)
            names.push_back(properties.GetNameAt(i));
    }
    std::vector<int32_t> names;
};

TEST_F(CommandBufferTest, DrawMeshHandsItsPropertyBlockToTheDeviceForEveryPass)
{
    SheetRecordingDevice sheetDevice;
    ScopedGfxDevice scope(&sheetDevice);
    const int32_t tint = PropertyID("_DrawMeshTint");
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(tint, 1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<uint8_t> block(sheet.GetMemoryUsage());
    sheet.WriteFlat(block.data());
    Material& material = OnePassMaterial();
    Mesh* mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
    m_Owned.push_back(mesh);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    CommandStreamWriter writer;
    writer.DrawMesh(identity, mesh->GetInstanceID(), material.GetInstanceID(), 0, -1, block);
    writer.DrawMesh(identity, mesh->GetInstanceID(), material.GetInstanceID(), 0, 3, block);
    LogCapture capture;
    capture.Expect("RenderingCommandBuffer: invalid pass index 3 in DrawMesh");
    Buffer(writer, "Meshes")->Execute(m_Context);
    EXPECT_EQ(1, sheetDevice.CountCalls("SetShaderPropertiesCopied"));
    EXPECT_EQ((std::vector<int32_t>{tint}), sheetDevice.names);
}

int s_PluginEvent = -1;
void RecordPluginEvent(int eventID)
{
    s_PluginEvent = eventID;
}

TEST_F(CommandBufferTest, GlobalsAndPluginEventsKeepTheirAlignment)
{
    const int32_t floatID = PropertyID("_CmdFloat");
    const int32_t vectorID = PropertyID("_CmdVector");
    const int32_t matrixID = PropertyID("_CmdMatrix");
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    CommandStreamWriter writer;
    writer.SetGlobalFloat(floatID, 0.5f);
    // The float command ends at byte 12: the plugin event's payload moves to 16.
    writer.PluginEvent(&RecordPluginEvent, 42);
    writer.SetGlobalVector(vectorID, 1.0f, 2.0f, 3.0f, 4.0f);
    writer.SetGlobalMatrix(matrixID, matrix);
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    writer.Clear(clearColor, 3, 1.0f, 0);
    s_PluginEvent = -1;
    Buffer(writer, "Globals")->Execute(m_Context);

    EXPECT_EQ(42, s_PluginEvent);
    const ShaderPropertySheet& sheet = m_Context.properties;
    ASSERT_GE(sheet.FindOffset(kShaderPropFloat, floatID), 0);
    EXPECT_EQ(0.5f,
              *reinterpret_cast<const float*>(sheet.GetValue(sheet.FindOffset(kShaderPropFloat, floatID))));
    ASSERT_GE(sheet.FindOffset(kShaderPropVector, vectorID), 0);
    const float* vector =
        reinterpret_cast<const float*>(sheet.GetValue(sheet.FindOffset(kShaderPropVector, vectorID)));
    EXPECT_EQ(3.0f, vector[2]);
    ASSERT_GE(sheet.FindMatrixOffset(matrixID), 0);
    EXPECT_EQ(15.0f, reinterpret_cast<const float*>(sheet.GetValue(sheet.FindMatrixOffset(matrixID)))[15]);
    EXPECT_EQ(1, m_Targets.CountCalls("Clear"));
}

TEST_F(CommandBufferTest, ListsRunTheirBuffersInOrderAndCopyClearAndRelease)
{
    const int32_t value = PropertyID("_ListValue");
    const int32_t temporary = PropertyID("_ListTemporary");
    CommandStreamWriter first;
    first.SetGlobalFloat(value, 1.0f);
    first.GetTemporaryTexture(temporary, 8, 8);
    CommandStreamWriter second;
    second.SetGlobalFloat(value, 2.0f);

    CommandBufferList* list = CommandBufferList::Create(kCameraCommandBufferListCount);
    ASSERT_EQ(23, list->GetListCount());
    RenderingCommandBuffer* a = Buffer(first, "First");
    RenderingCommandBuffer* b = Buffer(second, "Second");
    list->AddCommandBuffer(4, a);
    list->AddCommandBuffer(4, b);
    list->AddCommandBuffer(23, b); // outside the lists: ignored
    EXPECT_EQ(2, a->GetRefCount());

    ExecuteCommandBuffers(list, 3, m_Context);
    EXPECT_FALSE(m_Context.properties.HasProperty(value));
    ExecuteCommandBuffers(list, 99, m_Context);
    ExecuteCommandBuffers(nullptr, 4, m_Context);
    ExecuteCommandBuffers(list, 4, m_Context);
    const int offset = m_Context.properties.FindOffset(kShaderPropFloat, value);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(2.0f, *reinterpret_cast<const float*>(m_Context.properties.GetValue(offset)));
    EXPECT_EQ(1u, GetRenderBufferManager().GetInUseCount());

    CommandBufferList* copy = CommandBufferList::CreateCopy(*list);
    ASSERT_EQ(2u, copy->GetList(4)->size());
    RenderingCommandBuffer* copied = (*copy->GetList(4))[0];
    EXPECT_NE(a, copied);
    EXPECT_EQ(a->GetStreamSize(), copied->GetStreamSize());
    EXPECT_EQ("First", copied->GetName());
    EXPECT_EQ(1u, copied->GetTemporaryTextureCount());
    CommandBufferList::Destroy(copy);

    list->ReleaseTemporaryTextures();
    EXPECT_EQ(0u, a->GetTemporaryTextureCount());
    EXPECT_EQ(0u, GetRenderBufferManager().GetInUseCount());

    list->Clear();
    EXPECT_EQ(1, a->GetRefCount());
    EXPECT_TRUE(list->GetList(4)->empty());
    CommandBufferList::Destroy(list);
}
} // namespace
