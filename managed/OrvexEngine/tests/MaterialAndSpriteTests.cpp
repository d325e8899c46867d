// Scripts' shaders, materials, sprites and sorting layers over their native
// bindings.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Sprite.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using zembla::Ref;
using zembla::String;

namespace
{
// Shader behind the materials that NewMaterial makes. The tests depend on its details: _Glow
// defaults to 0.5, there is a single pass, and the Transparent queue reads back as 3000.
const char* const kLitShader = R"(Shader "Lit" {
    Properties {
        _Glow ("Glow", Float) = 0.5
        _Tint ("Tint", Color) = (1, 0, 0, 1)
    }
    SubShader { Tags { "Queue"="Transparent" } Pass {
        Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

// Shaders on a recording device, with a script mapper in its slot.
class MaterialBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Null when no device was installed; TearDown hands this value back to SetGfxDevice either
        // way.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // Read before the slot is overwritten, since TearDown has to restore it before it destroys
        // the test's own mapper.
        m_PreviousMapper = GetGameManagerTable().managers[kScriptMapperSlot];
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = static_cast<::Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
        m_Shader->SetScript(EngineString(kLitShader));
        // Shader::Find looks names up in the mapper, so NewMaterial depends on this entry. The
        // script is set first, so the shader is complete when it is added.
        m_Mapper->AddShader(*m_Shader, "Lit");
    }

    // Undoes SetUp from the far end: objects made by the test, the shader, then the mapper once
    // its slot holds the previous one again. The recording device stays installed until the shader
    // clean-up is done, and its memory is freed later with the fixture.
    void TearDown() override
    {
        // Materials first, then the shaders they use.
        for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        DestroyObjectImmediate(m_Shader, 0);
        SetGameManagerInSlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectImmediate(m_Mapper, 0);
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        SetGfxDevice(m_PreviousDevice);
    }

    // Finds the shader by name as a script would, and hands the new material to Track so that the
    // test need not destroy it.
    Ref<OrvexEngine::Material> NewMaterial()
    {
        Ref<OrvexEngine::Shader> shader = OrvexEngine::Shader::Find(Text("Lit"));
        return Track(zembla::New<OrvexEngine::Material>(shader.Get()));
    }

    // Destroys the material's native object after the test.
    Ref<OrvexEngine::Material> Track(Ref<OrvexEngine::Material> material)
    {
        // A material without a native object adds nothing to the list. The native pointer is kept
        // because the managed reference may be gone by TearDown.
        if (::Object* native = ScriptingObjectGetCachedPtr(FromManagedObject(material.Get())))
            m_Created.push_back(native);
        return material;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    ::Shader* m_Shader = nullptr;
    // Kept in order of creation and destroyed from the back, so a shader must be pushed before the
    // material that uses it. An object that a test destroys itself must stay out of this list, or
    // it would be destroyed twice.
    std::vector<::Object*> m_Created;
};
} // namespace

TEST_F(MaterialBindingTest, FindAndPropertyToID)
{
    Ref<OrvexEngine::Shader> shader = OrvexEngine::Shader::Find(Text("Lit"));
    ASSERT_FALSE(shader.IsNull());
    // The managed shader is a wrapper, so identity is checked on the native object behind it.
    EXPECT_EQ(m_Shader, ScriptingObjectGetCachedPtr(FromManagedObject(shader.Get())));
    EXPECT_TRUE(OrvexEngine::Shader::Find(Text("No/Such Shader")).IsNull());

    // The Lit shader declares no _Rim: an ID belongs to the name itself, so asking again gives the
    // same number and another name gives a different one. A null string gives -1 and raises
    // nothing.
    const int32_t id = OrvexEngine::Shader::PropertyToID(Text("_Rim"));
    EXPECT_GE(id, 0);
    EXPECT_EQ(id, OrvexEngine::Shader::PropertyToID(Text("_Rim")));
    EXPECT_NE(id, OrvexEngine::Shader::PropertyToID(Text("_Glow")));
    EXPECT_EQ(-1, OrvexEngine::Shader::PropertyToID(Ref<String>()));
}

TEST_F(MaterialBindingTest, FloatsIntsVectorsAndColours)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    ASSERT_NE(nullptr, material->GetCachedPtr());
    EXPECT_EQ(m_Shader, ScriptingObjectGetCachedPtr(FromManagedObject(material->get_shader().Get())));

