#pragma once

// What the sprite kit's fuzz target and its seed writer run on: the engine's
// scripting runtime with the application's image, a recording device, the
// unlit shader that collections built at run time look for, a script world
// and a 256 x 128 texture. Made once per process; the fuzz target keeps it to
// the end, the seed writer takes it down.

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/tests/RuntimeCollectionFixture.h"

#include <memory>

namespace sprite_kit_fuzz
{
struct Scene
{
    std::unique_ptr<RecordingGfxDevice> device;
    ScriptMapper* mapper = nullptr;
    ::Shader* shader = nullptr;
    std::unique_ptr<script_world::ScriptWorld> world;
    zembla::Ref<OrvexEngine::Texture2D> texture;

    template <class T> T* NewScript(const char* name) { return world->AddScript<T>(world->NewObject(name)); }

    // A frame ends, and with it what the kit destroyed at the end of the
    // frame (the sprites' own meshes); the device forgets what it recorded.
    void EndFrame()
    {
        world->Step();
        device->ClearCalls();
        device->ClearUploads();
        device->ClearTextureUploads();
    }

    ~Scene()
    {
        if (sprite_kit::IsLive(texture.Get()))
            OrvexEngine::Object::DestroyImmediate(texture.Get());
        texture = nullptr;
        world.reset();
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyObjectImmediate(mapper, 0);
        DestroyObjectImmediate(shader, 0);
        SetGfxDevice(nullptr);
    }
};

// Zero tells the log sink the message is handled and must not be printed.
inline int DiscardConsole(int, const char*, va_list)
{
    return 0;
}

// Null when the runtime does not start.
inline std::unique_ptr<Scene> StartScene(const char* programName)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime(programName, true))
        return nullptr;
    SetConsoleCallback(DiscardConsole);
    auto scene = std::make_unique<Scene>();
    scene->device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
    SetGfxDevice(scene->device.get());
    scene->mapper = static_cast<ScriptMapper*>(
        AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
    SetGameManagerInSlot(kScriptMapperSlot, scene->mapper);
    scene->shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    scene->shader->SetScript(EngineString(sprite_kit_test::kRuntimeShaderSource));
    scene->mapper->AddShader(*scene->shader, "Sprite Kit/Unlit Transparent Textured");
    scene->world = std::make_unique<script_world::ScriptWorld>();
    scene->texture = zembla::New<OrvexEngine::Texture2D>(256, 128);
    return scene;
}

inline void DestroyObjectOf(OrvexEngine::Component* component)
{
    if (sprite_kit::IsLive(component))
        OrvexEngine::Object::DestroyImmediate(component->get_gameObject());
}
} // namespace sprite_kit_fuzz
