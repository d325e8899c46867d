/*
 * Hands the pieces of a downloading bundle to a stream load operation and tracks each stream from
 * construction to its last release. The constructor makes the operation and appends the stream to
 * a process-wide linked list; Feed then pushes bytes and raises the atomic flags that other
 * threads read. Once the final piece went in without a failure, PollAll or WaitUntilFed calls
 * Integrate, which marks the stream and unlinks it. The list holds no reference of its own: a
 * stream starts at count zero, its user must call Retain, and the last Release unlinks and frees
 * it.
 */
#include "Runtime/Files/WWW/WWWBundleStream.h"

#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// The list lives for the whole process (never freed), so streams released
// during static destruction still find it.
struct StreamList
{
    Mutex mutex;
    WWWBundleStream* head = nullptr; // first listed stream
    WWWBundleStream* tail = nullptr;
    size_t count = 0;
};

StreamList& GetStreamList()
{
    static StreamList* list = new StreamList();
    return *list;
}
} // namespace

WWWBundleStream::WWWBundleStream(const char* url, uint64_t versionHashLow, uint64_t versionHashHigh,
                                 uint32_t crc, bool cached)
    : m_Prev(nullptr), m_Next(nullptr), m_RefCount(0), m_FedBytes(0), m_Integrated(false),
      m_StreamFinished(false), m_Failed(false), m_Cached(false), m_Operation(nullptr)
{
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(url != nullptr ? url : "");
    // The cache name is set only for a cached request; Feed reads it back at the end to decide
    // m_Cached.
    if (cached)
        m_Operation->SetCacheName(GetCachingManager().GetCurrentCache().GetFolderNameForURL(
            url != nullptr ? url : "", versionHashLow, versionHashHigh));
    m_Operation->SetExpectedCRC(crc);
    m_Operation->SetConvertOnThread(true);

    StreamList& list = GetStreamList();
    ScopedMutexLock lock(list.mutex);
    m_Prev = list.tail;
    if (list.tail != nullptr)
        list.tail->m_Next = this;
    else
        list.head = this;
    list.tail = this;
    ++list.count;
}

WWWBundleStream::~WWWBundleStream()
{
    // The operation was made with two references; the stream, its creator,
    // gives both back.
    if (m_Operation != nullptr)
    {
        m_Operation->Release();
        m_Operation->Release();
    }
    m_Operation = nullptr;
}

bool WWWBundleStream::IsListed() const
{
    StreamList& list = GetStreamList();
    ScopedMutexLock lock(list.mutex);
    // The only stream in a list has two null links, just like an unlisted one, so the head
    // comparison tells them apart.
    return m_Prev != nullptr || m_Next != nullptr || list.head == this;
}

void WWWBundleStream::Unlink()
{
    StreamList& list = GetStreamList();
    ScopedMutexLock lock(list.mutex);
    // Release also calls this for streams that Integrate has already taken off; returning here
    // keeps count from dropping twice.
    if (m_Prev == nullptr && m_Next == nullptr && list.head != this)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        list.head = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    else
        list.tail = m_Prev;
    m_Prev = m_Next = nullptr;
    --list.count;
}

void WWWBundleStream::Retain()
{
    ScopedMutexLock lock(GetStreamList().mutex);
    ++m_RefCount;
}

void WWWBundleStream::Release()
{
    StreamList& list = GetStreamList();
    list.mutex.Lock();
    if (--m_RefCount > 0)
    {
        list.mutex.Unlock();
        return;
    }
    // Unlink locks the mutex again, which works because it is recursive. Unlinking in the same
    // locked section as the count's drop keeps PollAll from finding a stream that is about to be
    // freed.
    Unlink();
    list.mutex.Unlock();
    this->~WWWBundleStream();
    MemoryManagerFree(this, kMemFile);
}

void WWWBundleStream::Feed(const uint8_t* bytes, size_t length, bool final)
{
    if (m_Operation == nullptr)
        return;
    m_FedBytes += static_cast<int64_t>(length);
    if (!m_Failed.load(std::memory_order_acquire) && !m_Operation->FeedStream(bytes, length))
    {
        // The message is written before the release store, so a thread that reads m_Failed as true
        // also sees it.
        m_Error = m_Operation->GetErrorMessage();
        m_Failed.store(true, std::memory_order_release);
    }
    if (!m_Failed.load(std::memory_order_acquire) && final)
    {
        if (m_Operation->FinishStream())
            m_Cached = !m_Operation->GetCacheName().empty();
        else
        {
            m_Error = m_Operation->GetErrorMessage();
            m_Failed.store(true, std::memory_order_release);
        }
    }
    // Set after a failure too, but Integrate skips failed streams, so those stay listed until
    // their last Release.
    if (final)
        m_StreamFinished.store(true, std::memory_order_release);
}

void WWWBundleStream::SetPriority(int32_t priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

bool WWWBundleStream::IsDone() const
{
    return m_Failed.load(std::memory_order_acquire) ||
           (m_StreamFinished.load(std::memory_order_acquire) && m_Integrated.load(std::memory_order_acquire));
}

uint64_t WWWBundleStream::GetProcessedBytes() const
{
    return m_Operation != nullptr ? m_Operation->GetProcessedBytes() : 0;
}

void WWWBundleStream::Integrate()
{
    if (m_Failed.load(std::memory_order_acquire) || m_Operation == nullptr ||
        !m_StreamFinished.load(std::memory_order_acquire))
        return;
    m_Integrated.store(true, std::memory_order_release);
    Unlink();
}

void WWWBundleStream::WaitUntilFed()
{
    // A failed stream takes no more bytes: waiting for its last piece could
    // last forever when the transfer failed before the body ended.
    while (!m_StreamFinished.load(std::memory_order_acquire) && !m_Failed.load(std::memory_order_acquire))
        Thread::Sleep(0.001);
    // Integrating here makes IsDone true for a stream that did not fail, without waiting for the
    // next PollAll.
    Integrate();
}

void WWWBundleStream::PollAll()
{
    StreamList& list = GetStreamList();
    ScopedMutexLock lock(list.mutex);
    for (WWWBundleStream* stream = list.head; stream != nullptr;)
    {
        // Integrate may unlink the stream and null its m_Next, so the successor is read first.
        WWWBundleStream* next = stream->m_Next;
        stream->Integrate();
        stream = next;
    }
}

void UpdateWWWBundleStreams()
{
    WWWBundleStream::PollAll();
}

size_t WWWBundleStream::GetListedCount()
{
    StreamList& list = GetStreamList();
    ScopedMutexLock lock(list.mutex);
    return list.count;
}
