// The particle shader the sample Data carries, drawn on the software
// rasteriser by a camera rendering the scene: 64 particles of a fixed seed
// against a golden, the clear colour at the corners, a lone particle's colour
// times the tint times the texel, and a two-frame sheet half way between its
// frames; and the particle material the Data carries beside the shader,
// loaded from a file and drawing a particle in its own colour.
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/tests/CameraFrameGLES.h"
#include "Runtime/Camera/tests/GoldenFrameGLES.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Tools/SampleData/ParticleShaderData.h"
#include "Tools/SampleData/SampleDataParts.h"

namespace
{
// The object model and the modules, once for the program.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// With a square frame the 60 degree field of view holds across as well as up, so at kDepth the
// view reaches 10 * tan(30) = 5.77 units to each side.
constexpr int kFrameSize = 64;
constexpr int kClear[3] = {16, 32, 48};
// The camera at the origin looks down +z at particles 10 away.
constexpr float kDepth = 10.0f;

// A test makes a texture, a material over it and a system using the material, then calls Render
// and looks up pixels with PixelAt. What the helpers create is noted in the members, so TearDown
// can destroy it even after a failed check.
class ParticleShaderGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        // Without a device or GLSL ES 3 nothing is installed and m_Shader stays null, so each test
        // checks m_ES3 first and skips. TearDown repeats this condition; the two must stay alike.
        if (m_Device == nullptr || !m_ES3)
            return;
        m_Managers.Install(m_Device, kFrameSize);
        const ShaderFixture fixture = MakeParticleShaderFixture();
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Managers.mapper->AddShader(*m_Shader, fixture.name.c_str());
        m_Device->BeginFrame();
    }
    // Undoes SetUp and the helpers from the users down to what they use: camera and particle
    // objects, the target, textures and materials, the shader, and last the managers.
    void TearDown() override
    {
        if (m_Device != nullptr && m_ES3)
        {
            m_Device->EndFrame();
            if (m_Camera != nullptr)
                m_Camera->GetRenderLoop()->ReleaseRenderTextures();
            // The camera and the target are destroyed below, so the global current camera and
            // active texture are cleared while both still exist.
            GetCameraRenderRegistry().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
            for (GameObject* object : m_Objects)
                DestroyObjectImmediate(object, 0);
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            GetRenderBufferManager().ReleaseAll();
            CleanupRenderBufferManager();
            for (Object* object : m_Assets)
                DestroyObjectImmediate(object, 0);
            DestroyObjectImmediate(m_Shader, 0);
            m_Managers.Restore();
        }
        GfxDeviceGLESTest::TearDown();
    }

    // A texture of the texels in a row, sampled at the nearest texel.
    Texture2D& MakeTexture(const std::vector<ColorRGBA32>& texels)
    {
        // One texel high and as wide as the list is long: two colours give a 2 x 1 texture. The
        // fixture keeps it in m_Assets, so the returned reference holds until TearDown.
        Texture2D* texture = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(texture);
        EXPECT_TRUE(
            texture->InitTexture(static_cast<int>(texels.size()), 1, kTexFormatRGBA32, 0, 1, -1, nullptr));
        texture->SetPixels32(0, texels.data(), static_cast<int>(texels.size()));
        texture->Apply(false, false);
        return *texture;
    }

    Material& MakeMaterial(Texture2D& texture, const ColorRGBA& tint)
    {
        Material* material = Material::CreateMaterial(*m_Shader, 0);
        m_Assets.push_back(material);
        material->SetTexture(FastPropertyName::LookupOrRegister("_MainTex"), &texture);
        material->SetColor(FastPropertyName::LookupOrRegister("_TintColor"), tint);
        return *material;
    }

    // A paused system (not re-simulated when its renderer becomes visible),
    // holding the particles given.
    ParticleSystem& MakeSystem(Material& material, const std::vector<Vector3f>& positions,
                               const std::vector<ColorRGBA32>& colors, float size)
    {
        // positions and colors run in parallel, and colors[i] is read without a check, so colors
        // needs at least as many elements as positions.
        GameObject& object = CreateGameObject("Particles", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(&object);
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(object.FindComponentByExactClassID(ParticleSystem::kClassID));
        system.Pause();
        system.GetSettings().moveWithTransform = false;
        ParticleArrays& particles = system.GetParticles();
        particles.Resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            particles.m_Position[i] = positions[i];
            particles.m_Velocity[i] = Vector3f(0, 0, 0);
            particles.m_AnimatedVelocity[i] = Vector3f(0, 0, 0);
            particles.m_Rotation[i] = 0.0f;
            particles.m_Size[i] = size;
            particles.m_Color[i] = colors[i];
            particles.m_LifetimePercent[i] = 50.0f;
            particles.m_InvStartLifetime[i] = 0.2f;
            particles.m_RandomSeed[i] = static_cast<uint32_t>(i);
        }
        // The box of the particles, handed to the renderer for culling as
        // after an update.
        system.UpdateBounds();
        system.PostUpdate();
        ParticleSystemRenderer& renderer = *system.GetRenderer();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
        return system;
    }

    // The frame of a camera at the origin looking down +z that renders the
    // scene into the target: cleared to the clear colour, the particle
    // renderers culled, prepared and drawn by the camera's forward loop.
    std::vector<uint8_t> Render()
    {
        // Meant for one call per test: m_Camera and m_Target hold a single object each, and those
        // are the ones TearDown lets go. The camera's game object joins m_Objects and is destroyed
        // with the particle objects.
        GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&cameraObject);
        m_Camera = static_cast<Camera*>(cameraObject.FindComponentDerivedFrom(Camera::kClassID));
        m_Camera->SetRenderingPath(Camera::kRenderPathForward);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(
            ColorRGBA(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f));
        // A particle of size 2 at kDepth covers about 2 / 11.55 * 64 = 11 pixels, so the centre
        // pixel lies well inside it. Depths of 10 to 11 lie between the near and far planes.
        m_Camera->SetFov(60.0f);
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(30.0f);
        m_Target = MakeFrameTarget(kFrameSize);
        EXPECT_TRUE(m_Target->Create());
        m_Camera->SetTargetTexture(m_Target);
        m_Camera->Render(kRenderFlagSetRenderTarget);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }

    // The pixel under a world point.
    const uint8_t* PixelAt(const std::vector<uint8_t>& pixels, const Vector3f& world) const
    {
        // Needs a frame from Render, which sets m_Camera, and a point inside the view: a viewport
        // coordinate of 1 would already give column 64, one past the row. The view's centre, 0.5
        // by 0.5, gives x = y = 32 and the byte offset (32 * 64 + 32) * 4 = 8320. The pointer
        // lasts no longer than pixels.
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        const int x = static_cast<int>(viewport.x * kFrameSize);
        const int y = static_cast<int>(viewport.y * kFrameSize);
        return &pixels[(size_t(y) * kFrameSize + x) * 4];
    }

    // Compares red, green and blue without tolerance and leaves alpha out. It shows that the
    // target was cleared and that the particles did not spill over the frame.
    static void ExpectCornersCleared(const std::vector<uint8_t>& pixels)
    {
        for (const auto& [x, y] :
             {std::pair{0, 0}, {kFrameSize - 1, 0}, {0, kFrameSize - 1}, {kFrameSize - 1, kFrameSize - 1}})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(kClear[c], pixels[(size_t(y) * kFrameSize + x) * 4 + c])
                    << "corner " << x << "," << y;
    }

    CameraFrameManagers m_Managers;
    Shader* m_Shader = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
    RenderTexture* m_Target = nullptr;
    // A component of one of the m_Objects, so it is not destroyed by itself.
    Camera* m_Camera = nullptr;
};

