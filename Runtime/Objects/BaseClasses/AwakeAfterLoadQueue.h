#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Object;

// Objects that wait for their after-load call, in ten buckets chosen by class
// so that dependencies wake first: game managers, other assets, canvases, rect
// transforms, rigid bodies, 2D colliders, game objects and components,
// animators and script behaviours last. Used by one thread (the main thread);
// only RegisterObjects takes the instance-ID map's lock.
class AwakeAfterLoadQueue
{
public:
    static constexpr int kBucketCount = 10;
    static constexpr int kManagersBucket = 0;

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };
    typedef dynamic_array<Item> ItemArray;

    explicit AwakeAfterLoadQueue(MemoryLabel label);

    // Bucket 0 (game managers) is left to grow.
    void Reserve(size_t count);
    void Add(Object& object);
    void RegisterObjects();
    // Every call looks its instance ID up afresh, so objects destroyed by an
    // earlier call are skipped.
    void AwakeAll(int awakeMode, bool checkConsistency);
    // Each bucket in ascending instance-ID order, with awake mode 3.
    void AwakeAllByInstanceID();
    void Clear();

    const ItemArray& GetBucket(int bucket) const { return m_Buckets[bucket]; }

    static int GetAwakeAfterLoadBucket(int classID);

private:
    ItemArray m_Buckets[kBucketCount];
};

// The after-load call of one object: the queue's and the persistent manager's
// reload path.
void AwakeObjectAfterLoad(Object& object, int awakeMode);
