#include "Platform/Zembla/Heap.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/CollectorStopSignals.h"

#include <gc/gc.h>
#include <gc/javaxfc.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

namespace zembla
{
namespace
{
// Managed threads are native records, so a thread_local pointer to one holds
// no managed reference.
thread_local ManagedThread* t_CurrentThread = nullptr;

constexpr size_t kInitialHeapBytes = size_t(64) << 20;
// Marker threads of a collection, the calling one included. The managed heap
// is small next to what parallel marking is made for: with a marker per core,
// waking and joining them took longer than the marking itself (a collection of
// the pixel-read benchmark's heap took twice as long with 16 as with 4).
constexpr unsigned kMaxMarkerThreads = 4;

bool RefuseUnattachedAllocation()
{
    if (t_CurrentThread != nullptr)
        return false;
    ReportRuntimeError("managed allocation refused: the calling thread is not attached to the domain");
    return true;
}

// From this size on, memory is cleared with streaming stores: a large block is
// memory no one has touched lately (a collection or more went by since it was
// last used), which regular stores would first read into the cache line by
// line. Smaller blocks are likely still cached and soon read.
constexpr size_t kStreamingClearMinBytes = size_t(256) << 10;

void ClearNewMemory(void* memory, size_t bytes)
{
#if defined(__SSE2__)
    if (bytes >= kStreamingClearMinBytes)
    {
        constexpr size_t kLine = 64;
        auto* to = static_cast<unsigned char*>(memory);
        // The partial lines at both ends go through the cache.
        const size_t head = (kLine - reinterpret_cast<uintptr_t>(to) % kLine) % kLine;
        std::memset(to, 0, head);
        to += head;
        bytes -= head;
        const __m128i zero = _mm_setzero_si128();
        for (size_t lines = bytes / kLine; lines != 0; --lines, to += kLine)
        {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), zero);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), zero);
        }
        // The cleared memory is seen before the object is handed out.
        _mm_sfence();
        std::memset(to, 0, bytes % kLine);
        return;
    }
#endif
    std::memset(memory, 0, bytes);
}

// Memory without references comes from the collector's pointer-free heap,
// which is neither scanned nor cleared by the collector: it is zeroed here,
// or only its first headerBytes when the caller writes all the rest.
void* AllocateRaw(size_t bytes, bool hasReferences, size_t headerBytes = SIZE_MAX)
{
    if (RefuseUnattachedAllocation())
        return nullptr;
    if (hasReferences)
        return GC_MALLOC(bytes); // zeroed by the collector
    void* memory = GC_MALLOC_ATOMIC(bytes);
    if (memory != nullptr)
        ClearNewMemory(memory, std::min(bytes, headerBytes));
    return memory;
}
// Called by the collector's finalization queue from RunPendingFinalizers.
void GC_CALLBACK RunFinalizer(void* memory, void*)
{
    auto* object = static_cast<Object*>(memory);
    RunAtCallbackBoundary("finalizer", [object] { object->GetManagedClass()->finalizer(object); });
}

std::atomic<ManagedThread*> g_MainThread{nullptr};

std::atomic<size_t> g_ThreadStops{0};

// Called by the collector for each thread it signals to stop.
void GC_CALLBACK CountThreadEvent(GC_EventType event, void*)
{
    if (event == GC_EVENT_THREAD_SUSPENDED)
        g_ThreadStops.fetch_add(1, std::memory_order_relaxed);
}

struct BlockingCall
{
    void (*function)(void*);
    void* userData;
};

// Unused where blocking calls are plain calls (kBlockingCallsLeaveCollections).
[[maybe_unused]] void* GC_CALLBACK RunBlockingCall(void* data)
{
    auto* call = static_cast<BlockingCall*>(data);
    call->function(call->userData);
    return nullptr;
}
} // namespace

