/*
 * Swaps the process's graphics device and shader mapper for ones owned by the fixture and puts the
 * former ones back at the end. AddShader registers the sources below under the names by which
 * NewMaterial finds them. Both methods record the native objects they make, and TearDown destroys
 * them from the dependent to the depended on: stencil variants, materials, shaders, mapper, and
 * the device last.
 */
#pragma once

// Test shaders carrying the kit's material properties, and a fixture that
// registers them with a recording device and makes materials of them
// (destroyed at tear-down, with every stencil variant left).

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
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKitStencilMaterials.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace text_kit_test
{
using OrvexEngine::Material;
using zembla::Ref;
using zembla::String;

inline Ref<String> Text(const char* text)
{
    return String::FromUtf8(text);
}

// Every property the padding reads.
inline const char* const kFullShader = R"(Shader "TextKit Test/Full" {
    Properties {
        _Spread ("Spread", Float) = 10
        _FaceDilate ("Dilate", Float) = 0
        _WeightRegular ("Weight", Float) = 0
        _WeightBold ("Bold weight", Float) = 0
        _OutlineWidth ("Outline", Float) = 0
        _OutlineSoftness ("Outline softness", Float) = 0
        _FaceRatio ("Face ratio", Float) = 0
        _GlowOffset ("Glow offset", Float) = 0
        _GlowOuter ("Glow outer", Float) = 0
        _GlowRatio ("Glow ratio", Float) = 0
        _ShadowOffsetX ("Shadow x", Float) = 0
        _ShadowOffsetY ("Shadow y", Float) = 0
        _ShadowDilate ("Shadow dilate", Float) = 0
        _ShadowSoftness ("Shadow softness", Float) = 0
        _ShadowRatio ("Shadow ratio", Float) = 0
        _ClipRect ("Clip", Vector) = (0, 0, 0, 0)
        _MaskSoftnessX ("Mask softness x", Float) = 0
        _MaskSoftnessY ("Mask softness y", Float) = 0
    }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// The stencil state of masked canvas text.
inline const char* const kStencilShader = R"(Shader "TextKit Test/Stencil" {
    Properties { _StencilRef ("Ref", Float) = 0 _StencilComp ("Compare", Float) = 8 _DepthTestMode ("Depth", Float) = 4 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// No spread and no clip rectangle.
inline const char* const kBareShader = R"(Shader "TextKit Test/Bare" {
    Properties { _FaceDilate ("Dilate", Float) = 0 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// A derived fixture that overrides SetUp must call this one before NewMaterial, since shaders are
// found through the mapper installed here.
class KitMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // There may be no device yet. Null is then kept, and TearDown restores that.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        // Installed before the mapper and the shaders are made, so whatever they ask of the
        // current device goes to the recording one.
        SetGfxDevice(m_Device.get());
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // Read before the next line overwrites the slot; afterwards the former mapper could not be
        // found again.
        m_PreviousMapper = GetGameManagerTable().managers[kScriptMapperSlot];
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        // Each name repeats the one inside its shader source. Keep the two equal when changing
        // either.
        AddShader(kFullShader, "TextKit Test/Full");
        AddShader(kBareShader, "TextKit Test/Bare");
        AddShader(kStencilShader, "TextKit Test/Stencil");
    }
    void TearDown() override
    {
        // Variants derive from the materials destroyed below, so they go first. A test that made
        // none skips the call.
        if (text_kit::TextKitStencilMaterials::RecordCount() > 0)
            text_kit::TextKitStencilMaterials::ReleaseAllVariants();
        // Newest first, so a material goes before those it may have been made from.
        for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        for (::Shader* shader : m_Shaders)
            DestroyObjectImmediate(shader, 0);
        // The former mapper is back in the slot before this one is destroyed, so the slot never
        // points at a destroyed object.
        SetGameManagerInSlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectImmediate(m_Mapper, 0);
        // Shader changes and globals are dealt with while the recording device is still the
        // current one. The device itself is freed with the fixture, after the former one has been
        // put back.
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        SetGfxDevice(m_PreviousDevice);
    }
    void AddShader(const char* source, const char* name)
    {
        ::Shader* shader = static_cast<::Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString(source));
        m_Mapper->AddShader(*shader, name);
        m_Shaders.push_back(shader);
    }
    // Finds the shader by name, so the name must have gone through AddShader. The keyword list is
    // set even when it is empty, which leaves the material with no keywords.
    Ref<Material> NewMaterial(const char* shaderName, std::vector<const char*> keywords = {})
    {
        Ref<OrvexEngine::Shader> shader = OrvexEngine::Shader::Find(Text(shaderName));
        Ref<Material> material = zembla::New<Material>(shader.Get());
        // The native object is recorded, not the managed reference, so TearDown destroys it
        // whether or not the test still holds the material. A material without a native object is
        // not recorded.
        if (::Object* native = ScriptingObjectGetCachedPtr(FromManagedObject(material.Get())))
            m_Created.push_back(native);
        Ref<zembla::Array<Ref<String>>> words =
            zembla::Array<Ref<String>>::New(static_cast<int32_t>(keywords.size()));
        for (size_t i = 0; i < keywords.size(); ++i)
            (*words)[static_cast<int32_t>(i)] = Text(keywords[i]);
        material->set_shaderKeywords(words);
        return material;
    }
    static void Set(Ref<Material> material, const char* name, float value)
    {
        material->SetFloat(Text(name), value);
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    // Not owned, and null when the process had no device.
    GfxDevice* m_PreviousDevice = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    std::vector<::Shader*> m_Shaders;
    std::vector<::Object*> m_Created;
};
} // namespace text_kit_test
