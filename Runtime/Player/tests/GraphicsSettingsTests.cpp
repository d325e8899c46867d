#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/LogCapture.h"

namespace
{
// Shaders, materials and collections are plain objects here; the services
// record what the settings ask of them.
struct FakeShaderWorld
{
    int passCount = 1;
    std::vector<Object*> createdMaterials;
    std::vector<Object*> retargeted;
    std::vector<Object*> warmedUp;
    Object* materialShader = nullptr;
};
FakeShaderWorld* s_World = nullptr;

Object* NewPlainObject()
{
    return NewSettings<BuildSettings>();
}

const BuiltinShaderServices kFakeServices = {
    [](Object&) { return s_World->passCount; },
    [](Object& shader, int hideFlags)
    {
        EXPECT_EQ(61, hideFlags);
        Object* material = NewPlainObject();
        s_World->createdMaterials.push_back(material);
        s_World->materialShader = &shader;
        return material;
    },
    [](Object&) { return s_World->materialShader; },
    [](Object&, Object& shader)
    {
        s_World->retargeted.push_back(&shader);
        s_World->materialShader = &shader;
    },
    [](Object& collection) { s_World->warmedUp.push_back(&collection); },
};

class GraphicsSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_World = &m_World;
        SetBuiltinShaderServices(&kFakeServices);
        m_Settings = NewSettings<GraphicsSettings>();
        m_Shader = NewPlainObject();
    }
    void TearDown() override
    {
        SetBuiltinShaderServices(nullptr);
        for (Object* material : m_World.createdMaterials)
            DestroyObjectImmediate(material, 0);
        DestroyObjectImmediate(m_Shader, 0);
        DestroyObjectImmediate(m_Settings, 0);
        s_World = nullptr;
    }

    FakeShaderWorld m_World;
    GraphicsSettings* m_Settings = nullptr;
    Object* m_Shader = nullptr;
};
} // namespace

TEST_F(GraphicsSettingsTest, KindsOutsideTheThreeGiveTheDeferredEntry)
{
    BuiltinShaderSettings& deferred = m_Settings->GetBuiltinShaderSettings(0);
    EXPECT_EQ(&deferred, &m_Settings->GetBuiltinShaderSettings(5));
    EXPECT_EQ(&deferred, &m_Settings->GetBuiltinShaderSettings(-1));
    EXPECT_NE(&deferred, &m_Settings->GetBuiltinShaderSettings(1));
    EXPECT_NE(&m_Settings->GetBuiltinShaderSettings(1), &m_Settings->GetBuiltinShaderSettings(2));
}

TEST_F(GraphicsSettingsTest, CustomShaderWithTooFewPassesIsReportedAndMakesNoMaterial)
{
    BuiltinShaderSettings& deferred = m_Settings->GetBuiltinShaderSettings(0);
    deferred.shader = ShaderReference(m_Shader);
    Object* material = nullptr;
    {
        LogCapture capture;
        capture.Expect("This custom render path shader needs to have at least 2 passes.");
        deferred.GetMaterial(material, 2);
    }
    EXPECT_EQ(nullptr, material);
    EXPECT_TRUE(m_World.createdMaterials.empty());

    m_World.passCount = 2;
    deferred.GetMaterial(material, 2);
    ASSERT_EQ(1u, m_World.createdMaterials.size());
    EXPECT_EQ(m_World.createdMaterials[0], material);
    deferred.GetMaterial(material, 2); // the same shader: nothing changes
    EXPECT_EQ(1u, m_World.createdMaterials.size());
    EXPECT_TRUE(m_World.retargeted.empty());

    m_World.materialShader = nullptr; // the material uses another shader now
    deferred.GetMaterial(material, 2);
    ASSERT_EQ(1u, m_World.retargeted.size());
    EXPECT_EQ(m_Shader, m_World.retargeted[0]);
}

TEST_F(GraphicsSettingsTest, MissingShaderDoesNothing)
{
    Object* material = nullptr;
    m_Settings->GetBuiltinShaderSettings(1).GetMaterial(material, 1);
    EXPECT_EQ(nullptr, material);
}

