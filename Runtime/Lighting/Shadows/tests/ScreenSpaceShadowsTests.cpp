// Screen-space shadows: the collect pass over a directional light's map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
// Checks the collect pass against a recording graphics device instead of real output. The fixture
// installs the managers the pass looks up (screen, quality settings, script mapper with a collect
// shader, render buffer pool) and removes them again. The tests then call
// CollectScreenSpaceShadows or the sub-shader choice and read the result from the recorded calls,
// the pool's in-use count and the keywords in the pass context. The screen is square so that, with
// a 90-degree camera, the expected far corners are round numbers.
class SquareScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

const char* const kShadowKeywordNames[] = {"SHADOWS_OFF",    "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
                                           "SHADOWS_CUBE",   "SHADOWS_SOFT",          "SHADOWS_SPLIT_SPHERES",
                                           "SHADOWS_NATIVE", "SHADOWS_SINGLE_CASCADE"};

// Lists the enabled shadow keywords separated by spaces, in the order of the table above and not
// in the order they were enabled. Expected strings must follow that order: screen and split
// spheres read "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES". A keyword that is not in the table never
// shows up, and none enabled gives an empty string.
std::string Names(const ShaderKeywordSet& keywords)
{
    std::string names;
    for (const char* name : kShadowKeywordNames)
        if (keywords.IsEnabled(GetShaderKeywordIndex(name)))
            names += std::string(names.empty() ? "" : " ") + name;
    return names;
}

// A collect shader of two subshaders, the second tagged for 5 x 5 filtering;
// a 64 x 64 camera at the origin; stable fit with all shadows.
class ScreenSpaceShadowsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tests change the capabilities, such as the shader level, so they start from the defaults
        // here and return to them in TearDown.
        GetGraphicsCaps().SetDefaults();
        SetScreenManager(new SquareScreen());
        // Must be read before the pool is initialised; afterwards it could not be told whether the
        // pool was there already. TearDown cleans up only a pool that this fixture made.
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        InitializeRenderBufferManager();
        m_Quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, m_Quality);
        QualitySetting& level =
            m_Quality->GetQualitySettings()[static_cast<size_t>(m_Quality->GetCurrentIndex())];
        // The stable fit is what makes the first test expect SHADOWS_SPLIT_SPHERES among the
        // keywords.
        level.shadowProjection = 1;
        level.shadows = 2;
        level.shadowDistance = 50.0f;
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        // Sub-shader 0 is the plain one and sub-shader 1 carries the filter tag; the sub-shader
        // test expects exactly these indices, so their order matters.
        m_Shader->SetScript(EngineString(
            "Shader \"Hidden/Internal-PrePassCollectShadows\" {"
            " SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } }"
            " SubShader { Tags { \"ShadowmapFilter\"=\"PCF_5x5\" } Pass { Program \"vp\" { SubProgram { \"v\" } }"
            " Program \"fp\" { SubProgram { \"f\" } } } } }"));
        // The collect pass finds its shader through the mapper, so the name registered here has to
        // be the one the pass asks for.
        m_Mapper->AddShader(*m_Shader, "Hidden/Internal-PrePassCollectShadows");
        m_CameraObject = &CreateGameObject("Collect Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_CameraObject->FindComponentDerivedFrom(Camera::kClassID));
        m_Camera->SetNear(1.0f);
        m_Camera->SetFar(100.0f);
        // With 90 degrees the tangent of the half angle is 1, so at the far plane of 100 the view
        // reaches 100 to each side.
        m_Camera->SetFov(90.0f);
        GetCameraRenderRegistry().SetCurrentCamera(m_Camera);
        m_Light.Reset();
        m_Light.m_Type = kLightDirectional;
    }
    void TearDown() override
    {
        // The collect material uses the fixture's shader, so it goes first, well before the shader
        // is destroyed below.
        CleanupScreenSpaceShadowMaterial();
        // Cleared before the camera is destroyed, so the registry is not left with a dangling
        // pointer. The manager slots below are emptied ahead of their objects for the same reason.
        GetCameraRenderRegistry().SetCurrentCamera(nullptr);
        DestroyObjectImmediate(m_CameraObject, 0);
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        DestroyAndFreeObject(m_Shader);
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(m_Quality, 0);
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        SetScreenManager(nullptr);
        GetGraphicsCaps().SetDefaults();
    }

    RecordingGfxDevice m_Device;
    // Declared after m_Device because it takes its address, and destroyed before it. As members,
    // both are in place before SetUp runs and until TearDown has finished.
    ScopedGfxDevice m_Scoped{&m_Device};
    bool m_OwnsPool = false;
    QualitySettings* m_Quality = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    SharedLightData m_Light;
};
} // namespace

