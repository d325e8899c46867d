#pragma once

#include "Runtime/Animation/Kinetra/Avatar/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Kinetra/Math/Float4.h"

// The avatar steps that turn one evaluation's results into the avatar's
// motion: the feet pivot, the accumulated root transform and the feet
// stabilisation.
namespace kinetra
{
// Humanoid only: moves the root motion so that it turns about the pivot kept
// from the previous frame, moves the pivot toward the slower foot and sets
// the workspace's body transform.
void UpdateAvatarPivot(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                       AvatarEvalOutput& output);
// Adds the record's delta to the avatar's accumulated root transform (scaled
// by the human's scale on a humanoid). Runs on a humanoid, with a root-motion
// bone or when the animation set has root-motion curves; answers whether it ran.
bool AccumulateAvatarX(const AvatarConstant& constant, AvatarMemory& memory, const AvatarEvalOutput& output,
                       bool rootMotionCurves);
// Pins foot goal `goal` (0 left, 1 right) of the output's second human pose
// to the kept foot, letting it follow the animated goal only as fast as the
// body and the foot move, then spaces the feet apart.
void StabilizeFoot(int goal, const AvatarConstant& constant, const AvatarEvalInput& input,
                   AvatarMemory& memory, const AvatarWorkspace& workspace, AvatarEvalOutput& output);
// Humanoid only: the output's second human pose becomes the human skeleton
// pose in the workspace's first two poses (local and global), with the
// muscles and goals of the first pose when `fromSecondPose` is clear; goal
// and look-at weights are cleared and the feet stabilised on request.
void EvaluateHumanPoseOutput(const AvatarConstant& constant, const AvatarEvalInput& input,
                             AvatarMemory& memory, AvatarWorkspace& workspace, AvatarEvalOutput& output,
                             bool fromSecondPose);
// Humanoid only, when the workspace asks for it: the IK pass of the second
// human pose on the workspace poses (hints recomputed on request); the feet
// are kept for the next evaluation and the weights cleared.
void SolveHumanGoals(const AvatarConstant& constant, AvatarMemory& memory, AvatarWorkspace& workspace,
                     AvatarEvalOutput& output);
// Humanoid only, under the same request: the twisted human skeleton pose
// written into the output's avatar pose (local or matrix); avatar nodes no
// human node plays keep the reference pose.
void WriteHumanToAvatarPose(const AvatarConstant& constant, const AvatarMemory& memory,
                            AvatarWorkspace& workspace, AvatarEvalOutput& output);

// The rigid transform with scale of a matrix without shear.
xform AffineToXform(const affine& matrix);
} // namespace kinetra
