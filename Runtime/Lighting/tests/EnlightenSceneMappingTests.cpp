// The GI scene mapping: lookups, appending and cutting out a scene's share,
// and the check of indices read from a file.
#include <gtest/gtest.h>

#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Testing/LogCapture.h"

namespace
{
// The second word is the complement of the first, so hashes of two different values differ in both
// words and no value gives two zero words: HashOf(0) is 0 and all ones.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    hash.u64[1] = ~value;
    return hash;
}

// A mapping of `systems` systems with `renderersPerSystem` renderers each,
// the renderers' instance IDs counting from `firstID`, system s in atlas
// s / systemsPerAtlas.
EnlightenSceneMapping MakeMapping(int systems, int renderersPerSystem, int systemsPerAtlas, int32_t firstID,
                                  uint64_t hashBase)
{
    EnlightenSceneMapping mapping;
    for (int s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s * renderersPerSystem);
        system.rendererSize = static_cast<uint32_t>(renderersPerSystem);
        system.atlasIndex = s / systemsPerAtlas;
        system.inputSystemHash = HashOf(hashBase + s);
        // The offset of 100 keeps the two kinds of hash apart, so a lookup that read the wrong one
        // would miss: with a base of 0, system 2 has the input hash of 2 and the radiosity hash of
        // 102.
        system.radiositySystemHash = HashOf(hashBase + 100 + s);
        mapping.m_Systems.push_back(system);
        for (int r = 0; r < renderersPerSystem; ++r)
        {
            EnlightenRendererInformation renderer;
            renderer.renderer = PPtr<Object>(firstID + s * renderersPerSystem + r);
            renderer.systemId = s;
            mapping.m_Renderers.push_back(renderer);
        }
    }
    // The product in the condition rounds the number of atlases up: 3 systems at 2 per atlas give
    // atlases starting at systems 0 and 2, the second holding one system.
    for (int a = 0; a * systemsPerAtlas < systems; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 64;
        atlas.firstSystemId = a * systemsPerAtlas;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    // Built last, once the renderer list is complete; a test that edits m_Renderers afterwards has
    // to rebuild the index or go through a call that renews it.
    mapping.RebuildRendererIndex();
    return mapping;
}

TEST(EnlightenSceneMappingTest, RendererListedTwiceGivesTheLowerEntry)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 2, 1, 10, 0);
    // The IDs were 10, 11, 12, 13; now entries 1 and 3 both hold 11 and nothing holds 13. The
    // rebuild must drop 13 and settle the tie by position.
    mapping.m_Renderers[3].renderer = PPtr<Object>(11);
    mapping.RebuildRendererIndex();
    EXPECT_EQ(&mapping.m_Renderers[1], mapping.GetRendererInformation(11));
    EXPECT_EQ(&mapping.m_Renderers[2], mapping.GetRendererInformation(12));
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(13));
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(9));
    EXPECT_EQ(HashOf(1), mapping.GetRendererInputSystemHash(12));
    EXPECT_EQ(Hash128(), mapping.GetRendererInputSystemHash(99));
}

TEST(EnlightenSceneMappingTest, EveryRendererOfALargeMappingIsFound)
{
    // 1,001 renderers with odd IDs in a scrambled order: every listed ID is
    // found at its own entry, the even IDs between and around them are not.
    EnlightenSceneMapping mapping;
    constexpr int32_t kCount = 1001;
    for (int32_t i = 0; i < kCount; ++i)
    {
        EnlightenRendererInformation renderer;
        // 389 and 1001 have no common factor, so the remainder takes each value from 0 to 1000
        // once and the IDs are the distinct odd numbers from -999 to 1001. For i = 1 it is 389,
        // giving 2 * 389 - 999 = -221. Repeated IDs would break the check below, since a duplicate
        // is found at its lower entry.
        renderer.renderer = PPtr<Object>(2 * ((i * 389) % kCount) - 999);
        mapping.m_Renderers.push_back(renderer);
    }
    mapping.RebuildRendererIndex();
    for (int32_t i = 0; i < kCount; ++i)
    {
        const int32_t id = mapping.m_Renderers[static_cast<size_t>(i)].renderer.GetInstanceID();
        ASSERT_EQ(&mapping.m_Renderers[static_cast<size_t>(i)], mapping.GetRendererInformation(id)) << id;
        ASSERT_EQ(nullptr, mapping.GetRendererInformation(id + 1)) << id + 1;
    }
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(-1000));
    EXPECT_EQ(nullptr, EnlightenSceneMapping().GetRendererInformation(0));
}

