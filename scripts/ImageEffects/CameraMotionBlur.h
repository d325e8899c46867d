#pragma once

// CameraMotionBlur: blurs the image along the screen motion the camera
// causes. Per-pixel velocities come from the depth texture and the change of
// the view-projection matrix since the last frame; they are reduced to tiles
// (the largest velocity of each tile, then of its neighbourhood) and the
// image is blurred by one of five filters: 0 one vector from the camera's
// turning and moving (no velocity buffer), 1 a local blur, 2 the
// reconstruction, 3 the reconstruction on the compute-capable shader (the
// reconstruction of 2 where that does not run), 4 the reconstruction with a
// disc. Objects on the excluded layers get zero velocity by being drawn
// again with a clearing shader through a hidden second camera the component
// owns. The previous frame is stored once per frame, and again whenever the
// object becomes active, so no blur carries over a time it was inactive.
// Main thread only.

#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

namespace image_effects
{
class CameraMotionBlur : public CameraImageEffect
{
    ZEMBLA_CLASS(CameraMotionBlur, CameraImageEffect)
public:
    // The largest velocity the reconstruction filters read (pixels).
    static inline int32_t reconstructionRadiusLimit = 10;

    void Ctor();
    void Start() override;
    // Requests the depth texture; effectSupported stays as it is, so an
    // effect switched off as unsupported stays off until a support check
    // passes again.
    void OnEnable() override;
    // Destroys the materials and the mask camera object at once; the first
    // frame after it is enabled again stores its frame state before blurring.
    virtual void OnDisable();
    virtual void OnDestroy();
    bool PrepareResources() override;
    void Main() override;
    virtual void UpdateViewProjection();
    virtual void StoreFrameState();
    // The hidden camera that draws the excluded layers into the velocity
    // buffer, made (or found by its name) on first need.
    virtual zembla::Ref<OrvexEngine::Camera> MaskCamera();
    virtual void EaseStoredPosition();
    // (x + d - 1) / d; 0 for d = 0.
    static int32_t DivideRoundingUp(int32_t x, int32_t d);
    void OnRenderImage(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    int32_t blurFilter;
    bool previewMode;
    OrvexEngine::Vector3 previewVector;
    float translationWeight;
    float rotationWeight;
    float velocityLimit;
    float velocityFloor;
    float velocityWeight;
    float depthSoftness;
    // The velocity buffer is the source size divided by this, rounded up; a
    // divisor below 1 counts as 1.
    int32_t velocityDivisor;
    int32_t excludedLayers;
    zembla::Ref<OrvexEngine::GameObject> maskCameraObject;
    zembla::Ref<OrvexEngine::Shader> motionShader;
    zembla::Ref<OrvexEngine::Shader> computeMotionShader;
    zembla::Ref<OrvexEngine::Shader> clearShader;
    zembla::Ref<OrvexEngine::Material> motionMaterial;
    zembla::Ref<OrvexEngine::Material> computeMotionMaterial;
    zembla::Ref<OrvexEngine::Texture2D> jitterNoise;
    float jitterAmount;
    bool showVelocities;
    float velocityViewScale;
    OrvexEngine::Matrix4x4 viewProjection;
    OrvexEngine::Matrix4x4 previousViewProjection;
    int32_t lastFrame;
    bool activeLastFrame;
    OrvexEngine::Vector3 previousForward;
    OrvexEngine::Vector3 previousRight;
    OrvexEngine::Vector3 previousUp;
    OrvexEngine::Vector3 previousPosition;
};
} // namespace image_effects
