/*
 * Holds the playable trees bound to players, together with the frame data their traversal uses,
 * and controls when the director manager drives them. Bind adds a root with its player, output
 * index and topology hash; Start then registers the graph, unless its time mode is manual.
 * AdvanceTime and SetTime move the clock in the shared frame data. Leaving goes through the
 * manager's queue, by RequestUnregister or Release.
 */
#include "Runtime/Animation/Director/DirectorGraph.h"

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Player/Settings/TimeManager.h"

DirectorGraph::DirectorGraph()
    : m_TimeMode(kDirectorTimeModeScaled), m_Players(kMemDynamicArray), m_Roots(kMemDynamicArray),
      m_TopologyHashes(kMemDynamicArray), m_OutputIndices(kMemDynamicArray), m_PrepareStage(2),
      m_Registered(false), m_Released(false), m_PlayerDataHandle(0)
{
}

DirectorGraph::~DirectorGraph()
{
    // Zero means no handle is held; Release resets it to zero, so the handle isn't freed a second
    // time here.
    if (m_PlayerDataHandle != 0)
        ScriptingGCHandleFree(m_PlayerDataHandle);
}

void DirectorGraph::Bind(Playable* root, DirectorPlayer* player, int32_t outputIndex,
                         ScriptingObjectPtr playerData)
{
    if (root == nullptr)
    {
        ErrorString("The playable you are trying to bind is null.");
        return;
    }
    if (player == nullptr)
    {
        ErrorString("The player you are trying to bind is null.");
        return;
    }
    // Comes before the output count is read below, so that the count includes whatever output this
    // call adds to the root.
    ConnectPlayables(root, kPlayerMark, -1, -1);
    m_Players.push_back(player);
    // A negative index selects the root's last output: with 3 outputs it becomes 2.
    if (outputIndex < 0)
        outputIndex = root->GetOutputCount() - 1;
    // Players, output indices, roots and topology hashes grow by one entry per successful Bind, so
    // the same index in all four describes one binding.
    m_OutputIndices.push_back(outputIndex);
    m_Roots.push_back(root);
    m_FrameData.updateId = 0;
    // The graph has a single player data handle, so the data of the latest Bind replaces the
    // earlier one, even when it is null.
    if (m_PlayerDataHandle != 0)
        ScriptingGCHandleFree(m_PlayerDataHandle);
    m_PlayerDataHandle = playerData != nullptr ? ScriptingGCHandleNewPinned(playerData) : 0;

    PlayableTraverseState<StaticPlayableVisitor<& PreparePlayableVisitor>> walk = {{}, true, 0, true};
    TraversePlayables(walk, m_FrameData, root, nullptr, nullptr, 0, nullptr, 1.0f);
    m_FrameData.prepareInJobs = walk.prepareInJobs;
    m_TopologyHashes.push_back(walk.hash);
}

void DirectorGraph::Start()
{
    if (m_Registered)
        return;
    m_FrameData.playerData =
        m_PlayerDataHandle != 0 ? ScriptingGCHandleGetTarget(m_PlayerDataHandle) : nullptr;
    // A manual graph isn't registered with the manager but still counts as started, so a later
    // RequestUnregister goes through.
    if (m_TimeMode != kDirectorTimeModeManual)
        GetDirectorManager().RegisterGraph(this);
    m_Registered = true;
}

void DirectorGraph::RequestUnregister()
{
    if (!m_Registered)
        return;
    GetDirectorManager().QueueGraphUnregister(this);
    m_Registered = false;
}

void DirectorGraph::Release()
{
    m_Released = true;
    if (m_PlayerDataHandle != 0)
        ScriptingGCHandleFree(m_PlayerDataHandle);
    m_PlayerDataHandle = 0;
    m_FrameData.playerData = nullptr;
    if (m_Registered)
        RequestUnregister();
    else
        // Also an unregistered graph leaves through the queue, the one path
        // that frees graphs.
        GetDirectorManager().QueueGraphUnregister(this);
}

void DirectorGraph::AdvanceTime(float delta)
{
    m_FrameData.frameFlags = 0;
    const TimeManager* time = GetTimeManagerPtr();
    m_FrameData.timeScale = time != nullptr ? time->GetTimeScale() : 1.0f;
    // Bind resets this id to 0, so the first advance after it runs as update 1.
    ++m_FrameData.updateId;
    // The previous values are saved before the time moves: from time 2.0, a delta of 0.5 leaves
    // lastTime 2.0 and time 2.5.
    m_FrameData.lastTime = m_FrameData.time;
    m_FrameData.lastFrameNumber = m_FrameData.frameNumber;
    m_FrameData.lastFrameRate = m_FrameData.frameRate;
    m_FrameData.time = m_FrameData.lastTime + double(delta);
}

void DirectorGraph::SetTime(double time)
{
    m_FrameData.time = time;
    // The fraction is cut off: at a frame rate of 30, time 1.55 is frame 46.
    m_FrameData.frameNumber = uint64_t(double(m_FrameData.frameRate) * time);
}

void DirectorGraph::SetTimeMode(DirectorTimeMode mode)
{
    if (mode == kDirectorTimeModeManual)
        GetDirectorManager().UnregisterGraph(this);
    m_TimeMode = mode;
}

void DirectorGraph::SetPrepareStage(uint32_t stage)
{
    // Ignored while the graph is registered, so the stage must be chosen before Start.
    if (!m_Registered)
        m_PrepareStage = stage;
}

uint64_t DirectorGraph::ComputeTopologyHash(Playable* root)
{
    // Starts from the same values as the walk in Bind, which keeps this hash comparable with the
    // one stored there.
    PlayableTraverseState<StaticPlayableVisitor<& PreparePlayableVisitor>> walk = {{}, true, 0, true};
    TraversePlayables(walk, m_FrameData, root, nullptr, nullptr, 0, nullptr, 1.0f);
    return walk.hash;
}

bool DirectorGraph::HasRoot(const Playable* root) const
{
    for (Playable* candidate : m_Roots)
        if (candidate == root)
            return true;
    return false;
}

void DirectorGraph::ForgetRoot(const Playable* root)
{
    // The slot is emptied rather than erased, as erasing would shift the later roots away from
    // their players, output indices and hashes. Code that walks the roots must therefore expect
    // null.
    for (Playable*& candidate : m_Roots)
        if (candidate == root)
            candidate = nullptr;
}