TEST(EnlightenSceneMappingTest, SystemLookupsStayInRange)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 1, 2, 10, 0);
    for (int index : {-1, 3})
    {
        EXPECT_EQ(nullptr, mapping.GetSystemFirstRenderer(index)) << index;
        EXPECT_EQ(0u, mapping.GetSystemRendererCount(index)) << index;
    }
    EXPECT_EQ(&mapping.m_Renderers[2], mapping.GetSystemFirstRenderer(2));
    EXPECT_EQ(2, mapping.GetSystemIndex(HashOf(2)));
    EXPECT_EQ(-1, mapping.GetSystemIndex(HashOf(7)));
    EXPECT_EQ(&mapping.m_SystemAtlases[1], mapping.GetSystemAtlasByHash(HashOf(2)));
    EXPECT_EQ(nullptr, mapping.GetSystemAtlasByHash(HashOf(7)));
    EXPECT_EQ(nullptr, mapping.GetSystemAtlas(nullptr));

    dynamic_array<Hash128> hashes(kMemDynamicArray);
    mapping.GetRadiositySystemHashes(hashes);
    ASSERT_EQ(3u, hashes.size());
    EXPECT_EQ(HashOf(102), hashes[2]);
}

TEST(EnlightenSceneMappingTest, TerrainChunkScaleOffset)
{
    // Systems 1..4 are the chunks of a 2 x 2 terrain; its renderer is
    // system 1's first renderer (ID 11).
    EnlightenSceneMapping mapping = MakeMapping(5, 1, 5, 10, 0);
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 2, 2});
    Vector4f st(9, 9, 9, 9);
    // Chunks are numbered along x first: system 4 is chunk 4 - 1 = 3, column 1 and row 1, so scale
    // and offset are 1/2 on both axes. System 2 below is chunk 1, column 1 and row 0, and its y
    // offset is 0.
    ASSERT_TRUE(mapping.GetTerrainChunkUVScaleOffset(&st, 11, HashOf(1 + 3)));
    EXPECT_EQ(0.5f, st.x);
    EXPECT_EQ(0.5f, st.y);
    EXPECT_EQ(0.5f, st.z);
    EXPECT_EQ(0.5f, st.w);
    ASSERT_TRUE(mapping.GetTerrainChunkUVScaleOffset(&st, 11, HashOf(2)));
    EXPECT_EQ(0.5f, st.z);
    EXPECT_EQ(0.0f, st.w);
    // Both keys must fit: ID 10 belongs to system 0, which is no terrain, and system 0 lies before
    // the run of chunks 1 to 4.
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(&st, 10, HashOf(2)));
    EXPECT_FALSE(mapping.GetTerrainChunkUVScaleOffset(&st, 11, HashOf(0)));

    int32_t first = -1, x = 0, y = 0;
    ASSERT_TRUE(mapping.GetTerrainChunkSystems(11, &first, &x, &y));
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, x);
    EXPECT_EQ(2, y);
    // ID 12 is the renderer of the second chunk; the terrain answers only to the renderer of its
    // first system. The same holds for hashes in GetTerrainChunkCounts, which takes system 1 and
    // refuses system 2.
    EXPECT_FALSE(mapping.GetTerrainChunkSystems(12, &first));
    ASSERT_TRUE(mapping.GetTerrainChunkCounts(&x, &y, HashOf(1)));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(&x, &y, HashOf(2)));
}

