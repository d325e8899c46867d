/*
 * Gives texture tests a controlled graphics environment and puts the process-wide state back
 * afterwards. SetUp saves three capability fields before SetCaps overwrites them, so a test may
 * call SetCaps again at will and TearDown still restores the values from before the test. The two
 * Make overloads register each new texture in one list, which TearDown walks. Uploads lets a test
 * inspect what texture creation sent to the device.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device as the current one, device capabilities the test sets
// (full non-power-of-two support and a 4096 size limit unless changed), the
// default texture policies, and textures destroyed at the end.
class TextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedNPOT = caps.npotTextureLevel;
        m_SavedMaxSize = caps.maxTextureSize;
        m_SavedPads = caps.compressedNeedsPowerOfTwo;
        SetCaps(2, 4096);
    }
    void TearDown() override
    {
        // The textures go first, while the recording device is still current: gtest runs TearDown
        // before it destroys the fixture's members.
        for (Texture2D* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1, true);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotTextureLevel = m_SavedNPOT;
        caps.maxTextureSize = m_SavedMaxSize;
        caps.compressedNeedsPowerOfTwo = m_SavedPads;
    }

    static void SetCaps(int npot, int maxSize, bool padsCompressed = false)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotTextureLevel = npot;
        caps.maxTextureSize = maxSize;
        caps.compressedNeedsPowerOfTwo = padsCompressed;
    }

    Texture2D& Make()
    {
        Object* object = ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        m_Textures.push_back(static_cast<Texture2D*>(object));
        return *m_Textures.back();
    }
    Texture2D& Make(int width, int height, TextureFormat format, int flags, int mipCount = -1)
    {
        Texture2D& texture = Make();
        EXPECT_TRUE(texture.InitTexture(width, height, format, flags, 1, mipCount, nullptr));
        return texture;
    }

    const std::vector<RecordingGfxDevice::TextureUpload>& Uploads() const { return device.TextureUploads(); }

    RecordingGfxDevice device;
    // Declared after device because members are destroyed in reverse order, so the scope ends
    // while the device it points to still exists.
    ScopedGfxDevice scope{&device};

private:
    std::vector<Texture2D*> m_Textures;
    int m_SavedNPOT = 0;
    int m_SavedMaxSize = 0;
    bool m_SavedPads = false;
};
