/*
 * Runs one playable tree at a time through a graph that exists only between Play and Stop. Play
 * drops the old graph, then builds, binds and starts a new one; Stop and CleanupBeforeDestroy
 * release it and null m_Graph, which the time accessors test. GetFrameCallbacks requests
 * ProcessGraphs at stage 2, and that walk calls ProcessFrame on the nodes it reaches.
 */
#include "Runtime/Animation/Director/DirectorPlayer.h"

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferInstantiation.h"

DirectorPlayer::DirectorPlayer(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Graph(nullptr)
{
}

DirectorPlayer::~DirectorPlayer() = default;

template <class TransferFunction> void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Align();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(DirectorPlayer)

void DirectorPlayer::CleanupBeforeDestroy()
{
    Behaviour::CleanupBeforeDestroy();
    if (DirectorManager* manager = GetDirectorManagerPtr())
        manager->RemovePlayer(this);
    if (m_Graph != nullptr)
    {
        m_Graph->Release();
        m_Graph = nullptr;
    }
}

void DirectorPlayer::GetFrameCallbacks(dynamic_array<DirectorFrameCallbackRequest>& callbacks)
{
    callbacks.push_back(DirectorFrameCallbackRequest{&DirectorPlayer::ProcessGraphs, 2});
}

void DirectorPlayer::OnGraphTopologyChanged(FrameData&, Playable*, int32_t) {}

void DirectorPlayer::SetTime(double time)
{
    if (m_Graph != nullptr)
        m_Graph->SetTime(time);
}

double DirectorPlayer::GetTime() const
{
    return m_Graph != nullptr ? m_Graph->GetFrameData().time : 0.0;
}

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr playerData)
{
    // Releases the graph of an earlier Play first; overwriting m_Graph would lose this player's
    // reference to it.
    Stop();
    m_Graph = ORVEX_NEW(DirectorGraph, kMemDirector)();
    m_Graph->SetTimeMode(GetTimeMode());
    // Has to follow the assignment of m_Graph, since it does nothing while there is no graph.
    ApplyPrepareStage();
    m_Graph->Bind(root, this, -1, playerData);
    m_Graph->Start();
}

void DirectorPlayer::Stop()
{
    if (m_Graph == nullptr)
        return;
    m_Graph->Release();
    m_Graph = nullptr;
}

void DirectorPlayer::ApplyPrepareStage()
{
    if (m_Graph != nullptr)
        m_Graph->SetPrepareStage(2);
}

void DirectorPlayer::ProcessGraphs(DirectorRecordList* records)
{
    for (PrepareEntry& record : *records)
    {
        // The final false keeps play state out of the choice: an input of weight 0 is skipped with
        // its whole subtree, even while playing.
        PlayableTraverseState<StaticPlayableVisitor<& ProcessPlayableVisitor>> walk = {{}, true, 0, false};
        TraversePlayables(walk, record.graph->GetFrameData(), record.root, nullptr, record.player,
                          intptr_t(record.outputIndex), nullptr, 1.0f);
    }
}

void DirectorPlayer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "DirectorPlayer", sizeof(DirectorPlayer), nullptr,
                        true);
}
