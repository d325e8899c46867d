/*
 * Checks a set of 128-bit hashes and the store that loads GI systems and probe sets from files
 * named by such hashes. The set tests pin down its order, its combined hash and its difference
 * against another set. The store tests write small files to a folder, load them and follow the
 * hash from the pending set to the committed one, or confirm that a failed load leaves no record
 * behind. Buffers that a system derives from its loaded parts are created on request, and the
 * fixture requires the GI allocation count to be back at zero after each store test.
 */
#include "Runtime/Lighting/GI/GIDataStore.h"

#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Foundation/Hashing/SpookyHash.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The first argument is the more significant one when hashes are ordered: (1, 9) comes before (2,
// 0).
Hash128 MakeHash(uint64_t a, uint64_t b)
{
    Hash128 hash;
    hash.u64[0] = a;
    hash.u64[1] = b;
    return hash;
}

TEST(GIHashSet, RemovingAHashNotInTheSetChangesNothing)
{
    GIHashSet set;
    // Inserted as 3, 1, 2, so the checks on the first and last element hold only if the set has
    // sorted itself.
    set.Insert(MakeHash(3, 0));
    set.Insert(MakeHash(1, 0));
    set.Insert(MakeHash(2, 0));
    Hash128 before = set.GetCombinedHash();
    // 4 is larger than every element, so a search for its place ends behind the last one. Removing
    // without comparing the found element would drop a neighbour or reach past the end.
    set.Remove(MakeHash(4, 0));
    ASSERT_EQ(3u, set.Size());
    EXPECT_EQ(before, set.GetCombinedHash());
    EXPECT_EQ(MakeHash(1, 0), set.Begin()[0]);
    EXPECT_EQ(MakeHash(3, 0), set.Begin()[2]);

    // Removing the smallest element makes the others move up; both must still be found by a search
    // afterwards.
    set.Remove(MakeHash(1, 0));
    ASSERT_EQ(2u, set.Size());
    EXPECT_FALSE(set.Contains(MakeHash(1, 0)));
    EXPECT_TRUE(set.Contains(MakeHash(2, 0)));
    EXPECT_TRUE(set.Contains(MakeHash(3, 0)));
}

TEST(GIHashSet, ElementsAreOrderedByTheirWordsUnsignedAndMadeUnique)
{
    GIHashSet set;
    // Five inserts with (1, 2) given twice must leave four elements. The all-ones words would
    // count as -1 and sort first if the comparison were signed.
    for (const Hash128& hash :
         {MakeHash(~0ull, 0), MakeHash(1, 2), MakeHash(1, ~0ull), MakeHash(1, 2), MakeHash(0, 5)})
        set.Insert(hash);
    // The first word decides and the second breaks ties, which puts (1, 2) before (1, ~0).
    const Hash128 expected[] = {MakeHash(0, 5), MakeHash(1, 2), MakeHash(1, ~0ull), MakeHash(~0ull, 0)};
    set.Normalize();
    ASSERT_EQ(4u, set.Size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], set.Begin()[i]) << i;
    // The combined hash chains one call per sorted element from (0, 0).
    uint64_t seed1 = 0;
    uint64_t seed2 = 0;
    // The seeds are both input and output, so the result of one element feeds the next. The
    // combined hash therefore depends on the order and can be compared between sets only because
    // the elements are sorted and unique.
    for (const Hash128& hash : expected)
        SpookyHash::Hash128(&hash, 16, &seed1, &seed2);
    EXPECT_EQ(MakeHash(seed1, seed2), set.GetCombinedHash());
    // An empty set makes no hash call, so the starting seeds (0, 0) come out unchanged.
    EXPECT_EQ(MakeHash(0, 0), GIHashSet().GetCombinedHash());
}

TEST(GIHashSet, SetsOfTheSameElementsHaveOneHashAndNoDifference)
{
    GIHashSet a;
    GIHashSet b;
    // Both sets get the pairs (i, 7i) for i from 0 to 19, one ascending and one descending, so the
    // order of insertion must not show in the result.
    for (uint64_t i = 0; i < 20; ++i)
    {
        a.Insert(MakeHash(i, i * 7));
        b.Insert(MakeHash(19 - i, (19 - i) * 7));
    }
    EXPECT_EQ(a.GetCombinedHash(), b.GetCombinedHash());
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    EXPECT_EQ(0u, a.Difference(b, added, removed));
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
}

