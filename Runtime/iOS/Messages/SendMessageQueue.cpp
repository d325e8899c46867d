/*
 * Takes text messages from native callers and delivers them to script methods. OrvexSendMessage
 * copies its texts into a QueuedMessage and moves that into the process's queue;
 * DispatchQueuedMessages later walks the queue under its lock, looks up each target, converts the
 * argument and makes the call. A message that finds no object or no receiver is logged and
 * dropped. The string and argument types own their heap memory, and their moves and assignments
 * are swaps, so a buffer has one owner at a time.
 */
#include "Runtime/iOS/Messages/SendMessageQueue.h"

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

#include <cstring>
#include <string_view>
#include <utility>

// A null text or a length of zero or less returns early and leaves the member defaults, length 0
// and null data. Otherwise "abc" with length 3 allocates 4 bytes and puts the zero at data[3].
MessageString::MessageString(const char* text, int32_t textLength)
{
    if (text == nullptr || textLength <= 0)
        return;
    length = textLength;
    data = new char[static_cast<size_t>(textLength) + 1];
    std::memcpy(data, text, static_cast<size_t>(textLength));
    data[textLength] = '\0';
}

MessageString::MessageString(const MessageString& other) : MessageString(other.data, other.length) {}

// The members start from their defaults, so the swap leaves the source empty and still valid to
// destroy or assign.
MessageString::MessageString(MessageString&& other) noexcept
{
    Swap(other);
}

// The parameter is already a copy or a moved value, so any allocation has happened before this
// object changes. The old buffer leaves in the parameter and is freed with it, which also makes
// self-assignment work.
MessageString& MessageString::operator=(MessageString other) noexcept
{
    Swap(other);
    return *this;
}

MessageString::~MessageString()
{
    delete[] data;
}

void MessageString::Swap(MessageString& other) noexcept
{
    std::swap(length, other.length);
    std::swap(data, other.data);
}

MessageArgument::MessageArgument(const MessageArgument& other)
    : type(other.type), intValue(other.intValue), floatValue(other.floatValue), stringValue(other.stringValue)
{
    // SetArray deletes arrayValue first, so it relies on the null default that the initialiser
    // list leaves in place. The loop then copies nested arrays through each element's own copy
    // constructor.
    SetArray(other.arrayCount);
    for (int32_t i = 0; i < arrayCount; ++i)
        arrayValue[i] = other.arrayValue[i];
}

MessageArgument::MessageArgument(MessageArgument&& other) noexcept
{
    Swap(other);
}

MessageArgument& MessageArgument::operator=(MessageArgument other) noexcept
{
    Swap(other);
    return *this;
}

MessageArgument::~MessageArgument()
{
    delete[] arrayValue;
}

void MessageArgument::Swap(MessageArgument& other) noexcept
{
    std::swap(type, other.type);
    std::swap(intValue, other.intValue);
    std::swap(floatValue, other.floatValue);
    stringValue.Swap(other.stringValue);
    std::swap(arrayCount, other.arrayCount);
    std::swap(arrayValue, other.arrayValue);
}

// Drops the old elements, nested ones included, and treats a negative count as zero. The type
// field is left alone: the caller sets it to kMessageArgumentArray, without which the conversion
// ignores the array.
void MessageArgument::SetArray(int32_t count)
{
    delete[] arrayValue;
    // Nulled before the allocation, so that a throwing new leaves no dangling pointer for the
    // destructor.
    arrayValue = nullptr;
    arrayCount = count > 0 ? count : 0;
    if (arrayCount > 0)
        arrayValue = new MessageArgument[static_cast<size_t>(arrayCount)];
}

void SendMessageQueue::Push(int32_t count, const QueuedMessage* messages)
{
    // One lock covers the batch, so messages from other threads cannot land between its entries.
    ScopedMutexLock lock(m_Mutex);
    for (int32_t i = 0; i < count; ++i)
        m_Messages.push_back(messages[i]);
}

void SendMessageQueue::Push(QueuedMessage&& message)
{
    ScopedMutexLock lock(m_Mutex);
    m_Messages.push_back(std::move(message));
}

// As no destructor runs at exit, a plug-in thread that still pushes at that point finds a live
// mutex and array.
SendMessageQueue& GetSendMessageQueue()
{
    // A function-local static: made once even when two threads ask first.
    static SendMessageQueue* s_Queue = new SendMessageQueue();
    return *s_Queue;
}

