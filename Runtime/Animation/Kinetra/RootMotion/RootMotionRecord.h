#pragma once

// Initialises float4 values with their lanes unbraced (see Float4.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-braces"

#include <cstddef>

#include "Runtime/Animation/Kinetra/Human/HumanPoseMask.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"

namespace kinetra
{
// The root motion of one evaluation. Mixers clear, accumulate and finish
// these; layer mixers copy and blend them; velocities turn back into a
// per-frame displacement and rotation.
struct RootMotionRecord
{
    float m_DeltaTime = 0;
    float4 m_Velocity{0, 0, 0, 0};
    float4 m_AngularVelocity{0, 0, 0, 0};
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
    float m_HorizontalWeight = 0;
    // Left foot linear, left foot angular, right foot linear, right foot angular.
    float m_FootSpeeds[4] = {0, 0, 0, 0};
};
static_assert(offsetof(RootMotionRecord, m_DeltaTime) < offsetof(RootMotionRecord, m_Velocity) &&
                  offsetof(RootMotionRecord, m_Velocity) < offsetof(RootMotionRecord, m_AngularVelocity) &&
                  offsetof(RootMotionRecord, m_AngularVelocity) < offsetof(RootMotionRecord, m_PrevMotionX) &&
                  offsetof(RootMotionRecord, m_PrevMotionX) < offsetof(RootMotionRecord, m_MotionX) &&
                  offsetof(RootMotionRecord, m_MotionX) < offsetof(RootMotionRecord, m_MotionStartX) &&
                  offsetof(RootMotionRecord, m_MotionStartX) < offsetof(RootMotionRecord, m_MotionStopX) &&
                  offsetof(RootMotionRecord, m_MotionStopX) < offsetof(RootMotionRecord, m_PrevRootX) &&
                  offsetof(RootMotionRecord, m_PrevRootX) < offsetof(RootMotionRecord, m_PrevLeftFootX) &&
                  offsetof(RootMotionRecord, m_PrevLeftFootX) <
                      offsetof(RootMotionRecord, m_PrevRightFootX) &&
                  offsetof(RootMotionRecord, m_PrevRightFootX) < offsetof(RootMotionRecord, m_TargetX) &&
                  offsetof(RootMotionRecord, m_TargetX) < offsetof(RootMotionRecord, m_GravityWeight) &&
                  offsetof(RootMotionRecord, m_GravityWeight) <
                      offsetof(RootMotionRecord, m_HorizontalWeight) &&
                  offsetof(RootMotionRecord, m_HorizontalWeight) < offsetof(RootMotionRecord, m_FootSpeeds),
              "the record's fields keep their order");

void ResetRootMotionRecord(RootMotionRecord& record);
void ClearRootMotionRecord(RootMotionRecord& record);
void CopyRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, bool rootMotion,
                          bool human, const HumanPoseMask& mask);
void AccumulateRootMotionRecord(RootMotionRecord& accumulator, const RootMotionRecord& source,
                                bool rootMotion, bool human, const HumanPoseMask& mask, float weight);
void FinishAccumulatedRootMotion(RootMotionRecord& accumulator, bool rootMotion, bool human,
                                 const HumanPoseMask& mask, float weightSum);
void BlendRootMotionRecord(RootMotionRecord& destination, const RootMotionRecord& source, bool rootMotion,
                           bool human, const HumanPoseMask& mask, float weight);

float4 RecordDisplacement(const RootMotionRecord& record);
float4 RecordRotationDelta(const RootMotionRecord& record);
xform RecordDeltaTransform(const RootMotionRecord& record);
void SetRecordVelocity(RootMotionRecord& record, float4 displacement);
void SetRecordAngularVelocity(RootMotionRecord& record, float4 rotation);
void SetRecordVelocities(RootMotionRecord& record, const xform& delta);
} // namespace kinetra

#pragma GCC diagnostic pop
