/*
 * Checks that the cache makes one declaration per distinct layout, remembers a failed creation,
 * and starts afresh after Clear. CountingCache supplies the create and destroy hooks and counts
 * their calls, and Layout makes keys that differ in a single byte.
 */
#include <gtest/gtest.h>

#include "Runtime/Gfx/GfxDevice/VertexDeclarationCache.h"

namespace
{
// Counts creations and destructions; can be told to fail creations.
class CountingCache : public VertexDeclarationCache
{
public:
    // Clear has to run here: once the base destructor starts, the override of DestroyDeclaration
    // can no longer be reached.
    ~CountingCache() override { Clear(); }
    int created = 0;
    int destroyed = 0;
    bool fail = false;

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout&) override
    {
        // Counted before the outcome is known, so failed attempts show up too.
        ++created;
        return fail ? nullptr : new VertexDeclaration();
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }
};

VertexChannelsLayout Layout(uint8_t offset)
{
    VertexChannelsLayout layout{};
    layout.channels[0].dimension = 3;
    layout.channels[1].offset = offset;
    return layout;
}
} // namespace

TEST(VertexDeclarationCacheTest, OneDeclarationPerDistinctLayout)
{
    CountingCache cache;
    VertexDeclaration* a = cache.GetVertexDecl(Layout(12));
    VertexDeclaration* b = cache.GetVertexDecl(Layout(13));
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.GetVertexDecl(Layout(12)), a);
    EXPECT_EQ(cache.created, 2);
}

TEST(VertexDeclarationCacheTest, FailedCreationIsNotRetried)
{
    CountingCache cache;
    cache.fail = true;
    EXPECT_EQ(cache.GetVertexDecl(Layout(1)), nullptr);
    cache.fail = false;
    // The null result is kept for its layout, so creation is not tried again although it would now
    // succeed.
    EXPECT_EQ(cache.GetVertexDecl(Layout(1)), nullptr);
    EXPECT_EQ(cache.created, 1);
}

TEST(VertexDeclarationCacheTest, ClearDestroysAndTheNextRequestCreatesAgain)
{
    CountingCache cache;
    VertexDeclaration* first = cache.GetVertexDecl(Layout(4));
    ASSERT_NE(first, nullptr);
    cache.Clear();
    EXPECT_EQ(cache.destroyed, 1);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_NE(cache.GetVertexDecl(Layout(4)), nullptr);
    EXPECT_EQ(cache.created, 2);
}
