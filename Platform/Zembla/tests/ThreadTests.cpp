/*
 * Exercises the runtime across threads: which threads may do managed work, when finalizers run,
 * what a liveness walk reports, how a collection treats running and blocked threads, and how
 * corlib's Thread runs a delegate. Native workers attach to the domain before managed work and
 * detach after it. Atomics and acquire/release counters tell one thread that another has reached
 * the state a check needs. Objects that are meant to die are made in helpers that aren't inlined,
 * and ScrubStack then overwrites what those helpers left on the stack.
 */
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Thread.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <atomic>
#include <mutex>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace zembla;
using zembla_test::Finalizable;
using zembla_test::TestState;
using zembla_test::Tracked;

namespace
{
// Must not be inlined: the reference could then stay in the test's own frame, where a collector
// that scans the stack would find it and keep the object alive.
__attribute__((noinline)) void DropFinalizable()
{
    Ref<Finalizable> object = New<Finalizable>();
    object->tag = 1;
}

__attribute__((noinline)) void DropTracked(int32_t id)
{
    Ref<Tracked> garbage = New<Tracked>();
    garbage->id = id;
}

// Overwrites 64 KB of the stack below the caller, where helpers that have returned kept their
// references. The array is volatile so that the compiler doesn't drop writes that nothing reads.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}

// Links the new object to next, which may be an object of another class, so a chain can end in
// something that a class filter must leave out.
Ref<Tracked> NewTracked(int32_t id, Ref<Object> next = nullptr)
{
    Ref<Tracked> tracked = New<Tracked>();
    tracked->id = id;
    tracked->next = next;
    return tracked;
}

struct WalkRecord
{
    std::vector<int32_t> ids;
    int32_t batches = 0;
};

// Callback of the liveness walk. Results can come in several batches, so the ids are appended. The
// unchecked cast relies on the walk being filtered to Tracked; with another filter class it would
// read the wrong fields.
void RecordFound(Object** objects, int32_t count, void* userData)
{
    auto* record = static_cast<WalkRecord*>(userData);
    ++record->batches;
    for (int32_t i = 0; i < count; ++i)
        record->ids.push_back(static_cast<Tracked*>(objects[i])->id);
}

// Globals because the stop and start hooks are lambdas without captures or parameters and have no
// other way to reach a counter.
int g_WorldStops = 0;
int g_WorldStarts = 0;
} // namespace

