#pragma once

#include <cstdint>

// IDs with either top bit set name a builtin parameter of the graphics
// device: vector i is 0x40000000 + i, matrix i 0x80000000 + i, texture i
// 0xC0000000 + i. Other names take ordinary IDs from 0.
constexpr uint32_t kBuiltinPropertyMask = 0xC0000000u;
constexpr uint32_t kBuiltinVectorPropertyFlag = 0x40000000u;
constexpr uint32_t kBuiltinMatrixPropertyFlag = 0x80000000u;
constexpr uint32_t kBuiltinTexturePropertyFlag = 0xC0000000u;

inline bool IsBuiltinPropertyID(int32_t id)
{
    return (static_cast<uint32_t>(id) & kBuiltinPropertyMask) != 0;
}

// A shader property addressed by a 32-bit ID instead of by its name. One
// process-wide table maps names to IDs (in order of first registration,
// from 0) and back; IDs are never reused while the process runs.
//
// Registration before the table exists (static initialisers) is queued and
// served, in queue order, when the start-up callbacks create the table; the
// caller keeps the name text and the FastPropertyName alive until then.
//
// The table takes a lock: names are registered from any thread (the loading
// thread registers those of the materials it reads while the main thread
// builds shaders). Queued requests are served on the thread that starts up.
struct FastPropertyName
{
    static constexpr int32_t kUninitialized = -1;
    static constexpr int kMaxQueuedRequests = 500;

    int32_t index = kUninitialized;

    // Gives this property the ID of `name`, registering the name when new.
    void Init(const char* name);
    // The registered name (a builtin ID gives the parameter's table name, not
    // an alias), or "<noninit>" for an ID the table does not hold.
    const char* GetName() const;

    // The ID of `name`, registering it when new; -1 while the table does not
    // exist (nothing is queued).
    static int32_t LookupOrRegister(const char* name);

    // The ID of the name whose ShaderPropertyNameHash is `hash` (of several,
    // the one that sorts last), or -1.
    static int32_t FindByHash(uint32_t hash);
};

// The 28-bit hash under which animation bindings store a property name: the
// CRC-32 of its bytes, low 28 bits.
uint32_t ShaderPropertyNameHash(const char* name);
