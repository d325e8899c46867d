/*
 * Keeps one set of writable textures per lightmap atlas and hands each GI system the address of
 * its own rectangle inside them. A request for an output finds or makes the set, takes a use of it
 * and returns the first texel. The kit's threads then write there and raise dirty flags, and the
 * main thread turns those flags into uploads. The user count decides lifetime: whoever asks for
 * pixels must later drop one use, and the sweep deletes a set once its users and pending uses are
 * both zero.
 */
#include "Runtime/Lighting/GI/AtlasTextureSet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/GIKit/GeoIff.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Lighting/GI/GISystemTextures.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
constexpr size_t kGIAlignment = 16;
constexpr int kRGBMUsage = 2;
constexpr int kPlainUsage = 0;

uint8_t* PixelBase(Texture2D& texture)
{
    // Unsharing comes before the data pointer is fetched, since callers write through it and must
    // not change texels shared with another holder.
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetPixelData();
    return data != nullptr ? data->GetImageData(0, 0) : nullptr;
}

// The system's precomputed image into texture 2 at the system's place,
// clipped to the atlas.
void CopyPrecomputedImage(Texture2D& texture, int atlasSize, int offsetX, int offsetY,
                          const gikit::Geo::GeoRGBXTexture& rgbx)
{
    uint8_t* base = PixelBase(texture);
    const uint32_t* texels = rgbx.GetTexels();
    if (base == nullptr || texels == nullptr || offsetX < 0 || offsetY < 0)
        return;
    // A 128 wide image at offset 448 in a 512 atlas is cut to 64 texels per row. An offset past
    // the edge gives a negative size, which means no rows for the height and a zero-byte copy for
    // the width.
    int width = std::min(rgbx.GetWidth(), atlasSize - offsetX);
    int height = std::min(rgbx.GetHeight(), atlasSize - offsetY);
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = base + (static_cast<size_t>(offsetY + y) * static_cast<size_t>(atlasSize) +
                               static_cast<size_t>(offsetX)) *
                                  4;
        // The source steps by its full, unclipped width, so a clipped row does not shift the rows
        // after it.
        std::memcpy(row, texels + static_cast<size_t>(y) * static_cast<size_t>(rgbx.GetWidth()),
                    static_cast<size_t>(std::max(width, 0)) * 4);
    }
}

const EnlightenSystemAtlasInformation* FindAtlas(const EnlightenSceneMapping& mapping,
                                                 const Hash128& systemGuid,
                                                 const EnlightenSystemInformation** system)
{
    *system = mapping.GetSystemInformation(systemGuid);
    // The system is handed back even when it has no atlas. Callers test the atlas, and a non-null
    // atlas implies a non-null system.
    return *system != nullptr ? mapping.GetSystemAtlas(*system) : nullptr;
}
} // namespace

void AtlasTextureSet::Release()
{
    if (m_UserCount.load(std::memory_order_seq_cst) >= 1)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (PPtr<Texture2D>& texture : m_Textures)
    {
        if (Texture2D* object = texture)
            DestroyObjectImmediate(object, 0);
        // Clearing the slot makes a second call find nothing to destroy.
        texture = PPtr<Texture2D>();
    }
}

GIAtlasTextures::~GIAtlasTextures()
{
    ReleaseAtlasTextureSets();
}

