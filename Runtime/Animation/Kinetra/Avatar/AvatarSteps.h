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
void StabilizeFoot(int goal, const AvatarConstant& constant, const AvatarEvalInput& input, AvatarMemory& memory,
                   const AvatarWorkspace& workspace, AvatarEvalOutput& output);
// The rigid transform with scale of a matrix without shear.
xform AffineToXform(const affine& matrix);
} // namespace kinetra