TEST_F(GraphicsSettingsTest, WarmUpSkipsCollectionsThatDoNotResolve)
{
    FakePersistentManager persistent;
    m_Settings->WarmUpPreloadedShaders();
    EXPECT_TRUE(m_World.warmedUp.empty());
    m_Settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference(987654));
    m_Settings->GetPreloadedShaders().push_back(ShaderVariantCollectionReference(m_Shader));
    m_Settings->WarmUpPreloadedShaders();
    ASSERT_EQ(1u, m_World.warmedUp.size());
    EXPECT_EQ(m_Shader, m_World.warmedUp[0]);
}

TEST_F(GraphicsSettingsTest, SettingsRoundTripAndDefaultsResetOnlyTheModes)
{
    FakePersistentManager persistent;
    m_Settings->GetBuiltinShaderSettings(2).mode = 0;
    m_Settings->GetBuiltinShaderSettings(1).shader = ShaderReference(3002);
    m_Settings->GetAlwaysIncludedShaders().push_back(ShaderReference(1005));
    m_Settings->SetUseScreenSpaceShadows(true);
    GraphicsSettings* read = RoundTripSettings(*m_Settings);
    EXPECT_EQ(0, read->GetBuiltinShaderSettings(2).mode);
    EXPECT_EQ(3002, read->GetBuiltinShaderSettings(1).shader.GetInstanceID());
    ASSERT_EQ(1u, read->GetAlwaysIncludedShaders().size());
    EXPECT_TRUE(read->GetUseScreenSpaceShadows());
    EXPECT_EQ(SettingsBytes(*m_Settings), SettingsBytes(*read));

    read->SmartReset();
    EXPECT_EQ(1, read->GetBuiltinShaderSettings(2).mode);
    EXPECT_FALSE(read->GetUseScreenSpaceShadows());
    EXPECT_EQ(3002, read->GetBuiltinShaderSettings(1).shader.GetInstanceID());
    DestroyObjectImmediate(read, 0);

    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    TypeTreeCursor deferred = tree.Root().FirstChild();
    EXPECT_STREQ("BuiltinShaderSettings", deferred.Type());
    EXPECT_STREQ("m_Mode", deferred.FirstChild().Name());
    EXPECT_STREQ("PPtr<Shader>", deferred.LastChild().Type());
    EXPECT_STREQ("PPtr<ShaderVariantCollection>", tree.Root()
                                                      .FirstChild()
                                                      .NextSibling()
                                                      .NextSibling()
                                                      .NextSibling()
                                                      .NextSibling()
                                                      .FirstChild()
                                                      .LastChild()
                                                      .Type());
}

// The engine's own services make and re-target real materials: shaders from
// text on a recording device that takes every program.
TEST(GraphicsSettingsMaterialTest, EngineServicesMakeAndRetargetMaterials)
{
    RecordingGfxDevice device(kGfxRendererUnsupported);
    SetGfxDevice(&device);
    InitializeShaderParserState();
    SetBuiltinShaderServices(nullptr);
    auto makeShader = [](const char* name)
    {
        auto* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString((std::string("Shader \"") + name +
                                        "\" { SubShader { Pass { Program \"vp\" { SubProgram { \"v\" } } "
                                        "Program \"fp\" { SubProgram { \"f\" } } } } }")
                                           .c_str()));
        return shader;
    };
    GraphicsSettings* settings = NewSettings<GraphicsSettings>();
    Shader* first = makeShader("Path/First");
    Shader* second = makeShader("Path/Second");
    BuiltinShaderSettings& deferred = settings->GetBuiltinShaderSettings(0);
    deferred.shader = ShaderReference(first);
    Object* slot = nullptr;
    deferred.GetMaterial(slot, 1);
    auto* material = dynamic_cast<Material*>(slot);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(61, material->GetHideFlags());
    EXPECT_EQ(first, material->GetShader());

    deferred.shader = ShaderReference(second);
    deferred.GetMaterial(slot, 1);
    EXPECT_EQ(material, slot);
    EXPECT_EQ(second, material->GetShader());
    for (Object* object : {static_cast<Object*>(material), static_cast<Object*>(first),
                           static_cast<Object*>(second), static_cast<Object*>(settings)})
        DestroyObjectImmediate(object, 0);
    ProcessPendingShaderChanges();
    CleanupShaderGlobals();
    SetGfxDevice(nullptr);
}
