/*
 * Checks that a shared object is destroyed exactly when its last reference goes, across threads
 * and through the different release calls. The test classes count their destructor runs in
 * gDestroyed, which each test first sets to 0.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> gDestroyed{0};

class SharedData : public ThreadSharedObject
{
protected:
    // Protected, so that tests can't delete an object directly and must release it.
    ~SharedData() override { ++gDestroyed; }
};

class WeakRecord : public WeakPtrSharedData
{
public:
    using WeakPtrSharedData::WeakPtrSharedData;

protected:
    ~WeakRecord() override { ++gDestroyed; }
};
} // namespace

TEST(ThreadSharedObject, LastReleaseOnAnyThreadDestroysOnce)
{
    gDestroyed = 0;
    SharedData* data = ORVEX_NEW(SharedData, kMemUtility)();
    EXPECT_EQ(1, data->GetRefCount());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Taken before the thread starts, so the thread owns a reference from its first step and
        // gives it up at its end. The creator's own reference is what remains after the joins.
        data->AddRef();
        threads.emplace_back(
            [data]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    data->AddRef();
                    data->Release(kMemUtility);
                }
                data->Release(kMemUtility);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, gDestroyed.load());
    EXPECT_EQ(1, data->GetRefCount());
    data->Release(kMemUtility);
    EXPECT_EQ(1, gDestroyed.load());
}

TEST(ThreadSharedObject, WeakRecordReleasesUnderItsOwnLabel)
{
    gDestroyed = 0;
    // The label given to the constructor matches the one allocated under; Release() takes no label
    // and relies on it.
    WeakRecord* record = ORVEX_NEW(WeakRecord, kMemAudio)(kMemAudio);
    record->AddRef();
    record->Release();
    EXPECT_EQ(0, gDestroyed.load());
    record->Release();
    EXPECT_EQ(1, gDestroyed.load());
}

TEST(ThreadSharedObject, ReleaseWithoutLabelDeletesPlainObjectsAndIgnoresNull)
{
    gDestroyed = 0;
    ThreadSharedObject::ReleaseWithoutLabel(nullptr);
    // Created with plain new, to match the delete behind ReleaseWithoutLabel.
    SharedData* data = new SharedData();
    data->AddRef();
    ThreadSharedObject::ReleaseWithoutLabel(data);
    EXPECT_EQ(0, gDestroyed.load());
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete): the atomic count leaves one reference here
    ThreadSharedObject::ReleaseWithoutLabel(data);
    EXPECT_EQ(1, gDestroyed.load());
}
