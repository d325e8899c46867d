// A built 4 x 4 tile map drawn by an orthographic camera on the software
// rasteriser: the chunk meshes show their tiles where the map puts them, in
// the layer's tint, and the empty cells show the background.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ShaderFixtureWriter.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/SpriteKit/TileMap/TileMap.h"

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

constexpr int kFrameSize = 64;

template <class E> sprite_kit::ArrayRef<E> ArrayOf(std::initializer_list<E> values)
{
    sprite_kit::ArrayRef<E> array = zembla::Array<E>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        (*array)[i++] = value;
    return array;
}

// The OpenGL ES device of the test context, driven outside its own fixture.
class DeviceOwner : public GfxDeviceGLESTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES* Device() const { return m_Device; }
    bool ES3() const { return m_ES3; }
};

class TileMapPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Owner.Start();
        if (m_Owner.Device() == nullptr)
            return;
        SetGfxDevice(m_Owner.Device());
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Owner.Device()->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Owner.Device() != nullptr)
        {
            m_Owner.Device()->EndFrame();
            RenderTexture::SetActive(nullptr);
            // The meshes release their buffers while the device is there.
            m_World.reset();
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            CleanupRenderBufferManager();
            if (m_Material != nullptr)
                DestroyObjectImmediate(m_Material, 0);
            if (m_Shader != nullptr)
                DestroyObjectImmediate(m_Shader, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
        }
        m_World.reset();
        m_Owner.Stop();
        SetGfxDevice(m_PreviousDevice);
    }
    // A shader that draws the vertex colours (the line kit's built-in one).
    OrvexEngine::Material* VertexColorMaterial()
    {
        ShaderFixture fixture;
        fixture.pathID = 1;
        fixture.name = line_kit::kLineShaderName;
        fixture.script = line_kit::kLineShaderText;
        fixture.entries = {WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode),
                           WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode)};
        fixture.baked = true;
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        return reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
    }
    RenderTexture& Target()
    {
        m_Target = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Target->Reset();
        m_Target->AwakeAfterLoad(4);
        m_Target->SetWidth(kFrameSize);
        m_Target->SetHeight(kFrameSize);
        m_Target->SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(m_Target->Create());
        return *m_Target;
    }
    // The camera's cull (which sends its pre-cull message) and forward loop.
    size_t Render(::Camera& camera, RenderTexture& target)
    {
        CullResults results;
        CameraCull(camera, CameraCullingParameters(camera, kCullFlagExplicit), results);
        camera.SetCurrentRenderTarget(&target);
        RenderTexture::SetActive(&target);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        camera.SetCurrentRenderTarget(&target);
        DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                     &camera.GetShadowMapCache(), 0);
        return results.visibleNodes.size();
    }
    // The target's pixels, rows from the bottom.
    std::vector<uint8_t> Pixels(RenderTexture& target)
    {
        RenderTexture::SetActive(&target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(m_Owner.Device()->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }
    static std::vector<uint8_t> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (size_t(y) * kFrameSize + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    DeviceOwner m_Owner;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
};

TEST_F(TileMapPixelTest, ABuiltMapShowsItsTilesWhereTheMapPutsThem)
{
    if (m_Owner.Device() == nullptr || !m_Owner.ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    OrvexEngine::GameObject* cameraObject = m_World->NewObject("Camera");
    OrvexEngine::Camera* engineCamera = cameraObject->AddComponent<OrvexEngine::Camera>();
    engineCamera->set_backgroundColor(Color(0, 0, 0.5f, 1));
    engineCamera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    engineCamera->set_orthographic(true);
    engineCamera->set_orthographicSize(2.0f);
    cameraObject->get_transform()->set_position(Vector3(2.0f, 2.0f, -10.0f));
    RenderTexture& target = Target();
    ::Camera& camera = *static_cast<::Camera*>(engineCamera->GetCachedPtr());
    camera.SetTargetTexture(&target);

    // One sprite of one unit on the vertex-colour material.
    sprite_kit::zorpSpriteCollectionData* collection =
        m_World->AddScript<sprite_kit::zorpSpriteCollectionData>(m_World->NewObject("Atlas"));
    Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
    entry->spriteName = String::FromUtf8("tile");
    entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
    entry->meshNormals = zembla::Array<Vector3>::New(0);
    entry->fullBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
    entry->meshPositions =
        ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)});
    Ref<OrvexEngine::Material> material(VertexColorMaterial());
    entry->atlasMaterial = material;
    collection->entries = ArrayOf<Ref<sprite_kit::zorpSpriteEntry>>({entry});
    collection->materials = ArrayOf<Ref<OrvexEngine::Material>>({material});

    Ref<sprite_kit::TileMapAsset> asset = Ref<sprite_kit::TileMapAsset>::FromObject(
        OrvexEngine::ScriptableObject::CreateInstanceFromType(
            Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<sprite_kit::TileMapAsset>())))
            .AsObject());
    asset->tileSize = Vector3(1, 1, 0);
    sprite_kit::TileMap* map = m_World->AddScript<sprite_kit::TileMap>(m_World->NewObject("Map"));
    map->width = 4;
    map->height = 4;
    map->chunkWidth = 2;
    map->chunkHeight = 2;
    map->mapAsset = asset;
    map->spriteCollection = collection;
    map->ForceBuild();
    // A checkerboard: tiles where x + y is even.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0)
                map->SetTile(x, y, 0, 0);
    map->vertexColors->Clear(Color(1, 0, 0, 1));
    map->SetColor(4, 4, Color(1, 0, 0, 1)); // the grid gets chunks; the others keep the clear colour
    map->Build();

    Render(camera, target);
    const std::vector<uint8_t> pixels = Pixels(target);
    const std::vector<uint8_t> red = {255, 0, 0};
    const std::vector<uint8_t> background = {0, 0, 128};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(At(pixels, x * 16 + 8, y * 16 + 8), (x + y) % 2 == 0 ? red : background) << x << ", " << y;
    OrvexEngine::Object::DestroyImmediate(asset.Get());
}
} // namespace