TEST(EnlightenSceneMappingTest, AddSceneOffsetsTheAppendedEntries)
{
    EnlightenSceneMapping mapping = MakeMapping(3, 1, 2, 10, 0); // 3 systems, 3 renderers, 2 atlases
    EnlightenRendererInformation extra;
    extra.renderer = PPtr<Object>(13);
    extra.systemId = 2;
    mapping.m_Renderers.push_back(extra);
    // System 2 now owns entries 2 and 3, which makes the three counts differ (4 renderers, 3
    // systems, 2 atlases), so an offset taken from the wrong list gives a wrong number.
    mapping.m_Systems[2].rendererSize = 2; // 4 renderers
    mapping.m_Probesets.push_back(HashOf(50));
    EnlightenSceneMapping other = MakeMapping(2, 1, 2, 40, 20); // 2 systems, 2 renderers, 1 atlas
    EnlightenRendererInformation third;
    third.renderer = PPtr<Object>(42);
    third.systemId = 1;
    other.m_Renderers.push_back(third);
    other.m_Systems[1].rendererSize = 2; // 3 renderers
    other.m_Probesets.push_back(HashOf(60));
    other.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 2});

    mapping.ResetSceneRange(1);
    mapping.AddScene(7, other);

    ASSERT_EQ(7u, mapping.m_Renderers.size());
    ASSERT_EQ(5u, mapping.m_Systems.size());
    ASSERT_EQ(3u, mapping.m_SystemAtlases.size());
    EXPECT_EQ(1u, mapping.m_Probesets.size()) << "probe sets are not merged";
    // Each index grows by the old length of the list it points into: renderer starts 0 and 1 by 4,
    // atlas 0 by 2, system IDs 0 and 1 by 3.
    EXPECT_EQ(4u, mapping.m_Systems[3].rendererIndex);
    EXPECT_EQ(5u, mapping.m_Systems[4].rendererIndex);
    EXPECT_EQ(2, mapping.m_Systems[3].atlasIndex);
    EXPECT_EQ(2, mapping.m_Systems[4].atlasIndex);
    EXPECT_EQ(3, mapping.m_Renderers[4].systemId);
    EXPECT_EQ(4, mapping.m_Renderers[6].systemId);
    EXPECT_EQ(3, mapping.m_SystemAtlases[2].firstSystemId);
    EXPECT_EQ(3, mapping.m_TerrainChunks[0].firstSystemId);
    ASSERT_EQ(2u, mapping.m_SceneRanges.size());
    EXPECT_EQ(7, mapping.m_SceneRanges[1].sceneHandle);
    EXPECT_EQ(3, mapping.m_SceneRanges[1].first);
    EXPECT_EQ(2, mapping.m_SceneRanges[1].count);
    // No rebuild is called here, so AddScene must have renewed the renderer index itself. Entry 6
    // is the third appended renderer, 4 + 2.
    EXPECT_EQ(&mapping.m_Renderers[6], mapping.GetRendererInformation(42));
}

TEST(EnlightenSceneMappingTest, RemovingTheMiddleSceneLowersTheThird)
{
    EnlightenSceneMapping mapping = MakeMapping(2, 1, 1, 10, 0); // scene 1: 2 systems, 2 atlases
    mapping.ResetSceneRange(1);
    EnlightenSceneMapping middle = MakeMapping(2, 2, 2, 30, 10); // 2 systems, 4 renderers, 1 atlas
    middle.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 2, 1});
    EnlightenSceneMapping last = MakeMapping(1, 1, 1, 50, 20);
    last.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    // Once both scenes are added, scenes 1, 2 and 3 hold systems 0-1, 2-3 and 4, renderers 0-1,
    // 2-5 and 6, and atlases 0-1, 2 and 3.
    mapping.AddScene(2, middle);
    mapping.AddScene(3, last);
    ASSERT_EQ(3u, mapping.m_TerrainChunks.size());

    const IndexShift shift = mapping.RemoveScene(mapping.FindSceneRange(2));
    // The shift describes atlas indices: those from 3 up drop by 1. Inside the mapping systems
    // drop by 2 and renderers by 4, so the last scene's system 4 becomes 2, its renderer start 6
    // becomes 2 and its atlas 3 becomes 2.
    EXPECT_EQ(3u, shift.threshold) << "the end of the middle scene's atlas run";
    EXPECT_EQ(-1, shift.delta);
    ASSERT_EQ(3u, mapping.m_Systems.size());
    ASSERT_EQ(3u, mapping.m_Renderers.size());
    ASSERT_EQ(3u, mapping.m_SystemAtlases.size());
    EXPECT_EQ(2u, mapping.m_Systems[2].rendererIndex);
    EXPECT_EQ(2, mapping.m_Systems[2].atlasIndex);
    EXPECT_EQ(2, mapping.m_Renderers[2].systemId);
    EXPECT_EQ(2, mapping.m_SystemAtlases[2].firstSystemId);
    ASSERT_EQ(2u, mapping.m_SceneRanges.size());
    EXPECT_EQ(3, mapping.m_SceneRanges[1].sceneHandle);
    EXPECT_EQ(2, mapping.m_SceneRanges[1].first);
    ASSERT_EQ(2u, mapping.m_TerrainChunks.size()) << "the middle scene's terrain is gone";
    EXPECT_EQ(0, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(2, mapping.m_TerrainChunks[1].firstSystemId);
    EXPECT_EQ(nullptr, mapping.GetRendererInformation(30));
    EXPECT_EQ(&mapping.m_Renderers[2], mapping.GetRendererInformation(50));

    // The last scene: nothing follows it.
    const IndexShift none = mapping.RemoveScene(mapping.FindSceneRange(3));
    EXPECT_EQ(0xFFFFFFFFu, none.threshold);
    EXPECT_EQ(0, none.delta);
}

