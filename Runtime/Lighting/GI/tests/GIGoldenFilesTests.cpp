// The data files the fixture writer produces are read by an independent
// script and by the engine's readers, against the same expected fields.
#include <cstdio>
#include <cstring>

#include "Platform/GIKit/GeoIff.h"
#include "Platform/GIKit/GeoMemory.h"
#include "Runtime/Lighting/GI/GIChartMap.h"
#include "Runtime/Lighting/GI/GIDataFiles.h"
#include "Runtime/Lighting/GI/GIDataReaders.h"
#include "Runtime/Lighting/GI/ProbeSetPositions.h"
#include "Runtime/Lighting/GI/tests/GITestSupport.h"

namespace
{
const uint8_t kHash[16] = {0x5e, 0xed, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const char* const kManifest = R"({"files": [
 {"kind": "iws", "path": "%s.iws.neo", "expect": {"version": 16, "guid": [4369, 8738], "blocks": [
   {"type": 1, "platform": 5, "length": 16}, {"type": 2, "platform": 5, "length": 96},
   {"type": 3, "platform": 5, "length": 64}, {"type": 4, "platform": 5, "length": 32},
   {"type": 5, "platform": 5, "length": 16}]}},
 {"kind": "caw", "path": "%s.caw", "expect": {"version": 11, "guid": [13107, 17476], "blocks": [
   {"type": 12, "platform": 5, "length": 20}, {"type": 10, "platform": 5, "length": 16},
   {"type": 11, "platform": 5, "length": 24}]}},
 {"kind": "rsc", "path": "%s.rsc.neo", "expect": {"version": 36, "guid": [21845, 26214], "blocks": [
   {"type": 20, "platform": 5, "length": 16}, {"type": 22, "platform": 5, "length": 40},
   {"type": 21, "platform": 5, "length": 32}, {"type": 23, "platform": 5, "length": 8}]}},
 {"kind": "rpc", "path": "%s.rpc.neo", "expect": {"version": 29, "guid": [30583, 34952], "blocks": [
   {"type": 30, "platform": 5, "length": 16}, {"type": 32, "platform": 5, "length": 12},
   {"type": 31, "platform": 5, "length": 96}, {"type": 33, "platform": 5, "length": 8},
   {"type": 34, "platform": 5, "length": 4}, {"type": 35, "platform": 5, "length": 0}]}},
 {"kind": "vis", "path": "%s.vis", "expect": {"length": 48, "first": 9}},
 {"kind": "ecm", "path": "%s.ecm", "expect": {"width": 6, "height": 4, "values": [0, 1, 2, 3, 4, 0, 1, 2]}},
 {"kind": "pos", "path": "%s.pos", "expect": {"count": 2, "positions": [[0.0, 1.0, 0.0, 0.0], [1.0, 1.0, -1.0, 0.0]]}},
 {"kind": "rgb", "path": "%s.rgb", "expect": {"chunks": ["VERS", "BODY"], "version": 1, "width": 3, "height": 2,
   "values": [7, 9], "first_texel": 4278190080}}
]})";

class GIGoldenFilesTest : public GIFileTest
{
protected:
    void WriteGoldenFiles()
    {
        gitest::SystemFiles system = gitest::MakeSystemFiles(3, 2);
        gitest::ProbeSetFiles probes = gitest::MakeProbeSetFiles(2);
        WriteGIFile(kHash, "iws.neo", system.inputWorkspace);
        WriteGIFile(kHash, "caw", system.albedoMaterial);
        WriteGIFile(kHash, "rsc.neo", system.systemCore);
        WriteGIFile(kHash, "rpc.neo", probes.core);
        WriteGIFile(kHash, "vis", system.visibility);
        WriteGIFile(kHash, "ecm", system.chartMap);
        WriteGIFile(kHash, "pos", probes.positions);
        WriteGIFile(kHash, "rgb", system.texture);
        std::string stem = gitest::FileName(kHash, "x");
        stem.resize(stem.size() - 2);
        const char* s = stem.c_str();
        char manifest[4096];
        std::snprintf(manifest, sizeof(manifest), kManifest, s, s, s, s, s, s, s, s);
        ASSERT_TRUE(gitest::WriteFile(m_Folder, "manifest.json",
                                      gitest::Bytes(manifest, manifest + std::strlen(manifest))));
    }
};

