#pragma once

#include <atomic>
#include <cstdint>

// Lock-free containers built on a 128-bit compare-and-swap of a {pointer, tag}
// head.
//
// Threading contract: every operation may be called from any thread at any
// time, except Create/Destroy and AtomicList::Clear/Store, which the owner calls
// while it alone knows the container. A node's next pointer may be read after
// another thread took the node out, so nodes are never returned to the system
// while a container may still reference them: users recycle them through free
// lists. The containers allocate nothing on their fast paths.

#if defined(__SANITIZE_THREAD__)
#define ORVEX_ATOMIC_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVEX_ATOMIC_TSAN 1
#endif
#endif

#if defined(ORVEX_ATOMIC_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

// One processor spin-wait hint; busy-wait loops call it between polls.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

namespace AtomicDetail
{
// A {pointer, tag} pair, 16-byte aligned as the instruction demands.
struct alignas(16) Pair
{
    uintptr_t word;
    uintptr_t tag;
};

// Compares *pair with {expectedWord, expectedTag} and, when equal, stores
// {newWord, newTag}; either way the expected values end up holding what was in
// memory, so a caller retries with the values just loaded. A full barrier.
inline bool CompareExchange(Pair* pair, uintptr_t& expectedWord, uintptr_t& expectedTag, uintptr_t newWord,
                            uintptr_t newTag)
{
#if defined(ORVEX_ATOMIC_TSAN)
    // The instruction is invisible to the race detector; tell it about the
    // ordering the locked instruction provides.
    __tsan_release(pair);
#endif
#if defined(__x86_64__)
    bool exchanged;
    __asm__ __volatile__("lock cmpxchg16b %1"
                         : "=@ccz"(exchanged), "+m"(*pair), "+a"(expectedWord), "+d"(expectedTag)
                         : "b"(newWord), "c"(newTag)
                         : "memory");
#else
    unsigned __int128 expected = (static_cast<unsigned __int128>(expectedTag) << 64) | expectedWord;
    unsigned __int128 desired = (static_cast<unsigned __int128>(newTag) << 64) | newWord;
    bool exchanged = __atomic_compare_exchange_n(reinterpret_cast<unsigned __int128*>(pair), &expected,
                                                 desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    expectedWord = static_cast<uintptr_t>(expected);
    expectedTag = static_cast<uintptr_t>(expected >> 64);
#endif
#if defined(ORVEX_ATOMIC_TSAN)
    __tsan_acquire(pair);
#endif
    return exchanged;
}

// An atomic read of both words at once (a compare-and-swap that changes nothing).
inline void LoadPair(Pair* pair, uintptr_t& word, uintptr_t& tag)
{
    word = 0;
    tag = 0;
    CompareExchange(pair, word, tag, 0, 0);
}

inline uintptr_t LoadWord(const uintptr_t* word, int order)
{
    return __atomic_load_n(word, order);
}

// After losing a compare-and-swap to another thread: stepping back a little,
// longer after each loss, keeps the head's cache line from bouncing between
// all contenders.
class Backoff
{
public:
    static const int kMaxSpins = 64;
    void Pause()
    {
        for (int i = 0; i < m_Spins; ++i)
            SpinPause();
        m_Spins = m_Spins < kMaxSpins ? m_Spins * 2 : kMaxSpins;
    }

private:
    int m_Spins = 1;
};
} // namespace AtomicDetail

// Four pointer-sized words: the next pointer, then three payload words. Stack
// users may use smaller records whose first word is the next pointer.
struct alignas(16) AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next(int order = __ATOMIC_ACQUIRE) const { return __atomic_load_n(&_next, order); }
    void Link(AtomicNode* next, int order = __ATOMIC_RELEASE) { __atomic_store_n(&_next, next, order); }
    // Payload access safe against a concurrent dequeue that is reading it.
    void* GetData(int index) const { return __atomic_load_n(&data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&data[index], value, __ATOMIC_RELAXED); }
};
static_assert(sizeof(AtomicNode) == 4 * sizeof(void*), "AtomicNode is four pointer-sized words");

