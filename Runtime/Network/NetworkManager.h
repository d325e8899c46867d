#pragma once

// The legacy network manager as the script bindings reach it: the queries
// and the connect and disconnect operations they forward to. The manager
// itself (the project-wide manager in game-manager slot 13, with its peer,
// players, views and packet loop) installs itself here when it is made and
// removes itself when it goes; while none is installed the bindings answer
// the unassigned forms.
//
// Threading: main thread.

#include <cstdint>
#include <string>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"

class Object;

class NetworkManager
{
public:
    virtual ~NetworkManager() = default;

    // Player index -2 is the server this client is connected to.
    virtual std::string GetIPAddress(int32_t player) = 0;
    virtual uint16_t GetPort(int32_t player) = 0;
    virtual std::string GetExternalIP() = 0;
    virtual uint16_t GetExternalPort() = 0;
    // "0.0.0.0" when the local address cannot be found.
    virtual std::string GetLocalIP() = 0;
    // 0 while the peer is not running.
    virtual uint16_t GetLocalPort() = 0;
    virtual int32_t GetPlayerID() = 0;
    // "0" when there is no such player.
    virtual std::string GetGUID(int32_t player) = 0;
    virtual std::string GetLocalGUID() = 0;
    virtual bool IsViewMine(const NetworkViewID& viewID) = 0;
    virtual int32_t GetViewOwner(const NetworkViewID& viewID) = 0;
    // The network view with the ID, null when none.
    virtual Object* ViewIDLookup(const NetworkViewID& viewID) = 0;
    // 0 on success, else a connection error code.
    virtual int32_t ConnectToGUID(netkit::PeerGUID guid, int32_t localPort, const std::string& password) = 0;
    virtual void Disconnect(int32_t timeoutMs, bool resetSecurity) = 0;
};

// The installed manager, or null.
NetworkManager* GetNetworkManagerPtr();
void SetNetworkManager(NetworkManager* manager);
