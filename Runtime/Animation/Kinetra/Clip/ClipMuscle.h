#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstdint>

#include "Runtime/Animation/Kinetra/Blob/OffsetPtrTransfer.h"
#include "Runtime/Animation/Kinetra/Blob/StaticArrayTransfer.h"
#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

// The runtime form of an animation clip: its curves in three stores (a
// key-frame stream of cubic segments, uniformly sampled curves and constant
// curves) with the bindings of their values, and the clip's start pose,
// timing, loop and root-motion settings.
//
// Curves are numbered in one index space: the streamed curves first
// (0 .. S-1), then the dense ones (S .. S+D-1), then the constants.

namespace kinetra
{
constexpr uint32_t kHumanCurveCount = 155;

// The key-frame stream: 32-bit words read as bytes. A frame is a float time,
// a 32-bit key count K and K keys of (int32 curve index, c0, c1, c2, c3).
struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "data", data, dataSize);
        transfer.Transfer(curveCount, "curveCount");
    }
};

// Samples in frame-major order: curve c of frame f is m_SampleArray[f * m_CurveCount + c].
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferOffsetPtrArray(transfer, "m_SampleArray", m_SampleArray, m_SampleArraySize);
    }
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, "data", data, dataSize);
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        TransferOffsetPtr(transfer, "m_Binding", m_Binding);
        if constexpr (TransferFunction::kIsReading)
            RejectInconsistentStores();
    }

    // The samplers index the stores by what the stream and the dense header
    // say. After a read, a stream that leaves its data, names a curve outside
    // 0 .. S-1 or goes back in time is dropped (its curves read 0), and a
    // dense store with curves but no frames or with a sample count other than
    // frames x curves is dropped likewise (its curves read 0); the curve
    // counts stay, so the other stores keep their indices. Each with an error.
    void RejectInconsistentStores();
};

// The clip's value of one curve component at its start and stop.
struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};
static_assert(sizeof(ValueDelta) == 8 && alignof(ValueDelta) == 4, "a value delta is two floats");

template <> struct BlobElementTraits<ValueDelta>
{
    static constexpr size_t kAlignment = 4;
    static constexpr bool kRawBytes = false;
    static constexpr size_t kSerializedSize = 8;
    static void Construct(ValueDelta* element) { new (element) ValueDelta(); }
};

struct alignas(16) ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed{0, 0, 0, 0};
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanCurveCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant();

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        TransferOffsetPtr(transfer, "m_Clip", m_Clip);
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferStaticArray(transfer, "m_IndexArray", m_IndexArray, kHumanCurveCount);
        TransferOffsetPtrArray(transfer, "m_ValueArrayDelta", m_ValueArrayDelta, m_ValueArrayDeltaCount);
        TransferOffsetPtrArray(transfer, "m_ValueArrayReferencePose", m_ValueArrayReferencePose,
                               m_ValueArrayReferencePoseCount);
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(1); })
        {
            // Older clips had no loop-time flag of their own: looping was loop blending.
            if (transfer.IsVersionSmallerOrEqual(1))
                m_LoopTime = m_LoopBlend;
        }
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            RejectInconsistentIndices();
    }

    // The evaluation selects curves by m_IndexArray: after a read an entry
    // outside -1 .. S+D+C-1 becomes -1, with an error.
    void RejectInconsistentIndices();
};

// Streamed, dense and constant curve counts of a clip.
uint32_t CountStreamedCurves(const Clip& clip);
uint32_t CountClipCurves(const Clip& clip);
// S + D + C of the clip behind m_Clip (0 when there is none).
uint32_t CountClipCurves(const ClipMuscleConstant& muscleClip);

// True when the stream's frames lie inside its data, name curves 0 .. S-1
// and do not go back in time.
bool IsStreamedClipConsistent(const StreamedClip& streamed);
// True when a dense store with curves has frames and frames x curves samples.
bool IsDenseClipConsistent(const DenseClip& dense);
} // namespace kinetra

#pragma GCC diagnostic pop
