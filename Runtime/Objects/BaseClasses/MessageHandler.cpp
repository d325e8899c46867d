/*
 * Decides which class handles which message and delivers it. Registration collects callbacks per
 * class in staging forwarders; BuildMessageHandlerTables then fills in what each class inherits
 * and has the registry copy the result and derive its bit table and class masks. The order
 * matters: CreateMessageHandler comes first, because it numbers the messages and callbacks are
 * filed under those numbers, and the build follows the registrations it is to include.
 */
#include "Runtime/Objects/BaseClasses/MessageHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

// ---- MessageForwarder ------------------------------------------------------

MessageForwarder::MessageForwarder()
    : m_Callbacks(kMemPermanent), m_DeclaredKinds(kMemPermanent), m_GeneralHandler(nullptr),
      m_CanHandle(nullptr)
{
}

// Keeps both arrays at the same length and never shrinks them; new slots mean no callback and no
// declared kind.
void MessageForwarder::Grow(size_t count)
{
    if (m_Callbacks.size() >= count)
        return;
    m_Callbacks.resize_fill(count, nullptr);
    m_DeclaredKinds.resize_fill(count, 0);
}

void MessageForwarder::AddCallback(int32_t messageID, MessageCallback callback, int32_t declaredKind)
{
    // An identifier without a table entry carries the ID -1, so a callback registered for it is
    // dropped here.
    if (messageID < 0)
        return;
    // ID 5 needs six slots. A second registration for the same ID replaces the first.
    Grow(static_cast<size_t>(messageID) + 1);
    m_Callbacks[messageID] = callback;
    m_DeclaredKinds[messageID] = declaredKind;
}

void MessageForwarder::SetGeneralHandler(MessageCallback handler, CanHandleMessageCallback canHandle)
{
    m_GeneralHandler = handler;
    m_CanHandle = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    Grow(base.m_Callbacks.size());
    for (size_t i = 0; i < base.m_Callbacks.size(); ++i)
    {
        // The class's own entries win. The kind travels with its callback, so the later kind check
        // judges an inherited callback by what the base declared.
        if (m_Callbacks[i] == nullptr && base.m_Callbacks[i] != nullptr)
        {
            m_Callbacks[i] = base.m_Callbacks[i];
            m_DeclaredKinds[i] = base.m_DeclaredKinds[i];
        }
    }
    // Handler and query are taken as a pair, so a base's query never ends up answering for the
    // class's own handler.
    if (m_GeneralHandler == nullptr)
    {
        m_GeneralHandler = base.m_GeneralHandler;
        m_CanHandle = base.m_CanHandle;
    }
}

MessageCallback MessageForwarder::GetCallback(int32_t messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_Callbacks.size())
        return nullptr;
    return m_Callbacks[messageID];
}

int32_t MessageForwarder::GetDeclaredKind(int32_t messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_DeclaredKinds.size())
        return 0;
    return m_DeclaredKinds[messageID];
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetCallback(message.messageID) != nullptr)
        return true;
    // A general handler counts only for messages that scripts may receive; specific callbacks have
    // no such condition.
    if (m_GeneralHandler != nullptr)
        return (message.options & ScriptsReceive) != 0;
    return false;
}

// The ScriptsReceive option is not tested here: a general handler gets whatever ID has no
// callback, so callers filter beforehand with the bit table or WillHandleMessage. With neither
// handler present, nothing happens and data is left as it was.
void MessageForwarder::HandleMessage(Object* receiver, int32_t messageID, MessageData& data) const
{
    if (MessageCallback callback = GetCallback(messageID))
        callback(receiver, messageID, data);
    else if (m_GeneralHandler != nullptr)
        m_GeneralHandler(receiver, messageID, data);
}

// Answers for one object where HasMessageCallback answers for the class: the general handler's
// query may refuse for this receiver. Without a query the answer is yes.
bool MessageForwarder::WillHandleMessage(Object* receiver, const MessageIdentifier& message) const
{
    if (GetCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralHandler == nullptr || (message.options & ScriptsReceive) == 0)
        return false;
    if (m_CanHandle == nullptr)
        return true;
    MessageData noData;
    return m_CanHandle(receiver, message.messageID, noData);
}

// ---- MessageHandler --------------------------------------------------------

