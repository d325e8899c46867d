/*
 * Keeps start-up and shut-down callbacks in one fixed array, and the free functions forward to the
 * process-wide table. Registration only appends; the sort in ExecuteInitializations sets the
 * sequence that ExecuteCleanup later walks backwards, so orders 5, -1, 3 start as -1, 3, 5 and
 * clean up as 5, 3, -1.
 */
#include "Runtime/Foundation/Utilities/InitCleanup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Constant-initialised, so registrations from any static constructor find it.
constinit InitCleanupTable gInitCleanupTable;
} // namespace

void InitCleanupTable::Register(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order,
                                void* userData)
{
    if (m_Count >= kMaxEntries)
    {
        // Static initialisation may still be running: go straight to stderr.
        std::fprintf(stderr, "Too many init/cleanup registrations (at most %d)\n", kMaxEntries);
        std::abort();
    }
    m_Entries[m_Count] = Entry{order, userData, init, cleanup, false};
    ++m_Count;
}

void InitCleanupTable::ExecuteInitializations()
{
    std::sort(m_Entries, m_Entries + m_Count,
              [](const Entry& a, const Entry& b) { return a.order < b.order; });
    // An entry appended by a callback is reached because m_Count is read on each pass, but it runs
    // last whatever its order.
    for (int32_t i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.init != nullptr && !entry.done)
        {
            // Marked before the call, so a later walk does not run it again.
            entry.done = true;
            entry.init(entry.userData);
        }
    }
}

void InitCleanupTable::ExecuteCleanup()
{
    // The done flag is not consulted: a cleanup runs even if its init never did.
    for (int32_t i = m_Count - 1; i >= 0; --i)
    {
        if (m_Entries[i].cleanup != nullptr)
            m_Entries[i].cleanup(m_Entries[i].userData);
    }
}

InitCleanupTable& GetInitCleanupTable()
{
    return gInitCleanupTable;
}

void RegisterInitAndCleanupCallbacks(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order,
                                     void* userData)
{
    gInitCleanupTable.Register(init, cleanup, order, userData);
}

void ExecuteInitializations()
{
    gInitCleanupTable.ExecuteInitializations();
}

void ExecuteCleanup()
{
    gInitCleanupTable.ExecuteCleanup();
}
