#pragma once

// Stand-ins for the network layer's endpoints, each a kit peer on 127.0.0.1
// at a free port with a thread of its own answering its protocol:
// - FakeFacilitator: punch-through requests (64) between peers connected to it;
// - FakeProxy: the relay service for servers (136) and relayed clients (132,
//   134, 135), with an optional password;
// - FakeConnectionTester: port tests (253, by connecting back or answering
//   254) and NAT-type tests (66, answered with 108 and a chosen type).

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/NetKit/Peer.h"

class FakeNetworkServer
{
public:
    virtual ~FakeNetworkServer();
    // False when the peer cannot start.
    bool Start(const char* password = nullptr);
    void Stop();
    uint16_t GetPort() const { return m_Port; }
    netkit::SystemAddress GetAddress() const { return netkit::SystemAddress("127.0.0.1", m_Port); }
    netkit::Peer& GetPeer() { return m_Peer; }

protected:
    virtual void Handle(netkit::Packet& packet) = 0;
    bool Reply(const netkit::BitStream& stream, const netkit::SystemAddress& to);

    netkit::Peer m_Peer;

private:
    void Run();

    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

class FakeFacilitator : public FakeNetworkServer
{
public:
    ~FakeFacilitator() override { Stop(); }
    // Whether the peer with the GUID has completed its connection here.
    bool Knows(uint64_t guid) const;

protected:
    void Handle(netkit::Packet& packet) override;

private:
    mutable std::mutex m_Lock;
    std::map<uint64_t, netkit::SystemAddress> m_Connected;
};

class FakeProxy : public FakeNetworkServer
{
public:
    ~FakeProxy() override { Stop(); }
    // The relay port the proxy answers servers with; 0 means none available.
    void SetRelayPort(uint16_t port)
    {
        m_RelayPort = port;
        m_RelayPortSet = true;
    }

protected:
    void Handle(netkit::Packet& packet) override;

private:
    // Relayed client -> its server.
    std::map<uint64_t, netkit::SystemAddress> m_ServerOfClient;
    std::atomic<uint16_t> m_RelayPort{0};
    std::atomic<bool> m_RelayPortSet{false};
};

class FakeConnectionTester : public FakeNetworkServer
{
public:
    ~FakeConnectionTester() override { Stop(); }
    void SetNatType(uint8_t type) { m_NatType = type; }
    // With true a port test is answered with 254 instead of a connection back.
    void SetAnswerPortTest(bool answer) { m_AnswerPortTest = answer; }

protected:
    void Handle(netkit::Packet& packet) override;

private:
    std::atomic<uint8_t> m_NatType{0};
    std::atomic<bool> m_AnswerPortTest{false};
};
