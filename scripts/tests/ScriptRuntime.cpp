/*
 * Brings the managed runtime up over a temporary data folder and takes both down again, with the
 * folder held in a file-level pointer between the two calls.
 */
#include "scripts/tests/ScriptRuntime.h"

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <cstdio>
#include <memory>

namespace app_scripts::testing
{
namespace
{
std::unique_ptr<zembla::testing::TemporaryDataFolder> g_DataFolder;
}

bool StartScriptRuntime()
{
    g_DataFolder = std::make_unique<zembla::testing::TemporaryDataFolder>(
        std::vector<std::string>{"mscorlib.dll", "AppScripts.dll"});
    // Set before zembla_init so that errors raised during the start are recorded for the message
    // below.
    zembla_set_error_handler(&zembla::testing::RecordRuntimeError);
    zembla_set_data_dir(g_DataFolder->Path().c_str());
    if (zembla_init("ZEMBLA Root Domain", "v2.0.50727") == nullptr)
    {
        std::fprintf(stderr, "runtime start failed: %s\n", zembla::testing::TakeRuntimeErrors().c_str());
        return false;
    }
    return true;
}

void StopScriptRuntime()
{
    // The runtime goes first, so its data folder outlives it.
    zembla_cleanup();
    g_DataFolder.reset();
}
} // namespace app_scripts::testing
