/*
 * Each test gets a recording graphics device, a shader mapper holding one unlit shader, a resource
 * table and a script world, set up in that order. TearDown undoes this from the other end: tracked
 * objects go while the world and shader still exist, then the world, the table, the mapper and
 * shader. The device and the mapper slot are global, so SetUp remembers what they held and
 * TearDown puts it back. Tests hand over what they build through Track; NewTexture does that
 * itself.
 */
#pragma once

// A script world with a recording device and the unlit shader that the
// collections built at run time look for, for tests of those collections and
// of what draws them. Objects the code under test makes are destroyed after
// the test through Track.

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sprite_kit_test
{
inline const char* const kRuntimeShaderSource = R"(Shader "Sprite Kit/Unlit Transparent Textured" {
    Properties { _MainTex ("Atlas", 2D) = "white" {} }
    SubShader { Tags { "Queue" = "Transparent" } Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class RuntimeCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        // Read before the slot is overwritten, since TearDown has to put this mapper back.
        m_PreviousMapper = GetGameManagerTable().managers[kScriptMapperSlot];
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = static_cast<::Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
        m_Shader->SetScript(EngineString(kRuntimeShaderSource));
        m_Mapper->AddShader(*m_Shader, "Sprite Kit/Unlit Transparent Textured");
        m_Table = std::make_unique<KitResources>();
        m_World = std::make_unique<script_world::ScriptWorld>();
    }
    void TearDown() override
    {
        // Newest first, so an object goes before the ones it was built from. A test may already
        // have destroyed some of them, hence the check for live ones.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (sprite_kit::IsLive(it->Get()))
                OrvexEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        m_World.reset();
        m_Table.reset();
        // The slot is switched back before the mapper is destroyed, so it does not point at a dead
        // object.
        SetGameManagerInSlot(kScriptMapperSlot, m_PreviousMapper);
        DestroyObjectImmediate(m_Mapper, 0);
        DestroyObjectImmediate(m_Shader, 0);
        SetGfxDevice(m_PreviousDevice);
    }

    // Destroyed after the test (a collection with its game object).
    void Track(OrvexEngine::Object* object) { m_Made.push_back(zembla::Ref<OrvexEngine::Object>(object)); }
    // The game object is tracked instead of the component, because destroying only the component
    // would leave its object in the scene.
    void Track(sprite_kit::zorpSpriteCollectionData* data)
    {
        Track(static_cast<OrvexEngine::Object*>(data->get_gameObject()));
    }
    zembla::Ref<OrvexEngine::Texture2D> NewTexture(int32_t width, int32_t height,
                                                   const char* name = "Picture")
    {
        zembla::Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(width, height);
        texture->set_name(zembla::String::FromUtf8(name).Get());
        Track(texture.Get());
        return texture;
    }

    // Outlives TearDown as a member, so it is freed only after the previous device is current
    // again.
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_PreviousMapper = nullptr;
    ::Shader* m_Shader = nullptr;
    std::unique_ptr<KitResources> m_Table;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    std::vector<zembla::Ref<OrvexEngine::Object>> m_Made;
};
} // namespace sprite_kit_test