TEST(EnlightenSceneMappingTest, DamagedIndicesEmptyTheMapping)
{
    const struct
    {
        const char* field;
        void (*damage)(EnlightenSceneMapping&);
    } cases[] = {
        {"m_Systems.atlasIndex", [](EnlightenSceneMapping& m) { m.m_Systems[1].atlasIndex = 7; }},
        {"m_Systems.atlasIndex", [](EnlightenSceneMapping& m) { m.m_Systems[0].atlasIndex = -1; }},
        {"m_Systems.rendererIndex", [](EnlightenSceneMapping& m) { m.m_Systems[1].rendererIndex = 2; }},
        {"m_Systems.rendererIndex",
         [](EnlightenSceneMapping& m) { m.m_Systems[0].rendererSize = 0xFFFFFFFFu; }},
        {"m_Renderers.systemId", [](EnlightenSceneMapping& m) { m.m_Renderers[0].systemId = 2; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field);
        EnlightenSceneMapping mapping = MakeMapping(2, 1, 1, 10, 0); // two atlases
        EXPECT_TRUE(mapping.ValidateAfterRead("scene"));
        // With two systems, renderers and atlases the valid indices are 0 and 1. Renderer start 2
        // with a length of 1 runs past the end, and so does a length of 0xFFFFFFFF from 0; both
        // are reported under rendererIndex.
        c.damage(mapping);
        {
            LogCapture capture;
            capture.Expect(c.field, 1);
            EXPECT_FALSE(mapping.ValidateAfterRead("\"damaged.unity\""));
        }
        EXPECT_EQ(0u, mapping.GetSystemCount());
        EXPECT_EQ(nullptr, mapping.GetRendererInformation(10));
        EXPECT_EQ(nullptr, mapping.GetSystemAtlasByHash(HashOf(1)));
        mapping.ResetSceneRange(4);
        EXPECT_TRUE(mapping.m_SceneRanges.empty());
    }
}

TEST(EnlightenSceneMappingTest, SceneRangeListOperations)
{
    dynamic_array<SceneRange> ranges(kMemDynamicArray);
    SetSingleSceneRange(ranges, 3, 0);
    EXPECT_TRUE(ranges.empty());
    AddSceneRange(ranges, 5, 0, 2);
    AddSceneRange(ranges, 6, 2, 1);
    // A handle already present gets a second entry rather than being merged; FindSceneRange then
    // returns the lower position.
    AddSceneRange(ranges, 5, 3, 1);
    EXPECT_EQ(0, FindSceneRange(ranges, 5));
    EXPECT_EQ(1, FindSceneRange(ranges, 6));
    EXPECT_EQ(-1, FindSceneRange(ranges, 7));
    SetSingleSceneRange(ranges, 3, 0);
    EXPECT_EQ(3u, ranges.size()) << "a count of 0 leaves the list";
    // A count above 0 throws out all earlier entries, not just those of the same scene.
    SetSingleSceneRange(ranges, 3, 4);
    ASSERT_EQ(1u, ranges.size());
    EXPECT_EQ(3, ranges[0].sceneHandle);
    EXPECT_EQ(4, ranges[0].count);
}
} // namespace
