#pragma once

#include <atomic>
#include <cstdint>

// Lets any number of threads read a structure at the same time while a rare
// writer changes it, with no cache line shared between readers: each reading
// thread announces itself in a slot of its own, and a writer raises its flag
// and waits until the slots of the other threads are clear.
//
// Threading contract:
// - Writers are serialised by the caller (a lock that every writer holds);
//   writer sections do not block on anything while inside.
// - A reader never waits: TryEnterRead fails while a writer is inside, and the
//   caller then takes the writers' lock instead. It also fails on a thread that
//   found no free slot (more than kSlotCount threads reading at once).
// - Reads nest on one thread. A writer never waits for its own thread's slot.
class SharedReadGate
{
public:
    static constexpr int kSlotCount = 128;

    SharedReadGate() = default;
    SharedReadGate(const SharedReadGate&) = delete;
    SharedReadGate& operator=(const SharedReadGate&) = delete;

    bool TryEnterRead()
    {
        int index = t_SlotIndex;
        if (index < 0 && (index = AcquireThreadSlot()) < 0)
            return false;
        Slot& slot = m_Slots[index];
        // The store and the load below are sequentially consistent: either the
        // writer sees this slot busy or this thread sees the writer's flag.
        slot.readers.store(slot.readers.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
        if (m_WriterInside.load(std::memory_order_seq_cst) == 0)
            return true;
        slot.readers.store(slot.readers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
        return false;
    }

    // Only after a successful TryEnterRead.
    void ExitRead()
    {
        Slot& slot = m_Slots[t_SlotIndex];
        slot.readers.store(slot.readers.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }

    void BeginWrite();
    void EndWrite();

private:
    // Padded rather than over-aligned: slots 64 bytes apart never share a
    // cache line, whatever alignment the allocator gives the gate.
    struct Slot
    {
        std::atomic<uint32_t> readers{0};
        char padding[64 - sizeof(std::atomic<uint32_t>)];
    };
    static_assert(sizeof(Slot) == 64, "one reader slot per cache line");

    static int AcquireThreadSlot();

    Slot m_Slots[kSlotCount];
    std::atomic<uint32_t> m_WriterInside{0};
    int m_WriteDepth = 0;

    static inline thread_local int t_SlotIndex = -1;
};

// Holds a read for its scope; `Entered` says whether the fast path was taken.
class SharedReadScope
{
public:
    explicit SharedReadScope(SharedReadGate& gate) : m_Gate(gate), m_Entered(gate.TryEnterRead()) {}
    ~SharedReadScope()
    {
        if (m_Entered)
            m_Gate.ExitRead();
    }
    SharedReadScope(const SharedReadScope&) = delete;
    SharedReadScope& operator=(const SharedReadScope&) = delete;
    bool Entered() const { return m_Entered; }

private:
    SharedReadGate& m_Gate;
    bool m_Entered;
};
