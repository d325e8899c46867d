#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/GameManager.h"

// The engine's clocks (game-manager slot 7): the scaled game time that scripts
// see, advanced once per frame; the fixed-step clock that physics and the
// fixed updates run on; the unscaled real time; the frame counters. Readers
// see the active clock: the fixed one while a fixed step runs, else the frame
// clock.
//
// Main thread only. Update and StepFixedTime allocate nothing.
class TimeManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 5;

    struct TimeHolder
    {
        double curTime;
        double lastTime;
        float deltaTime;
        float smoothDeltaTime;
        float smoothingWeight;
        float invDeltaTime;
    };

    typedef double (*RealtimeSource)();

    TimeManager(MemoryLabel label, CreationMode mode);
    ~TimeManager() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    // The settings' defaults: fixed timestep 0.02, time scale 1, maximum timestep 1/3.
    void Reset() override;
    int GetClassID() const override { return kClassID; }

    // The three settings, each flagged 0x800; nothing else is stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Advances the frame clock by one frame.
    virtual void Update();
    // Advances the fixed clock by one step when one is due; false (and the
    // frame clock active again) when none is.
    bool StepFixedTime();
    void ResetTime();
    void NotifyLevelLoaded();
    void ResetDeltaAfterPause() { m_ResetDelta = true; }

    double GetCurTime() const { return m_ActiveTime.curTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetFrameTime() const { return m_DynamicTime.curTime; }
    double GetRealtime() const { return m_Realtime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    double GetRealtimeSinceStartup() const;
    float GetMaximumDeltaTime() const { return m_MaximumDeltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }

    void SetFixedDeltaTime(float fixedDeltaTime) { m_FixedTime.deltaTime = fixedDeltaTime; }
    void SetMaximumDeltaTime(float maximumDeltaTime) { m_MaximumDeltaTime = maximumDeltaTime; }
    void SetTimeScale(float timeScale) { m_TimeScale = timeScale; }

    // Where real time comes from (the platform's time since start-up unless replaced).
    static void SetRealtimeSource(RealtimeSource source);

    static void RegisterClass();

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_ResetDelta;
    bool m_FirstFixedStep;
    int32_t m_FrameCount;
    int32_t m_RenderFrameCount;
    double m_ZeroTime;
    double m_StartTime;
    double m_LevelLoadOffset;
    double m_Realtime;
    double m_UnscaledDeltaTime;
    float m_TimeScale;
    float m_MaximumDeltaTime;
};

// The manager of game-manager slot 7; the Ptr form is null before it is loaded.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