namespace
{
// Nesting depth of MessageArgumentToManaged; main thread only.
int s_ConversionDepth = 0;
constexpr int kMaxConversionDepth = 10;

// Counts down on every way out, exceptions included; a missed decrement would shrink the depth
// left to all later conversions.
struct ConversionDepthScope
{
    ConversionDepthScope() { ++s_ConversionDepth; }
    ~ConversionDepthScope() { --s_ConversionDepth; }
};

// Empties the array, last message first, when the drain ends by any way.
struct DrainScope
{
    SendMessageQueue& queue;
    explicit DrainScope(SendMessageQueue& drained) : queue(drained) { queue.GetMutex().Lock(); }
    ~DrainScope()
    {
        // Emptying comes before the unlock; the other way round, a message appended by a waiting
        // thread could be erased undelivered. If an exception ends the drain early, the messages
        // not yet reached are dropped too.
        std::vector<QueuedMessage>& messages = queue.GetMessages();
        while (!messages.empty())
            messages.pop_back();
        queue.GetMutex().Unlock();
    }
};
} // namespace

ScriptingObjectPtr MessageArgumentToManaged(const MessageArgument& argument)
{
    ConversionDepthScope depth;
    // The outermost value has depth 1 and the elements of its array depth 2, so a value inside ten
    // nested arrays has depth 11 and becomes null.
    if (s_ConversionDepth > kMaxConversionDepth)
        return nullptr;
    switch (argument.type)
    {
    case kMessageArgumentInt:
        return ScriptingBox(zembla::ClassOf<int32_t>(), &argument.intValue);
    case kMessageArgumentFloat:
        return ScriptingBox(zembla::ClassOf<float>(), &argument.floatValue);
    case kMessageArgumentString:
        // The stored length is passed along, so the text is not measured again and a zero byte
        // inside it does not cut it short.
        return FromManagedObject(
            zembla::String::FromUtf8(std::string_view(argument.stringValue.CStr(),
                                                      static_cast<size_t>(argument.stringValue.length)))
                .AsObject());
    case kMessageArgumentArray:
    {
        zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> array =
            zembla::Array<zembla::Ref<zembla::Object>>::New(argument.arrayCount);
        for (int32_t i = 0; i < argument.arrayCount; ++i)
            array->Data()[i] = zembla::Ref<zembla::Object>(
                ToManagedObject(MessageArgumentToManaged(argument.arrayValue[i])));
        return FromManagedObject(array.AsObject());
    }
    // An argument without a value, or with an unknown type, reaches the script method as null.
    default:
        return nullptr;
    }
}

void DispatchQueuedMessages(SendMessageQueue& queue)
{
    DrainScope drain(queue);
    std::vector<QueuedMessage>& messages = queue.GetMessages();
    // Indexed and re-bounded every step: a receiver on this thread may append
    // (and so move the array).
    for (size_t i = 0; i < messages.size(); ++i)
    {
        // Moved out: the array may move while the scripts run. The emptied
        // slot is destroyed with the others when the drain ends.
        const QueuedMessage message = std::move(messages[i]);
        // Points into the local message, not into the queue, so it stays valid for the log lines
        // below even when a script's append moves the array.
        const char* objectName = message.objectName.CStr();
        Transform* transform = FindGameObjectByPath(objectName);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", objectName);
            continue;
        }
        ScriptingObjectPtr value = MessageArgumentToManaged(message.argument);
        if (!SendMessageToGameObject(*gameObject, message.methodName.CStr(), value))
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName,
                         message.methodName.CStr());
    }
}

void DispatchQueuedMessages()
{
    DispatchQueuedMessages(GetSendMessageQueue());
}

// The three texts are copied before the call returns, so the caller may free its buffers straight
// away.
extern "C" void OrvexSendMessage(const char* objectName, const char* methodName, const char* message)
{
    QueuedMessage queued;
    queued.objectName =
        MessageString(objectName, objectName != nullptr ? static_cast<int32_t>(std::strlen(objectName)) : 0);
    queued.methodName =
        MessageString(methodName, methodName != nullptr ? static_cast<int32_t>(std::strlen(methodName)) : 0);
    queued.argument.type = kMessageArgumentString;
    // Fillers: the conversion of a text argument reads neither number.
    queued.argument.intValue = -1;
    queued.argument.floatValue = -1.0f;
    // A null message is the empty text, as the names are.
    queued.argument.stringValue =
        MessageString(message, message != nullptr ? static_cast<int32_t>(std::strlen(message)) : 0);
    GetSendMessageQueue().Push(std::move(queued));
}