// Last in, first out. Every successful change increments the tag, so a node
// popped and pushed again between another thread's read and its
// compare-and-swap makes that compare-and-swap fail.
class alignas(16) AtomicStack
{
public:
    AtomicStack() : m_Head{0, 0} {}

    void Push(AtomicNode* node) { PushAll(node, node); }

    // Pushes a chain first..last linked through the next pointers.
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        uintptr_t top = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_RELAXED);
        uintptr_t tag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_RELAXED);
        AtomicDetail::Backoff backoff;
        for (;;)
        {
            last->Link(reinterpret_cast<AtomicNode*>(top));
            if (AtomicDetail::CompareExchange(&m_Head, top, tag, reinterpret_cast<uintptr_t>(first), tag + 1))
                return;
            backoff.Pause();
        }
    }

    AtomicNode* Pop()
    {
        uintptr_t top = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE);
        uintptr_t tag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE);
        AtomicDetail::Backoff backoff;
        for (;;)
        {
            if (top == 0)
                return nullptr;
            uintptr_t next = reinterpret_cast<uintptr_t>(reinterpret_cast<AtomicNode*>(top)->Next());
            if (AtomicDetail::CompareExchange(&m_Head, top, tag, next, tag + 1))
                return reinterpret_cast<AtomicNode*>(top);
            backoff.Pause();
        }
    }

    // Takes the whole chain; null when empty (the tag then stays).
    AtomicNode* PopAll()
    {
        uintptr_t top = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE);
        uintptr_t tag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE);
        for (;;)
        {
            if (top == 0)
                return nullptr;
            if (AtomicDetail::CompareExchange(&m_Head, top, tag, 0, tag + 1))
                return reinterpret_cast<AtomicNode*>(top);
        }
    }

    // A look that must take its place in the single order of sequentially
    // consistent operations (a sleeper's last look) passes __ATOMIC_SEQ_CST.
    bool IsEmpty(int order = __ATOMIC_ACQUIRE) const
    {
        return AtomicDetail::LoadWord(&m_Head.word, order) == 0;
    }
    uintptr_t GetTag() const { return AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE); }

private:
    AtomicDetail::Pair m_Head;
};

// First in, first out, multi-producer and multi-consumer. The head always
// points to a dummy node; the entries are the nodes after it. Dequeue returns
// the old dummy carrying the entry's payload, and the node that was enqueued
// stays behind as the new dummy: users keep identity in the payload, not in the
// node address. Producers are wait-free; a consumer may see the queue empty
// while a producer is between its tail exchange and its link store.
class AtomicQueue
{
public:
    explicit AtomicQueue(AtomicNode* dummy) : m_Head{reinterpret_cast<uintptr_t>(dummy), 0}, m_Padding{}
    {
        dummy->Link(nullptr);
        m_Tail.store(dummy, std::memory_order_release);
    }

    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }

    void EnqueueAll(AtomicNode* first, AtomicNode* last)
    {
        last->Link(nullptr);
        AtomicNode* previous = m_Tail.exchange(last, std::memory_order_acq_rel);
        // Sequentially consistent, like the stack's pushes: a producer's
        // following look at who sleeps and a sleeper's last look at the queue
        // (IsEmpty with __ATOMIC_SEQ_CST) cannot both miss the other.
        previous->Link(first, __ATOMIC_SEQ_CST);
    }

    AtomicNode* Dequeue()
    {
        uintptr_t dummy = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE);
        uintptr_t tag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE);
        AtomicDetail::Backoff backoff;
        for (;;)
        {
            AtomicNode* dummyNode = reinterpret_cast<AtomicNode*>(dummy);
            AtomicNode* next = dummyNode->Next();
            if (next == nullptr)
            {
                // The dummy read may be stale (already handed out and reused);
                // only an unchanged head proves the queue empty.
                if (AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE) == dummy &&
                    AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE) == tag)
                    return nullptr;
                dummy = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE);
                tag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE);
                continue;
            }
            void* payload0 = next->GetData(0);
            void* payload1 = next->GetData(1);
            void* payload2 = next->GetData(2);
            if (AtomicDetail::CompareExchange(&m_Head, dummy, tag, reinterpret_cast<uintptr_t>(next),
                                              tag + 1))
            {
                dummyNode->SetData(0, payload0);
                dummyNode->SetData(1, payload1);
                dummyNode->SetData(2, payload2);
                return dummyNode;
            }
            backoff.Pause();
        }
    }

    bool IsEmpty(int order = __ATOMIC_ACQUIRE) const
    {
        return reinterpret_cast<AtomicNode*>(AtomicDetail::LoadWord(&m_Head.word, order))->Next(order) ==
               nullptr;
    }
    uintptr_t GetTag() const { return AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE); }
    AtomicNode* GetDummy() const
    {
        return reinterpret_cast<AtomicNode*>(AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE));
    }

