/*
 * Exercises how GI data files are named, located, read and refused through LoadGIDataBlock. The
 * tests build file images in memory with the gitest helpers, write them under one fixed hash, then
 * load them back either directly or through the kKinds table, which hides each block type behind a
 * common function signature. The out pointer tells failures apart: a file that can't be opened
 * leaves it untouched, while one that opens but can't be read sets it to null. Several tests also
 * compare the GI allocation statistics around a load, so objects have to be released before those
 * counters are read.
 */
#include "Runtime/Lighting/GI/GIDataFiles.h"

#include <cstring>
#include <functional>

#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"

namespace
{
const uint8_t kHashBytes[16] = {0x3f, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0xff};
// The bytes of kHashBytes as lower-case hex, first byte first; the two must be changed together.
const char* const kDigits = "3f0102030405060708090a0b0c0d0eff";

using gitest::Block;
using gitest::Bytes;

// Gives the path relative to the GI folder: for "vis" it is "3f/", then all 32 digits, then
// ".vis". The folder repeats the first two digits and does not remove them from the file name.
std::string Expected(const char* extension)
{
    return std::string("3f/") + kDigits + "." + extension;
}

// Loads one kind and releases what it got; answers whether it loaded.
struct KindLoader
{
    // Key that Kind() searches for. It differs from the extension for the kinds whose files carry
    // the additional ".neo" part.
    const char* kind;
    const char* extension;
    // Writes to outWasNull on success and on failure alike, so callers can preset it to the value
    // they don't expect.
    std::function<bool(const char* folder, const Hash128& hash, bool* outWasNull)> load;
};

// Adapts one overload of LoadGIDataBlock, chosen by T, and its matching release function to the
// common signature. T is void for visibility data, which is handled as an untyped pointer.
template <class T> std::function<bool(const char*, const Hash128&, bool*)> Loader(void (*release)(T*))
{
    return [release](const char* folder, const Hash128& hash, bool* outWasNull)
    {
        // A non-null address that is never dereferenced. It lets three outcomes be told apart:
        // still 0x10 means the loader did not touch the pointer, null means it was cleared,
        // anything else is a loaded object.
        T* sentinel = reinterpret_cast<T*>(uintptr_t(0x10));
        T* out = sentinel;
        bool loaded = LoadGIDataBlock(out, folder, hash);
        *outWasNull = out == nullptr;
        // The sentinel must not reach release, since nothing lives at that address. Null does
        // reach it after a failed read, so the release functions in the table have to accept null.
        if (out != sentinel)
            release(out);
        return loaded;
    };
}

void ReleaseTexture(gikit::Geo::GeoRGBXTexture* texture)
{
    // Needed because Release is a member call, and a refused texture arrives here as null.
    if (texture != nullptr)
        texture->Release();
}

// Tests that loop over this table cover a new kind as soon as it has a row. The first row is also
// what Kind() returns for an unknown name.
const KindLoader kKinds[] = {
    {"iws", "iws.neo", Loader<gikit::InputWorkspace>(&ReleaseInputWorkspace)},
    {"vis", "vis", Loader<void>(&ReleaseVisibilityData)},
    {"caw", "caw",
     Loader<gikit::ClusterAlbedoWorkspaceMaterialData>(&ReleaseClusterAlbedoWorkspaceMaterialData)},
    {"rsc", "rsc.neo", Loader<gikit::RadSystemCore>(&ReleaseRadSystemCore)},
    {"rgb", "rgb", Loader<gikit::Geo::GeoRGBXTexture>(&ReleaseTexture)},
    {"ecm", "ecm", Loader<GIChartMap>(&ReleaseGIChartMap)},
    {"rpc", "rpc.neo", Loader<gikit::RadProbeSetCore>(&ReleaseRadProbeSetCore)},
    {"pos", "pos", Loader<ProbeSetPositions>(&ReleaseProbeSetPositions)},
};

const KindLoader& Kind(const char* kind)
{
    for (const KindLoader& loader : kKinds)
        if (std::strcmp(loader.kind, kind) == 0)
            return loader;
    // A misspelled kind ends up here and silently tests the first row, so the names in the test
    // tables must match kKinds exactly.
    return kKinds[0];
}

TEST(GIDataFileNames, NameIsTheFolderOfTwoDigitsThenTheDigitsAndTheExtension)
{
    EXPECT_STREQ(Expected("rsc.neo").c_str(), GetGIDataFileName(ToHash(kHashBytes), "rsc.neo").c_str());
    const struct
    {
        int index;
        const char* name;
    } platforms[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"},
                     {3, "ps3"},  {4, "nil"}, {5, "neo"}, {6, "nil"}};
    // Index -1 gives the same name as index 5, and the unused numbers 2, 4 and 6 give "nil" rather
    // than failing.
    for (const auto& platform : platforms)
        EXPECT_STREQ(platform.name, GetGIPlatformName(platform.index)) << platform.index;
}

using GIDataFilesTest = GIFileTest;

TEST(GIDataFileNames, ASceneKeepsItsGIDataInAGIFolderBesideItNamedAfterTheScene)
{
    struct Case
    {
        const char* scene;
        const char* folder;
    };
    // Just the last extension of the file name is dropped: "Cave.v2.scene" keeps "Cave.v2", and
    // the dot in the directory "Old.levels" is left alone. A scene without a directory gets a
    // relative "GI/..." folder, and one without an extension keeps its whole name.
    const Case cases[] = {
        {"Levels/Forest.scene", "Levels/GI/Forest"},
        {"Forest.scene", "GI/Forest"},
        {"Assets/Old.levels/Cave.v2.scene", "Assets/Old.levels/GI/Cave.v2"},
        {"/data/Levels/Plain", "/data/Levels/GI/Plain"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.folder, MakeSceneGIDataFolder(c.scene).c_str()) << c.scene;
}

TEST_F(GIDataFilesTest, RelativeFolderIsMadeAbsolute)
{
    EXPECT_STREQ("/data/GI/Scene/ab/cd", MakeGIDataPath("/data/GI/Scene", "ab/cd").c_str());
    // The current directory is shared state, so the previous one is kept and put back as soon as
    // the path has been made.
    EngineString previous = GetFileSystem()->SetCurrentDirectory(m_Folder.c_str());
    EngineString relative = MakeGIDataPath("GI/Scene", "ab/cd");
    GetFileSystem()->SetCurrentDirectory(previous.c_str());
    EXPECT_EQ(m_Folder + "/GI/Scene/ab/cd", relative.c_str());
}

TEST_F(GIDataFilesTest, MissingFilesAreLookedUpWithTheKindsNamesInOneFolderAndLeaveTheOutPointer)
{
    for (const KindLoader& kind : kKinds)
    {
        LogCapture log;
        log.Expect(("Failed opening GI file: '" + Expected(kind.extension) + "'.").c_str());
        bool wasNull = false;
        EXPECT_FALSE(kind.load(m_Folder.c_str(), ToHash(kHashBytes), &wasNull)) << kind.kind;
        // Not null means the sentinel survived: a failed open returns before the out pointer is
        // written.
        EXPECT_FALSE(wasNull) << kind.kind;
    }
}

TEST_F(GIDataFilesTest, EveryKindOfAWholeSystemLoads)
{
    gitest::SystemFiles system = gitest::MakeSystemFiles(4, 3);
    gitest::ProbeSetFiles probes = gitest::MakeProbeSetFiles(5);
    const std::pair<const char*, const Bytes*> files[] = {
        {"iws", &system.inputWorkspace}, {"vis", &system.visibility}, {"caw", &system.albedoMaterial},
        {"rsc", &system.systemCore},     {"rgb", &system.texture},    {"ecm", &system.chartMap},
        {"rpc", &probes.core},           {"pos", &probes.positions}};
    // All files share one hash and differ just in extension, so each load also shows that the kind
    // picks its own file among those already written.
    for (const auto& file : files)
    {
        WriteGIFile(kHashBytes, Kind(file.first).extension, *file.second);
        bool wasNull = true;
        EXPECT_TRUE(Kind(file.first).load(m_Folder.c_str(), ToHash(kHashBytes), &wasNull)) << file.first;
        EXPECT_FALSE(wasNull) << file.first;
    }
    // The loaders have released everything by now. The count is compared with zero and not with an
    // earlier snapshot, so an object left behind by a previous test would show up here too.
    EXPECT_EQ(0, gikit::GetGILabelStatistics().allocationCount);
}

TEST_F(GIDataFilesTest, ArchiveFolderFallsBackToTheArchivesLightmapsFolder)
{
    Mount<MemoryFileSystem>("archive:");
    // The file exists just under Lightmaps, while the load below asks for
    // "archive:/CAB-1/GI/Scene". Success therefore proves that the trailing "GI/Scene" was
    // replaced by "Lightmaps".
    PutFile("archive:/CAB-1/Lightmaps/" + Expected("rsc.neo"), gitest::MakeSystemFiles(2, 2).systemCore);
    gikit::RadSystemCore* core = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(core, "archive:/CAB-1/GI/Scene", ToHash(kHashBytes)));
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(0x5555u, gikit::GetGuid(*core).m_Words[0]);
    ReleaseRadSystemCore(core);
}

// Counterpart of the archive test: the same layout in an ordinary folder must fail, because the
// fallback depends on the archive path.
TEST_F(GIDataFilesTest, OtherFoldersAreNotRetriedInTheirLightmapsFolder)
{
    WriteGIFile(kHashBytes, "rsc.neo", gitest::MakeSystemFiles(2, 2).systemCore);
    std::system(("mkdir -p '" + m_Folder + "/Lightmaps/3f' && mv '" + m_Folder + "/3f/" + kDigits +
                 ".rsc.neo' '" + m_Folder + "/Lightmaps/3f/'")
                    .c_str());
    LogCapture log;
    log.Expect("Failed opening GI file: '3f/");
    gikit::RadSystemCore* core = nullptr;
    EXPECT_FALSE(LoadGIDataBlock(core, (m_Folder + "/GI/Scene").c_str(), ToHash(kHashBytes)));
    EXPECT_EQ(nullptr, core);
}

// The fixed head and block layouts of a well-formed file of each block kind.
Bytes ValidBlockFile(const char* kind)
{
    gitest::SystemFiles system = gitest::MakeSystemFiles(2, 2);
    if (std::strcmp(kind, "iws") == 0)
        return system.inputWorkspace;
    if (std::strcmp(kind, "caw") == 0)
        return system.albedoMaterial;
    if (std::strcmp(kind, "rsc") == 0)
        return system.systemCore;
    // Any name other than the three above, in practice "rpc", gets a probe set core.
    return gitest::MakeProbeSetFiles(3).core;
}

// Takes the bytes by value, so the caller's image stays intact. The four bytes at offset must lie
// inside the image; memcpy keeps the write valid at unaligned offsets.
Bytes WithWord(Bytes bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST_F(GIDataFilesTest, WrongMagicOrVersionIsRefusedBeforeAnyAllocation)
{
    const struct
    {
        const char* kind;
        uint32_t version;
    } kinds[] = {{"iws", 16}, {"caw", 11}, {"rsc", 36}, {"rpc", 29}};
    for (const auto& kind : kinds)
    {
        // Word 0 holds the magic and the word at byte 4 the version. Versions on both sides are
        // tried, for "rsc" 37 and 35, so the reader has to demand an exact match rather than a
        // minimum.
        const Bytes variants[] = {WithWord(ValidBlockFile(kind.kind), 0, 0xAD105175),
                                  WithWord(ValidBlockFile(kind.kind), 4, kind.version + 1),
                                  WithWord(ValidBlockFile(kind.kind), 4, kind.version - 1)};
        for (const Bytes& bytes : variants)
        {
            WriteGIFile(kHashBytes, Kind(kind.kind).extension, bytes);
            LogCapture log;
            log.Expect(("Failed reading from: '" + Expected(Kind(kind.kind).extension) + "'.").c_str());
            // The peak is reset before the snapshot so that it reflects this load alone. Comparing
            // peaks catches a buffer that was allocated and freed again, which the allocation
            // count would miss.
            gikit::ResetGILabelPeak();
            gikit::GILabelStatistics before = gikit::GetGILabelStatistics();
            bool wasNull = false;
            EXPECT_FALSE(Kind(kind.kind).load(m_Folder.c_str(), ToHash(kHashBytes), &wasNull)) << kind.kind;
            EXPECT_TRUE(wasNull);
            gikit::GILabelStatistics after = gikit::GetGILabelStatistics();
            EXPECT_EQ(before.peakUsedBytes, after.peakUsedBytes) << kind.kind;
            EXPECT_EQ(before.allocationCount, after.allocationCount) << kind.kind;
        }
    }
}

TEST_F(GIDataFilesTest, SystemCoreLoadsTheFirstAndThirdBlocksAndSkipsTheOthersByLength)
{
    // The skipped blocks hold bytes that would read as block headers.
    Bytes looksLikeHeaders = gitest::BlockFile(gitest::kSystemCoreKind, {}, {{9, 9, gitest::Pattern(4, 0)}});
    // Blocks are chosen by position, not by type: the types run 20, 22, 21, 23, and the ones at
    // index 0 and 2 are kept. If the reader skipped index 1 by a wrong length, it would take its
    // next header from the decoy bytes and type 21 would not appear at index 2.
    Bytes bytes = gitest::BlockFile(gitest::kSystemCoreKind, gitest::Head(1, 2, 48, 0xab),
                                    {{20, 5, gitest::SystemCoreHeader(8, 4, 32)},
                                     {22, 3, looksLikeHeaders},
                                     {21, 1, {}},
                                     {23, 5, gitest::Pattern(6, 1)}});
    WriteGIFile(kHashBytes, "rsc.neo", bytes);
    gikit::RadSystemCore* core = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(core, m_Folder.c_str(), ToHash(kHashBytes)));
    EXPECT_EQ(1u, gikit::GetGuid(*core).m_Words[0]);
    EXPECT_EQ(2u, gikit::GetGuid(*core).m_Words[1]);
    // Index 47 is the last byte of the 48-byte head, so the fill value there shows that the head
    // was read to its end.
    EXPECT_EQ(0xab, core->m_Head[47]);
    ASSERT_NE(nullptr, core->m_Blocks[0].m_Data);
    EXPECT_EQ(16u, core->m_Blocks[0].m_Length);
    EXPECT_EQ(20, core->m_Blocks[0].m_Type);
    // The payload must start on a 16-byte boundary, wherever it lay in the file.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(core->m_Blocks[0].m_Data) % 16);
    EXPECT_EQ(nullptr, core->m_Blocks[1].m_Data);
    EXPECT_EQ(0u, core->m_Blocks[1].m_Length);
    // A block of length 0 loads as a null payload.
    EXPECT_EQ(nullptr, core->m_Blocks[2].m_Data);
    EXPECT_EQ(0u, core->m_Blocks[2].m_Length);
    EXPECT_EQ(21, core->m_Blocks[2].m_Type);
    EXPECT_EQ(1, core->m_Blocks[2].m_Platform);
    EXPECT_EQ(nullptr, core->m_Blocks[3].m_Data);
    int width = 0;
    int height = 0;
    // The size comes from the first block's payload, built above with 8 and 4, so the loaded core
    // is usable and not merely present.
    EXPECT_TRUE(gikit::GetTextureSize(core, gikit::kOutputIrradiance, &width, &height));
    EXPECT_EQ(8, width);
    EXPECT_EQ(4, height);
    ReleaseRadSystemCore(core);
}

TEST_F(GIDataFilesTest, TextureSkipsUnknownChunksAndNeedsItsFormType)
{
    std::vector<uint32_t> texels = {1, 2, 3, 4, 5, 6};
    WriteGIFile(
        kHashBytes, "rgb",
        gitest::RGBXFile("RTEX", {gitest::VersionChunk(3), gitest::Chunk{"JUNK", gitest::Pattern(5, 0)},
                                  gitest::BodyChunk(3, 2, 11, 12, texels)}));
    gikit::Geo::GeoRGBXTexture* texture = nullptr;
    {
        ConsoleCapture console;
        ASSERT_TRUE(LoadGIDataBlock(texture, m_Folder.c_str(), ToHash(kHashBytes)));
        // Skipping an unknown chunk is reported on the console, not as a load failure. The body
        // that follows the 5-byte chunk must still be found.
        EXPECT_EQ("Unknown block : JUNK\n", console.text());
    }
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->GetWidth());
    EXPECT_EQ(2, texture->GetHeight());
    EXPECT_EQ(3u, texture->GetVersion());
    EXPECT_EQ(11u, texture->GetValue(0));
    EXPECT_EQ(12u, texture->GetValue(1));
    // The body is 3 x 2, so index 5 is its last texel.
    EXPECT_EQ(6u, texture->GetTexels()[5]);
    texture->Release();

