#pragma once

#include <cstdint>

// A shader property addressed by a 32-bit ID instead of by its name. One
// process-wide table maps names to IDs (in order of first registration,
// from 0) and back; IDs are never reused while the process runs.
//
// Registration before the table exists (static initialisers) is queued and
// served, in queue order, when the start-up callbacks create the table; the
// caller keeps the name text and the FastPropertyName alive until then.
//
// The table has no lock: names are registered on the main thread, and other
// threads only use IDs handed to them after registration.
struct FastPropertyName
{
    static constexpr int32_t kUninitialized = -1;
    static constexpr int kMaxQueuedRequests = 500;

    int32_t index = kUninitialized;

    // Gives this property the ID of `name`, registering the name when new.
    void Init(const char* name);
    // The registered name, or "<noninit>" for an ID the table does not hold.
    const char* GetName() const;

    // The ID of `name`, registering it when new; -1 while the table does not
    // exist (nothing is queued).
    static int32_t LookupOrRegister(const char* name);
};
