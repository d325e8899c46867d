// Writes seeds for GIDataFilesFuzzer into the folder given: the files of a
// whole system and of a probe set from the GI data file writer, each behind
// its kind's selector byte. The "regression-" seeds are kept findings: a
// texture whose chunk and form claim 1.9 GB of texels in a file of a few
// bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Testing/GIDataFileWriter.h"

namespace
{
bool Seed(const std::filesystem::path& folder, const char* name, char kind, const gitest::Bytes& bytes)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.put(kind);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const gitest::SystemFiles system = gitest::MakeSystemFiles(4, 4);
    const gitest::ProbeSetFiles probes = gitest::MakeProbeSetFiles(3);
    bool ok = Seed(folder, "input-workspace", 0, system.inputWorkspace);
    ok = Seed(folder, "albedo-material", 1, system.albedoMaterial) && ok;
    ok = Seed(folder, "system-core", 2, system.systemCore) && ok;
    ok = Seed(folder, "probe-set-core", 3, probes.core) && ok;
    ok = Seed(folder, "visibility", 4, system.visibility) && ok;
    ok = Seed(folder, "chart-map", 5, system.chartMap) && ok;
    ok = Seed(folder, "positions", 6, probes.positions) && ok;
    ok = Seed(folder, "texture", 7, system.texture) && ok;
    gitest::Bytes claimedTexture = gitest::RGBXFile(
        "RTEX",
        {gitest::VersionChunk(1),
         gitest::Chunk{"BODY", gitest::BodyChunk(1, 0x1C000000, 0, 0, {1, 2}).contents, 0x7FFFFF00u}});
    for (int i = 0; i < 4; ++i)
        claimedTexture[4 + static_cast<size_t>(i)] = uint8_t(0x7FFFFFF0u >> (8 * i));
    ok = Seed(folder, "regression-texture-body-claiming-more-than-the-file", 7, claimedTexture) && ok;
    return ok ? 0 : 1;
}