    WriteGIFile(kHashBytes, "rgb", gitest::RGBXFile("RTEY", {gitest::VersionChunk(3)}));
    LogCapture log;
    log.Expect("Stream is not a GeoRGBXTexture object");
    log.Expect(("Failed reading from: '" + Expected("rgb") + "'.").c_str());
    // Starts from a non-null marker, so the null check below proves that the loader cleared the
    // pointer.
    texture = reinterpret_cast<gikit::Geo::GeoRGBXTexture*>(uintptr_t(0x10));
    EXPECT_FALSE(LoadGIDataBlock(texture, m_Folder.c_str(), ToHash(kHashBytes)));
    EXPECT_EQ(nullptr, texture);
}

TEST_F(GIDataFilesTest, EmptyChartMapLoads)
{
    // Zero by 5 holds no texels. The map still loads as an object, but both dimensions come back
    // as 0, so the stored height of 5 is not kept.
    WriteGIFile(kHashBytes, "ecm", gitest::ChartMapFile(0, 5, {}));
    GIChartMap* chartMap = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(chartMap, m_Folder.c_str(), ToHash(kHashBytes)));
    ASSERT_NE(nullptr, chartMap);
    EXPECT_EQ(nullptr, chartMap->m_Pixels);
    EXPECT_EQ(0, chartMap->m_Width);
    EXPECT_EQ(0, chartMap->m_Height);
    ReleaseGIChartMap(chartMap);
}