// Callback for nftw. remove deletes a file or an empty folder; its 0 lets the walk go on, and its
// -1 ends it.
int RemoveItem(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}
} // namespace

TEST_F(ParticleShaderGLESTest, TheShaderParsesIntoOneSupportedPass)
{
    if (!m_ES3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    ASSERT_NE(nullptr, m_Shader);
    EXPECT_EQ(std::string(kParticleShaderName), std::string(m_Shader->GetName()));
    EXPECT_TRUE(m_Shader->IsSupported());
    const Tintforge::RuntimeShader* runtime = m_Shader->GetRuntimeShader();
    ASSERT_NE(nullptr, runtime);
    ASSERT_NE(nullptr, runtime->GetActiveSubShader());
    EXPECT_EQ(1, runtime->GetActiveSubShader()->GetPassCount());
}

TEST_F(ParticleShaderGLESTest, SixtyFourParticlesOfAFixedSeedMatchTheGolden)
{
    if (!m_ES3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    Texture2D& texture = MakeTexture({ColorRGBA32(255, 255, 255, 255)});
    Material& material = MakeMaterial(texture, ColorRGBA(1.0f, 0.75f, 0.5f, 1.0f));
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    for (uint32_t i = 0; i < 64; ++i)
    {
        // A particle uses seven values, seed to seed + 6, and the step of 7 keeps neighbours from
        // sharing any: particle 0 takes offsets 0 to 6, particle 1 offsets 7 to 13. As the seeds
        // are explicit, the order in which the arguments are evaluated does not matter.
        const uint32_t seed = 20261228u + 7u * i;
        // For random values from 0 to 1, x and y fall in -4 to 4 and z in 10 to 11. Half the size
        // of 0.8 brings that to 4.4, short of the 5.77 units seen at kDepth, so the corners stay
        // clear.
        positions.emplace_back(8.0f * Random01(seed) - 4.0f, 8.0f * Random01(seed + 1) - 4.0f,
                               kDepth + Random01(seed + 2));
        colors.emplace_back(static_cast<uint8_t>(255.0f * Random01(seed + 3)),
                            static_cast<uint8_t>(255.0f * Random01(seed + 4)),
                            static_cast<uint8_t>(255.0f * Random01(seed + 5)),
                            static_cast<uint8_t>(128 + 127.0f * Random01(seed + 6)));
    }
    MakeSystem(material, positions, colors, 0.8f);
    const std::vector<uint8_t> pixels = Render();
    ExpectCornersCleared(pixels);
    EXPECT_GOLDEN_FRAME("SixtyFourParticles", pixels, kFrameSize);
}

TEST_F(ParticleShaderGLESTest, ALoneParticleShowsItsColourTimesTheTintTimesTheTexel)
{
    if (!m_ES3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    const ColorRGBA32 texel(200, 100, 255, 255);
    Texture2D& texture = MakeTexture({texel});
    const ColorRGBA tint(0.5f, 1.0f, 0.25f, 1.0f);
    Material& material = MakeMaterial(texture, tint);
    // Full alpha here, in the tint and in the texel, so the expected value needs no share of the
    // clear colour.
    const ColorRGBA32 color(255, 128, 200, 255);
    MakeSystem(material, {Vector3f(0.0f, 0.0f, kDepth)}, {color}, 2.0f);
    const std::vector<uint8_t> pixels = Render();
    ExpectCornersCleared(pixels);
    const uint8_t* centre = PixelAt(pixels, Vector3f(0.0f, 0.0f, kDepth));
    // The colour is scaled to 0 to 1 and the texel left in bytes, so the product is in bytes: red
    // 1 * 0.5 * 200 = 100, green 128 / 255 * 1 * 100 = 50.2, blue 200 / 255 * 0.25 * 255 = 50.
    const float expected[3] = {color.r / 255.0f * tint.r * texel.r, color.g / 255.0f * tint.g * texel.g,
                               color.b / 255.0f * tint.b * texel.b};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(expected[c], centre[c], 2.0f) << c;
}

TEST_F(ParticleShaderGLESTest, ATwoFrameSheetHalfWayShowsTheMixOfItsFrames)
{
    if (!m_ES3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    const ColorRGBA32 first(240, 0, 40, 255);
    const ColorRGBA32 second(0, 200, 120, 255);
    Texture2D& texture = MakeTexture({first, second});
    Material& material = MakeMaterial(texture, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    ParticleSystem& system =
        MakeSystem(material, {Vector3f(0.0f, 0.0f, kDepth)}, {ColorRGBA32(255, 255, 255, 255)}, 2.0f);
    // Two frames side by side; a quarter through the sheet is half way from the first to the second.
    UVModule& sheet = system.GetUVModule();
    sheet.SetEnabled(true);
    // Each tile is a single texel of the 2 x 1 texture, so a frame has one flat colour over the
    // whole particle.
    sheet.tilesX = 2;
    sheet.tilesY = 1;
    sheet.cycles = 1.0f;
    // A constant, so the particle's age has no part in the frame chosen.
    sheet.frameOverTime.minMaxState = kMinMaxCurveScalar;
    sheet.frameOverTime.scalar = 0.25f;
    sheet.frameOverTime.RebuildOptimizedCurves();
    const std::vector<uint8_t> pixels = Render();
    ExpectCornersCleared(pixels);
    const uint8_t* centre = PixelAt(pixels, Vector3f(0.0f, 0.0f, kDepth));
    // Red (240 + 0) / 2 = 120, green (0 + 200) / 2 = 100, blue (40 + 120) / 2 = 80; either frame
    // alone would miss by at least 40 in each channel.
    const int expected[3] = {(first.r + second.r) / 2, (first.g + second.g) / 2, (first.b + second.b) / 2};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(expected[c], centre[c], 2.0f) << c;
}

// The particle shader's record and the material beside it, as the Data's
// file holds them, loaded through the persistent manager.
TEST_F(ParticleShaderGLESTest, TheCarriedMaterialLoadsWithTheShaderAndDrawsAParticleInItsColour)
{
    if (!m_ES3)
        GTEST_SKIP() << "the pass is GLSL ES 3";
    // A writable array, since mkdtemp replaces the X's in place; from then on pattern is the
    // folder's name, used again for the clean-up.
    char pattern[] = "/tmp/orvex-particle-material-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/particles.assets";
    {
        // The block ends the life of owned and writer before the file is loaded, so what is found
        // later came from the file. owned is declared first and so outlives writer.
        OwnedObjects owned;
        LiveObjectFileWriter writer;
        AddShaderRecord(writer.GetDescription(), MakeParticleShaderFixture());
        AddParticleMaterial(owned, writer);
        ASSERT_TRUE(WriteBytesToPath(path, writer.Write()));
    }
    // From here to the clean-up the checks are non-fatal: a fatal one would return at once and
    // leave the managers and the temporary folder behind.
    CreateFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    EXPECT_EQ(0, GetPersistentManager().LoadFileCompletely(path.c_str()));
    Object* loaded = InstanceIDToObject(
        GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), kParticleMaterialPathID), 0);
    Object* loadedShader = InstanceIDToObject(
        GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), kParticleShaderPathID), 0);
    Object* loadedTexture = InstanceIDToObject(
        GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), kParticleTexturePathID), 0);
    if (loaded != nullptr && loaded->GetClassID() == Material::kClassID)
    {
        Material& material = static_cast<Material&>(*loaded);
        EXPECT_STREQ(kParticleMaterialName, material.GetName());
        // The same object and not just an equal one: the material's references must resolve to the
        // objects loaded from this file.
        EXPECT_EQ(loadedShader, material.GetShader());
        EXPECT_EQ(loadedTexture, material.GetTexture(FastPropertyName::LookupOrRegister("_MainTex")));
        if (material.GetShader() != nullptr)
        {
            EXPECT_STREQ(kParticleShaderName, material.GetShader()->GetName());
            EXPECT_TRUE(material.GetShader()->IsSupported());
        }
        EXPECT_EQ(ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f),
                  material.GetColor(FastPropertyName::LookupOrRegister("_TintColor")));
        // The shader's white texture and tint leave the particle's own colour.
        const ColorRGBA32 color(255, 128, 64, 255);
        MakeSystem(material, {Vector3f(0.0f, 0.0f, kDepth)}, {color}, 2.0f);
        const std::vector<uint8_t> pixels = Render();
        ExpectCornersCleared(pixels);
        const uint8_t* centre = PixelAt(pixels, Vector3f(0.0f, 0.0f, kDepth));
        EXPECT_NEAR(color.r, centre[0], 2);
        EXPECT_NEAR(color.g, centre[1], 2);
        EXPECT_NEAR(color.b, centre[2], 2);
    }
    else
    {
        ADD_FAILURE() << "no material at path ID " << kParticleMaterialPathID;
    }
    // What the file made goes before the managers that loaded it.
    for (Object* object : {loaded, loadedShader, loadedTexture})
        if (object != nullptr)
            DestroyObjectImmediate(object, 0);
    // The managers go in the reverse order of their creation, the file system last, once the
    // folder is removed.
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    // FTW_DEPTH visits the contents before the folder, which remove needs to find empty; FTW_PHYS
    // keeps the walk from following symbolic links. At most 16 folders are held open.
    nftw(pattern, RemoveItem, 16, FTW_DEPTH | FTW_PHYS);
    ClearCurrentDirectory();
    DestroyFileSystem();
}