TEST_F(ScreenSpaceShadowsTest, DrawsOneFullScreenQuadReleasesTheMapAndLeavesScreenKeywords)
{
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTexture* map = pool.GetTempBuffer(256, 256, 1, 1, 0, 1, 1);
    ASSERT_NE(nullptr, map);
    // Counted with the map already taken out. The pass gives one buffer back and takes one, so the
    // count ends where it was: from 1, down to 0, up to 1.
    const size_t inUse = pool.GetInUseCount();
    ShaderPassContext context;
    RenderTexture* screen = CollectScreenSpaceShadows(*m_Camera, m_Light, map, 1, context);
    ASSERT_NE(nullptr, screen);
    EXPECT_NE(map, screen);
    EXPECT_STREQ("Screenspace ShadowMap", screen->GetName());
    EXPECT_EQ(m_Camera->GetPixelWidth(), static_cast<float>(screen->GetWidth()));
    // The map went back; the screen-space texture is taken.
    EXPECT_EQ(inUse, pool.GetInUseCount());
    EXPECT_EQ("SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES", Names(context.keywords));
    EXPECT_EQ(ColorRGBA(1.0f, 0.0f, 1.0f, 0.0f), m_Device.lastClearColor);

    // The quad: corners in order, each with its viewport texture coordinate
    // and the view-space ray to the far plane (z = far with the flip).
    std::vector<RecordingGfxDevice::Call> vertices;
    std::vector<RecordingGfxDevice::Call> normals;
    int clears = 0;
    for (const RecordingGfxDevice::Call& call : m_Device.Calls())
    {
        if (call.name == "ImmediateVertex")
            vertices.push_back(call);
        else if (call.name == "ImmediateNormal")
            normals.push_back(call);
        else if (call.name == "Clear")
        {
            // Equality, not a bit test: the clear must touch colour and nothing else.
            EXPECT_EQ(kGfxClearColor, call.a);
            ++clears;
        }
    }
    EXPECT_EQ(1, clears);
    EXPECT_EQ(1, m_Device.Count("ImmediateBegin"));
    // The recorder stores coordinates in thousandths, so 1000 stands for 1.0, the depth of 100
    // below for 0.1, and 100000 in the normals for the far distance of 100.
    const int corners[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    ASSERT_EQ(4u, vertices.size());
    ASSERT_EQ(4u, normals.size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(corners[i][0], vertices[i].a) << i;
        EXPECT_EQ(corners[i][1], vertices[i].b) << i;
        EXPECT_EQ(100, vertices[i].c) << i;
        // A 90-degree square view: the far corners lie at +-far along x, y.
        EXPECT_NEAR(corners[i][0] == 0 ? -100000 : 100000, normals[i].a, 2) << i;
        EXPECT_NEAR(corners[i][1] == 0 ? -100000 : 100000, normals[i].b, 2) << i;
        // The tolerance of 2 is 0.002 units, room for float rounding when the ray is computed.
        EXPECT_NEAR(100000, normals[i].c, 2) << i;
    }
    // The returned texture belongs to the caller, who has to hand it back to the pool.
    pool.ReleaseTempBuffer(screen);
}

TEST_F(ScreenSpaceShadowsTest, SoftShadowsPickTheFilteredSubShaderWhereAllowed)
{
    Material* material = GetScreenSpaceShadowCollectMaterial();
    ASSERT_NE(nullptr, material);
    struct Case
    {
        int shadowType;
        int shaderLevel;
        // Type 2 gets the filtered sub-shader at shader level 30, but falls back to sub-shader 0
        // at level 20; type 1 stays at 0 even at level 30.
        int expected;
    } const cases[] = {{1, 30, 0}, {2, 30, 1}, {2, 20, 0}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().shaderLevel = c.shaderLevel;
        EXPECT_EQ(c.expected, ChooseScreenSpaceShadowSubShader(*material, c.shadowType))
            << c.shadowType << " " << c.shaderLevel;
    }
}

TEST_F(ScreenSpaceShadowsTest, WithoutTheCollectShaderNothingIsDrawnAndTheMapStays)
{
    // Without the mapper the shader cannot be looked up, so the pass has no material to draw with.
    SetGameManagerInSlot(kScriptMapperSlot, nullptr);
    RenderBufferManager& pool = *GetRenderBufferManagerPtr();
    RenderTexture* map = pool.GetTempBuffer(64, 64, 1, 1, 0, 1, 1);
    const size_t inUse = pool.GetInUseCount();
    ShaderPassContext context;
    EXPECT_EQ(nullptr, CollectScreenSpaceShadows(*m_Camera, m_Light, map, 1, context));
    // On failure the map is not released and no screen texture is taken; the map still belongs to
    // the caller, who releases it below.
    EXPECT_EQ(inUse, pool.GetInUseCount());
    EXPECT_EQ(0, m_Device.Count("ImmediateBegin"));
    pool.ReleaseTempBuffer(map);
    SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
}
