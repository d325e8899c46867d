// What every integration step runs before it looks at the queue (the device's
// upload step and the procedural-texture system's update), and the load
// operation's waits on both.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "Runtime/Files/Loading/LoadOperation.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Testing/ObjectModel/PersistentFixtures.h"

namespace
{
// An upload command that only the upload step finishes.
std::atomic<uint64_t> s_UploadSequence{1};
std::atomic<int> s_UploadSteps{0};
// While false, the step is only counted and pending uploads stay pending. A test sets it to let
// them finish.
bool s_UploadStepFinishes = false;

void FakeUploadStep()
{
    ++s_UploadSteps;
    if (s_UploadStepFinishes)
        ++s_UploadSequence;
}
// Reports no command and sequence 0, so textures loaded in these tests start no upload of their
// own.
void NoUploadStart(Object&, void*& command, uint64_t& sequence)
{
    command = nullptr;
    sequence = 0;
}
// Ignores which command is asked about: all share one counter, which moves only in FakeUploadStep.
uint64_t FakeSequence(const void*)
{
    return s_UploadSequence.load();
}
const TextureUploadHooks kFakeHooks = {&NoUploadStart, &FakeSequence};

class LoadingHooksTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        m_PreviousHooks = GetTextureUploadHooks();
        SetTextureUploadHooks(&kFakeHooks);
        s_UploadSteps = 0;
        s_UploadStepFinishes = false;
        SetLoadingUploadStep(&FakeUploadStep);
    }
    void TearDown() override
    {
        // The manager stops first, because its steps update the system that is deleted next. The
        // system finishes its queued work before it is deleted, and the global pointer is then
        // cleared so that nothing reaches the freed object.
        m_Manager.Stop();
        if (m_System != nullptr)
        {
            m_System->WaitForAll();
            delete m_System;
            SetSubstanceSystem(nullptr);
        }
        SetLoadingUploadStep(nullptr);
        SetTextureUploadHooks(m_PreviousHooks);
        PersistentManagerTest::TearDown();
    }

    // A system with work queued (its first command enables rendering), as
    // enabling procedural materials would make it.
    SubstanceSystem& ProcessingSystem()
    {
        // Owned by the fixture and deleted in TearDown, so call this once per test.
        m_System = new SubstanceSystem(1);
        SetSubstanceSystem(m_System);
        m_System->EnableRendering();
        EXPECT_TRUE(m_System->IsProcessing());
        return *m_System;
    }

    bool StepUntil(const std::function<bool()>& done)
    {
        // Gives up after 2000 steps of at least a millisecond each. The condition is evaluated
        // again at the end, so running out of steps returns false unless it has just come true.
        for (int i = 0; i < 2000 && !done(); ++i)
        {
            m_Manager.UpdateStep();
            Thread::Sleep(0.001);
        }
        return done();
    }

    PreloadManager m_Manager;
    SubstanceSystem* m_System = nullptr;
    const TextureUploadHooks* m_PreviousHooks = nullptr;
};
} // namespace

TEST_F(LoadingHooksTest, EveryIntegrationStepRunsTheUploadStepFirst)
{
    // The queue is empty, so neither call has anything to integrate, but each must still run the
    // upload step.
    EXPECT_FALSE(m_Manager.IntegrateStep(0, 4));
    EXPECT_FALSE(m_Manager.IntegrateStep(PreloadManager::kIntegrateNoThreadStart, 4));
    EXPECT_EQ(2, s_UploadSteps.load());
}

TEST_F(LoadingHooksTest, ALoadWaitingOnAStreamedUploadFinishesThroughTheUploadStep)
{
    LoadOperation* operation = new LoadOperation();
    // The record points at the shared counter and remembers its present value. If that is 1, the
    // upload counts as finished once the step has raised the counter to 2.
    const LoadIntegrationQueues::UploadRecord record = {&s_UploadSequence, s_UploadSequence.load(), 0, 0};
    operation->GetQueues().uploads.Push(&record, sizeof(record));
    m_Manager.AddToQueue(operation);
    // Gives the load many chances to finish early. The upload step runs in these frames too, but
    // does not advance the counter yet.
    for (int i = 0; i < 50; ++i)
    {
        m_Manager.UpdateStep();
        Thread::Sleep(0.001);
    }
    EXPECT_FALSE(operation->IsDone()) << "the upload has not finished";
    s_UploadStepFinishes = true;
    EXPECT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    EXPECT_TRUE(operation->GetQueues().uploads.Empty());
    operation->Release();
}

TEST_F(LoadingHooksTest, IntegrationStepsUpdateABusySubstanceSystemUntilItIsIdle)
{
    SubstanceSystem& system = ProcessingSystem();
    Thread::Sleep(0.02);
    EXPECT_TRUE(system.IsProcessing()) << "nothing hands the queued command to the worker but an update";
    EXPECT_TRUE(StepUntil([&] { return !system.IsProcessing(); }));
}

TEST_F(LoadingHooksTest, ALoadIntegratesOnlyOnceTheSubstanceSystemIsIdle)
{
    LoadOperation* operation = new LoadOperation();
    // Asked before the system exists. The same call must give false once there is a busy system.
    EXPECT_TRUE(operation->IsReadyToIntegrate(4)) << "no system: nothing to wait for";
    SubstanceSystem& system = ProcessingSystem();
    EXPECT_FALSE(operation->IsReadyToIntegrate(4));
    m_Manager.AddToQueue(operation);
    // The frame steps do both jobs: they update the system until it is idle and then integrate the
    // operation.
    EXPECT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    EXPECT_FALSE(system.IsProcessing());
    operation->Release();
}
