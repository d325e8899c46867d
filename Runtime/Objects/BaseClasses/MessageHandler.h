#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"

class Object;

// The payload of a message: three 64-bit words, all zero when there is none.
struct MessageData
{
    int32_t kind;
    int32_t padding;
    int64_t value;
    int64_t scriptObject;

    MessageData() : kind(0), padding(0), value(0), scriptObject(0) {}
};
static_assert(sizeof(MessageData) == 24, "a message payload is three 64-bit words");

typedef void (*MessageCallback)(Object* receiver, int32_t messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(Object* receiver, int32_t messageID, MessageData& data);

// What objects of one class do with messages.
class MessageForwarder
{
public:
    MessageForwarder();

    void AddCallback(int32_t messageID, MessageCallback callback, int32_t declaredKind);
    void SetGeneralHandler(MessageCallback handler, CanHandleMessageCallback canHandle);
    // Takes the base's entries where this class has none, and its general
    // handler when this class has none.
    void AddBaseMessages(const MessageForwarder& base);

    bool HasMessageCallback(const MessageIdentifier& message) const;
    void HandleMessage(Object* receiver, int32_t messageID, MessageData& data) const;
    bool WillHandleMessage(Object* receiver, const MessageIdentifier& message) const;

    MessageCallback GetCallback(int32_t messageID) const;
    // 0 when the class declared no kind (or has no entry).
    int32_t GetDeclaredKind(int32_t messageID) const;
    size_t GetEntryCount() const { return m_Callbacks.size(); }

private:
    void Grow(size_t count);

    dynamic_array<MessageCallback> m_Callbacks;
    dynamic_array<int32_t> m_DeclaredKinds;
    MessageCallback m_GeneralHandler;
    CanHandleMessageCallback m_CanHandle;
};

typedef dynamic_array<MessageForwarder> MessageForwarders;

// A set of message IDs: the messages a class, or the components of one game
// object, may handle. IDs beyond the set's width always count as present, so
// a test against the set can only ever rule a message out.
struct MessageMask
{
    static constexpr int32_t kWordCount = 2;
    uint64_t words[kWordCount];

    MessageMask() : words{0, 0} {}

    void Clear()
    {
        for (uint64_t& word : words)
            word = 0;
    }
    void SetAll()
    {
        for (uint64_t& word : words)
            word = ~uint64_t(0);
    }
    void Set(int32_t messageID)
    {
        if (messageID >= 0 && messageID < kWordCount * 64)
            words[messageID >> 6] |= uint64_t(1) << (messageID & 63);
    }
    void Add(const MessageMask& other)
    {
        for (int32_t i = 0; i < kWordCount; ++i)
            words[i] |= other.words[i];
    }
    bool MayContain(int32_t messageID) const
    {
        if (messageID < 0 || messageID >= kWordCount * 64)
            return true;
        return ((words[messageID >> 6] >> (messageID & 63)) & 1u) != 0;
    }
};

// The registry that numbers the messages and holds the class-by-message bit
// table. Built on the main thread at start-up; read-only and lock-free after.
class MessageHandler
{
public:
    MessageHandler();

    // Numbers the registered messages by name order.
    void Initialize();
    void ResolveCallbacks(const MessageForwarders& forwarders);

    bool HasMessageCallback(int32_t classID, int32_t messageID) const
    {
        const uint32_t bit = static_cast<uint32_t>(classID + m_ClassCount * messageID);
        return (m_Bits[bit >> 5] >> (bit & 31)) & 1u;
    }
    bool WillHandleMessage(Object* receiver, int32_t classID, int32_t messageID) const;
    // The messages objects of the class may handle: every message whose bit
    // is set, and every one the class has a callback for even while its bit is
    // switched off. It does not change until the callbacks are resolved again.
    // The class ID must be below the class count.
    const MessageMask& GetClassMessageMask(int32_t classID) const { return m_ClassMasks[classID]; }
    // Changes, to a value never used before in the process and never 0, each
    // time the callbacks are resolved, so masks built from the class masks
    // can tell that they are out of date.
    uint32_t GetGeneration() const { return m_Generation; }
    // The resolved forwarders, indexed by class ID.
    const MessageForwarders& GetForwarders() const { return m_Forwarders; }
    // The callback delivery to the class calls for the message, null when it
    // has none of its own (a general handler may still take the message).
    MessageCallback GetClassCallback(int32_t classID, int32_t messageID) const
    {
        if (classID < 0 || classID >= m_ClassCount)
            return nullptr;
        return m_Forwarders[classID].GetCallback(messageID);
    }
    // Turns delivery of one message to one class on or off without touching
    // its callback (the physics worlds silence transform notifications
    // class-wide while they write poses back). Only a class with its own
    // callback for the message is switched, so switching back on never routes
    // the message to a general handler. Main thread, between messages.
    void SetMessageCallbackBit(int32_t classID, int32_t messageID, bool enabled)
    {
        if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount ||
            m_Forwarders[classID].GetCallback(messageID) == nullptr)
            return;
        const uint32_t bit = static_cast<uint32_t>(classID + m_ClassCount * messageID);
        if (enabled)
            m_Bits[bit >> 5] |= 1u << (bit & 31);
        else
            m_Bits[bit >> 5] &= ~(1u << (bit & 31));
    }
    void HandleMessage(Object* receiver, int32_t classID, int32_t messageID, MessageData& data) const
    {
        m_Forwarders[classID].HandleMessage(receiver, messageID, data);
    }

    const char* MessageIDToName(int32_t messageID) const { return m_Messages[messageID].name; }
    int32_t MessageIDToParameter(int32_t messageID) const { return m_Messages[messageID].parameterKind; }
    MessageIdentifier MessageIDToMessageIdentifier(int32_t messageID) const { return m_Messages[messageID]; }
    // -1 for a name without a message ID.
    int32_t MessageNameToID(const char* name) const;

    int32_t GetMessageCount() const { return m_MessageCount; }
    int32_t GetClassCount() const { return m_ClassCount; }

private:
    dynamic_array<uint32_t> m_Bits;
    dynamic_array<MessageMask> m_ClassMasks; // indexed by class ID
    uint32_t m_Generation;
    MessageForwarders m_Forwarders;
    int32_t m_ClassCount;
    int32_t m_MessageCount;
    dynamic_array<MessageIdentifier> m_Messages; // indexed by message ID, so ordered by name
};

// The process-wide registry and the class-level entry points that fill it.
void CreateMessageHandler();
void DestroyMessageHandler();
MessageHandler* GetMessageHandler();
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageCallback callback,
                            int32_t parameterKind);
void RegisterGeneralMessageHandler(int classID, MessageCallback handler, CanHandleMessageCallback canHandle);
void BuildMessageHandlerTables();
int GetHighestComponentClassID();
