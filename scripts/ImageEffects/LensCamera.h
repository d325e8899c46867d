#pragma once

// What the lens effects ask of their camera: the camera itself, the focal
// fraction of a distance ahead of it, and a depth texture. Main thread only.

#include "managed/OrvexEngine/Camera.h"

namespace image_effects
{
// The camera on the component's game object; NullReferenceException
// without one.
OrvexEngine::Camera* EffectCameraOf(OrvexEngine::Component* component);
// The point worldDistance - near clip ahead of the camera, its viewport
// depth as a fraction of the depth range (far - near).
float FocusFractionFor(OrvexEngine::Camera* camera, float worldDistance);
// Adds the depth bit to the camera's depth-texture mode.
void RequestDepthTexture(OrvexEngine::Camera* camera);

} // namespace image_effects
