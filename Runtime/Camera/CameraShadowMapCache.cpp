/*
 * Keeps each light's pooled shadow map between stages of a camera's render, keyed by an instance
 * ID. StoreShadowData builds a value and passes it to Insert, which hands responsibility for the
 * map to the cache. Clear and Destroy give that up again through ReturnToPool, after which
 * pointers from Find are invalid.
 */
#include "Runtime/Camera/CameraShadowMapCache.h"

#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Lighting/ShadowMaps.h"

namespace
{
void ReturnToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}
} // namespace

CameraShadowMapCache* CameraShadowMapCache::Create()
{
    return ORVEX_NEW(CameraShadowMapCache, kMemShadow)();
}

void CameraShadowMapCache::Destroy(CameraShadowMapCache* cache)
{
    if (cache == nullptr)
        return;
    // Must come before the delete: destroying the entries frees their nodes but does not return
    // the textures they point to.
    Clear(*cache);
    ORVEX_DELETE(cache, kMemShadow);
}

const CachedShadowMap* CameraShadowMapCache::Find(const CameraShadowMapCache& cache, int32_t key)
{
    EntryMap::const_iterator found = cache.m_Entries.find(key);
    return found != cache.m_Entries.end() ? &found->second : nullptr;
}

void CameraShadowMapCache::Insert(CameraShadowMapCache& cache, int32_t key, const CachedShadowMap& value)
{
    std::pair<EntryMap::iterator, bool> placed = cache.m_Entries.emplace(key, value);
    // The pointers are compared because storing the same map twice must not return a texture that
    // the kept entry still uses.
    if (!placed.second && value.shadowMap != placed.first->second.shadowMap)
        ReturnToPool(value.shadowMap);
}

void CameraShadowMapCache::Clear(CameraShadowMapCache& cache)
{
    for (std::pair<const int32_t, CachedShadowMap>& entry : cache.m_Entries)
        ReturnToPool(entry.second.shadowMap);
    cache.m_Entries.clear();
}

void StoreShadowData(CameraShadowMapCache* cache, const LightShadowData& data)
{
    if (cache == nullptr || data.light == nullptr || data.shadowMap == nullptr)
        return;
    CachedShadowMap value;
    value.shadowMap = data.shadowMap;
    value.worldToShadow[0] = data.worldToShadow;
    CameraShadowMapCache::Insert(*cache, data.light->m_OwnerInstanceID, value);
}
