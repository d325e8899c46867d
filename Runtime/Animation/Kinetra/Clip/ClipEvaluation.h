#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipMuscle.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/RootMotion/RootMotionRecord.h"

// The clip-side steps of one evaluation of a muscle clip: the playable's
// normalised time turned into a cycle position and a clip time, the motion,
// root and goal transforms read from their curves, a human pose built from
// curve values, and the frame's root motion (the delta between the previous
// and the current time across loop wraps, with the clip's bake and offset
// settings, mirroring, a target transform and foot speeds).
//
// Within one evaluation the clip is read at the previous time first, then at
// the current time, then at a target time, so a clip playing forward moves
// its stream cache forward.

namespace kinetra
{
// Filled by the clip playable for each evaluation.
struct ClipEvaluationInput
{
    // The playable's time over the clip length (0 for a clip of length 0).
    float m_NormalizedTime = 0;
    float m_PreviousNormalizedTime = 0;
    // 0 .. 5: 0 and 1 select no goal, 2 .. 5 goals 0 .. 3.
    int32_t m_TargetIndex = 0;
    // 1 means the clip's end.
    float m_TargetNormalizedTime = 1;
    // Negative plays the clip backwards in its cycle; its magnitude divides the elapsed time.
    float m_Direction = 1;
    // Exclusive-or with the clip's own mirror flag.
    bool m_Mirror = false;
    // Added to the clip's cycle offset.
    float m_CycleOffset = 0;
};

// The clip time in seconds of normalised time u. Looping: the cycle position
// is the fractional part of u + cycleOffset (sign kept), plus 1 when
// `negative`; otherwise u clamped to 0 .. 1. A negative direction turns the
// position c into 1 - c. Writes the position and the whole part of
// u + cycleOffset.
float WrapClipTime(bool loop, bool negative, float u, float startTime, float stopTime, float cycleOffset,
                   float direction, float& cyclePosition, float& wholeCycles);

// Transforms from the seven curves of the motion (index entries 0..6), the
// root (7..13) or goal g (14 + 7g ..); a missing curve reads 0 (Q.w 1).
xform ReadMotionTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, float clipTime);
xform ReadRootTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, float clipTime);
xform ReadGoalTransform(const ClipMuscleConstant& muscle, ClipSamplingState& state, int goalIndex,
                        float clipTime);

// The same transforms from the start or stop members of the clip's value deltas.
xform MotionStartFromDeltas(const ClipMuscleConstant& muscle);
xform MotionStopFromDeltas(const ClipMuscleConstant& muscle);
xform RootStartFromDeltas(const ClipMuscleConstant& muscle);
xform RootStopFromDeltas(const ClipMuscleConstant& muscle);

bool HasMotionCurves(const ClipMuscleConstant& muscle);
bool HasRootCurves(const ClipMuscleConstant& muscle);

// The root, the goals' transforms, the body and finger muscles and the
// translation offsets from values in curve order (entries past `count` and
// missing curves read 0, Q.w 1). Goal scales and weights stay as they are.
void PoseFromCurveValues(const ClipMuscleConstant& muscle, const float* values, uint32_t count,
                         HumanPose& pose);
void PoseFromDeltaStarts(const ClipMuscleConstant& muscle, const ValueDelta* deltas, uint32_t count,
                         HumanPose& pose);
// The clip's reference pose: from its reference-pose values, or from its
// value deltas' starts when it has none.
void ReferencePoseFromValues(const ClipMuscleConstant& muscle, HumanPose& pose);
void ReferencePoseFromDeltas(const ClipMuscleConstant& muscle, HumanPose& pose);

// Human clips, before HumanRootMotion: the motion, root and two foot
// transforms at the previous time into the record's previous fields.
void CapturePreviousTransforms(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input,
                               RootMotionRecord& record, ClipSamplingState& state);

// Root motion of a clip moved by its motion or root curves alone.
void GenericRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input,
                       RootMotionRecord& record, ClipSamplingState& state);

// Root motion of a human clip; also fills `pose` from the current curve
// values, expressed relative to the current motion transform.
void HumanRootMotion(const ClipMuscleConstant& muscle, const ClipEvaluationInput& input, const float* values,
                     uint32_t valueCount, RootMotionRecord& record, HumanPose& pose,
                     ClipSamplingState& state);

// X composed with itself k times (identity for k below 1).
xform RepeatTransform(const xform& x, int32_t count);
// The motion from previous to current across n loop wraps of the cycle start .. stop.
xform DeltaAcrossWraps(const xform& current, const xform& previous, const xform& start, const xform& stop,
                       int32_t wraps);
} // namespace kinetra
