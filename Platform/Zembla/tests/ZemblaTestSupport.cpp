/*
 * Makes a throwaway data folder with a metadata file for the runtime to start from, and gathers
 * error reports under a lock until a test takes them.
 */
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include "Platform/Zembla/MetadataManifest.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace zembla::testing
{
namespace
{
std::mutex g_ErrorsMutex;
std::string g_Errors;
} // namespace

TemporaryDataFolder::TemporaryDataFolder(const std::vector<std::string>& imageFileNames)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zembla-data-XXXXXX").string();
    // Replaces the X characters in place, so the string holds the real path only after this call.
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    m_Path = pattern;
    std::filesystem::create_directories(m_Path + "/Metadata");
    MetadataManifest manifest;
    manifest.imageFileNames = imageFileNames;
    if (!WriteMetadataManifest(MetadataPath(), manifest))
        std::abort();
}

TemporaryDataFolder::~TemporaryDataFolder()
{
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing from the
    // destructor.
    std::filesystem::remove_all(m_Path, ignored);
}

void RecordRuntimeError(const char* message)
{
    std::lock_guard<std::mutex> lock(g_ErrorsMutex);
    g_Errors += message;
    g_Errors += '\n';
}

std::string TakeRuntimeErrors()
{
    std::lock_guard<std::mutex> lock(g_ErrorsMutex);
    std::string errors;
    // Swapping empties the store, so a report is handed out once.
    errors.swap(g_Errors);
    return errors;
}
} // namespace zembla::testing
