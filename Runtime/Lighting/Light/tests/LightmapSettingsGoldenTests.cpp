// The lightmap settings with a filled GI scene mapping, written as a scene
// file with its type tree: the bytes equal the golden file kept in Testing/,
// which an independent script reads by the layout alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// Pins the byte layout of serialized lightmap settings. One test fills a settings object with
// fixed values, writes it as a scene file and compares the result with the golden file; the other
// runs a Python script on that same file. Fixed hashes, mapped references and a fixed object ID
// keep the output the same from run to run. A deliberate layout change therefore needs a new
// golden file and matching expectations in the script.
const char* const kGoldenPath = ORVEX_SOURCE_DIR "/Testing/golden/lightmap_settings.scene";

// Sixteen bytes counting up from `first`.
Hash128 CountingHash(uint8_t first)
{
    // The bytes are filled in memory order and copied, not built as two integers, so the hash has
    // the same byte sequence on any machine. CountingHash(0x10) holds 0x10 to 0x1F, and the starts
    // used below lie 0x10 apart, so no two hashes share a byte.
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    Hash128 hash;
    std::memcpy(hash.u64, bytes, sizeof(bytes));
    return hash;
}

// References outside the file, by made-up instance IDs.
constexpr int32_t kRendererA = 900001, kRendererB = 900002, kProbes = 900003, kLightmap0 = 900004,
                  kIndirect0 = 900005, kLightmap1 = 900006;

// The settings the golden file and the script's expectations describe.
void FillSettings(LightmapSettings& settings)
{
    // The mapping refers to itself by index: the two systems take one renderer each, 0 and 1, and
    // the renderers' systemId values point back at them. Keep both sides in step when adding an
    // entry.
    EnlightenSceneMapping& mapping = settings.m_EnlightenSceneMapping;
    EnlightenRendererInformation first;
    first.renderer = PPtr<Object>(kRendererA);
    first.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0625f);
    first.systemId = 0;
    first.instanceHash = CountingHash(0x10);
    EnlightenRendererInformation second;
    second.renderer = PPtr<Object>(kRendererB);
    second.systemId = 1;
    second.instanceHash = CountingHash(0x20);
    mapping.m_Renderers.push_back(first);
    mapping.m_Renderers.push_back(second);
    // These initialisers go by position, so reordering the struct's members would change the
    // values without a compile error as long as the types still fit.
    mapping.m_Systems.push_back(
        EnlightenSystemInformation{0, 1, 0, 0, 0, CountingHash(0x30), CountingHash(0x40)});
    mapping.m_Systems.push_back(
        EnlightenSystemInformation{1, 1, 0, 16, 8, CountingHash(0x50), CountingHash(0x60)});
    mapping.m_Probesets.push_back(CountingHash(0x70));
    mapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation{64, CountingHash(0x80), 0});
    mapping.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{1, 2, 3});
    settings.m_LightProbes = PPtr<LightProbes>(kProbes);
    LightmapData lightmap;
    lightmap.m_Lightmap = PPtr<Texture2D>(kLightmap0);
    lightmap.m_IndirectLightmap = PPtr<Texture2D>(kIndirect0);
    settings.m_Lightmaps.push_back(lightmap);
    lightmap.m_Lightmap = PPtr<Texture2D>(kLightmap1);
    // The same local is pushed twice, so the reference must be cleared here or the second lightmap
    // would repeat kIndirect0. It also puts an empty reference into the file.
    lightmap.m_IndirectLightmap = PPtr<Texture2D>();
    settings.m_Lightmaps.push_back(lightmap);
    settings.m_LightmapsMode = 2;
    settings.m_GISettings.m_BounceScale = 1.5f;
    settings.m_GISettings.m_IndirectOutputScale = 0.75f;
    settings.m_GISettings.m_AlbedoBoost = 2.0f;
    settings.m_GISettings.m_TemporalCoherenceThreshold = 0.5f;
    settings.m_GISettings.m_EnvironmentLightingMode = 1;
    // The two flags have opposite values, so exchanging them in the layout would change the bytes.
    settings.m_GISettings.m_EnableBakedLightmaps = false;
    settings.m_GISettings.m_EnableRealtimeLightmaps = true;
    settings.m_RuntimeCPUUsage = 50;
}

std::vector<uint8_t> WriteSettingsFile()
{
    auto* settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    FillSettings(*settings);
    LiveObjectFileWriter writer;
    const int32_t assets = writer.AddExternal("sharedassets0.assets");
    // Each made-up instance ID is tied to the external file and an ID inside it before Write runs,
    // so kRendererA is stored as object 11 of that file. A new reference in FillSettings needs its
    // mapping here too.
    writer.MapExternalReference(kRendererA, assets, 11);
    writer.MapExternalReference(kRendererB, assets, 12);
    writer.MapExternalReference(kProbes, assets, 20);
    writer.MapExternalReference(kLightmap0, assets, 30);
    writer.MapExternalReference(kIndirect0, assets, 31);
    writer.MapExternalReference(kLightmap1, assets, 32);
    // The explicit ID 5 keeps the file independent of the instance ID that the settings object
    // happens to get in this run.
    writer.Add(*settings, 5);
    std::vector<uint8_t> bytes = writer.Write();
    DestroyObjectImmediate(settings, 0);
    return bytes;
}
} // namespace

TEST(LightmapSettingsGolden, TheWrittenSceneFileIsTheGoldenFile)
{
    const std::vector<uint8_t> written = WriteSettingsFile();
    ASSERT_FALSE(written.empty());
    // Only the presence of the variable counts, so even an empty value rewrites the file. The
    // comparison below then reads back what was just written.
    if (std::getenv("ORVEX_WRITE_GOLDEN") != nullptr)
    {
        std::filesystem::create_directories(std::filesystem::path(kGoldenPath).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream(kGoldenPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()),
                   static_cast<std::streamsize>(written.size()));
    }
    std::ifstream in(kGoldenPath, std::ios::binary);
    ASSERT_TRUE(in.good()) << kGoldenPath;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(golden, written);
}

TEST(LightmapSettingsGolden, TheIndependentReaderAgreesWithTheGoldenFile)
{
    const std::string command = std::string("python3 ") + ORVEX_SOURCE_DIR +
                                "/Testing/check_lightmap_settings_golden.py '" + kGoldenPath + "'";
    // The script's exit status is the verdict: anything but 0, including a python3 that cannot be
    // started, fails the test. It reads the golden file on disk, not freshly written bytes, so it
    // does not depend on the test above having run.
    EXPECT_EQ(0, std::system(command.c_str()));
}
