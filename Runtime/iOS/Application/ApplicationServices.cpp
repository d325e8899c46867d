/*
 * Keeps a log of the links scripts ask to open, passes each to the installed callback, and reduces
 * the stored reachability flags to one of three codes.
 */
#include "Runtime/iOS/Application/ApplicationServices.h"

#include <atomic>

namespace
{
ApplicationURLOpener s_Opener = nullptr;
std::atomic<uint32_t> s_ReachabilityFlags{kNetworkReachable};

std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> urls;
    return urls;
}
} // namespace

void OpenURLWithApplication(const char* url)
{
    const char* text = url != nullptr ? url : "";
    OpenedURLs().emplace_back(text);
    if (s_Opener != nullptr)
        s_Opener(text);
}

void SetApplicationURLOpener(ApplicationURLOpener opener) { s_Opener = opener; }

const std::vector<std::string>& GetOpenedApplicationURLs() { return OpenedURLs(); }

void ClearOpenedApplicationURLs() { OpenedURLs().clear(); }

void SetNetworkReachabilityFlags(uint32_t flags) { s_ReachabilityFlags.store(flags, std::memory_order_relaxed); }

uint32_t GetNetworkReachabilityFlags() { return s_ReachabilityFlags.load(std::memory_order_relaxed); }

int32_t GetInternetReachability()
{
    // All tests below use this one snapshot, so a concurrent store cannot mix two flag sets.
    const uint32_t flags = GetNetworkReachabilityFlags();
    if ((flags & kNetworkReachable) == 0)
        return 0;
    // Tested before connection-required: flags with all three bits set give 1, not 0.
    if ((flags & kNetworkIsCellular) != 0)
        return 1;
    if ((flags & kNetworkConnectionRequired) != 0)
        return 0;
    return 2;
}
