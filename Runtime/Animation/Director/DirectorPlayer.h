#pragma once

#include <cstdint>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Objects/BaseClasses/Behaviour.h"

struct DirectorFrameCallbackRequest
{
    DirectorFrameCallback callback;
    int32_t stage;
};

// A component that plays one root playable through a DirectorGraph it owns
// while playing. Derived players (the Animator) choose their time mode,
// prepare stage and frame callbacks through the virtual operations below.
// A player is in no behaviour manager.
//
// Main thread only.
class DirectorPlayer : public Behaviour
{
public:
    static constexpr int kClassID = 320;

    DirectorPlayer(MemoryLabel label, CreationMode mode);
    ~DirectorPlayer() override;

    int GetClassID() const override { return kClassID; }
    // Exactly the Behaviour fields, then alignment.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;

    // Appends (ProcessGraphs, stage 2).
    virtual void GetFrameCallbacks(dynamic_array<DirectorFrameCallbackRequest>& callbacks);
    virtual void OnGraphTopologyChanged(FrameData& frameData, Playable* root, int32_t outputIndex);
    // Reserved for derived players; nothing calls it.
    virtual void OnDirectorHook() {}
    virtual DirectorTimeMode GetTimeMode() const { return kDirectorTimeModeGameTime; }
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObjectPtr playerData);
    virtual void Stop();
    virtual void ApplyPrepareStage();

    DirectorGraph* GetGraph() const { return m_Graph; }

    // The base stage-2 callback: ProcessFrame over every record's tree.
    static void ProcessGraphs(DirectorRecordList* records);

    static void RegisterClass();

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    DirectorGraph* m_Graph;
};
