/*
 * Asks an installed callback for the active colour space and keeps the last successful answer in
 * an atomic, which can be read without running the callback.
 */
#include "Runtime/Foundation/Math/ColorSpace.h"

#include <atomic>

namespace
{
std::atomic<PlayerColorSpaceQuery> gPlayerColorSpaceQuery{nullptr};
std::atomic<int> gCachedActiveColorSpace{kUninitializedColorSpace};
} // namespace

void SetPlayerColorSpaceQuery(PlayerColorSpaceQuery query)
{
    gPlayerColorSpaceQuery.store(query);
    // The cached answer came from the previous query, so it is dropped.
    gCachedActiveColorSpace.store(kUninitializedColorSpace);
}

int GetActiveColorSpace()
{
    PlayerColorSpaceQuery query = gPlayerColorSpaceQuery.load();
    int colorSpace = kUninitializedColorSpace;
    if (query == nullptr || !query(&colorSpace))
        return kUninitializedColorSpace;
    gCachedActiveColorSpace.store(colorSpace);
    return colorSpace;
}

int GetCachedActiveColorSpace()
{
    return gCachedActiveColorSpace.load();
}