bool InitializeHeap()
{
    // The collector takes the thread that starts it as the main thread, whose
    // stack it always scans: it is started by the runtime's start on the main
    // thread (on Linux the thread whose ID is the process's), never by
    // whichever thread first asks.
    static std::once_flag s_Once;
    if (!IsHeapStarted() && gettid() != getpid())
    {
        ReportRuntimeError("the collector must be started on the main thread");
        return false;
    }
    std::call_once(s_Once,
                   []
                   {
                       const unsigned cores = std::thread::hardware_concurrency();
                       GC_set_markers_count(cores == 0 ? 0 : std::min(cores, kMaxMarkerThreads));
                       GC_INIT();
                       // The collector knows the main thread from here on.
                       SetLockWaitsTakeStopSignals(true);
                       GC_allow_register_threads();
                       GC_set_on_thread_event(&CountThreadEvent);
                       GC_set_finalize_on_demand(1);
                       // The collector runs a collection once a third of its heap has been
                       // allocated since the last one. From its small start-up heap, every
                       // array of a megabyte (a 512 x 512 pixel read) set one off; a heap
                       // that starts larger leaves room for a few dozen between collections.
                       const size_t heapSize = GC_get_heap_size();
                       if (heapSize < kInitialHeapBytes)
                           GC_expand_hp(kInitialHeapBytes - heapSize);
                   });
    return true;
}

bool IsHeapStarted()
{
    return GC_is_init_called() != 0;
}

Object* AllocateObject(const Class* klass)
{
    if (klass == nullptr || klass->objectVTable == nullptr || (klass->flags & kTypeAttrAbstract) != 0 ||
        klass->instanceSize < kObjectHeaderSize)
        return nullptr;
    void* memory = AllocateRaw(static_cast<size_t>(klass->instanceSize), klass->hasReferences);
    if (memory == nullptr)
        return nullptr;
    std::memcpy(memory, &klass->objectVTable, sizeof(void*));
    for (const auto& [offset, word] : klass->interfaceVTableWords)
        std::memcpy(static_cast<char*>(memory) + offset, &word, sizeof(void*));
    if (klass->finalizer != nullptr)
        GC_register_finalizer_no_order(memory, &RunFinalizer, nullptr, nullptr, nullptr);
    return static_cast<Object*>(memory);
}

