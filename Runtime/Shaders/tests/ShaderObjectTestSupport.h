#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// Shader objects on a recording device (renderer kind 4, which takes every
// program), with a script mapper in its slot and the shader globals released
// after each test.
class ShaderObjectTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }

    void TearDown() override
    {
        ReleaseShaderObjects();
        SetGfxDevice(m_Previous);
    }

    // All of TearDown but putting the previous device back: for fixtures
    // whose shaders must go while their own device is still current.
    void ReleaseShaderObjects()
    {
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        // A test that filled the built-in table from its folder's resources
        // file leaves none behind: the next test's folder has no such file.
        GetBuiltinResourceManager().DestroyAllResources();
        PersistentManagerTest::TearDown();
    }

    // A live shader made from code (creation mode 0), with the given text.
    Shader& MakeShader(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(
            AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
        shader->SetScript(EngineString(text.c_str()));
        return *shader;
    }

    Shader* LoadedShader(const char* file, int64_t pathID)
    {
        const int32_t instanceID =
            GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf(file).c_str(), pathID);
        return dynamic_cast<Shader*>(GetInstanceIDMap()->Find(instanceID));
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_Previous = nullptr;
    ScriptMapper* m_Mapper = nullptr;
};

// Two simple passes whose programs are text, usable on the recording device.
inline std::string TextShaderSource(const std::string& name, const std::string& passExtra = "",
                                    const std::string& shaderExtra = "")
{
    return "Shader \"" + name + "\" { SubShader { Pass { " + passExtra +
           " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } } } " +
           shaderExtra + " }";
}
