#include "Runtime/Player/Settings/TimeManager.h"

#include <cmath>

#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumDeltaTime = 0.33333334f;
constexpr float kResetDeltaTime = 0.02f;
constexpr float kMinimumGap = 0.00001f;
constexpr float kUnitTimeScaleTolerance = 0.000001f;
constexpr uint32_t kTimeSettingMetaFlags = kShowInInspectorFlag;

TimeManager::RealtimeSource s_RealtimeSource = &GetTimeSinceStartup;

void ReadClocksForDelayedCalls(DelayedCallClocks& clocks)
{
    TimeManager* timeManager = GetTimeManagerPtr();
    if (timeManager == nullptr)
        return;
    clocks.fixedTime = timeManager->GetFixedTime();
    clocks.frameTime = timeManager->GetFrameTime();
    clocks.activeTime = timeManager->GetCurTime();
    clocks.frameCount = timeManager->GetFrameCount();
}

bool ReadShaderFrameClock(double& time, float& deltaTime, float& smoothDeltaTime)
{
    const TimeManager* timeManager = GetTimeManagerPtr();
    if (timeManager == nullptr)
        return false;
    time = timeManager->GetCurTime();
    deltaTime = timeManager->GetDeltaTime();
    smoothDeltaTime = timeManager->GetSmoothDeltaTime();
    return true;
}

// Set as this unit starts (it is linked wherever a time manager can exist),
// so the shader values see the clock in every program and test.
struct ShaderFrameClockRegistration
{
    ShaderFrameClockRegistration() { SetShaderFrameClockReader(&ReadShaderFrameClock); }
} s_ShaderFrameClockRegistration;

void InstallTimeManager(void*)
{
    InstallPlayerClassCallbacks(TimeManager::kClassID, &TimeManager::RegisterClass, nullptr, nullptr,
                                nullptr);
    SetDelayedCallClockReader(&ReadClocksForDelayedCalls);
}

void RemoveTimeManager(void*)
{
    SetDelayedCallClockReader(nullptr);
}

// Installed before the class registration list runs (engine start-up runs the
// init table first).
InitAndCleanupRegistration s_TimeManagerRegistration(&InstallTimeManager, &RemoveTimeManager, 0);
} // namespace

TimeManager::TimeManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_FixedTime{}, m_DynamicTime{}, m_ActiveTime{}, m_FirstFrame(true),
      m_ResetDelta(true), m_FirstFixedStep(true), m_FrameCount(0), m_RenderFrameCount(0), m_ZeroTime(0.0),
      m_StartTime(0.0), m_LevelLoadOffset(0.0), m_Realtime(0.0), m_UnscaledDeltaTime(0.0), m_TimeScale(0.0f),
      m_MaximumDeltaTime(0.0f)
{
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    ResetTime();
}

TimeManager::~TimeManager() = default;

void TimeManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_FixedTime.deltaTime = std::fmin(std::fmax(m_FixedTime.deltaTime, 0.0001f), 10.0f);
    if (m_MaximumDeltaTime < m_FixedTime.deltaTime)
        m_MaximumDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::Reset()
{
    GlobalGameManager::Reset();
    m_FixedTime.deltaTime = kDefaultFixedDeltaTime;
    m_TimeScale = 1.0f;
    m_MaximumDeltaTime = kDefaultMaximumDeltaTime;
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_MaximumDeltaTime, "Maximum Allowed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kTimeSettingMetaFlags);
}

template void TimeManager::Transfer(StreamWrite&);
template void TimeManager::Transfer(StreamRead&);
template void TimeManager::Transfer(SwappedStreamRead&);

void TimeManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void TimeManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void TimeManager::TransferRemap(PPtrRemap& transfer)
{
    Transfer(transfer);
}
void TimeManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void TimeManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void TimeManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void TimeManager::ResetTime()
{
    m_FixedTime.curTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_DynamicTime.curTime = 0.0;
    m_DynamicTime.lastTime = 0.0;
    m_DynamicTime.deltaTime = kResetDeltaTime;
    m_DynamicTime.smoothDeltaTime = 0.0f;
    m_DynamicTime.smoothingWeight = 0.0f;
    m_DynamicTime.invDeltaTime = 1.0f / kResetDeltaTime;
    m_ActiveTime = m_DynamicTime;

    m_FirstFrame = true;
    m_ResetDelta = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;

    const double now = s_RealtimeSource();
    m_ZeroTime = now;
    m_StartTime = now;
    m_LevelLoadOffset = 0.0;
    m_Realtime = 0.0;
    m_UnscaledDeltaTime = 0.0;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    const double now = s_RealtimeSource();
    const double realtime = now - m_StartTime;
    m_UnscaledDeltaTime = realtime - m_Realtime;
    m_Realtime = realtime;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double old = m_DynamicTime.curTime;
    double time;
    if (m_ResetDelta)
    {
        time = old + m_TimeScale * kResetDeltaTime;
    }
    else
    {
        const double gap = (now - m_ZeroTime) - old;
        if (gap > m_MaximumDeltaTime)
            time = old + m_MaximumDeltaTime * m_TimeScale;
        else if (gap < kMinimumGap)
            time = old + m_TimeScale * kMinimumGap;
        else if (std::fabs(m_TimeScale - 1.0f) <= kUnitTimeScaleTolerance)
            time = now - m_ZeroTime;
        else
            time = old + m_TimeScale * static_cast<float>(gap);
    }

    m_DynamicTime.lastTime = old;
    m_DynamicTime.curTime = time;
    m_DynamicTime.deltaTime = static_cast<float>(time - old);
    m_DynamicTime.invDeltaTime =
        m_DynamicTime.deltaTime > kMinimumGap ? 1.0f / m_DynamicTime.deltaTime : 1.0f;
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    // The next gap is measured from this frame's game time, so a clamped or
    // scaled frame is never caught up later.
    m_ZeroTime = now - time;

    if (m_ResetDelta)
    {
        m_ResetDelta = false;
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.curTime && !m_FirstFixedStep)
    {
        m_ActiveTime = m_DynamicTime;
        return false;
    }
    m_FixedTime.lastTime = m_FixedTime.curTime;
    if (!m_FirstFixedStep)
        m_FixedTime.curTime = next;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::NotifyLevelLoaded()
{
    m_LevelLoadOffset = -m_DynamicTime.curTime;
    m_FirstFrame = true;
    m_ResetDelta = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return s_RealtimeSource() - m_StartTime;
}

void TimeManager::SetRealtimeSource(RealtimeSource source)
{
    s_RealtimeSource = source != nullptr ? source : &GetTimeSinceStartup;
}

void TimeManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "TimeManager", sizeof(TimeManager),
                        &ProduceObjectOfClass<TimeManager>, false);
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetGameManagerFromSlot(kTimeManagerSlot));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetGameManagerPtrFromSlot(kTimeManagerSlot));
}
