#pragma once

#include <cstddef>
#include <cstdint>
#include <google/dense_hash_map>

#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// Robert Jenkins' 32-bit integer mix.
struct TextureIDHash
{
    size_t operator()(TextureID key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

// From a texture ID to the back end's native texture record. Keys -1 and -2
// mark empty and deleted buckets and are never stored (IDs start at 11).
//
// Not locked: written and read by the thread that owns the real device.
class TextureIdMap
{
public:
    static constexpr TextureID kEmptyKey = -1;
    static constexpr TextureID kDeletedKey = -2;

    TextureIdMap();

    // The native record, or null.
    void* Find(TextureID texture) const
    {
        Map::const_iterator it = m_Map.find(texture);
        return it != m_Map.end() ? it->second : nullptr;
    }
    // Replaces the record of a key already present.
    void InsertOrAssign(TextureID texture, void* nativeTexture);
    // Whether the key was present.
    bool Erase(TextureID texture);
    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }

    // The process-wide map, created with the device.
    static void Initialize();
    static void Cleanup();
    static bool IsInitialized();
    static TextureIdMap* Get();
    static void* QueryNativeTexture(TextureID texture);
    // Creates the map when it does not exist yet.
    static void UpdateTexture(TextureID texture, void* nativeTexture);
    static bool RemoveTexture(TextureID texture);

private:
    typedef std::pair<const TextureID, void*> Entry;
    typedef google::dense_hash_map<TextureID, void*, TextureIDHash, std::equal_to<TextureID>,
                                   LabelledAllocator<Entry, kMemSTL>>
        Map;
    Map m_Map;
};