    // Nothing has been set yet, so this is the default from the shader's Properties block.
    EXPECT_FLOAT_EQ(0.5f, material->GetFloat(Text("_Glow")));
    material->SetInt(Text("_Glow"), 3);
    EXPECT_EQ(3.0f, material->GetFloat(Text("_Glow")));
    struct IntCase
    {
        float stored;
        int32_t expected;
    };
    // Reading as an int cuts toward zero: 2.9 gives 2, and -2.9 gives -2 where rounding down would
    // give -3. 3e10 is beyond the int32 maximum of about 2.1e9 and must read as 0; a bare C++ cast
    // of such a value is undefined.
    for (IntCase c : {IntCase{2.9f, 2}, IntCase{-2.9f, -2}, IntCase{0.0f, 0}, IntCase{3e10f, 0}})
    {
        material->SetFloat(Text("_Glow"), c.stored);
        EXPECT_EQ(c.expected, material->GetInt(Text("_Glow"))) << c.stored;
    }

    const int32_t tint = OrvexEngine::Shader::PropertyToID(Text("_Tint"));
    // _Tint is declared as a colour, but a vector stored in it comes back exactly, including -1.5
    // and 7, so nothing is clamped to the 0 to 1 range.
    material->SetVector(tint, OrvexEngine::Vector4(0.25f, -1.5f, 7.0f, 0.125f));
    const OrvexEngine::Vector4 v = material->GetVector(tint);
    EXPECT_EQ(0.25f, v.x);
    EXPECT_EQ(-1.5f, v.y);
    EXPECT_EQ(7.0f, v.z);
    EXPECT_EQ(0.125f, v.w);
    EXPECT_TRUE(material->HasProperty(Text("_Tint")));

    // A colour the material lacks reads as (0, 0, 0, 0).
    EXPECT_FALSE(material->HasProperty(Text("_Missing")));
    const OrvexEngine::Color missing = material->GetColor(Text("_Missing"));
    EXPECT_EQ(0.0f, missing.r);
    EXPECT_EQ(0.0f, missing.g);
    EXPECT_EQ(0.0f, missing.b);
    EXPECT_EQ(0.0f, missing.a);
}

TEST_F(MaterialBindingTest, TheMainColourIsTheColorPropertyOnEveryCall)
{
    const char* const tinted = R"(Shader "Tinted" {
        Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
        SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";
    // Built from source text, the material brings its own shader. Neither is passed to Track,
    // because this test destroys both itself.
    Ref<OrvexEngine::Material> material = zembla::New<OrvexEngine::Material>(Text(tinted).Get());
    // Fetched while the material exists, since the shader still has to be destroyed after it.
    const Ref<OrvexEngine::Shader> shader = material->get_shader();
    EXPECT_EQ(1.0f, material->get_color().a);
    // The first calls look the property up, the later ones reuse it.
    for (float alpha : {0.25f, 0.75f, 0.5f})
    {
        // Each round writes by one route and reads by the other. With alpha 0.25, set_color must
        // show 0.25 under _Color, and SetColor with 0.125 must then show through get_color.
        material->set_color(OrvexEngine::Color(0.5f, 0.25f, 1.0f, alpha));
        EXPECT_EQ(alpha, material->GetColor(Text("_Color")).a);
        material->SetColor(Text("_Color"), OrvexEngine::Color(0.0f, 0.0f, 0.0f, alpha / 2.0f));
        EXPECT_EQ(alpha / 2.0f, material->get_color().a);
    }
    EXPECT_FALSE(material->HasProperty(Text("_Tint")));
    // The material, then the shader it made.
    OrvexEngine::Object::DestroyImmediate(material.Get());
    OrvexEngine::Object::DestroyImmediate(shader.Get());
}

