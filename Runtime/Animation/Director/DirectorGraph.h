#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class DirectorPlayer;
class Playable;

enum DirectorTimeMode : int32_t
{
    kDirectorTimeModeScaled = 0,
    kDirectorTimeModeGameTime = 1,
    kDirectorTimeModeUnscaled = 2,
    kDirectorTimeModeManual = 3,
};

// A graph's clock; playables receive a pointer to it.
struct FrameData
{
    int32_t updateId = 0;
    double time = 0.0;
    uint64_t frameNumber = 0;
    uint32_t frameRate = 0;
    double lastTime = 0.0;
    uint64_t lastFrameNumber = 0;
    uint32_t lastFrameRate = 0;
    float timeScale = 0.0f;
    bool prepareInJobs = true;
    uint32_t frameFlags = 0;
    ScriptingObjectPtr playerData = nullptr;

    static constexpr uint32_t kTopologyChanged = 1;
};

// The record of one playing player: its root playables, its clock and its
// scheduling settings. Owned by the player while it plays and by the
// director's unregistration queue after Release; only the queue frees it.
//
// Main thread, except AdvanceTime, which the director runs in a job per
// graph (touching only this graph's FrameData).
class DirectorGraph
{
public:
    DirectorGraph();
    ~DirectorGraph();
    DirectorGraph(const DirectorGraph&) = delete;
    DirectorGraph& operator=(const DirectorGraph&) = delete;

    void Bind(Playable* root, DirectorPlayer* player, int32_t outputIndex, ScriptingObjectPtr playerData);
    void Start();
    void RequestUnregister();
    void Release();
    void AdvanceTime(float delta);
    void SetTime(double time);
    void SetTimeMode(DirectorTimeMode mode);
    void SetPrepareStage(uint32_t stage);
    uint64_t ComputeTopologyHash(Playable* root);

    DirectorTimeMode GetTimeMode() const { return m_TimeMode; }
    uint32_t GetPrepareStage() const { return m_PrepareStage; }
    bool IsRegistered() const { return m_Registered; }
    bool IsReleased() const { return m_Released; }
    FrameData& GetFrameData() { return m_FrameData; }
    const FrameData& GetFrameData() const { return m_FrameData; }
    size_t GetPlayerCount() const { return m_Players.size(); }
    DirectorPlayer* GetPlayer(size_t i) const { return m_Players[i]; }
    Playable* GetRoot(size_t i) const { return m_Roots[i]; }
    uint64_t GetTopologyHash(size_t i) const { return m_TopologyHashes[i]; }
    int32_t GetOutputIndex(size_t i) const { return m_OutputIndices[i]; }
    bool HasRoot(const Playable* root) const;
    // Forgets a root that is being destroyed.
    void ForgetRoot(const Playable* root);
    // Set while the graph sits on the unregistration queue.
    bool IsQueued() const { return m_Queued; }
    void SetQueued(bool queued) { m_Queued = queued; }

private:
    DirectorTimeMode m_TimeMode;
    dynamic_array<DirectorPlayer*> m_Players;
    dynamic_array<Playable*> m_Roots;
    dynamic_array<uint64_t> m_TopologyHashes;
    dynamic_array<int32_t> m_OutputIndices;
    FrameData m_FrameData;
    uint32_t m_PrepareStage;
    bool m_Registered;
    bool m_Released;
    bool m_Queued = false;
    ScriptingGCHandle m_PlayerDataHandle;
};
