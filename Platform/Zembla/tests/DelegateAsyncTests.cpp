// The asynchronous pair of a delegate type: the chain on a worker thread,
// the completion callback with the caller's state, the end that waits and
// raises the chain's exception.
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace zembla;

namespace
{
// A delegate type of one value argument, with the typed pair.
class CountHandler final : public MulticastDelegate
{
    ZEMBLA_CLASS(CountHandler, MulticastDelegate)
public:
    void Invoke(int32_t count)
    {
        // The argument array lives on this stack frame, which suffices because the synchronous
        // call is finished with it on return.
        void* args[] = {DelegateArgument(count)};
        InvokeWithArguments(args);
    }
    Ref<AsyncResult> BeginInvoke(int32_t count, Ref<AsyncCallback> callback, Ref<Object> state)
    {
        return BeginInvokeWith(count, callback, state);
    }
    // Waits for the chain if needed, then rethrows what it raised. It accepts a result once, and
    // only from the delegate that began it.
    void EndInvoke(Ref<AsyncResult> result) { EndInvokeResult(result); }
};

// What the handlers saw; written on the worker, read once end has returned
// (or, for the callback, once its mark is seen).
struct Seen
{
    // The plain fields have no locking of their own: a reader must first synchronize through
    // EndInvoke or one of the atomics. The flag onMainThread starts as true, so reading false
    // proves that a handler ran on another thread.
    static inline int32_t sum = 0;
    static inline bool onMainThread = true;
    static inline std::atomic<bool> gate{true};
    static inline std::atomic<bool> ran{false};
    static inline Object* callbackState = nullptr;
    static inline bool callbackSawCompletion = false;
    static inline std::atomic<int32_t> callbacks{0};
};

class AsyncHandlers final : public Object
{
    ZEMBLA_CLASS(AsyncHandlers, Object)
public:
    // Holds the worker while the gate is closed, which lets a test keep a call pending. The
    // release store to ran comes last, so a reader that acquires it also sees the new sum and
    // thread flag. In a combined chain, ran is already set after the first handler.
    static void Add(int32_t count)
    {
        while (!Seen::gate.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Seen::sum += count;
        Seen::onMainThread = zembla_thread_is_main();
        Seen::ran.store(true, std::memory_order_release);
    }
    // Ignores its argument and raises on the worker; the exception reaches the test through
    // EndInvoke.
    static void Fail(int32_t) { RaiseArgumentException("handler failed"); }
    // Stores what it saw before raising the counter with release order, so a thread that sees the
    // new count also sees both fields. Incrementing first would let the test read stale values.
    static void Completed(Ref<AsyncResult> result)
    {
        Seen::callbackState = result->get_AsyncState().AsObject();
        Seen::callbackSawCompletion = result->get_IsCompleted();
        Seen::callbacks.fetch_add(1, std::memory_order_release);
    }
};

void ZemblaDescribe(ClassBuilder<CountHandler>& c)
{
    c.Name("AsyncTests", "CountHandler").Image("AsyncTests").Flags(kTypeAttrPublic | kTypeAttrSealed);
    c.Method<&CountHandler::Invoke>("Invoke", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&CountHandler::BeginInvoke>("BeginInvoke", kMethodAttrPublic | kMethodAttrVirtual);
    c.Method<&CountHandler::EndInvoke>("EndInvoke", kMethodAttrPublic | kMethodAttrVirtual);
}
ZEMBLA_REGISTER(CountHandler);

void ZemblaDescribe(ClassBuilder<AsyncHandlers>& c)
{
    // The names registered here are the strings that Handler looks up, so renaming one means
    // changing the tests too.
    c.Name("AsyncTests", "AsyncHandlers").Image("AsyncTests");
    c.Method<&AsyncHandlers::Add>("Add", kMethodAttrPublic);
    c.Method<&AsyncHandlers::Fail>("Fail", kMethodAttrPublic);
    c.Method<&AsyncHandlers::Completed>("Completed", kMethodAttrPublic);
}
ZEMBLA_REGISTER(AsyncHandlers);

// The target is null because the handlers are static methods. D chooses the delegate type, so one
// helper serves both CountHandler and AsyncCallback.
template <class D> Ref<D> Handler(const char* name)
{
    return NewDelegate<D>(nullptr, zembla_class_find_method(ClassOf<AsyncHandlers>(), name, -1, 0));
}

// The class and message of the exception the body raises; empty for none.
template <class F> std::pair<std::string, std::string> Raised(F&& body)
{
    try
    {
        body();
    }
    catch (const ManagedThrow& thrown)
    {
        Ref<String> message = thrown.GetException()->get_Message();
        return {ClassFullName(thrown.GetException()->GetManagedClass()),
                message.IsNull() ? "" : message->ToUtf8()};
    }
    return {};
}

class DelegateAsyncTest : public ::testing::Test
{
protected:
    // Seen is static and outlives each test, so it is reset here. The plain writes are free of
    // races because the previous TearDown has joined the workers. The gate starts open, so
    // handlers block only in a test that closes it.
    void SetUp() override
    {
        Seen::sum = 0;
        Seen::onMainThread = true;
        Seen::gate.store(true);
        Seen::ran.store(false);
        Seen::callbackState = nullptr;
        Seen::callbackSawCompletion = false;
        Seen::callbacks.store(0);
    }
    // The workers end before the test does, as the runtime's shutdown waits for them.
    void TearDown() override { JoinStartedThreads(); }
    // EndInvoke may return before the callback has run, so callback results must be waited for
    // separately. There is no timeout: a callback that never comes hangs the test.
    static void WaitForCallbacks(int32_t count)
    {
        while (Seen::callbacks.load(std::memory_order_acquire) < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(DelegateAsyncTest, TheChainRunsOnAWorkerAndTheCallbackGetsTheState)
{
    Ref<CountHandler> both = Ref<CountHandler>::FromObject(
        Delegate::Combine(Handler<CountHandler>("Add"), Handler<CountHandler>("Add")).AsObject());
    // Any object would do as state; the test compares its identity only.
    Ref<Object> state = New<AsyncHandlers>();
    Ref<AsyncResult> result = both->BeginInvoke(20, Handler<AsyncCallback>("Completed"), state);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(state.AsObject(), result->get_AsyncState().AsObject());
    EXPECT_EQ(both.AsObject(), result->get_AsyncDelegate().AsObject());
    // The end call must come before sum is read, since it is what orders the worker's writes
    // before this thread's read. Two handlers adding 20 each give 40.
    both->EndInvoke(result);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_EQ(40, Seen::sum) << "both parts, with the boxed argument";
    EXPECT_FALSE(Seen::onMainThread);
    WaitForCallbacks(1);
    EXPECT_EQ(state.AsObject(), Seen::callbackState);
    EXPECT_TRUE(Seen::callbackSawCompletion) << "the callback comes after the chain";

    // Without a callback the chain still runs.
    both->EndInvoke(both->BeginInvoke(1, nullptr, nullptr));
    // Both handlers add 1 to the earlier 40.
    EXPECT_EQ(42, Seen::sum);
}

TEST_F(DelegateAsyncTest, EndBeforeCompletionWaitsForTheChain)
{
    // The gate must close before the call begins, or the worker could finish before the incomplete
    // state is checked.
    Seen::gate.store(false);
    Ref<CountHandler> add = Handler<CountHandler>("Add");
    Ref<AsyncResult> result = add->BeginInvoke(5, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(result->get_IsCompleted()) << "the chain waits at its gate";
    // The gate has to be opened from another thread, because this one is about to block in
    // EndInvoke and would otherwise wait forever. The delay makes it likely that the wait has
    // started by then.
    std::thread opener(
        []
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            Seen::gate.store(true, std::memory_order_release);
        });
    add->EndInvoke(result);
    EXPECT_TRUE(Seen::ran.load(std::memory_order_acquire)) << "end returned only once the chain had run";
    EXPECT_EQ(5, Seen::sum);
    // A std::thread that is still joinable when destroyed terminates the process, so it is joined
    // before leaving the scope.
    opener.join();
}

TEST_F(DelegateAsyncTest, TheChainsExceptionSurfacesAtEndAndASecondEndIsRefused)
{
    Ref<CountHandler> fail = Handler<CountHandler>("Fail");
    Ref<AsyncResult> result = fail->BeginInvoke(1, Handler<AsyncCallback>("Completed"), nullptr);
    EXPECT_EQ((std::pair<std::string, std::string>{"System.ArgumentException", "handler failed"}),
              Raised([&] { fail->EndInvoke(result); }));
    // The completion callback runs even though the chain raised.
    WaitForCallbacks(1);
    // The first end counts as the one permitted call although it raised, so the second is refused
    // with a different exception instead of repeating the handler's.
    EXPECT_EQ((std::pair<std::string, std::string>{
                  "System.InvalidOperationException",
                  "EndInvoke can only be called once for each asynchronous operation."}),
              Raised([&] { fail->EndInvoke(result); }));

    Ref<CountHandler> other = Handler<CountHandler>("Add");
    Ref<AsyncResult> mine = other->BeginInvoke(1, nullptr, nullptr);
    EXPECT_EQ("System.ArgumentException", Raised([&] { fail->EndInvoke(mine); }).first)
        << "a result of another delegate";
    EXPECT_EQ("System.ArgumentNullException", Raised([&] { fail->EndInvoke(nullptr); }).first);
    // The refused attempt did not use up the result, so its own delegate can still end it.
    other->EndInvoke(mine);
}
} // namespace
