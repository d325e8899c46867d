// Starts the managed runtime once for the tests of the scripting API, with a
// metadata file listing its images in a temporary data folder.

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "managed/OrvexEngine/tests/TestBindings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
class ManagedRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string folder =
            (std::filesystem::temp_directory_path() / ("orvexengine-tests-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder + "/Metadata");
        zembla::MetadataManifest manifest;
        manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll"};
        zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
        zembla_set_data_dir(folder.c_str());
        ASSERT_NE(zembla_init("OrvexEngine Tests", "v2.0.50727"), nullptr);
        std::filesystem::remove_all(folder);
        OrvexEngine::testing::RegisterMathBindings();
    }
};

[[maybe_unused]] ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);
} // namespace
