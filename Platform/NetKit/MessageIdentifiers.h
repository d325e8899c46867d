#pragma once

// The message IDs the kit assigns (the first byte of a packet). The network
// layer's own IDs (127 and up) are its business.

#include <cstdint>

namespace netkit
{
enum MessageID : uint8_t
{
    kMessageInternalPing = 1,
    // Handshake steps, consumed by the peer and never delivered.
    kMessageHandshakeRequest = 2,
    kMessageHandshakeReply = 3,
    kMessageHandshakeConfirm = 4,
    kMessageRemoteProcedureCall = 11,
    kMessageConnectionRequestAccepted = 14,
    kMessageConnectionAttemptFailed = 15,
    kMessageAlreadyConnected = 16,
    kMessageNewIncomingConnection = 17,
    kMessageNoFreeIncomingConnections = 18,
    kMessageDisconnectionNotification = 19,
    kMessageConnectionLost = 20,
    kMessagePublicKeyMismatch = 21,
    kMessageConnectionBanned = 22,
    kMessageInvalidPassword = 23,
    kMessageModifiedPacket = 26,
    kMessageTimestamp = 27,
    kMessagePong = 28,
    // Punch-through between a client and a facilitator.
    kMessageNatPunchthroughRequest = 64,
    kMessageNatConnectAt = 65,
    kMessageNatTypeDetectionRequest = 66,
    kMessageNatTargetNotConnected = 69,
    kMessageNatTargetConnectionLost = 71,
    kMessageNatPunchthroughFailed = 73,
    kMessageNatPunchthroughSucceeded = 74,
    kMessageNatTypeDetectionResult = 108,
};

// Reliability of a send.
enum Reliability : int
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4,
};

constexpr int kOrderingChannelCount = 32;
} // namespace netkit
