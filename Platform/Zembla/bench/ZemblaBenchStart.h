#pragma once

// The runtime as the runtime's own benchmark programs start it, before their
// benchmarks: a metadata file listing `images` in a throw-away folder of the
// temporary folder (removed once the runtime has read it), then the root
// domain. False when the folder cannot be made or the domain does not start.
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline bool StartZemblaForBenchmarks(const std::vector<std::string>& images)
{
    std::string folder = (std::filesystem::temp_directory_path() / "zembla-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return false;
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = images;
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    zembla_set_data_dir(folder.c_str());
    const bool started = zembla_init("ZEMBLA Root Domain", "v2.0.50727") != nullptr;
    std::filesystem::remove_all(folder);
    return started;
}
