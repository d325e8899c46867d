#pragma once

#include <cstdint>

// Start-up and shut-down work of the engine's units. Static objects register
// callbacks with an order; start-up runs the init callbacks by ascending order
// and shutdown runs the cleanup callbacks in the reverse of that order.
//
// Filled during static initialisation and run on the main thread; no lock.
using InitCleanupCallback = void (*)(void* userData);

class InitCleanupTable
{
public:
    static constexpr int kMaxEntries = 350;

    struct Entry
    {
        int32_t order;
        void* userData;
        InitCleanupCallback init;
        InitCleanupCallback cleanup;
        bool done;
    };

    // A registration past kMaxEntries stops the program.
    void Register(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order, void* userData);
    // Sorts by order (equal orders in no particular order), then runs every
    // init callback not yet done. Entries registered by a running callback are
    // run in the same walk.
    void ExecuteInitializations();
    // Runs every cleanup callback, last entry first.
    void ExecuteCleanup();

    int GetCount() const { return m_Count; }
    const Entry& GetEntry(int i) const { return m_Entries[i]; }

private:
    // Constant-initialised: a static table is usable before any constructor has run.
    Entry m_Entries[kMaxEntries] = {};
    int32_t m_Count = 0;
};

// The process-wide table.
InitCleanupTable& GetInitCleanupTable();

void RegisterInitAndCleanupCallbacks(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order,
                                     void* userData = nullptr);
void ExecuteInitializations();
void ExecuteCleanup();

// Registers its callbacks in the process-wide table when constructed; meant
// to be a static object of the unit whose work it announces.
class InitAndCleanupRegistration
{
public:
    InitAndCleanupRegistration(InitCleanupCallback init, InitCleanupCallback cleanup, int32_t order = 0,
                               void* userData = nullptr)
    {
        RegisterInitAndCleanupCallbacks(init, cleanup, order, userData);
    }
};