namespace
{
// Shared by every registry of the process, so that a registry made after
// another one was destroyed never repeats one of its generations.
uint32_t s_LastGeneration = 0;

uint32_t NextGeneration()
{
    // Zero is skipped when the counter wraps, so it can stand for "no generation" in callers. The
    // counter is not atomic, so registries must not be built on two threads at once.
    if (++s_LastGeneration == 0)
        ++s_LastGeneration;
    return s_LastGeneration;
}
} // namespace

MessageHandler::MessageHandler()
    : m_Bits(kMemPermanent), m_ClassMasks(kMemPermanent), m_Generation(NextGeneration()),
      m_Forwarders(kMemPermanent), m_ClassCount(0), m_MessageCount(0), m_Messages(kMemPermanent)
{
}

void MessageHandler::Initialize()
{
    dynamic_array<MessageIdentifier> registered(kMemTempAlloc);
    GetRegisteredMessages(false, registered);

    m_Messages.clear();
    m_Messages.assign(registered.begin(), registered.end());
    // The list arrives sorted by name without duplicates, so the index serves as the ID and
    // MessageNameToID can use a binary search.
    for (size_t id = 0; id < m_Messages.size(); ++id)
        m_Messages[id].messageID = static_cast<int32_t>(id);
    m_MessageCount = static_cast<int32_t>(m_Messages.size());
    m_Generation = NextGeneration();

    if (MessageIdentifierList* list = GetMessageIdentifierList())
    {
        // The IDs are written back into the registered identifiers themselves. Two identifiers
        // with the same name and a table entry get the same ID, since both are looked up by name.
        for (MessageIdentifier* identifier : *list)
            identifier->messageID =
                (identifier->options & NoTableEntry) != 0 ? -1 : MessageNameToID(identifier->name);
    }
}

int32_t MessageHandler::MessageNameToID(const char* name) const
{
    const MessageIdentifier* at = std::lower_bound(m_Messages.begin(), m_Messages.end(), name,
                                                   [](const MessageIdentifier& entry, const char* key)
                                                   { return std::strcmp(entry.name, key) < 0; });
    if (at != m_Messages.end() && std::strcmp(at->name, name) == 0)
        return at->messageID;
    return -1;
}