private:
    AtomicDetail::Pair m_Head;
    // Keeps producers (tail) and consumers (head) on different cache lines
    // without asking more than 16-byte alignment of the queue's memory.
    [[maybe_unused]] char m_Padding[64 - sizeof(AtomicDetail::Pair)];
    std::atomic<AtomicNode*> m_Tail;
};

// A tagged list head embedded in its owner. Unlike the stack, the tag is a
// version number that the caller reads, compares and sets; the operations move
// it only where stated.
class alignas(16) AtomicList
{
public:
    AtomicList() : m_Head{0, 0} {}

    void Clear() { Store(nullptr, 0); }
    // A poll that may be the one to see the owner's work finished reads with
    // __ATOMIC_ACQUIRE, so that what follows it sees that work.
    uintptr_t GetTag(int order = __ATOMIC_RELAXED) const
    {
        return AtomicDetail::LoadWord(&m_Head.tag, order);
    }
    AtomicNode* Peek() const
    {
        return reinterpret_cast<AtomicNode*>(AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_RELAXED));
    }

    // Both words read together: the first node and the tag it belongs to.
    AtomicNode* Load(uintptr_t& tag)
    {
        uintptr_t first;
        AtomicDetail::LoadPair(&m_Head, first, tag);
        return reinterpret_cast<AtomicNode*>(first);
    }

    void Store(AtomicNode* first, uintptr_t tag) { Exchange(reinterpret_cast<uintptr_t>(first), tag); }

    // Prepends first..last while the tag equals `tag` (the tag stays); false as
    // soon as the tag differs.
    bool AddIfTag(AtomicNode* first, AtomicNode* last, uintptr_t tag)
    {
        uintptr_t currentFirst = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_ACQUIRE);
        uintptr_t currentTag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_ACQUIRE);
        while (currentTag == tag)
        {
            last->Link(reinterpret_cast<AtomicNode*>(currentFirst));
            if (AtomicDetail::CompareExchange(&m_Head, currentFirst, currentTag,
                                              reinterpret_cast<uintptr_t>(first), tag))
                return true;
        }
        return false;
    }

    // Empties the list, publishing `tag`; returns the former first node.
    AtomicNode* TakeAll(uintptr_t tag) { return reinterpret_cast<AtomicNode*>(Exchange(0, tag)); }

    // When the head still is {first, tag}: empties it with tag + 1 and returns
    // first; otherwise null.
    AtomicNode* TakeIfUnchanged(AtomicNode* first, uintptr_t tag)
    {
        uintptr_t expectedFirst = reinterpret_cast<uintptr_t>(first);
        uintptr_t expectedTag = tag;
        if (AtomicDetail::CompareExchange(&m_Head, expectedFirst, expectedTag, 0, tag + 1))
            return first;
        return nullptr;
    }

private:
    uintptr_t Exchange(uintptr_t first, uintptr_t tag)
    {
        uintptr_t currentFirst = AtomicDetail::LoadWord(&m_Head.word, __ATOMIC_RELAXED);
        uintptr_t currentTag = AtomicDetail::LoadWord(&m_Head.tag, __ATOMIC_RELAXED);
        while (!AtomicDetail::CompareExchange(&m_Head, currentFirst, currentTag, first, tag))
        {
        }
        return currentFirst;
    }

    AtomicDetail::Pair m_Head;
};

// Heads allocated alone (alignment 16, label Thread). Destroying a stack does
// not free its nodes; destroying a queue frees only its current dummy node.
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
// Null when the dummy node cannot be allocated (the queue is released again).
AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);
