#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/DirectorPlayer.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

// What the test players and playables saw, in order.
std::vector<std::string>& DirectorTestLog();

// A concrete player whose time mode, prepare stage and frame callbacks the
// test chooses; it counts topology changes.
class RecordingDirectorPlayer : public DirectorPlayer
{
public:
    static constexpr int kClassID = 322;

    RecordingDirectorPlayer(MemoryLabel label, CreationMode mode) : DirectorPlayer(label, mode) {}
    int GetClassID() const override { return kClassID; }

    void GetFrameCallbacks(dynamic_array<DirectorFrameCallbackRequest>& callbacks) override
    {
        if (useBaseCallbacks)
            DirectorPlayer::GetFrameCallbacks(callbacks);
        for (const DirectorFrameCallbackRequest& request : extraCallbacks)
            callbacks.push_back(request);
    }
    void OnGraphTopologyChanged(FrameData& frameData, Playable* root, int32_t outputIndex) override
    {
        ++topologyChanges;
        if (!CurrentThread::IsMainThread())
            ++offMainThreadChanges;
        lastChangeFlags = frameData.frameFlags;
        lastChangedRoot = root;
        lastChangedOutput = outputIndex;
    }
    DirectorTimeMode GetTimeMode() const override { return timeMode; }
    void ApplyPrepareStage() override
    {
        if (GetGraph() != nullptr)
            GetGraph()->SetPrepareStage(prepareStage);
    }

    bool useBaseCallbacks = true;
    std::vector<DirectorFrameCallbackRequest> extraCallbacks;
    DirectorTimeMode timeMode = kDirectorTimeModeGameTime;
    uint32_t prepareStage = 2;
    int topologyChanges = 0;
    int offMainThreadChanges = 0;
    uint32_t lastChangeFlags = 0;
    Playable* lastChangedRoot = nullptr;
    int32_t lastChangedOutput = -2;
};

// A native playable that logs its calls under its name.
class RecordingPlayable : public Playable
{
public:
    explicit RecordingPlayable(std::string name, bool canPrepareInJob = true)
        : m_Name(std::move(name)), m_CanPrepareInJob(canPrepareInJob)
    {
        AskCanPrepareInJob();
    }
    bool CanPrepareInJob() const override
    {
        ++askedCanPrepare;
        return m_CanPrepareInJob;
    }
    void PrepareFrame(const FrameData&) override { DirectorTestLog().push_back("prepare:" + m_Name); }
    void ProcessFrame(int32_t outputIndex, const FrameData&, DirectorPlayer* player, void*) override
    {
        DirectorTestLog().push_back("process:" + m_Name + ":" + std::to_string(outputIndex));
        lastPlayer = player;
    }

    mutable int askedCanPrepare = 0;
    DirectorPlayer* lastPlayer = nullptr;

private:
    std::string m_Name;
    bool m_CanPrepareInJob;
};

inline RecordingPlayable* NewRecordingPlayable(const char* name, bool canPrepareInJob = true)
{
    return ORVEX_NEW(RecordingPlayable, kMemDirector)(name, canPrepareInJob);
}

inline void DeletePlayable(Playable* playable)
{
    ORVEX_DELETE(playable, kMemDirector);
}

// A fresh director for each test, and the players' game objects destroyed
// with the fixture; the director of the program is back afterwards.
class DirectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DestroyDirectorManager();
        CreateDirectorManager();
        DirectorTestLog().clear();
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        GetDirectorManager().ExecuteStage(2);
        for (Playable* playable : m_Playables)
            DeletePlayable(playable);
        // As the player's quit does: the script side goes while the scripting
        // runtime still runs, the manager afterwards.
        GetDirectorManager().Reset();
        DestroyDirectorManager();
        CreateDirectorManager();
    }

    RecordingDirectorPlayer& MakePlayer(const char* name = "Player")
    {
        GameObject& object = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_Objects.push_back(&object);
        return *static_cast<RecordingDirectorPlayer*>(
            AddComponentByName(object, "RecordingDirectorPlayer", nullptr));
    }
    // Deleted with the fixture, after the players stopped.
    RecordingPlayable* Node(const char* name, bool canPrepareInJob = true)
    {
        RecordingPlayable* node = NewRecordingPlayable(name, canPrepareInJob);
        m_Playables.push_back(node);
        return node;
    }

    std::vector<GameObject*> m_Objects;
    std::vector<Playable*> m_Playables;
};
