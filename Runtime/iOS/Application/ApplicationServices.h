#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Application services of the platform layer that scripts reach: opening a
// link with the system and the network reachability.
//
// Threading: main thread, except the reachability flags, which are atomic.

// Hands the UTF-8 link to the application opener. The link is never given to
// a shell: without an installed opener (the headless player has none) it is
// only recorded.
void OpenURLWithApplication(const char* url);
typedef void (*ApplicationURLOpener)(const char* url);
// Null removes the opener.
void SetApplicationURLOpener(ApplicationURLOpener opener);
// Every link asked to be opened, oldest first.
const std::vector<std::string>& GetOpenedApplicationURLs();
void ClearOpenedApplicationURLs();

// Reachability flags of the zero address, as the platform reports them.
enum NetworkReachabilityFlag : uint32_t
{
    kNetworkReachable = 1u << 1,
    kNetworkConnectionRequired = 1u << 2,
    kNetworkIsCellular = 1u << 18,
};
// The headless player reports a local network (kNetworkReachable).
void SetNetworkReachabilityFlags(uint32_t flags);
uint32_t GetNetworkReachabilityFlags();
// 0 not reachable, 1 through the carrier's data network, 2 through a local network.
int32_t GetInternetReachability();