TEST_F(MaterialBindingTest, SetPassOutOfRangeIsLoggedAndFalse)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    EXPECT_EQ(1, material->get_passCount());
    // The single pass has index 0, so -1 and 1 are the nearest invalid values on either side.
    for (int32_t pass : {-1, 1})
    {
        // A new capture for each round ties the expected message to that round's pass number.
        LogCapture capture;
        capture.Expect(("Trying to access pass " + std::to_string(pass) +
                        ", but material 'Lit' subshader (0) has only 1 valid passes.")
                           .c_str());
        EXPECT_FALSE(material->SetPass(pass));
    }
}

TEST_F(MaterialBindingTest, RenderQueueFallsBackToTheShaderForNegativeValues)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    EXPECT_EQ(3000, material->get_renderQueue());
    material->set_renderQueue(-5);
    auto* native = static_cast<::Material*>(ScriptingObjectGetCachedPtr(FromManagedObject(material.Get())));
    // The native material keeps -5 as given; the fallback to the shader's 3000 happens when the
    // managed getter reads it. A stored 2450 is returned as it is.
    EXPECT_EQ(-5, native->GetCustomRenderQueue());
    EXPECT_EQ(3000, material->get_renderQueue());
    material->set_renderQueue(2450);
    EXPECT_EQ(2450, material->get_renderQueue());
}

TEST_F(MaterialBindingTest, KeywordsRoundTripAsStringArrays)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    material->EnableKeyword(Text("GLOW_ON"));
    Ref<zembla::Array<Ref<String>>> keywords = material->get_shaderKeywords();
    ASSERT_EQ(1, keywords->Length());
    EXPECT_EQ("GLOW_ON", (*keywords)[0]->ToUtf8());

    Ref<zembla::Array<Ref<String>>> replaced = zembla::Array<Ref<String>>::New(2);
    (*replaced)[0] = Text("A_ON");
    (*replaced)[1] = Text("B_ON");
    // Assigning the array replaces the whole set: GLOW_ON is not in it and disappears, so B_ON is
    // the one left after A_ON is disabled.
    material->set_shaderKeywords(replaced);
    material->DisableKeyword(Text("A_ON"));
    keywords = material->get_shaderKeywords();
    ASSERT_EQ(1, keywords->Length());
    EXPECT_EQ("B_ON", (*keywords)[0]->ToUtf8());
}

TEST_F(MaterialBindingTest, CopiesAndShadersFromTextAndNullSources)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    material->SetFloat(Text("_Glow"), 0.75f);
    // The copy takes over the changed 0.75 rather than the shader's default 0.5, yet it is a
    // native object with its own instance ID.
    Ref<OrvexEngine::Material> copy = Track(zembla::New<OrvexEngine::Material>(material.Get()));
    EXPECT_NE(material->GetInstanceID(), copy->GetInstanceID());
    EXPECT_EQ(0.75f, copy->GetFloat(Text("_Glow")));

    // The text also names its shader "Lit", but a new shader is made from it rather than the
    // registered one being reused.
    Ref<OrvexEngine::Material> fromText =
        zembla::New<OrvexEngine::Material>(String::FromUtf8(kLitShader).Get());
    ::Object* textShader = ScriptingObjectGetCachedPtr(FromManagedObject(fromText->get_shader().Get()));
    ASSERT_NE(nullptr, textShader);
    ASSERT_NE(m_Shader, textShader);
    // The shader is pushed before Track pushes the material, so that the backward walk in TearDown
    // destroys the material first.
    m_Created.push_back(textShader);
    Track(fromText);
    EXPECT_EQ(3000, fromText->get_renderQueue());
    EXPECT_FLOAT_EQ(0.5f, fromText->GetFloat(Text("_Glow")));

    // The cast selects the constructor taking a shader; a bare nullptr would fit the material and
    // text constructors as well.
    auto [name, message] = OrvexEngine::testing::RaisedException(
        [] { zembla::New<OrvexEngine::Material>(static_cast<OrvexEngine::Shader*>(nullptr)); });
    EXPECT_EQ("System.NullReferenceException", name);
    EXPECT_EQ("", message);
}