TEST_F(GIGoldenFilesTest, IndependentReaderAgreesWithTheWrittenLayout)
{
    WriteGoldenFiles();
    std::string command = std::string("python3 ") + ORVEX_SOURCE_DIR + "/Testing/check_gi_data_golden.py '" +
                          m_Folder + "' > /dev/null";
    EXPECT_EQ(0, std::system(command.c_str()));
}

TEST_F(GIGoldenFilesTest, EngineReadersAgreeWithTheSameFields)
{
    WriteGoldenFiles();
    const char* folder = m_Folder.c_str();
    Hash128 hash = ToHash(kHash);

    gikit::InputWorkspace* workspace = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(workspace, folder, hash));
    EXPECT_EQ(4369u, gikit::GetGuid(*workspace).m_Words[0]);
    EXPECT_EQ(8738u, gikit::GetGuid(*workspace).m_Words[1]);
    const uint32_t workspaceLengths[] = {16, 96, 64, 32, 16};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(workspaceLengths[i], workspace->m_Blocks[i].m_Length) << i;
        EXPECT_EQ(i + 1, workspace->m_Blocks[i].m_Type) << i;
    }
    EXPECT_EQ(16u + 6 * 16, gikit::CalcEmissiveBufferSize(workspace));
    ReleaseInputWorkspace(workspace);

    gikit::ClusterAlbedoWorkspaceMaterialData* material = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(material, folder, hash));
    EXPECT_EQ(13107u, gikit::GetGuid(*material).m_Words[0]);
    EXPECT_EQ(10, material->m_Blocks[0].m_Type);
    EXPECT_EQ(24u, material->m_Blocks[1].m_Length);
    ReleaseClusterAlbedoWorkspaceMaterialData(material);

    gikit::RadProbeSetCore* probeCore = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(probeCore, folder, hash));
    EXPECT_EQ(34952u, gikit::GetGuid(*probeCore).m_Words[1]);
    const uint32_t probeLengths[] = {16, 0, 96, 8, 4, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(probeLengths[i], probeCore->m_Blocks[i].m_Length) << i;
    EXPECT_EQ(nullptr, probeCore->m_Blocks[1].m_Data);
    EXPECT_EQ(nullptr, probeCore->m_Blocks[5].m_Data);
    ReleaseRadProbeSetCore(probeCore);

    void* visibility = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(visibility, folder, hash));
    EXPECT_EQ(9, static_cast<uint8_t*>(visibility)[0]);
    ReleaseVisibilityData(visibility);

    GIChartMap* chartMap = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(chartMap, folder, hash));
    EXPECT_EQ(6, chartMap->m_Width);
    EXPECT_EQ(4, chartMap->m_Height);
    EXPECT_EQ(2, chartMap->m_Pixels[7]);
    ReleaseGIChartMap(chartMap);

    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(positions, folder, hash));
    ASSERT_EQ(2u, positions->m_Positions.size());
    EXPECT_EQ(-1.0f, positions->m_Positions[1].z);
    ReleaseProbeSetPositions(positions);

    gikit::Geo::GeoRGBXTexture* texture = nullptr;
    ASSERT_TRUE(LoadGIDataBlock(texture, folder, hash));
    EXPECT_EQ(3, texture->GetWidth());
    EXPECT_EQ(9u, texture->GetValue(1));
    EXPECT_EQ(4278190080u, texture->GetTexels()[0]);
    texture->Release();
    EXPECT_EQ(0, gikit::GetGILabelStatistics().allocationCount);
}
} // namespace