void MessageHandler::ResolveCallbacks(const MessageForwarders& forwarders)
{
    m_Forwarders.assign(forwarders.begin(), forwarders.end());
    m_ClassCount = static_cast<int32_t>(m_Forwarders.size());
    const size_t bitCount = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    m_Bits.clear();
    // Rounded up to whole words: 10 classes and 7 messages make 70 bits, and (70 + 31) / 32 gives
    // 3 words.
    m_Bits.resize_fill((bitCount + 31) / 32, 0u);
    m_ClassMasks.clear();
    m_ClassMasks.resize_fill(static_cast<size_t>(m_ClassCount), MessageMask());
    m_Generation = NextGeneration();

    for (int32_t messageID = 0; messageID < m_MessageCount; ++messageID)
    {
        const MessageIdentifier& message = m_Messages[messageID];
        for (int32_t classID = 0; classID < m_ClassCount; ++classID)
        {
            const MessageForwarder& forwarder = m_Forwarders[classID];
            bool handles = forwarder.HasMessageCallback(message);
            // Set before the kind check below, so the mask keeps a message whose bit is refused
            // there.
            if (handles)
                m_ClassMasks[classID].Set(messageID);
            const int32_t declaredKind = forwarder.GetDeclaredKind(messageID);
            // A declared kind of 0 skips the check, and a class served only by its general handler
            // has no kind to compare.
            if (forwarder.GetCallback(messageID) != nullptr && declaredKind != 0 &&
                declaredKind != message.parameterKind)
            {
                char text[4096];
                std::snprintf(
                    text, sizeof(text),
                    "The message: %s in the class with classID: %d uses a parameter type that is different "
                    "from the message's parameter type: %d != %d.",
                    message.name, classID, declaredKind, message.parameterKind);
                ErrorString(text);
                handles = false;
            }
            if (handles)
            {
                // Each message owns a run of one bit per class. With 10 classes, class 5 and
                // message 4 give bit 45, which is bit 13 of word 1. The accessors in the header
                // use the same formula and must change with it.
                const size_t bit =
                    static_cast<size_t>(classID) + static_cast<size_t>(m_ClassCount) * messageID;
                m_Bits[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

bool MessageHandler::WillHandleMessage(Object* receiver, int32_t classID, int32_t messageID) const
{
    // Neither ID is range-checked; both index the arrays directly.
    return m_Forwarders[classID].WillHandleMessage(receiver, m_Messages[messageID]);
}

// ---- Process-wide registry -------------------------------------------------

static MessageHandler* s_MessageHandler = nullptr;
static MessageForwarders* s_Forwarders = nullptr;
static int s_HighestComponentClassID = -1;

MessageHandler* GetMessageHandler()
{
    return s_MessageHandler;
}

void CreateMessageHandler()
{
    if (s_MessageHandler == nullptr)
        s_MessageHandler = ORVEX_NEW(MessageHandler, kMemNewDelete)();
    if (s_Forwarders == nullptr)
        s_Forwarders = ORVEX_NEW(MessageForwarders, kMemNewDelete)(kMemPermanent);
    // Runs on every call, even when the registry exists, so identifiers registered since then are
    // numbered too.
    s_MessageHandler->Initialize();
}

void DestroyMessageHandler()
{
    ORVEX_DELETE(s_MessageHandler, kMemNewDelete);
    ORVEX_DELETE(s_Forwarders, kMemNewDelete);
}

int GetHighestComponentClassID()
{
    constexpr int kComponentClassID = 2;
    // Only a found ID is cached; while no component class is known, each call searches again.
    // Taking the last element relies on the list being in ascending order.
    if (s_HighestComponentClassID == -1)
    {
        dynamic_array<int32_t> components(kMemTempAlloc);
        FindAllDerivedClassIDs(kComponentClassID, components, false);
        if (!components.empty())
            s_HighestComponentClassID = components.back();
    }
    return s_HighestComponentClassID;
}

static MessageForwarder* ForwarderForRegistration(int classID)
{
    if (s_Forwarders == nullptr || classID < 0)
        return nullptr;
    // Makes room up to the highest component class at once: for class 40 with 200 as the highest,
    // 201 forwarders. The returned pointer goes into the array, so it is good only until the array
    // next grows.
    const size_t needed = static_cast<size_t>(std::max(classID, GetHighestComponentClassID())) + 1;
    while (s_Forwarders->size() < needed)
        s_Forwarders->emplace_back();
    return &(*s_Forwarders)[classID];
}

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageCallback callback,
                            int32_t parameterKind)
{
    if (MessageForwarder* forwarder = ForwarderForRegistration(classID))
        forwarder->AddCallback(message.messageID, callback, parameterKind);
}

void RegisterGeneralMessageHandler(int classID, MessageCallback handler, CanHandleMessageCallback canHandle)
{
    if (MessageForwarder* forwarder = ForwarderForRegistration(classID))
        forwarder->SetGeneralHandler(handler, canHandle);
}

void BuildMessageHandlerTables()
{
    if (s_MessageHandler == nullptr || s_Forwarders == nullptr)
        return;
    int highest = -1;
    for (int classID = 0; classID < kClassIDCount; ++classID)
    {
        if (IsClassRegistered(classID))
            highest = classID;
    }
    const int classCount = highest + 1;
    while (s_Forwarders->size() < static_cast<size_t>(classCount))
        s_Forwarders->emplace_back();
    // Forwarders past the highest registered class are dropped, so the class count matches the
    // registered classes.
    if (s_Forwarders->size() > static_cast<size_t>(classCount))
        s_Forwarders->erase(s_Forwarders->begin() + classCount, s_Forwarders->end());

    for (int classID = 0; classID <= highest; ++classID)
    {
        if (!IsClassRegistered(classID))
            continue;
        // Walks from the nearest base outwards, and since filled slots are kept, the nearest
        // definition wins. If a base was already completed by an earlier round, the result is the
        // same. ID 0 ends the walk, so callbacks registered for class 0 are not inherited.
        for (int base = GetBaseClassID(classID); base != 0; base = GetBaseClassID(base))
            (*s_Forwarders)[classID].AddBaseMessages((*s_Forwarders)[base]);
    }
    s_MessageHandler->ResolveCallbacks(*s_Forwarders);
    // The registry holds its own copy by now. Another build would start from only what is
    // registered after this point.
    s_Forwarders->clear();
}