namespace
{
// Holds a native sprite that has no texture, together with its managed wrapper. Tests set fields
// on the native object and read them through the wrapper, which must not be used after TearDown
// destroys the sprite.
class SpriteBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Sprite = static_cast<::Sprite*>(
            AllocateInstanceID(ProduceObjectOfClass<::Sprite>(kMemBaseObject, kCreationModeRegister)));
        m_Sprite->m_Rect = Rectf(1.0f, 2.0f, 30.0f, 40.0f);
        m_Sprite->m_Border = Vector4f(3.0f, 4.0f, 5.0f, 6.0f);
        m_Sprite->m_PixelsToUnits = 100.0f;
        m_Handle = reinterpret_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(m_Sprite));
    }
    void TearDown() override { DestroyObjectImmediate(m_Sprite, 0); }

    ::Sprite* m_Sprite = nullptr;
    OrvexEngine::Sprite* m_Handle = nullptr;
};
} // namespace

TEST_F(SpriteBindingTest, GeometryWithoutTexture)
{
    ASSERT_NE(nullptr, m_Handle);
    // Without a texture the inner UV is the full range from (0, 0) to (1, 1), even though the
    // sprite has a border.
    const OrvexEngine::Vector4 inner = OrvexEngine::Sprites::DataUtility::GetInnerUV(m_Handle);
    EXPECT_EQ(0.0f, inner.x);
    EXPECT_EQ(0.0f, inner.y);
    EXPECT_EQ(1.0f, inner.z);
    EXPECT_EQ(1.0f, inner.w);
    EXPECT_TRUE(m_Handle->get_texture().IsNull());
    EXPECT_EQ(30.0f, m_Handle->get_rect().width);
    EXPECT_EQ(100.0f, m_Handle->get_pixelsPerUnit());
    // The minimum size is the sum of opposite borders: 3 + 5 = 8 across and 4 + 6 = 10 upwards.
    const OrvexEngine::Vector2 minSize = OrvexEngine::Sprites::DataUtility::GetMinSize(m_Handle);
    EXPECT_EQ(8.0f, minSize.x);
    EXPECT_EQ(10.0f, minSize.y);
}

TEST_F(SpriteBindingTest, TightlyPackedSpriteHasNoTextureRect)
{
    // With the raw settings at 1 the sprite counts as tightly packed and its texture rect is
    // refused. Back at 0 the same call goes through, although there is still no texture.
    m_Sprite->GetRenderData().settingsRaw = 1;
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { m_Handle->get_textureRect(); });
    EXPECT_EQ("OrvexEngine.OrvexException", name);
    EXPECT_EQ("Sprite is not rectangle-packed. TextureRect is invalid.", message);
    m_Sprite->GetRenderData().settingsRaw = 0;
    EXPECT_NO_THROW(m_Handle->get_textureRect());
}

// An ID that belongs to no layer raises nothing and gives 0, the same as ID 0, so a value of 0
// does not prove that a layer exists.
TEST(SortingLayerBindingTest, UnknownIDHasValueZero)
{
    EXPECT_EQ(0, OrvexEngine::SortingLayer::GetLayerValueFromID(0));
    EXPECT_EQ(0, OrvexEngine::SortingLayer::GetLayerValueFromID(123456));
}

TEST_F(MaterialBindingTest, TexturesByNameAndByID)
{
    const char* const texturedShader = R"(Shader "Textured" {
        Properties { _MainTex ("Base", 2D) = "white" {} _Detail ("Detail", 2D) = "gray" {} }
        SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";
    Ref<OrvexEngine::Material> material =
        zembla::New<OrvexEngine::Material>(String::FromUtf8(texturedShader).Get());
    // The list becomes shader, material, texture. Walked from the back, that destroys the material
    // before its shader.
    m_Created.push_back(ScriptingObjectGetCachedPtr(FromManagedObject(material->get_shader().Get())));
    Track(material);
    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(4, 4);
    m_Created.push_back(ScriptingObjectGetCachedPtr(FromManagedObject(texture.Get())));

    // The shader's "white" default is not handed to scripts as a texture object; the property
    // reads as null until one is set.
    EXPECT_TRUE(material->get_mainTexture().IsNull());
    material->set_mainTexture(texture);
    EXPECT_EQ(texture.Get(), material->get_mainTexture().Get());
    // The main texture is the _MainTex property, and both routes return the same managed object
    // that was stored.
    EXPECT_EQ(texture.Get(), material->GetTexture(OrvexEngine::Shader::PropertyToID(Text("_MainTex"))).Get());

    const int32_t detail = OrvexEngine::Shader::PropertyToID(Text("_Detail"));
    // Set by ID and read by name, then cleared by name and read by ID, so both overloads must
    // reach the same property.
    material->SetTexture(detail, texture);
    EXPECT_EQ(texture.Get(), material->GetTexture(Text("_Detail")).Get());
    material->SetTexture(Text("_Detail"), nullptr);
    EXPECT_TRUE(material->GetTexture(detail).IsNull());

    // A name the shader does not declare raises nothing when set, and still reads as null
    // afterwards.
    material->SetTexture(Text("_NotAProperty"), texture);
    EXPECT_TRUE(material->GetTexture(Text("_NotAProperty")).IsNull()) << "no such texture property";
}

