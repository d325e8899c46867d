// The per-camera shadow-map cache: first entry kept, maps back to the pool
// once, entries without a map.
#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CameraShadowMapCache.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"

namespace
{
// Temporary textures from a pool of its own, and a cache.
class CameraShadowMapCacheTest : public RenderTextureTest
{
protected:
    // The base comes first; the screen and the pool are in place before the cache is created and a
    // test takes a map.
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        SetScreenManager(new FixedScreen(256, 256));
        // A pool that already exists is used as it is, and the flag keeps TearDown from removing
        // it.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            InitializeRenderBufferManager();
            m_OwnsPool = true;
        }
        m_Cache = CameraShadowMapCache::Create();
    }
    // Goes backwards through SetUp: the cache goes while the pool its maps came from still exists,
    // then the pool's textures, then the pool itself if this fixture made it, then the screen and
    // the base.
    void TearDown() override
    {
        CameraShadowMapCache::Destroy(m_Cache);
        GetRenderBufferManager().ReleaseAll();
        if (m_OwnsPool)
            CleanupRenderBufferManager();
        SetScreenManager(nullptr);
        RenderTextureTest::TearDown();
    }
    // A 64 x 64 map that counts as in use in the pool until it is released.
    static RenderTexture* Take() { return GetRenderBufferManager().GetTempBuffer(64, 64, 1, 0, 0, 1, 1); }
    // The cascade number marks which insert an entry came from, so a test can tell a kept entry
    // from a replaced one.
    static CachedShadowMap Value(RenderTexture* map, int32_t cascade)
    {
        CachedShadowMap value;
        value.shadowMap = map;
        value.cascadeValue = cascade;
        return value;
    }

    CameraShadowMapCache* m_Cache = nullptr;
    // Set when SetUp created the pool, and so decides whether TearDown cleans it up.
    bool m_OwnsPool = false;
};
} // namespace

// Two maps under key 7: the first entry stays whole, map and cascade 1, and the second map goes
// back, turning 2 in use into 1 in use and 1 free.
TEST_F(CameraShadowMapCacheTest, ASecondInsertKeepsTheFirstAndReturnsItsMapToThePool)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* first = Take();
    RenderTexture* second = Take();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(2u, pool.GetInUseCount());
    CameraShadowMapCache::Insert(*m_Cache, 7, Value(first, 1));
    CameraShadowMapCache::Insert(*m_Cache, 7, Value(second, 2));
    const CachedShadowMap* found = CameraShadowMapCache::Find(*m_Cache, 7);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(first, found->shadowMap);
    EXPECT_EQ(1, found->cascadeValue);
    EXPECT_EQ(1u, m_Cache->GetCount());
    // The discarded map is not lost.
    EXPECT_EQ(1u, pool.GetInUseCount());
    EXPECT_EQ(1u, pool.GetFreeCount());
    // The same map inserted twice stays in use.
    CameraShadowMapCache::Insert(*m_Cache, 7, Value(first, 3));
    // Here the rejected value carries the very map the cache keeps. Handing it back would free a
    // texture the entry still points to, so the count must stay at 1.
    EXPECT_EQ(1u, pool.GetInUseCount());
    EXPECT_EQ(nullptr, CameraShadowMapCache::Find(*m_Cache, 8));
}

// Three entries with two maps: clearing moves 2 maps from in use to free.
TEST_F(CameraShadowMapCacheTest, ClearingTwiceReleasesEachMapOnce)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    // Clearing a cache that has had no entries is allowed.
    CameraShadowMapCache::Clear(*m_Cache);
    CameraShadowMapCache::Insert(*m_Cache, 1, Value(Take(), 0));
    CameraShadowMapCache::Insert(*m_Cache, 2, Value(Take(), 0));
    // An entry without a map goes without a release.
    CameraShadowMapCache::Insert(*m_Cache, 3, Value(nullptr, 0));
    EXPECT_EQ(2u, pool.GetInUseCount());
    CameraShadowMapCache::Clear(*m_Cache);
    EXPECT_EQ(0u, m_Cache->GetCount());
    EXPECT_EQ(0u, pool.GetInUseCount());
    EXPECT_EQ(2u, pool.GetFreeCount());
    CameraShadowMapCache::Clear(*m_Cache);
    // A second release of the same maps would show up as a different free count.
    EXPECT_EQ(2u, pool.GetFreeCount());
}
