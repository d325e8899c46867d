/*
 * Finds an asset by walking the folder tree and comparing each file's relative path with the name,
 * then reads its bytes into a shared object. The name is only compared, never joined to the folder
 * to open a file. Nothing is cached, so each lookup walks again.
 */
#include "Platform/iOS/Foundation/DataAsset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace ios
{
namespace
{
std::string s_Folder;
// Separate from the text because an empty folder that was set explicitly still overrides the
// environment variable.
bool s_FolderSet = false;
} // namespace

void SetDataAssetFolder(const char* folder)
{
    s_Folder = folder != nullptr ? folder : "";
    s_FolderSet = true;
}

std::string GetDataAssetFolder()
{
    if (s_FolderSet)
        return s_Folder;
    const char* configured = std::getenv("ORVEX_DATA_ASSETS");
    return configured != nullptr ? configured : "";
}

std::shared_ptr<NSDataAsset> NSDataAsset::Named(const std::string& name)
{
    namespace fs = std::filesystem;
    const std::string folder = GetDataAssetFolder();
    if (folder.empty() || name.empty() || name.find('\0') != std::string::npos)
        return nullptr;
    std::error_code failure;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, failure);
    if (failure)
        return nullptr;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(failure))
    {
        if (failure)
            return nullptr;
        // is_regular_file follows links, so the second test is what keeps a link to a file out.
        if (!it->is_regular_file(failure) || it->is_symlink(failure))
            continue;
        if (fs::path(it->path()).lexically_relative(folder).generic_string() != name)
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        if (!file)
            return nullptr;
        auto asset = std::make_shared<NSDataAsset>();
        asset->m_Data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return asset;
    }
    return nullptr;
}
} // namespace ios
