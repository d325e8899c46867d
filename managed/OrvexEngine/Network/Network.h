#pragma once

// Network and HostData: the scripts' connection calls of the legacy
// multiplayer layer and one host of the master server's list.

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"

namespace OrvexEngine
{
class Network final : public zembla::Object
{
    ZEMBLA_CLASS(Network, zembla::Object)
public:
    // The timeout the disconnect without argument passes.
    static constexpr int32_t kDefaultDisconnectTimeout = 200;

    // Connects to the peer whose GUID text is given; the core's connection
    // result code.
    static int32_t Connect(zembla::Ref<zembla::String> guid);
    static int32_t Connect(zembla::Ref<zembla::String> guid, zembla::Ref<zembla::String> password);
    static int32_t Internal_ConnectToGuid(zembla::Ref<zembla::String> guid,
                                          zembla::Ref<zembla::String> password);
    // Closes the connections within the timeout.
    static void Disconnect(int32_t timeout = kDefaultDisconnectTimeout);
    // This device's player.
    static NetworkPlayer get_player();
};

// One host of the master server's list. The flags are stored as 0 or 1.
class HostData final : public zembla::Object
{
    ZEMBLA_CLASS(HostData, zembla::Object)
public:
    int32_t m_Nat = 0;
    zembla::Ref<zembla::String> m_GameType;
    zembla::Ref<zembla::String> m_GameName;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> m_IP;
    int32_t m_Port = 0;
    int32_t m_PasswordProtected = 0;
    zembla::Ref<zembla::String> m_Comment;
    zembla::Ref<zembla::String> m_GUID;

    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    zembla::Ref<zembla::String> get_gameType() const { return m_GameType; }
    void set_gameType(zembla::Ref<zembla::String> value) { m_GameType = value; }
    zembla::Ref<zembla::String> get_gameName() const { return m_GameName; }
    void set_gameName(zembla::Ref<zembla::String> value) { m_GameName = value; }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> get_ip() const { return m_IP; }
    void set_ip(zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> value) { m_IP = value; }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    zembla::Ref<zembla::String> get_comment() const { return m_Comment; }
    void set_comment(zembla::Ref<zembla::String> value) { m_Comment = value; }
    zembla::Ref<zembla::String> get_guid() const { return m_GUID; }
    void set_guid(zembla::Ref<zembla::String> value) { m_GUID = value; }
};
} // namespace OrvexEngine
