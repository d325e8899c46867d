#pragma once

// The liveness walk: which managed objects of a class are reachable from the
// managed statics, or from a given root object.
//
// Begin starts a walk (calling the stop-world callback) and holds off
// collections until End (which calls the start-world callback), so objects
// found by one step stay where they are for the next; an object is reported
// once per walk, and at most `maxCount` objects in all. Each step walks under
// the collector's allocation lock, then reports what it found through the
// callback in one batch after releasing the lock, so the callback may run
// managed code.
//
// The walk follows every pointer into the collected heap, conservatively, as
// the collector does: fields of managed objects, elements of arrays and the
// locals kept in coroutine frames. Statics are the managed static fields the
// metadata lists and the writable data of the program's modules (the
// collector's own excluded). Thread stacks and GC handles are not roots: an
// object held only by native code through a handle is not live for the walk.
//
// Main thread only (the engine's unused-asset collection).

#include "Platform/Zembla/Object.h"

#include <cstdint>

namespace zembla
{
struct LivenessWalk;

using LivenessFoundCallback = void (*)(Object** objects, int32_t count, void* userData);
using LivenessWorldCallback = void (*)();

// Objects of `filter` or a class derived from it (any managed object when null).
LivenessWalk* BeginLivenessWalk(Class* filter, int32_t maxCount, LivenessFoundCallback found, void* userData,
                                LivenessWorldCallback stopWorld, LivenessWorldCallback startWorld);
void WalkLivenessFromStatics(LivenessWalk* walk);
void WalkLivenessFromRoot(Object* root, LivenessWalk* walk);
void EndLivenessWalk(LivenessWalk* walk);
} // namespace zembla