uint8_t* GIAtlasTextures::GetAtlasTexturePixels(const EnlightenSceneMapping& mapping,
                                                const Hash128& systemGuid, int outputIndex,
                                                const gikit::Geo::GeoRGBXTexture* rgbx, AtlasTextureSet** out)
{
    if (out != nullptr)
        *out = nullptr;
    const EnlightenSystemInformation* system = nullptr;
    const EnlightenSystemAtlasInformation* atlas = FindAtlas(mapping, systemGuid, &system);
    if (atlas == nullptr || atlas->atlasSize <= 0)
        return nullptr;
    // The reference into the map stores a new set under its hash at once. A new set starts with
    // one user, so only a found one is incremented: two outputs of one system leave the count at
    // 2.
    AtlasTextureSet*& set = m_Sets[atlas->atlasHash];
    if (set == nullptr)
        set = ORVEX_NEW_ALIGNED(AtlasTextureSet, kMemGI, kGIAlignment)();
    else
        set->m_UserCount.fetch_add(1, std::memory_order_seq_cst);

    const int size = atlas->atlasSize;
    const int t = GetAtlasTextureIndexForOutput(outputIndex);
    if (static_cast<Texture2D*>(set->m_Textures[t]) == nullptr)
    {
        set->m_Textures[t] =
            CreateGISystemTexture(size, size, kTexFormatRGBA32, kRGBMUsage, "Orvex GI SystemTex RGBM");
        // Marked dirty so that the new texture is uploaded even if the kit has not written to it
        // yet.
        set->m_Dirty[t].store(true, std::memory_order_release);
    }
    if (outputIndex == 1)
    {
        if (static_cast<Texture2D*>(set->m_Textures[2]) == nullptr)
            set->m_Textures[2] = CreateGISystemTexture(size, size, kTexFormatRGBA32, kPlainUsage,
                                                       "Orvex GI SystemTex Directionality");
        Texture2D* directionality = set->m_Textures[2];
        // Repeated for each system that asks for output 1, because each fills only its own
        // rectangle of the shared texture.
        if (directionality != nullptr && rgbx != nullptr)
            CopyPrecomputedImage(*directionality, size, system->atlasOffsetX, system->atlasOffsetY, *rgbx);
        set->m_Dirty[2].store(true, std::memory_order_release);
    }
    if (out != nullptr)
        *out = set;
    Texture2D* texture = set->m_Textures[t];
    uint8_t* base = texture != nullptr ? PixelBase(*texture) : nullptr;
    // Null pixels still leave the set in *out and the use counted, so a caller goes by the set,
    // not the address, when deciding whether it has a use to give back.
    if (base == nullptr)
        return nullptr;
    // With size 512 and offset (64, 32) this is 32 * 512 * 4 + 64 * 4 = 65792 bytes past the base.
    return base + static_cast<size_t>(system->atlasOffsetY) * static_cast<size_t>(size) * 4 +
           static_cast<size_t>(system->atlasOffsetX) * 4;
}

// The pitch is that of the whole atlas, not of the system's rectangle: 2048 bytes for a 512 atlas.
int GIAtlasTextures::GetAtlasRowBytes(const EnlightenSceneMapping& mapping, const Hash128& systemGuid) const
{
    const EnlightenSystemInformation* system = nullptr;
    const EnlightenSystemAtlasInformation* atlas = FindAtlas(mapping, systemGuid, &system);
    return atlas != nullptr ? atlas->atlasSize * 4 : 0;
}

bool GIAtlasTextures::UploadDirtyTextures()
{
    bool uploaded = false;
    for (auto& entry : m_Sets)
    {
        AtlasTextureSet& set = *entry.second;
        for (int i = 0; i < AtlasTextureSet::kTextureCount; ++i)
        {
            // The flag is cleared before the upload. Texels finished meanwhile raise it again and
            // go up next time; clearing it afterwards would lose them.
            if (!set.m_Dirty[i].exchange(false, std::memory_order_acq_rel))
                continue;
            if (Texture2D* texture = set.m_Textures[i])
            {
                std::lock_guard<std::mutex> lock(set.m_PublishLock);
                texture->Apply(false, false);
            }
            uploaded = true;
        }
    }
    return uploaded;
}

void GIAtlasTextures::ReleaseUnusedSets()
{
    for (auto it = m_Sets.begin(); it != m_Sets.end();)
    {
        AtlasTextureSet* set = it->second;
        // Both counts must be zero. With a user left, Release would keep the textures while the
        // set itself is deleted.
        if (set->m_UserCount.load(std::memory_order_seq_cst) != 0 ||
            set->m_PendingCount.load(std::memory_order_seq_cst) != 0)
        {
            ++it;
            continue;
        }
        set->Release();
        ORVEX_DELETE(set, kMemGI);
        it = m_Sets.erase(it);
    }
}

void GIAtlasTextures::ReleaseAtlasTextureSets()
{
    for (auto& entry : m_Sets)
    {
        entry.second->Release();
        ORVEX_DELETE(entry.second, kMemGI);
    }
    m_Sets.clear();
}

// Takes no use, so the pointer holds only until a release pass deletes the set.
AtlasTextureSet* GIAtlasTextures::FindSet(const Hash128& atlasHash) const
{
    auto found = m_Sets.find(atlasHash);
    return found != m_Sets.end() ? found->second : nullptr;
}
