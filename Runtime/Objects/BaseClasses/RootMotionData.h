#pragma once

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

// The payload of "OnAnimatorMoveBuiltin": the root motion of one animator
// update for the component that moves the object (a rigid body applies it to
// its actor) and whether one has done so already.
struct RootMotionData
{
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf targetRotation = Quaternionf::identity();
    // 1 keeps the body's own vertical velocity (gravity acts in full), 0 takes the animation's.
    float gravityWeight = 1.0f;
    bool didApply = false;
};