void SuppressFinalize(Object* object)
{
    if (object != nullptr && object->GetManagedClass()->finalizer != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

Object* BoxValue(const Class* klass, const void* value)
{
    if (klass == nullptr || !klass->isValueType || klass->kind == kTypeVoid || value == nullptr)
        return nullptr;
    Object* box = AllocateObject(klass);
    if (box != nullptr)
        std::memcpy(reinterpret_cast<char*>(box) + kObjectHeaderSize, value,
                    static_cast<size_t>(klass->valueSize));
    return box;
}

namespace
{
Object* AllocateArrayWithClearing(Class* elementClass, int64_t length, bool clearElements)
{
    if (elementClass == nullptr || length < 0 || length > INT32_MAX || elementClass->kind == kTypeVoid)
        return nullptr;
    Class* arrayClass = ArrayClassOf(elementClass, 1);
    void* vtable = elementClass->arrayVTable;
    if (vtable == nullptr)
    {
        if (elementClass->isValueType)
            return nullptr;
        vtable = ClassOf<Object>()->arrayVTable;
    }
    const size_t elementSize = static_cast<size_t>(elementClass->valueSize);
    const size_t bytes = kArrayFirstElementOffset + static_cast<size_t>(length) * elementSize;
    // Elements with references are always cleared: the collector scans them.
    void* memory = AllocateRaw(bytes, arrayClass->hasReferences,
                               clearElements ? SIZE_MAX : static_cast<size_t>(kArrayFirstElementOffset));
    if (memory == nullptr)
        return nullptr;
    std::memcpy(memory, &vtable, sizeof(void*));
    auto* array = static_cast<ArrayBase*>(memory);
    array->m_ArrayClass = arrayClass;
    array->m_Length = static_cast<uintptr_t>(length);
    return array;
}
} // namespace

Object* AllocateArray(Class* elementClass, int64_t length)
{
    return AllocateArrayWithClearing(elementClass, length, true);
}

Object* AllocateArrayUninitialized(Class* elementClass, int64_t length)
{
    return AllocateArrayWithClearing(elementClass, length, false);
}

String* AllocateString(int32_t length)
{
    if (length < 0 || RefuseUnattachedAllocation())
        return nullptr;
    const size_t bytes = kStringCharsOffset + (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    void* memory = GC_MALLOC_ATOMIC(bytes);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, kStringCharsOffset);
    void* vtable = ClassOf<String>()->objectVTable;
    std::memcpy(memory, &vtable, sizeof(void*));
    auto* string = static_cast<String*>(memory);
    string->m_Length = length;
    string->Chars()[length] = 0;
    return string;
}

namespace
{
// Zeroes the stack below the caller. Deeper calls made earlier leave values
// there (references among them); the collector's own frames take that region
// up without writing every slot, and a conservative scan of them would keep
// what the stale values point to alive for one more collection.
__attribute__((noinline)) void ClearStackBelowCaller()
{
    volatile unsigned char scratch[16384];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}
} // namespace

void CollectGarbage()
{
    ClearStackBelowCaller();
    GC_gcollect();
}

size_t GetCollectionCount()
{
    return GC_get_gc_no();
}

size_t GetThreadStopCount()
{
    return g_ThreadStops.load(std::memory_order_relaxed);
}

size_t GetHeapUsedSize()
{
    return GC_get_heap_size() - GC_get_free_bytes();
}

ManagedThread* CurrentManagedThread()
{
    return t_CurrentThread;
}

ManagedThread* AttachCurrentThread()
{
    if (t_CurrentThread != nullptr)
        return t_CurrentThread;
    auto* thread = new ManagedThread;
    if (!GC_thread_is_registered())
    {
        GC_stack_base stackBase;
        if (GC_get_stack_base(&stackBase) == GC_SUCCESS && GC_register_my_thread(&stackBase) == GC_SUCCESS)
            thread->registeredWithCollector = true;
        thread->knownToCollector = thread->registeredWithCollector;
    }
    else
    {
        thread->knownToCollector = true;
    }
    if (thread->knownToCollector)
        SetLockWaitsTakeStopSignals(true);
    t_CurrentThread = thread;
    return thread;
}

void MarkMainManagedThread(ManagedThread* thread)
{
    if (thread == nullptr)
        return;
    thread->isMain = true;
    g_MainThread.store(thread, std::memory_order_release);
}

bool IsMainManagedThread()
{
    return t_CurrentThread != nullptr && t_CurrentThread->isMain;
}

void RunAllFinalizers()
{
    if (IsMainManagedThread())
        GC_finalize_all();
}

int32_t RunPendingFinalizers()
{
    if (!IsMainManagedThread())
        return 0;
    return GC_invoke_finalizers();
}

void RunBlocking(ManagedThread* thread, void (*function)(void*), void* userData)
{
    // The collector's blocking state belongs to a thread it has registered,
    // and does not nest.
    if (thread == nullptr || thread != t_CurrentThread || !thread->knownToCollector || thread->blocking)
    {
        function(userData);
        return;
    }
    thread->blocking = true;
    if constexpr (kBlockingCallsLeaveCollections)
    {
        BlockingCall call{function, userData};
        GC_do_blocking(&RunBlockingCall, &call);
    }
    else
    {
        function(userData);
    }
    thread->blocking = false;
}

void DetachCurrentThread(ManagedThread* thread)
{
    if (thread == nullptr || thread != t_CurrentThread)
        return;
    if (thread->isMain)
        g_MainThread.store(nullptr, std::memory_order_release);
    if (thread->registeredWithCollector)
    {
        GC_unregister_my_thread();
        SetLockWaitsTakeStopSignals(false);
    }
    delete thread;
    t_CurrentThread = nullptr;
}
} // namespace zembla
