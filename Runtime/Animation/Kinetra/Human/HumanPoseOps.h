#pragma once

#include "Runtime/Animation/Kinetra/Human/Human.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseMask.h"

// Whole-pose operations on the parts a pose carries between clips, mixers and
// layers: the root and goal transforms, the body and hand muscles and the
// translation offsets. Goal weights, hints, look-at values and the grab and
// override fields of the hands are left alone unless said otherwise.
namespace kinetra
{
void ResetHumanPoseValues(HumanPose& pose);
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals = false);
void AddHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b);
void SubtractHumanPose(HumanPose& result, const HumanPose& a, const HumanPose& b);
void ScaleHumanPose(HumanPose& result, const HumanPose& source, float weight);
void MirrorHumanPose(HumanPose& pose);

// The mixer's weighted sum: clear, accumulate each input, then normalise with
// the total weight (missing weight filled with the identity rotation).
void ClearHumanPoseAccumulator(HumanPose& pose);
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& source, float weight);
void NormalizeHumanPoseAccumulator(HumanPose& accumulator, float weightSum);

// The rotation between a goal's frame and the bone space of its limb.
float4 GoalAxisRotation(int goalIndex);

void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
void ApplyHumanPoseMask(HumanPose& pose, const HumanPoseMask& mask);
void BlendHumanPoseOverride(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask,
                            float weight);
void BlendHumanPoseAdditive(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask,
                            float weight);
} // namespace kinetra
