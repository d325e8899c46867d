#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Lighting/GI/GIHashSet.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class EnlightenSceneMapping;
class Texture2D;
namespace gikit::Geo
{
class GeoRGBXTexture;
}

// The output textures of one lightmap atlas, shared by every GI system of
// the atlas: 0 and 1 "Orvex GI SystemTex RGBM" (kit outputs 0 and 1), 2
// "Orvex GI SystemTex Directionality" (the precomputed image), each square
// of the atlas size, RGBA 8 bits.
//
// Threading contract: made, uploaded and destroyed on the main thread. The
// kit's threads write texels of textures 0 and 1 under the publish lock, which
// the upload takes too; the dirty flags and the counts are atomic (the kit's
// side sets dirty flags and drops users).
struct AtlasTextureSet
{
    static constexpr int kTextureCount = 3;

    PPtr<Texture2D> m_Textures[kTextureCount];
    std::atomic<bool> m_Dirty[kTextureCount] = {false, false, false};
    std::atomic<int32_t> m_UserCount{1};
    std::atomic<int32_t> m_PendingCount{0};
    std::mutex m_PublishLock;

    // With users left: reports "Attempting to release atlas texture that is
    // in use. Cannot release texture." and keeps the textures; else destroys
    // them.
    void Release();
};

// The texture that kit output `index` is written to: 1 for output 1, 0 for
// every other output.
inline int GetAtlasTextureIndexForOutput(int outputIndex)
{
    return outputIndex == 1 ? 1 : 0;
}

// The atlas texture sets by atlas hash. Main thread.
class GIAtlasTextures
{
public:
    GIAtlasTextures() = default;
    ~GIAtlasTextures();
    GIAtlasTextures(const GIAtlasTextures&) = delete;
    GIAtlasTextures& operator=(const GIAtlasTextures&) = delete;

    // The address of the system's first texel in texture 1 (output 1) or 0
    // (any other output) of its atlas's set, which is made on first use and
    // counts one more user; output 1 also makes texture 2 and copies the
    // system's precomputed image `rgbx` (may be null) into it. Null, with a
    // null set, when the system or its atlas is not in the mapping.
    uint8_t* GetAtlasTexturePixels(const EnlightenSceneMapping& mapping, const Hash128& systemGuid,
                                   int outputIndex, const gikit::Geo::GeoRGBXTexture* rgbx,
                                   AtlasTextureSet** set);
    // The atlas size x 4, or 0 when the system has no atlas.
    int GetAtlasRowBytes(const EnlightenSceneMapping& mapping, const Hash128& systemGuid) const;

    // Applies every dirty texture (under its set's publish lock); true when
    // any was applied.
    bool UploadDirtyTextures();
    // Destroys the sets that have neither users nor pending uses.
    void ReleaseUnusedSets();
    // Destroys every set (sets still in use keep their textures, reported).
    void ReleaseAtlasTextureSets();

    AtlasTextureSet* FindSet(const Hash128& atlasHash) const;
    size_t GetSetCount() const { return m_Sets.size(); }

private:
    std::map<Hash128, AtlasTextureSet*, GIHashLess> m_Sets;
};
