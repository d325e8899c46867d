/*
 * Gives the lens effects their camera lookup, focal fraction and depth request as free functions
 * that keep no state.
 */
#include "scripts/ImageEffects/LensCamera.h"

#include "managed/OrvexEngine/Component.h"

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Vector3;

Camera* EffectCameraOf(OrvexEngine::Component* component)
{
    Camera* camera = component->GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    return camera;
}

float FocusFractionFor(Camera* camera, float worldDistance)
{
    OrvexEngine::Transform* transform = camera->get_transform();
    const float nearClip = camera->get_nearClipPlane();
    // With near 1, far 101 and a distance of 11 the point lies 10 ahead; a viewport depth of 10
    // then gives 10 / 100 = 0.1.
    const Vector3 point = Vector3::op_Addition(
        transform->get_position(), Vector3::op_Multiply(transform->get_forward(), worldDistance - nearClip));
    return camera->WorldToViewportPoint(point).z / (camera->get_farClipPlane() - nearClip);
}

void RequestDepthTexture(Camera* camera)
{
    // Or-ing the bit in keeps the modes already requested on this camera.
    camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(camera->get_depthTextureMode() |
                                                                            OrvexEngine::kDepthTextureDepth));
}
} // namespace image_effects
