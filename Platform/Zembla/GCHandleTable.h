#pragma once

// GC handles: 32-bit numbers naming slots that hold an object for native code.
//
// Strong slots live in uncollectable memory the collector scans, so their
// objects stay alive. Weak slots live in memory it does not scan and are
// registered as disappearing links: the collector clears them when their
// object dies. Slots sit in fixed chunks that never move (a disappearing link
// is registered by address). A handle is (slot + 1) * 2, plus 1 when weak, so
// 0 is never a handle. One mutex serialises the allocation and freeing of
// slots and guards strong reads; weak reads take the collector's allocation
// lock instead (the lock under which a collection clears weak slots), so the
// weak slots and their bookkeeping change only under both.

#include <cstdint>
#include <mutex>
#include <vector>

namespace zembla
{
class Object;

class GCHandleTable
{
public:
    uint32_t NewStrong(Object* object);
    uint32_t NewWeak(Object* object);
    Object* GetTarget(uint32_t handle);
    // Freeing 0, an unknown or an already freed handle does nothing.
    void Free(uint32_t handle);

private:
    static constexpr uint32_t kChunkSlots = 1024;
    static constexpr uint32_t kMaxChunks = 8192;

    struct Slots
    {
        void** chunks[kMaxChunks] = {};
        uint32_t chunkCount = 0;
        uint32_t nextSlot = 0;
        std::vector<uint32_t> freeSlots;
        std::vector<bool> used;
    };

    uint32_t Allocate(Slots& slots, bool weak, Object* object);
    void** SlotAddress(uint32_t handle);

    std::mutex m_Mutex;
    Slots m_Strong;
    Slots m_Weak;
};

GCHandleTable& GetGCHandleTable();
} // namespace zembla
