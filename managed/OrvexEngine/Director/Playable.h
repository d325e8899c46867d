#pragma once

// Playable ("OrvexEngine.Experimental.Director"): the scripts' twin of a node
// of a playable graph. Script playables derive from it and define any of
// "PrepareFrame(FrameData)", "ProcessFrame(FrameData, object)",
// "OnSetTime(float)" and "OnSetPlayState(PlayState)", which the director
// calls. The constructor makes the native node; Dispose releases it.

#include <cstddef>
#include <cstdint>

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"

namespace OrvexEngine::Experimental::Director
{
enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};
ZEMBLA_ENUM(PlayState);

// The clock a playable receives, by value.
struct FrameData
{
    ZEMBLA_VALUE_TYPE(FrameData)

    int32_t m_UpdateId;
    double m_Time;
    double m_LastTime;
    float m_TimeScale;

    int32_t get_updateId() const { return m_UpdateId; }
    double get_time() const { return m_Time; }
    double get_lastTime() const { return m_LastTime; }
    float get_timeScale() const { return m_TimeScale; }
};
static_assert(sizeof(FrameData) == 32 && offsetof(FrameData, m_Time) == 8 &&
                  offsetof(FrameData, m_LastTime) == 16 && offsetof(FrameData, m_TimeScale) == 24,
              "the frame data the director hands over");

class Playable : public zembla::Object
{
    ZEMBLA_CLASS(Playable, zembla::Object)
public:
    // Draws the unique ID and makes the native node (only when asked to, for
    // the second form).
    void Ctor() { Ctor(true); }
    void Ctor(bool createNativePlayable);
    // Releases the native node; a released playable equals null.
    void Release();
    void Dispose();
    void Finalize();
    // Alive while the native node exists.
    static bool IsAlive(const Playable* playable)
    {
        return playable != nullptr && playable->m_Ptr != nullptr;
    }
    // Both dead (or null) are equal; a dead and a live one are not; two live
    // ones compare their native unique IDs.
    static bool op_Equality(zembla::Ref<Playable> a, zembla::Ref<Playable> b);
    static bool op_Inequality(zembla::Ref<Playable> a, zembla::Ref<Playable> b) { return !op_Equality(a, b); }
    static bool CompareIntPtr(zembla::Ref<Playable> a, zembla::Ref<Playable> b) { return op_Equality(a, b); }
    static bool op_Implicit(zembla::Ref<Playable> playable) { return !op_Equality(playable, nullptr); }
    bool Equals(zembla::Ref<zembla::Object> other) override;
    int32_t GetHashCode() override { return m_UniqueId; }

    // A null or dead playable raises NullReferenceException naming the
    // argument.
    static bool CheckPlayableValidity(zembla::Ref<Playable> playable, const char* argumentName);
    // -1 passes when any port is accepted; other negative indices and ones
    // past the inputs raise IndexOutOfRangeException.
    bool CheckInputBounds(int32_t inputIndex, bool acceptAny);
    bool CheckInputBounds(int32_t inputIndex) { return CheckInputBounds(inputIndex, false); }
    float GetInputWeight(int32_t inputIndex);
    void SetInputWeight(int32_t inputIndex, float weight);
    // Clears the list (null raises NullReferenceException), then fills it.
    void GetInputs(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results);
    void GetOutputs(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results);

    void InstantiateEnginePlayable();
    void ReleaseEnginePlayable();
    static int32_t GenerateUniqueId();
    void* GetUniqueIDInternal();

    void SetInputWeightInternal(int32_t inputIndex, float weight);
    float GetInputWeightInternal(int32_t inputIndex);
    double get_time();
    void set_time(double value);
    PlayState get_state();
    void set_state(PlayState value);

    static bool ConnectInternal(zembla::Ref<Playable> source, zembla::Ref<Playable> target,
                                int32_t sourceOutputPort, int32_t targetInputPort);
    static void DisconnectInternal(zembla::Ref<Playable> target, int32_t inputPort);
    static bool Connect(zembla::Ref<Playable> source, zembla::Ref<Playable> target)
    {
        return Connect(source, target, -1, -1);
    }
    // Checks both sides and their ports before connecting.
    static bool Connect(zembla::Ref<Playable> source, zembla::Ref<Playable> target, int32_t sourceOutputPort,
                        int32_t targetInputPort);
    static void Disconnect(zembla::Ref<Playable> target, int32_t inputPort);

    zembla::Ref<Playable> GetInput(int32_t inputPort);
    zembla::Ref<Playable> GetOutput(int32_t outputPort);
    zembla::Ref<zembla::Array<zembla::Ref<Playable>>> GetInputs();
    zembla::Ref<zembla::Array<zembla::Ref<Playable>>> GetOutputs();
    void GetInputsInternal(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results);
    void GetOutputsInternal(zembla::Ref<zembla::List<zembla::Ref<Playable>>> results);
    int32_t get_inputCount();
    int32_t get_outputCount();
    void ClearInputs();

    // The frame callbacks a script playable overrides; the director looks
    // them up by name below this class only, so these bodies never run for it.
    virtual void PrepareFrame(FrameData) {}
    virtual void ProcessFrame(FrameData, zembla::Ref<zembla::Object>) {}
    virtual void OnSetTime(float) {}
    virtual void OnSetPlayState(PlayState) {}

    // The native node, null once released.
    void* m_Ptr;
    int32_t m_UniqueId;
};
static_assert(ZEMBLA_FIELD_OFFSET(Playable, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-node field comes first");
} // namespace OrvexEngine::Experimental::Director