TEST(GIHashSet, DifferenceListsAddedAndRemovedInAscendingOrder)
{
    GIHashSet mine;
    GIHashSet wanted;
    for (uint64_t i : {5, 1, 3, 7})
        mine.Insert(MakeHash(i, 0));
    for (uint64_t i : {6, 3, 2, 7})
        wanted.Insert(MakeHash(i, 0));
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    // From {1, 3, 5, 7} to {2, 3, 6, 7}: 2 and 6 are added, 1 and 5 are removed, and 3 and 7 are
    // in both. The return value counts both lists, 2 + 2 = 4. "Added" means present in the
    // argument and absent from the set the method is called on.
    EXPECT_EQ(4u, mine.Difference(wanted, added, removed));
    ASSERT_EQ(2u, added.size());
    EXPECT_EQ(MakeHash(2, 0), added[0]);
    EXPECT_EQ(MakeHash(6, 0), added[1]);
    ASSERT_EQ(2u, removed.size());
    EXPECT_EQ(MakeHash(1, 0), removed[0]);
    EXPECT_EQ(MakeHash(5, 0), removed[1]);
}

// The two hashes differ in their first byte alone. That byte also leads the file path as two hex
// digits, which is why the failure messages expected further down begin with a0/ and b0/.
const uint8_t kSystem[16] = {0xa0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kOther[16] = {0xb0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Gives each test a store of its own and the means to put a complete system on disk. A test that
// wants a broken system overwrites or omits single files before loading.
class GIDataStoreTest : public GIFileTest
{
protected:
    // Taking the hash as a reference to an array of 16 lets the compiler refuse any other length.
    // Width and height set the output size, from which the sizes of the work buffers checked below
    // follow.
    void WriteSystem(const uint8_t (&hash)[16], int width, int height)
    {
        gitest::SystemFiles files = gitest::MakeSystemFiles(width, height);
        WriteGIFile(hash, "iws.neo", files.inputWorkspace);
        WriteGIFile(hash, "vis", files.visibility);
        WriteGIFile(hash, "caw", files.albedoMaterial);
        WriteGIFile(hash, "rsc.neo", files.systemCore);
        WriteGIFile(hash, "rgb", files.texture);
        WriteGIFile(hash, "ecm", files.chartMap);
    }
    // The loading order of a system: input workspace, visibility, core, material.
    bool LoadSystem(const uint8_t (&hash)[16])
    {
        const char* folder = m_Folder.c_str();
        bool ok = m_Store.LoadInputWorkspace(folder, ToHash(hash));
        // The load stands to the left of "&& ok", so it runs even if an earlier one failed; the
        // result is true only if all four succeed.
        ok = m_Store.LoadVisibilityData(folder, ToHash(hash)) && ok;
        ok = m_Store.LoadSystemCore(folder, ToHash(hash)) && ok;
        return m_Store.LoadAlbedoWorkspaceMaterialData(folder, ToHash(hash)) && ok;
    }
    // m_Store is a member and is destroyed only after TearDown has run, so it has to be emptied
    // here. Otherwise the blocks it still holds would be counted as leaks.
    void TearDown() override
    {
        m_Store.UnloadAll();
        EXPECT_EQ(0, gikit::GetGILabelStatistics().allocationCount);
        GIFileTest::TearDown();
    }

    GIDataStore m_Store;
};

TEST_F(GIDataStoreTest, LoadedSystemIsPendingUntilCommittedAndItsWorkBuffersFollowItsSizes)
{
    WriteSystem(kSystem, 4, 3);
    ASSERT_TRUE(LoadSystem(kSystem));
    EXPECT_TRUE(m_Store.GetPendingSystems().Contains(ToHash(kSystem)));
    EXPECT_FALSE(m_Store.GetCommittedSystems().Contains(ToHash(kSystem)));

    RadiosityData* data = m_Store.FindSystem(ToHash(kSystem));
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->m_InputWorkspace);
    ASSERT_NE(nullptr, data->m_VisibilityData);
    ASSERT_NE(nullptr, data->m_RGBXTexture);
    ASSERT_NE(nullptr, data->m_ChartMap);
    // The chart map has two texels per output texel in both directions: 4 x 3 becomes 8 x 6.
    EXPECT_EQ(8, data->m_ChartMap->m_Width);
    EXPECT_EQ(6, data->m_ChartMap->m_Height);
    // Peek reports what exists and creates nothing, so it is null until one of the Get calls below
    // has made the buffers.
    EXPECT_EQ(nullptr, data->PeekAlbedoTextureData());

    ASSERT_NE(nullptr, data->GetEmissiveBuffer());
    // One element per output texel: 4 * 3 = 12.
    EXPECT_EQ(12u, data->m_EmissiveBuffer->m_Count);
    EXPECT_EQ(12u, data->GetAlbedoBuffer()->m_Count);
    EXPECT_EQ(3u, data->GetDynamicMaterialWorkspace()->m_Count);
    uint8_t* albedo = data->PeekAlbedoTextureData();
    ASSERT_NE(nullptr, albedo);
    // 12 texels of 4 bytes make 48 bytes. They must start at zero, as a reader may see them before
    // any albedo has been computed.
    for (int i = 0; i < 4 * 3 * 4; ++i)
        ASSERT_EQ(0, albedo[i]);
    EXPECT_NE(nullptr, data->PeekEmissionTextureData());
    int width = 0;
    int height = 0;
    EXPECT_TRUE(data->GetOutputSize(&width, &height));
    EXPECT_EQ(4, width);
    EXPECT_EQ(3, height);

    m_Store.CommitPending();
    EXPECT_TRUE(m_Store.GetCommittedSystems().Contains(ToHash(kSystem)));
    EXPECT_EQ(0u, m_Store.GetPendingSystems().Size());
    // A size of 0 is not enough here: the capacity shows that the storage itself was given back.
    EXPECT_EQ(0u, m_Store.GetPendingSystems().Capacity());
}

TEST_F(GIDataStoreTest, CommitEmptiesThePendingSetsAndFreesTheirStorage)
{
    WriteSystem(kSystem, 2, 2);
    WriteSystem(kOther, 2, 2);
    gitest::ProbeSetFiles probes = gitest::MakeProbeSetFiles(4);
    // The probe set uses the same hash as the second system. The store keeps the two kinds apart,
    // so neither load may hide or replace the other.
    WriteGIFile(kOther, "rpc.neo", probes.core);
    WriteGIFile(kOther, "pos", probes.positions);
    ASSERT_TRUE(LoadSystem(kSystem));
    ASSERT_TRUE(LoadSystem(kOther));
    ASSERT_TRUE(m_Store.LoadProbeSet(m_Folder.c_str(), ToHash(kOther)));
    ProbeSetData* probeSet = m_Store.FindProbeSet(ToHash(kOther));
    ASSERT_NE(nullptr, probeSet);
    ASSERT_EQ(4u, probeSet->m_Positions->m_Positions.size());
    // Checking a coordinate of the last position shows that the values were read, and not just
    // their number.
    EXPECT_EQ(-3.0f, probeSet->m_Positions->m_Positions[3].z);

    m_Store.CommitPending();
    EXPECT_EQ(0u, m_Store.GetPendingSystems().Capacity());
    EXPECT_EQ(0u, m_Store.GetPendingProbeSets().Capacity());
    EXPECT_EQ(2u, m_Store.GetCommittedSystems().Size());
    EXPECT_TRUE(m_Store.GetCommittedProbeSets().Contains(ToHash(kOther)));

    GIHashSet wanted;
    wanted.Insert(ToHash(kOther));
    // The argument lists what to keep. kSystem is missing from it, so its record goes away and its
    // hash leaves the committed set too.
    m_Store.RemoveSystemsNotIn(wanted);
    EXPECT_EQ(nullptr, m_Store.FindSystem(ToHash(kSystem)));
    EXPECT_NE(nullptr, m_Store.FindSystem(ToHash(kOther)));
    EXPECT_EQ(1u, m_Store.GetCommittedSystems().Size());
    GIHashSet none;
    // An empty list keeps nothing, so this unloads every probe set.
    m_Store.RemoveProbeSetsNotIn(none);
    EXPECT_EQ(nullptr, m_Store.FindProbeSet(ToHash(kOther)));
}

TEST_F(GIDataStoreTest, FailedChartMapUnloadsWhatTheSystemLoadedBefore)
{
    WriteSystem(kSystem, 2, 2);
    // Replaces the good chart map with one of 4 x 4 that has just two values, so the core load
    // fails at this file after other parts of the system are in memory.
    WriteGIFile(kSystem, "ecm", gitest::ChartMapFile(4, 4, {1, 2}));
    ASSERT_TRUE(m_Store.LoadInputWorkspace(m_Folder.c_str(), ToHash(kSystem)));
    ASSERT_TRUE(m_Store.LoadVisibilityData(m_Folder.c_str(), ToHash(kSystem)));
    // The record exists at this point, so its absence further down is the work of the failed core
    // load.
    ASSERT_NE(nullptr, m_Store.FindSystem(ToHash(kSystem)));
    LogCapture log;
    log.Expect("Failed reading from: 'a0/");
    EXPECT_FALSE(m_Store.LoadSystemCore(m_Folder.c_str(), ToHash(kSystem)));
    EXPECT_EQ(nullptr, m_Store.FindSystem(ToHash(kSystem)));
    EXPECT_FALSE(m_Store.GetPendingSystems().Contains(ToHash(kSystem)));
    // Counted before TearDown unloads anything: the failed load must itself have freed the
    // workspace and the visibility data loaded by the earlier calls.
    EXPECT_EQ(0, gikit::GetGILabelStatistics().allocationCount);
}

TEST_F(GIDataStoreTest, FailedLoadsOfOneFileChangeNothing)
{
    LogCapture log;
    // No files were written, so each of the three loads fails on opening and logs its message.
    log.Expect("Failed opening GI file", 3);
    EXPECT_FALSE(m_Store.LoadInputWorkspace(m_Folder.c_str(), ToHash(kSystem)));
    EXPECT_FALSE(m_Store.LoadSystemCore(m_Folder.c_str(), ToHash(kSystem)));
    EXPECT_FALSE(m_Store.LoadProbeSet(m_Folder.c_str(), ToHash(kSystem)));
    // A failed first load must not leave an empty record, since callers take a non-null result to
    // mean that something was loaded.
    EXPECT_EQ(nullptr, m_Store.FindSystem(ToHash(kSystem)));
    EXPECT_EQ(nullptr, m_Store.FindProbeSet(ToHash(kSystem)));
}

TEST_F(GIDataStoreTest, EmissiveBufferOfASystemWithoutInputWorkspaceIsNullAndNothingIsCreated)
{
    WriteSystem(kSystem, 2, 2);
    // The core is accepted without an input workspace, so a record can exist with parts missing
    // and its Get methods have to cope with that.
    ASSERT_TRUE(m_Store.LoadSystemCore(m_Folder.c_str(), ToHash(kSystem)));
    ASSERT_TRUE(m_Store.LoadAlbedoWorkspaceMaterialData(m_Folder.c_str(), ToHash(kSystem)));
    RadiosityData* data = m_Store.FindSystem(ToHash(kSystem));
    ASSERT_NE(nullptr, data);
    // Taken after the loads, so an equal count at the end proves that the failed Get calls
    // allocated nothing, not even a buffer that was dropped again.
    int64_t blocks = gikit::GetGILabelStatistics().allocationCount;
    EXPECT_EQ(nullptr, data->GetEmissiveBuffer());
    EXPECT_EQ(nullptr, data->GetAlbedoTextureData());
    EXPECT_EQ(nullptr, data->m_DynamicMaterialWorkspace);
    EXPECT_EQ(nullptr, data->m_AlbedoBuffer);
    EXPECT_EQ(blocks, gikit::GetGILabelStatistics().allocationCount);
}

TEST_F(GIDataStoreTest, FailedPositionsUnloadTheProbeSet)
{
    gitest::ProbeSetFiles probes = gitest::MakeProbeSetFiles(4);
    WriteGIFile(kOther, "rpc.neo", probes.core);
    // The core file is good and the positions file is not. If the failure kept the part already
    // loaded, the set would still be found below.
    WriteGIFile(kOther, "pos", gitest::PositionsFile(9, {1, 2, 3, 4}));
    LogCapture log;
    log.Expect("Failed reading from: 'b0/");
    EXPECT_FALSE(m_Store.LoadProbeSet(m_Folder.c_str(), ToHash(kOther)));
    EXPECT_EQ(nullptr, m_Store.FindProbeSet(ToHash(kOther)));
    EXPECT_EQ(0u, m_Store.GetPendingProbeSets().Size());
}
} // namespace