TEST(Threads, UnattachedThreadIsRefusedManagedWorkWithAClearError)
{
    Method* add = zembla_class_find_method(ClassOf<zembla_test::Circle>(), "Add", 2, 0);
    // Discards errors left by earlier tests, so the text taken at the end comes from this one.
    zembla::testing::TakeRuntimeErrors();
    // Written by the worker and read after join, which orders the two, so plain bools are enough.
    bool refusedInvoke = false, refusedAllocation = false, notMain = false;
    std::thread worker(
        [&]
        {
            int32_t a = 1, b = 2;
            void* args[] = {&a, &b};
            // Starts as a dummy that isn't null, so finding null afterwards shows that the refused
            // call itself cleared it.
            Object* exception = reinterpret_cast<Object*>(1);
            refusedInvoke =
                zembla_runtime_invoke(add, nullptr, args, &exception) == nullptr && exception == nullptr;
            refusedAllocation =
                zembla_object_new(ClassOf<Tracked>()) == nullptr && zembla_string_new("x") == nullptr;
            notMain = !zembla_thread_is_main() && zembla_run_finalizers() == 0;
        });
    worker.join();
    EXPECT_TRUE(refusedInvoke);
    EXPECT_TRUE(refusedAllocation);
    EXPECT_TRUE(notMain);
    const std::string errors = zembla::testing::TakeRuntimeErrors();
    EXPECT_NE(errors.find("zembla_runtime_invoke refused: the calling thread is not attached to the domain"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("managed allocation refused"), std::string::npos);
    EXPECT_TRUE(zembla_thread_is_main());
}

TEST(Threads, FinalizerRunsOnceOnTheMainThreadAfterItsObjectIsUnreachable)
{
    // Comes before the counter is reset, so a finalizer that this collection sets off for older
    // garbage isn't counted below.
    zembla_gc_collect();
    TestState().finalized = 0;
    DropFinalizable();
    ScrubStack();
    // A collection asked for by another thread only queues the finalizer.
    std::thread worker(
        []
        {
            ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
            zembla_gc_collect();
            zembla_thread_detach(thread);
        });
    worker.join();
    EXPECT_EQ(TestState().finalized, 0);
    zembla_gc_collect();
    zembla_run_finalizers();
    EXPECT_EQ(TestState().finalized, 1);
    EXPECT_TRUE(TestState().finalizedOnMainThread);
    // The object has been finalized, so another collection and run find nothing to do: the run
    // returns 0 and the count stays 1.
    zembla_gc_collect();
    EXPECT_EQ(zembla_run_finalizers(), 0);
    EXPECT_EQ(TestState().finalized, 1);
}

// At shutdown every finalizer runs, also for objects a static still holds
// (in a child process: the run finalizes everything there is).
TEST(ThreadsDeathTest, AtShutdownEveryFinalizerRunsOnceTheReachableIncluded)
{
    // In this style the child process starts the test program afresh and runs up to the statement,
    // instead of going on from a fork of a process that may have had several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 if the object held by the static was finalized on
    // the main thread and exactly once, even after a second call, and 3 otherwise. _Exit leaves
    // without running static destructors or exit handlers, so nothing touches the static after the
    // finalizers have run.
    EXPECT_EXIT(
        {
            static Ref<Finalizable> kept;
            kept = New<Finalizable>();
            TestState().finalized = 0;
            zembla_gc_finalize_all();
            const bool once = TestState().finalized == 1 && TestState().finalizedOnMainThread;
            zembla_gc_finalize_all();
            std::_Exit(once && TestState().finalized == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Threads, LivenessWalkFindsExactlyTheReachableInstancesOfTheFilterClass)
{
    // The static reaches 1, then 2, then a string, which the filter has to leave out.
    Tracked::s_Chain = NewTracked(1, NewTracked(2, String::FromUtf8("not tracked")));
    Ref<Array<Ref<Object>>> root = Array<Ref<Object>>::New(3);
    (*root)[0] = NewTracked(11);
    (*root)[1] = NewTracked(12, NewTracked(13));
    (*root)[2] = New<zembla_test::Circle>();
    // Object 50 is held by a local and 99 by nothing. The walk must report neither, as it starts
    // from the statics and the given root and not from the stack.
    Ref<Tracked> onlyOnTheStack = NewTracked(50);
    DropTracked(99);
    ScrubStack();

    WalkRecord record;
    g_WorldStops = g_WorldStarts = 0;
    // The limit of 100 is well above the five matches, so this walk is not cut short. The first
    // hook runs when the walk begins, the second when it ends, each once.
    LivenessWalk* walk = zembla_liveness_calculation_begin(
        ClassOf<Tracked>(), 100, &RecordFound, &record, [] { ++g_WorldStops; }, [] { ++g_WorldStarts; });
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(g_WorldStops, 1);
    zembla_liveness_calculation_from_statics(walk);
    std::vector<int32_t> fromStatics = record.ids;
    // Sorted before comparing, so the test doesn't depend on the order in which the walk reports
    // objects.
    std::sort(fromStatics.begin(), fromStatics.end());
    EXPECT_EQ(fromStatics, (std::vector<int32_t>{1, 2}));
    zembla_liveness_calculation_from_root(root.Get(), walk);
    zembla_liveness_calculation_from_root(root.Get(), walk); // each object once per walk
    zembla_liveness_calculation_end(walk);
    EXPECT_EQ(g_WorldStarts, 1);
    std::sort(record.ids.begin(), record.ids.end());
    EXPECT_EQ(record.ids, (std::vector<int32_t>{1, 2, 11, 12, 13}));
    EXPECT_EQ(onlyOnTheStack->id, 50);

    WalkRecord limited;
    // The root reaches three Tracked objects, 11, 12 and 13, but the limit of 2 ends the reporting
    // after two. They were reported in the earlier walk too, so what a walk has visited doesn't
    // carry over to the next. Both hooks may be null.
    walk = zembla_liveness_calculation_begin(ClassOf<Tracked>(), 2, &RecordFound, &limited, nullptr, nullptr);
    zembla_liveness_calculation_from_root(root.Get(), walk);
    zembla_liveness_calculation_end(walk);
    EXPECT_EQ(limited.ids.size(), 2u);
    // Lets go of the chain, which the static would otherwise keep alive into later tests.
    Tracked::s_Chain = nullptr;
}

namespace
{
// Weak handles to objects whose id is their handle's index; half stay reachable.
__attribute__((noinline)) void MakeWeakTargets(std::vector<uint32_t>& handles, std::vector<uint32_t>& keepers,
                                               int32_t round, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Ref<Tracked> target = New<Tracked>();
        // Round and index together make the id: round 3, index 17 gives 300017. The count stays
        // far below 100000, so no two slots or rounds share an id.
        target->id = round * 100000 + i;
        handles[i] = zembla_gchandle_new_weakref(target.Get());
        // Even slots also get a strong handle and must survive; odd ones may vanish at a
        // collection. The entries of odd slots are not written, so the caller has to pass them in
        // as zero.
        if (i % 2 == 0)
            keepers[i] = zembla_gchandle_new(target.Get(), false);
    }
}
} // namespace

// Readers on attached threads fetch weak targets while the main thread
// collects: a target is either gone (null) or still the object it was.
TEST(Threads, WeakTargetsReadOnOtherThreadsWhileTheMainThreadCollects)
{
    constexpr int kCount = 1024;
    constexpr int kRounds = 20;
    std::vector<uint32_t> handles(kCount), keepers(kCount);
    std::atomic<int32_t> round{0};
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::atomic<long> wrong{0};
    std::atomic<long> reads{0};
    // Guards the handles, the keepers and the round number as one set. A reader holds it for a
    // whole pass and the main thread while it replaces the set. The explicit collections run
    // without it, so they can catch a reader in the middle of a pass.
    std::mutex handlesMutex;
    MakeWeakTargets(handles, keepers, 0, kCount);
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
    {
        readers.emplace_back(
            [&]
            {
                ManagedThread* thread = zembla_thread_attach(zembla_get_domain());
                ready.fetch_add(1);
                while (!stop.load())
                {
                    std::lock_guard<std::mutex> lock(handlesMutex);
                    const int32_t current = round.load();
                    for (int i = 0; i < kCount; ++i)
                    {
                        Object* target = zembla_gchandle_get_target(handles[i]);
                        // Two things count as wrong: an id that doesn't belong to this slot and
                        // round, which means the handle led to some other object, and a null
                        // target although a strong handle holds the object. A null in an odd slot
                        // is expected.
                        if (target != nullptr && static_cast<Tracked*>(target)->id != current * 100000 + i)
                            wrong.fetch_add(1);
                        else if (target == nullptr && keepers[i] != 0)
                            wrong.fetch_add(1);
                    }
                    reads.fetch_add(1);
                }
                zembla_thread_detach(thread);
            });
    }
    // Waits until the eight readers are attached, so the first collections already run against
    // them.
    while (ready.load() < 8)
        std::this_thread::yield();
    for (int32_t r = 1; r <= kRounds; ++r)
    {
        // Each collection is followed by 64 short-lived objects with id -1. No slot expects that
        // id, so a weak handle that led to reused memory would be counted as wrong.
        for (int i = 0; i < 4; ++i)
        {
            ScrubStack();
            zembla_gc_collect();
            // Fresh objects may take the memory of collected ones.
            for (int j = 0; j < 64; ++j)
                DropTracked(-1);
        }
        std::lock_guard<std::mutex> lock(handlesMutex);
        for (int i = 0; i < kCount; ++i)
        {
            zembla_gchandle_free(handles[i]);
            zembla_gchandle_free(keepers[i]);
            // Back to zero because MakeWeakTargets fills only the even entries, and a reader takes
            // any other value as a promise that the target is alive.
            keepers[i] = 0;
        }
        // The new number and the new targets are set under the same lock, so a reader never checks
        // the ids of one round against the number of another.
        round.store(r);
        MakeWeakTargets(handles, keepers, r, kCount);
    }
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();
    // The readers have been joined, so the last set of handles can be freed without the lock.
    for (int i = 0; i < kCount; ++i)
    {
        zembla_gchandle_free(handles[i]);
        zembla_gchandle_free(keepers[i]);
    }
    // Without a finished pass the count of wrong targets would be zero and prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

namespace
{
// Shared by a test and the thread it watches: calls counts the entries, inside says that the
// function is running, and release lets it return. As release starts out true, the function
// returns at once unless the test sets it to false first.
struct BlockingProbe
{
    std::atomic<int> calls{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{true};
};

void WaitInBlockingCall(void* userData)
{
    auto* probe = static_cast<BlockingProbe*>(userData);
    probe->calls.fetch_add(1);
    probe->inside.store(true);
    while (!probe->release.load())
        std::this_thread::yield();
    probe->inside.store(false);
}

// Runs as the body of an outer blocking call and starts a second one on the same thread, which
// must still run the function, and run it once.
void NestBlockingCall(void* userData)
{
    zembla_thread_run_blocking(zembla_thread_current(), &WaitInBlockingCall, userData);
}
} // namespace

// Whatever record it is given, the blocking call runs the function once on
// the calling thread; only its own record of a thread the collector knows
// takes it out of the collector's way, and a nested call simply runs.
TEST(Threads, BlockingCallRunsOnceOnEveryKindOfThread)
{
    // The main thread's record serves below as the record of another thread.
    ManagedThread* mainRecord = zembla_thread_current();
    ASSERT_NE(mainRecord, nullptr);
    enum Given
    {
        kNoRecord,
        kAnotherThreadsRecord,
        kOwnRecord,
    };
    const struct
    {
        const char* name;
        bool attach;
        Given given;
        bool nested;
    } cases[] = {
        {"unattached thread, no record", false, kNoRecord, false},
        {"unattached thread, another thread's record", false, kAnotherThreadsRecord, false},
        {"attached thread, another thread's record", true, kAnotherThreadsRecord, false},
        {"attached thread, its own record", true, kOwnRecord, false},
        {"attached thread, nested call", true, kOwnRecord, true},
    };
    for (const auto& c : cases)
    {
        BlockingProbe probe;
        std::thread thread(
            [&]
            {
                ManagedThread* record = c.attach ? zembla_thread_attach(zembla_get_domain()) : nullptr;
                // An unattached thread has no record of its own, so the table pairs kOwnRecord
                // with attached threads only.
                ManagedThread* given = c.given == kOwnRecord  ? record
                                       : c.given == kNoRecord ? nullptr
                                                              : mainRecord;
                zembla_thread_run_blocking(given, c.nested ? &NestBlockingCall : &WaitInBlockingCall, &probe);
                if (record != nullptr)
                {
                    // Back from the blocking call, the thread may allocate again.
                    EXPECT_NE(zembla_string_new("after"), nullptr) << c.name;
                    zembla_thread_detach(record);
                }
            });
        thread.join();
        EXPECT_EQ(probe.calls.load(), 1) << c.name;
    }
}

// A collection neither signals a thread inside a blocking call nor waits for
// it; a thread that keeps running is stopped (and counted) as before. Under
// the thread sanitizer a blocking call is a plain call: that thread is
// stopped too.
TEST(Threads, CollectionDoesNotStopAThreadInABlockingCall)
{
    const struct
    {
        bool blocking;
        size_t expectedStops;
    } cases[] = {{true, kBlockingCallsLeaveCollections ? 0u : 1u}, {false, 1}};
    for (const auto& c : cases)
    {
        BlockingProbe probe;
        // Has to be set before the thread starts; otherwise the function would return at once and
        // the collection would find no thread inside the call.
        probe.release.store(false);
        std::atomic<bool> attached{false};
        std::thread thread(
            [&]
            {
                ManagedThread* record = zembla_thread_attach(zembla_get_domain());
                attached.store(true);
                if (c.blocking)
                {
                    zembla_thread_run_blocking(record, &WaitInBlockingCall, &probe);
                }
                else
                {
                    // The same wait as in the blocking call, but without telling the collector, so
                    // to the collector this is a running thread.
                    probe.inside.store(true);
                    while (!probe.release.load())
                        std::this_thread::yield();
                }
                zembla_thread_detach(record);
            });
        // The count is read only once the thread is attached and inside its wait, so the
        // collection meets it in the state that the case is about.
        while (!attached.load() || !probe.inside.load())
            std::this_thread::yield();
        // The stop count keeps running, so only the difference belongs to this collection. Another
        // attached thread would add to it, which is why each case joins its thread before the next
        // begins.
        const size_t before = GetThreadStopCount();
        zembla_gc_collect();
        EXPECT_EQ(GetThreadStopCount() - before, c.expectedStops) << c.blocking;
        probe.release.store(true);
        thread.join();
    }
}

// A thread that keeps running is stopped by each of several collections in
// a row: taking one stop signal leaves it able to take the next.
TEST(Threads, ARunningThreadIsStoppedByEveryCollection)
{
    constexpr int kCollections = 3;
    std::atomic<bool> attached{false};
    std::atomic<bool> release{false};
    std::thread thread(
        [&]
        {
            ManagedThread* record = zembla_thread_attach(zembla_get_domain());
            attached.store(true);
            while (!release.load())
                std::this_thread::yield();
            zembla_thread_detach(record);
        });
    while (!attached.load())
        std::this_thread::yield();
    // One running thread and three collections must add exactly three stops. Fewer would mean that
    // a collection went ahead without stopping it.
    const size_t before = GetThreadStopCount();
    for (int i = 0; i < kCollections; ++i)
        zembla_gc_collect();
    EXPECT_EQ(GetThreadStopCount() - before, size_t(kCollections));
    release.store(true);
    thread.join();
}

namespace
{
// What a started corlib thread saw: its argument and whether it ran attached
// off the main thread; done is its release mark.
class ThreadProbe final : public Object
{
    ZEMBLA_CLASS(ThreadProbe, Object)
public:
    static void Run(Ref<Object> argument)
    {
        // The cast is unchecked, so Start must be given a ThreadProbe for this method.
        ThreadProbe* probe = static_cast<ThreadProbe*>(argument.Get());
        probe->attached = zembla_thread_current() != nullptr && !zembla_thread_is_main();
        probe->seen = New<Tracked>();
        // Comes last and with release order: a waiter that reads done with acquire order and finds
        // it set also sees attached and seen.
        AddRelease(probe->done, 1);
    }
    static void Fail(Ref<Object>) { RaiseInvalidOperationException("worker failure"); }

    Ref<Object> seen;
    bool attached;
    int32_t done;
};

void ZemblaDescribe(ClassBuilder<ThreadProbe>& c)
{
    c.Name("ZemblaTests", "ThreadProbe").Image("ZemblaTests").Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, ThreadProbe, seen, kFieldAttrPublic);
    ZEMBLA_FIELD(c, ThreadProbe, attached, kFieldAttrPublic);
    ZEMBLA_FIELD(c, ThreadProbe, done, kFieldAttrPublic);
    c.Method<&ThreadProbe::Run>("Run", kMethodAttrPublic | kMethodAttrStatic);
    c.Method<&ThreadProbe::Fail>("Fail", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(ThreadProbe);

// Builds a thread, not yet started, around a static method of ThreadProbe that takes one argument
// and is found by its managed name. The delegate's target is null because the method is static.
Ref<Thread> NewProbeThread(const char* method)
{
    return New<Thread>(NewDelegate<ParameterizedThreadStart>(
        nullptr, zembla_class_find_method(ClassOf<ThreadProbe>(), method, 1, 0)));
}
} // namespace

TEST(CorlibThread, StartRunsTheDelegateWithItsArgumentOnAnAttachedThreadOnce)
{
    Ref<ThreadProbe> probe = New<ThreadProbe>();
    Ref<Thread> thread = NewProbeThread("Run");
    thread->Start(probe);
    // The probe itself signals that the delegate has run. Reading with acquire order pairs with
    // the release in Run, so the fields checked next are complete.
    while (LoadAcquire(probe->done) == 0)
        std::this_thread::yield();
    EXPECT_TRUE(probe->attached);
    // The worker allocated on the collected heap while attached.
    EXPECT_FALSE(probe->seen.IsNull());
    // The delegate has already run, and a second Start on the same object raises an exception
    // instead of running it again.
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { thread->Start(probe); }),
              "System.InvalidOperationException");
}

TEST(CorlibThread, AnExceptionLeavingTheDelegateEndsOnlyItsThread)
{
    zembla::testing::TakeRuntimeErrors();
    NewProbeThread("Fail")->Start(nullptr);
    std::string errors;
    // The failure shows up only in the runtime's error text, so the test polls for it, up to 5000
    // times with a millisecond's sleep. What each call takes is appended, so a message that
    // arrives in two parts is still found.
    for (int i = 0; i < 5000 && errors.find("worker failure") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        errors += zembla::testing::TakeRuntimeErrors();
    }
    EXPECT_NE(errors.find("worker failure"), std::string::npos) << errors;
}

namespace
{
// A started thread that fills a large part of its stack with its own mark,
// waits until every thread of its round has filled its own, then checks
// that its mark is still whole: two threads running on one stack at once
// would overwrite each other's.
class StackProbe final : public Object
{
    ZEMBLA_CLASS(StackProbe, Object)
public:
    static constexpr int kWords = 64 * 1024; // 256 KB of the stack

    static void Fill(Ref<Object> argument)
    {
        StackProbe* probe = static_cast<StackProbe*>(argument.Get());
        // Volatile, so the words are really written to the stack and read back; otherwise the
        // compiler could take the comparison below as true without looking at memory.
        volatile int32_t words[kWords];
        for (int i = 0; i < kWords; ++i)
            words[i] = probe->mark;
        // Adds this thread to the round's count and then waits for the others. None can get past
        // the wait until all have filled their arrays, so the stacks of the whole round are in use
        // at the same time.
        AddRelease(*probe->filled, 1);
        while (LoadAcquire(*probe->filled) < probe->round)
            std::this_thread::yield();
        bool whole = true;
        for (int i = 0; i < kWords; ++i)
            whole = whole && words[i] == probe->mark;
        probe->whole = whole;
        // Set after whole and with release order, so the test reads the result only when it is
        // final.
        AddRelease(probe->done, 1);
    }

    // Points to a counter that is a local of the test and is not described to the runtime as a
    // field. The thread doesn't use it after setting done, so the test may let the counter go once
    // it has seen done on each probe.
    int32_t* filled;
    int32_t mark;
    // The number of threads in a round, which filled has to reach, not the index of the round.
    int32_t round;
    bool whole;
    int32_t done;
};

void ZemblaDescribe(ClassBuilder<StackProbe>& c)
{
    c.Name("ZemblaTests", "StackProbe").Image("ZemblaTests").Flags(kTypeAttrPublic | kTypeAttrSealed);
    ZEMBLA_FIELD(c, StackProbe, mark, kFieldAttrPublic);
    ZEMBLA_FIELD(c, StackProbe, round, kFieldAttrPublic);
    ZEMBLA_FIELD(c, StackProbe, whole, kFieldAttrPublic);
    ZEMBLA_FIELD(c, StackProbe, done, kFieldAttrPublic);
    c.Method<&StackProbe::Fill>("Fill", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(StackProbe);
} // namespace

// Rounds of threads, each started after the last round's threads have ended,
// so that later rounds run on the stacks earlier ones left: every thread
// runs on a stack no other running thread has.
TEST(CorlibThread, ThreadsStartedRoundAfterRoundEachRunOnAStackOfTheirOwn)
{
    constexpr int kRounds = 6;
    constexpr int kThreads = 12;
    for (int round = 0; round < kRounds; ++round)
    {
        // A new counter for each round; one that kept its old total would let the threads of the
        // next round pass the wait too early.
        int32_t filled = 0;
        std::vector<Ref<StackProbe>> probes;
        // Starts the whole round before waiting for a single thread. A wait inside this loop would
        // never end, as the first thread can't finish until twelve have filled their stacks.
        for (int i = 0; i < kThreads; ++i)
        {
            Ref<StackProbe> probe = New<StackProbe>();
            probe->filled = &filled;
            // Marks run from 1 in the first round to 5 * 12 + 11 + 1 = 72 in the last, without
            // repeats. Words left on a reused stack by an earlier round can't pass for a thread's
            // own mark, and neither can zeros.
            probe->mark = round * kThreads + i + 1;
            probe->round = kThreads;
            probes.push_back(probe);
            New<Thread>(NewDelegate<ParameterizedThreadStart>(
                            nullptr, zembla_class_find_method(ClassOf<StackProbe>(), "Fill", 1, 0)))
                ->Start(probe);
        }
        for (const Ref<StackProbe>& probe : probes)
        {
            while (LoadAcquire(probe->done) == 0)
                std::this_thread::yield();
            EXPECT_TRUE(probe->whole) << "round " << round << ", thread mark " << probe->mark;
        }
    }
}