TEST_F(MaterialBindingTest, BlitsRefuseANullMaterialOrNullOffsetsAndForwardTheRest)
{
    using OrvexEngine::Graphics;
    using OrvexEngine::testing::RaisedException;
    const std::pair<std::string, std::string> noMaterial{"System.ArgumentException", "material is null"};
    EXPECT_EQ(noMaterial, RaisedException([] { Graphics::Blit(nullptr, nullptr, nullptr, -1); }));
    // Material and offsets are both null here and the message names the material, so that check
    // comes first. The offsets are reported once a material is given.
    EXPECT_EQ(noMaterial,
              RaisedException([] { Graphics::BlitMultiTap(nullptr, nullptr, nullptr, nullptr); }));
    Ref<OrvexEngine::Material> material = NewMaterial();
    const std::pair<std::string, std::string> noOffsets{"System.ArgumentException", "offsets is null"};
    EXPECT_EQ(noOffsets,
              RaisedException([&] { Graphics::BlitMultiTap(nullptr, nullptr, material, nullptr); }));

    // Past the null checks, failures are logged instead of raised, so from here on the log is
    // captured. Pass 5 is refused because the shader has a single pass.
    LogCapture capture;
    capture.Expect("Invalid pass number (5) for Graphics.Blit. Material=");
    Graphics::Blit(nullptr, nullptr, material, 5);
    // No "Hidden/BlitCopy" in the script mapper.
    capture.Expect("Unable to use Blit. Shader is not yet initialized!");
    Graphics::Blit(nullptr, nullptr);
}

TEST_F(MaterialBindingTest, SetBufferStoresTheDeviceHandleAndZeroForNullOrReleased)
{
    Ref<OrvexEngine::Material> material = NewMaterial();
    ::Material& native = *static_cast<::Material*>(material->GetCachedPtr());
    // Reads the handle straight from the native property sheet. It returns -1 when the name has no
    // buffer entry, which keeps "not set" apart from a stored 0.
    auto stored = [&native](const char* name)
    {
        const ShaderPropertySheet& sheet = native.GetProperties();
        const int offset = sheet.FindBufferOffset(OrvexEngine::Shader::PropertyToID(Text(name)));
        int32_t handle = -1;
        if (offset >= 0)
            std::memcpy(&handle, sheet.GetValue(offset), sizeof handle);
        return handle;
    };
    Ref<OrvexEngine::ComputeBuffer> buffer = zembla::New<OrvexEngine::ComputeBuffer>(4, 16);
    const int32_t id = static_cast<int32_t>(static_cast<::ComputeBuffer*>(buffer->m_Ptr)->GetBufferID());
    // The checks below take 0 to mean no buffer, so they would prove nothing if a live buffer had
    // that ID.
    ASSERT_NE(id, 0);

    material->SetBuffer(Text("_Points"), buffer);
    EXPECT_EQ(stored("_Points"), id);
    // A null buffer overwrites the entry with 0 rather than removing it; a removed entry would
    // read as -1.
    material->SetBuffer(Text("_Points"), Ref<OrvexEngine::ComputeBuffer>());
    EXPECT_EQ(stored("_Points"), 0);
    buffer->Release();
    // The managed object still exists after Release, but it is stored as 0, just like null. The
    // name is new, so this 0 cannot be left over from the call with null.
    material->SetBuffer(Text("_Released"), buffer);
    EXPECT_EQ(stored("_Released"), 0);
    EXPECT_EQ(stored("_NeverSet"), -1);
}
