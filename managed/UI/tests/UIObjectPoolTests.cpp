/*
 * Checks that object pools reuse what is given back and create an element only when none is idle.
 * Idle elements are handed out last in, first out, and the created count shows whether Get reused
 * one or made a new one. List pools add two promises: a returned list comes back empty with its
 * storage kept, and each element type has a static pool of its own. Since those static pools
 * outlive a test, the list tests give back what they take.
 */
#include "managed/UI/UIObjectPool.h"

#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/CanvasRenderer.h"

#include <gtest/gtest.h>

namespace
{
using OrvexEngine::UIListPool;
using OrvexEngine::UIObjectPool;
using zembla::Ref;

class PooledRecord final : public zembla::Object
{
    ZEMBLA_CLASS(PooledRecord, zembla::Object)
public:
    int32_t gets;
};

void ZemblaDescribe(zembla::ClassBuilder<PooledRecord>& c)
{
    c.Name("", "UITestPooledRecord").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, PooledRecord, gets, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(PooledRecord);

using Pool = UIObjectPool<PooledRecord>;

Ref<Pool> NewPool(Pool::NativeAction onGet = nullptr)
{
    // The cast gives the null release action its proper type, as a bare nullptr would not carry it
    // through the creating template.
    return zembla::New<Pool>(onGet, static_cast<Pool::NativeAction>(nullptr));
}

TEST(UIObjectPoolTests, CreatesOnlyWhenNoElementIsIdleAndHandsOutTheLastReleasedFirst)
{
    Ref<Pool> pool = NewPool();
    Ref<PooledRecord> first = pool->Get();
    Ref<PooledRecord> second = pool->Get();
    EXPECT_FALSE(first == second);
    EXPECT_EQ(2, pool->get_createdCount());

    pool->Release(first);
    EXPECT_TRUE(pool->Get() == first);
    EXPECT_EQ(2, pool->get_createdCount());

    // Released in the order first, second, they come back as second, first. The count stays at 2,
    // so nothing new was created.
    pool->Release(first);
    pool->Release(second);
    EXPECT_TRUE(pool->Get() == second);
    EXPECT_TRUE(pool->Get() == first);
    EXPECT_EQ(2, pool->get_createdCount());
}

TEST(UIObjectPoolTests, GetActionRunsOnEveryElementHandedOut)
{
    Ref<Pool> pool = NewPool([](Ref<PooledRecord> record) { ++record->gets; });
    Ref<PooledRecord> record = pool->Get();
    pool->Release(record);
    // The record just released is the only idle one, so it is handed out again. The action has
    // then run once for the new element and once for the reused one.
    pool->Get();
    EXPECT_EQ(2, record->gets);
}

// A repeated release is reported and not stored a second time: the element
// is handed out once, the next taker gets a new one.
TEST(UIObjectPoolTests, ReleasingTheSameElementTwiceLogsOneErrorAndHandsItOutOnce)
{
    Ref<Pool> pool = NewPool();
    Ref<PooledRecord> element = pool->Get();
    {
        LogCapture capture;
        capture.Expect("given back to its pool twice", 1);
        pool->Release(element);
        pool->Release(element);
    }
    Ref<PooledRecord> taken = pool->Get();
    // Had the second release stored the element again, this call would return it too, and two
    // takers would share one object. Instead a new one is created, which makes the count 2.
    Ref<PooledRecord> next = pool->Get();
    EXPECT_TRUE(taken == element);
    EXPECT_FALSE(next == taken);
    EXPECT_EQ(2, pool->get_createdCount());
}

TEST(UIListPoolTests, AListComesBackEmptyWithItsCapacity)
{
    Ref<zembla::List<int32_t>> list = UIListPool<int32_t>::Get();
    for (int32_t i = 0; i < 1000; ++i)
        list->Add(i);
    UIListPool<int32_t>::Release(list);

    Ref<zembla::List<int32_t>> again = UIListPool<int32_t>::Get();
    EXPECT_TRUE(again == list);
    EXPECT_EQ(0, again->get_Count());
    // Emptying the list keeps its storage, so a later user can add up to 1000 items without
    // growing it.
    EXPECT_GE(again->get_Capacity(), 1000);
    UIListPool<int32_t>::Release(again);
}

TEST(UIListPoolTests, EachElementTypeHasItsOwnPool)
{
    Ref<zembla::List<OrvexEngine::UIVertex>> vertices = UIListPool<OrvexEngine::UIVertex>::Get();
    Ref<zembla::List<OrvexEngine::Vector2>> points = UIListPool<OrvexEngine::Vector2>::Get();
    // Compares the pool objects themselves: the two element types must not share one.
    EXPECT_NE(UIListPool<OrvexEngine::UIVertex>::s_ListPool.AsObject(),
              UIListPool<OrvexEngine::Vector2>::s_ListPool.AsObject());
    UIListPool<OrvexEngine::UIVertex>::Release(vertices);
    UIListPool<OrvexEngine::Vector2>::Release(points);
    EXPECT_TRUE(UIListPool<OrvexEngine::Vector2>::Get() == points);
    UIListPool<OrvexEngine::Vector2>::Release(points);
}
} // namespace
