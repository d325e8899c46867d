#pragma once

#include <atomic>
#include <cstdint>

class Object;

// The reference-counted handle of a background operation (a scene load, an
// asset-bundle load, the collection of unused assets). Created with one
// reference, the creator's; the release that reaches 0 destroys it.
//
// Threading: the count changes only by atomic adds with a full barrier; the
// completion callback is set, invoked and cancelled on the main thread.
class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* owner, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    void Retain();
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    // The owner's instance ID is kept (0 for none, and then the completion
    // callback never runs); callers always give a clean-up with a completion.
    void SetCompletionCallback(CompletionCallback completion, Object* owner, void* userData,
                               CleanupCallback cleanup);
    void InvokeCompletionCallback();
    void CancelCompletionCallback();
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
    CompletionCallback m_CompletionCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_OwnerInstanceID = 0;
};

// An operation that runs in two halves: Perform on the loading thread, then
// IntegrateMainThread on the main thread (see PreloadManager).
//
// Threading: the state is the hand-over flag. The loading thread writes 1
// after a full barrier; the main thread reads it without a lock and writes 2
// after a full barrier.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kIntegrated = 2,
    };

    bool IsDone() override { return GetState() == kIntegrated; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    virtual void Perform() = 0;
    // Asked every step until true; may do time-boxed work of its own.
    virtual bool IsReadyToIntegrate(int /*budgetMilliseconds*/) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() { return false; }
    // False parks the loading thread until this operation is integrated.
    virtual bool CanLoadingThreadContinue() { return true; }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    // Sequentially consistent: the operation's results are released to the
    // acquiring GetState, and the store takes its place in the one order of
    // the loading thread's other sequentially consistent operations.
    void SetState(int32_t state) { m_State.store(state, std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    std::atomic<float>& GetProgressField() { return m_Progress; }

private:
    std::atomic<int32_t> m_State{kQueued};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
