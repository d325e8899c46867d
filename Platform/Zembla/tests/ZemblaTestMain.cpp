// The test program's entry: starts the runtime once, with a metadata file in
// a temporary data folder, then runs every test on the main thread.

#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    zembla::testing::TemporaryDataFolder data({"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"});
    zembla_set_error_handler(&zembla::testing::RecordRuntimeError);
    zembla_set_data_dir(data.Path().c_str());
    if (zembla_init("ZEMBLA Root Domain", "v2.0.50727") == nullptr)
    {
        std::fprintf(stderr, "runtime start failed: %s\n", zembla::testing::TakeRuntimeErrors().c_str());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    zembla_cleanup();
    return result;
}
