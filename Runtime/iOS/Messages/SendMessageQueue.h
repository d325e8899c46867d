#pragma once

// Text messages from native plug-ins to the scripts of named game objects.
//
// OrvexSendMessage queues a message from any thread; once per frame the
// player loop drains the queue on the main thread (DispatchQueuedMessages)
// and calls the named method on every script of the game object found by the
// object name, a hierarchy path ("Parent/Child").
//
// Threading: the queue's mutex (recursive) guards its array. Producers lock
// it for one append; the drain holds it for the whole drain, so a script that
// queues from inside a delivery (same thread) appends behind the current
// message and is delivered in the same drain, while another thread waits and
// its message goes out in the next frame. The conversion's nesting depth is
// main-thread state.

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <cstdint>
#include <vector>

// A text of `length` bytes plus a terminating zero; null data when empty.
struct MessageString
{
    int32_t length = 0;
    char* data = nullptr;

    MessageString() = default;
    // Copies `length` bytes of the text (a null text is the empty one).
    MessageString(const char* text, int32_t length);
    MessageString(const MessageString& other);
    MessageString(MessageString&& other) noexcept;
    MessageString& operator=(MessageString other) noexcept;
    ~MessageString();

    void Swap(MessageString& other) noexcept;
    // The text, "" when empty.
    const char* CStr() const { return data != nullptr ? data : ""; }
};

enum MessageArgumentType : int32_t
{
    kMessageArgumentNone = 1,
    kMessageArgumentInt = 2,
    kMessageArgumentFloat = 3,
    kMessageArgumentString = 4,
    kMessageArgumentArray = 5,
};

// One argument: nothing, an integer, a float, a text or an array of
// arguments. Copies are deep; the array is freed with its owner.
struct MessageArgument
{
    int32_t type = kMessageArgumentNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    MessageString stringValue;
    int32_t arrayCount = 0;
    MessageArgument* arrayValue = nullptr;

    MessageArgument() = default;
    MessageArgument(const MessageArgument& other);
    MessageArgument(MessageArgument&& other) noexcept;
    MessageArgument& operator=(MessageArgument other) noexcept;
    ~MessageArgument();

    void Swap(MessageArgument& other) noexcept;
    // Makes this an array of `count` default arguments.
    void SetArray(int32_t count);
};

struct QueuedMessage
{
    MessageString objectName;
    MessageString methodName;
    MessageArgument argument;
};

class SendMessageQueue
{
public:
    // Appends copies of the messages.
    void Push(int32_t count, const QueuedMessage* messages);
    void Push(QueuedMessage&& message);

    Mutex& GetMutex() { return m_Mutex; }
    std::vector<QueuedMessage>& GetMessages() { return m_Messages; }

private:
    Mutex m_Mutex;
    std::vector<QueuedMessage> m_Messages;
};

// The process's queue, created on the first call and never freed. The engine
// start-up calls it before any plug-in runs, so it exists exactly once.
SendMessageQueue& GetSendMessageQueue();

// Delivers and removes every queued message (see the top of the file).
void DispatchQueuedMessages(SendMessageQueue& queue);
// The player loop's stage: drains the process's queue.
void DispatchQueuedMessages();

// The managed value for a script method: a boxed Int32, a boxed Single, a
// string, an object array (elements converted in turn; arrays nested deeper
// than ten levels end in null) or null.
ScriptingObjectPtr MessageArgumentToManaged(const MessageArgument& argument);

extern "C"
{
    // Queues `message` for the method of the object named by the path. Null
    // texts are the empty text. Any thread.
    void OrvexSendMessage(const char* objectName, const char* methodName, const char* message);
}
