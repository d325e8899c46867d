#include "Runtime/Network/NetworkManager.h"

namespace
{
NetworkManager* s_NetworkManager = nullptr;
}

NetworkManager* GetNetworkManagerPtr()
{
    return s_NetworkManager;
}

void SetNetworkManager(NetworkManager* manager)
{
    s_NetworkManager = manager;
}