// Damaged files of every kind: each is refused whole, reported with its
// name, and asks for no more memory than the file holds.
TEST_F(GIDataFilesTest, DamagedFilesAreRefusedWithoutAPartialObject)
{
    gitest::SystemFiles system = gitest::MakeSystemFiles(2, 2);
    Bytes truncatedAlbedo = system.albedoMaterial;
    truncatedAlbedo.resize(truncatedAlbedo.size() - 3);
    Bytes truncatedInput = system.inputWorkspace;
    truncatedInput.resize(truncatedInput.size() - 1);
    Bytes cutHead = system.systemCore;
    // Twenty bytes keep the magic and version intact, so the refusal has to come from reading the
    // head.
    cutHead.resize(20);
    // A body claiming 1 x 0x1C000000 texels in a chunk and a form whose
    // stored lengths cover them, in a file of a few bytes.
    Bytes claimedTexture = gitest::RGBXFile(
        "RTEX",
        {gitest::VersionChunk(1),
         gitest::Chunk{"BODY", gitest::BodyChunk(1, 0x1C000000, 0, 0, {1, 2}).contents, 0x7FFFFF00u}});
    // Overwrites the form length at byte 4, low byte first: F0 FF FF 7F. At four bytes each,
    // 0x1C000000 texels need 0x70000000 bytes, which fits both the chunk length 0x7FFFFF00 and
    // this form length, so comparing with the real file size is the one check left to refuse it.
    for (int i = 0; i < 4; ++i)
        claimedTexture[4 + size_t(i)] = uint8_t(0x7FFFFFF0u >> (8 * i));
    // Several claims are picked to slip past careless arithmetic. 65536 x 65536 is 2^32, which
    // wraps to 0 in 32 bits, and -3 x -3 gives 9, exactly the number of values supplied, so each
    // dimension needs its own check. Likewise 2^31 entries of any even byte size wrap to 0. The
    // last number in a block or chunk overrides its stored length, independent of the bytes that
    // follow. The skipped block matters because seeking beyond the end of a file need not fail by
    // itself.
    const struct
    {
        const char* name;
        const char* kind;
        Bytes bytes;
    } cases[] = {
        {"chart map of 65536 x 65536", "ecm",
         gitest::ChartMapFile(65536, 65536, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"chart map of -3 x -3", "ecm", gitest::ChartMapFile(-3, -3, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"chart map with fewer values than texels", "ecm", gitest::ChartMapFile(4, 4, {1, 2, 3})},
        {"chart map without a height", "ecm", Bytes{4, 0, 0, 0}},
        {"positions claiming 2^31 entries", "pos",
         gitest::PositionsFile(0x80000000u, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"positions claiming more than they hold", "pos", gitest::PositionsFile(3, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"visibility of length 0xFFFFFFFF", "vis",
         gitest::VisibilityFile(0xFFFFFFFFu, gitest::Pattern(52, 0))},
        {"visibility shorter than its length", "vis", gitest::VisibilityFile(40, gitest::Pattern(39, 0))},
        {"block of length -8", "iws",
         gitest::BlockFile(gitest::kInputWorkspaceKind, {}, {{1, 5, gitest::Pattern(40, 0), -8}})},
        {"block longer than the file", "rpc",
         gitest::BlockFile(gitest::kProbeSetCoreKind, {}, {{1, 5, gitest::Pattern(40, 0), 0x7FFFFFF0}})},
        {"skipped block longer than the file", "rsc",
         gitest::BlockFile(gitest::kSystemCoreKind, {}, {{1, 5, gitest::Pattern(16, 0)}, {2, 5, {}, 1000}})},
        {"truncated albedo material data", "caw", truncatedAlbedo},
        {"truncated input workspace", "iws", truncatedInput},
        {"head cut short", "rsc", cutHead},
        {"texture body larger than its chunk", "rgb",
         gitest::RGBXFile("RTEX", {gitest::VersionChunk(1), gitest::BodyChunk(65536, 65536, 0, 0, {1, 2})})},
        {"texture chunk running past its form", "rgb",
         gitest::RGBXFile("RTEX",
                          {gitest::VersionChunk(1), gitest::Chunk{"BODY", gitest::Pattern(8, 0), 100}})},
        {"texture body claiming more than the file holds", "rgb", claimedTexture},
        {"texture without its version first", "rgb",
         gitest::RGBXFile("RTEX", {gitest::BodyChunk(1, 1, 0, 0, {7})})},
    };
    for (const auto& damaged : cases)
    {
        SCOPED_TRACE(damaged.name);
        const KindLoader& kind = Kind(damaged.kind);
        WriteGIFile(kHashBytes, kind.extension, damaged.bytes);
        LogCapture log;
        log.Expect(("Failed reading from: '" + Expected(kind.extension) + "'.").c_str());
        gikit::ResetGILabelPeak();
        gikit::GILabelStatistics before = gikit::GetGILabelStatistics();
        bool wasNull = false;
        EXPECT_FALSE(kind.load(m_Folder.c_str(), ToHash(kHashBytes), &wasNull));
        // The file did open, so the pointer must be cleared, unlike for a missing file.
        EXPECT_TRUE(wasNull);
        gikit::GILabelStatistics after = gikit::GetGILabelStatistics();
        // An equal count shows that whatever was built before the damage was noticed has been
        // freed again.
        EXPECT_EQ(before.allocationCount, after.allocationCount);
        // Allows temporary memory up to the file's real size plus 4096 bytes of slack. A buffer
        // sized from a false claim, such as 0x70000000 bytes, would go far over that even if it
        // were freed at once.
        EXPECT_LT(after.peakUsedBytes, before.usedBytes + damaged.bytes.size() + 4096);
    }
}
} // namespace
