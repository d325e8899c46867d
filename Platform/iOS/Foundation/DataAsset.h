#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
// Data assets of the application's asset catalog. The catalog here is a
// folder: SetDataAssetFolder, else the environment variable
// "ORVEX_DATA_ASSETS", else "DataAssets" in the bundle folder given to it.
// An asset is named by its path relative to the folder ("a/b.bytes") and
// found by exact comparison with the folder's listing, so no name (one with
// a ".." part, an absolute one, one with a NUL) can reach outside it.
void SetDataAssetFolder(const char* folder);
std::string GetDataAssetFolder();

class NSDataAsset
{
public:
    // Null when the catalog has no asset of that name or it cannot be read.
    static std::shared_ptr<NSDataAsset> Named(const std::string& name);
    const std::vector<uint8_t>& data() const { return m_Data; }

private:
    std::vector<uint8_t> m_Data;
};
} // namespace ios
