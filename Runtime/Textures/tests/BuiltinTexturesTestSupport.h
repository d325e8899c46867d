#pragma once

// Shared by the builtin-texture programs: each runs InitBuiltinTextures once
// in its own process (it creates the textures only once) on a recording
// device with the capabilities it sets.
#include <gtest/gtest.h>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

inline RecordingGfxDevice& BuiltinTestDevice()
{
    static RecordingGfxDevice* device = new RecordingGfxDevice;
    return *device;
}

// The texture of a builtin device entry.
inline Texture2D* BuiltinEntryTexture(int index)
{
    const BuiltinTextureRecord& record = BuiltinTestDevice().GetBuiltinParamValues().textures[index];
    return dynamic_cast<Texture2D*>(TextureObjectMap::Find(record.textureID));
}

class BuiltinTexturesEnvironment : public ObjectModelTestEnvironment
{
public:
    BuiltinTexturesEnvironment(bool volumes, bool alpha16) : m_Volumes(volumes), m_Alpha16(alpha16) {}
    void SetUp() override
    {
        ObjectModelTestEnvironment::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.textures3D = m_Volumes;
        caps.textureFormatSupport[kTexFormatAlpha16] = m_Alpha16;
        SetGfxDevice(&BuiltinTestDevice());
        InitBuiltinTextures();
    }
    void TearDown() override
    {
        // The engine keeps its builtin textures for the whole run; the test
        // program frees them before it takes the object model down.
        dynamic_array<Object*> textures(kMemTempAlloc);
        FindObjectsOfClassID(Texture::kClassID, textures, false);
        for (Object* texture : textures)
            DestroyObjectImmediate(texture, 0);
        SetGfxDevice(nullptr);
        ObjectModelTestEnvironment::TearDown();
    }

private:
    bool m_Volumes;
    bool m_Alpha16;
};

inline int RunBuiltinTextureTests(int argc, char** argv, bool volumes, bool alpha16)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    testing::AddGlobalTestEnvironment(new BuiltinTexturesEnvironment(volumes, alpha16));
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
