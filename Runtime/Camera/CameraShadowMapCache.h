#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

class RenderTexture;
struct LightShadowData;

// The result of one light's shadow-map render in a camera: the map (from the
// temporary render-texture pool) and what sampling it needs. The shadow code
// fills and reads everything but the map; the cache stores it unchanged.
struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitData[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t cascadeValue = 0;
    Vector4f splitSpheres[4];
    int32_t lightValue = 0;
};

// Node allocation of the cache's map under the Shadow label, aligned to 16.
template <class T> struct ShadowMapCacheAllocator
{
    using value_type = T;
    ShadowMapCacheAllocator() = default;
    template <class U> ShadowMapCacheAllocator(const ShadowMapCacheAllocator<U>&) {}
    T* allocate(size_t count)
    {
        return static_cast<T*>(ORVEX_MALLOC_ALIGNED(kMemShadow, count * sizeof(T), 16));
    }
    void deallocate(T* pointer, size_t) { ORVEX_FREE(kMemShadow, pointer); }
    template <class U> bool operator==(const ShadowMapCacheAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const ShadowMapCacheAllocator<U>&) const { return false; }
};

// The shadow maps a camera keeps per light (by the light's instance ID)
// while it renders, so that later stages of the same render reuse a light's
// map. Made with the camera, emptied when it has rendered (the maps go back
// to the temporary pool), destroyed with it.
//
// Main thread only.
class CameraShadowMapCache
{
public:
    static CameraShadowMapCache* Create();
    // Returns the maps still held to the pool, then frees the cache.
    static void Destroy(CameraShadowMapCache* cache);
    // The stored value of the light, or null.
    static const CachedShadowMap* Find(const CameraShadowMapCache& cache, int32_t key);
    // Copies the value in. When the light has an entry already, the entry is
    // kept and the new value's map (when it is another one) goes back to the
    // temporary pool, so no pooled texture is lost.
    static void Insert(CameraShadowMapCache& cache, int32_t key, const CachedShadowMap& value);
    // Returns each entry's map, where there is one, to the temporary pool and
    // removes every entry.
    static void Clear(CameraShadowMapCache& cache);

    size_t GetCount() const { return m_Entries.size(); }

private:
    using EntryMap = std::map<int32_t, CachedShadowMap, std::less<int32_t>,
                              ShadowMapCacheAllocator<std::pair<const int32_t, CachedShadowMap>>>;
    EntryMap m_Entries;
};

// Stores a light's freshly rendered shadow map for later stages of the
// camera's render; nothing without a cache, a light or a map.
void StoreShadowData(CameraShadowMapCache* cache, const LightShadowData& data);
