// The generated sample Data folder read back by the readers the player uses,
// for what the player's own test does not check (the serialized files are
// read back in PlayerOnSampleDataTests).
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Platform/Zembla/MetadataManifest.h"
#include "Tools/SampleData/SampleData.h"

TEST(SampleData, TheRuntimeManifestListsTheCoreLibraryAndTheAssembliesInOrder)
{
    zembla::MetadataManifest manifest;
    std::string error;
    ASSERT_TRUE(zembla::ReadMetadataManifest(
        std::string(ORVEX_SAMPLE_DATA_DIR) + "/Managed/Metadata/global-metadata.dat", manifest, error))
        << error;
    ASSERT_EQ(manifest.imageFileNames.size(), std::size(kSampleMetadataImages));
    for (size_t i = 0; i < manifest.imageFileNames.size(); ++i)
        EXPECT_EQ(manifest.imageFileNames[i], kSampleMetadataImages[i]);
    for (const char* assembly : kSampleAssemblyNames)
        EXPECT_TRUE(manifest.ListsImage(assembly)) << assembly;
}
