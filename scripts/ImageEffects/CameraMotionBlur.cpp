/*
 * Blurs the image along the motion of the camera since the previous frame. OnRenderImage compares
 * the current view-projection matrix and transform with those kept by StoreFrameState, and turns
 * the difference into a velocity buffer or, for filter 0, into a single blur vector. Filters 2, 3
 * and 4 then spread the largest velocities over tiles before the final pass. The stored state must
 * be read before it is replaced, and UpdateViewProjection must run before StoreFrameState, which
 * copies its matrix. Materials and the mask camera object last until OnDisable; the buffers last
 * one callback.
 */
#include "scripts/ImageEffects/CameraMotionBlur.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <algorithm>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::GameObject;
using OrvexEngine::Matrix4x4;
using OrvexEngine::RenderTexture;
using OrvexEngine::RenderTextureFormat;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
// Pass numbers are positions in the motion shader, so they have to change together with it. The
// compute-capable shader numbers its own passes from 0 again.
constexpr int kPassVelocity = 0;
constexpr int kPassShowVelocity = 1;
constexpr int kPassTileMax = 2;
constexpr int kPassNeighbourMax = 3;
constexpr int kPassReconstruct = 4;
constexpr int kPassLocalBlur = 5;
constexpr int kPassCameraVector = 6;
constexpr int kPassReconstructDisc = 7;
// The compute-capable shader's passes.
constexpr int kComputePassTileMax = 0;
constexpr int kComputePassNeighbourMax = 1;
constexpr int kComputePassReconstruct = 2;
// Lower bound for the softness given to the shaders: a depthSoftness of 0 is sent as 0.00025,
// while the default 0.005 passes unchanged.
constexpr float kSmallestSoftDepth = 0.00025f;
constexpr float kStoredPositionEase = 0.75f;
// Caps the velocity limit while it is still a float, because converting a float beyond the integer
// range is undefined. 65536 is represented exactly.
constexpr int32_t kLargestTile = 1 << 16;

// Raises instead of returning null, so callers use the result without a test.
Camera* RequireCamera(OrvexEngine::Component* component)
{
    Camera* camera = component->GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    return camera;
}

Ref<RenderTexture> Temporary(int32_t width, int32_t height, int32_t format)
{
    return RenderTexture::GetTemporary(width, height, 0, static_cast<RenderTextureFormat>(format));
}

// Point sampling keeps each stored velocity as it is, where blending neighbours would produce
// vectors that no pixel has. Clamping stops reads past one edge from taking values from the
// opposite one.
void PointClamped(RenderTexture* texture)
{
    texture->set_filterMode(OrvexEngine::FilterMode::Point);
    texture->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
}

// The per-frame values both materials read.
void SetSharedValues(OrvexEngine::Material* material, const CameraMotionBlur& blur, RenderTexture* velocity,
                     RenderTexture* neighbourMax)
{
    const MotionBlurPropertyIDs& ids = GetMotionBlurPropertyIDs();
    // Both shaders get the same values under the same property numbers. Softness, radius and, for
    // the motion shader, the tile texture are set separately by OnRenderImage.
    material->SetFloat(ids.velocityFloor, blur.velocityFloor);
    material->SetFloat(ids.velocityWeight, blur.velocityWeight);
    material->SetFloat(ids.jitter, blur.jitterAmount);
    material->SetTexture(ids.noiseTex, blur.jitterNoise.Get());
    material->SetTexture(ids.velocityTex, velocity);
    material->SetTexture(ids.neighbourMaxTex, neighbourMax);
}
} // namespace

void CameraMotionBlur::Ctor()
{
    CameraImageEffect::Ctor();
    // The filter chooses the path in OnRenderImage: 0 blurs along one camera vector, 1 runs the
    // local blur, 2 reconstructs from tiles, 3 does so with the compute-capable shader, and 4 uses
    // the disc variant of 2.
    blurFilter = 2;
    previewMode = false;
    previewVector = Vector3(1.0f, 1.0f, 1.0f);
    // At 0, filter 0 ignores movement of the camera and responds to its rotation only.
    translationWeight = 0.0f;
    rotationWeight = 1.0f;
    velocityLimit = 8.0f;
    velocityFloor = 0.1f;
    velocityWeight = 0.375f;
    depthSoftness = 0.005f;
    velocityDivisor = 1;
    excludedLayers = 0;
    jitterAmount = 0.05f;
    showVelocities = false;
    velocityViewScale = 1.0f;
    viewProjection = Matrix4x4();
    previousViewProjection = Matrix4x4();
    lastFrame = 0;
    activeLastFrame = false;
    // Placeholder axes and position; Start replaces them with the real transform.
    previousForward = Vector3(0.0f, 0.0f, 1.0f);
    previousRight = Vector3(1.0f, 0.0f, 0.0f);
    previousUp = Vector3(0.0f, 1.0f, 0.0f);
    previousPosition = Vector3(0.0f, 0.0f, 0.0f);
}

void CameraMotionBlur::Start()
{
    PrepareResources();
    activeLastFrame = get_gameObject()->get_activeInHierarchy();
    // The matrix has to be computed before it is stored, so that the previous matrix equals the
    // current one at the start.
    UpdateViewProjection();
    StoreFrameState();
    // Leaves the first rendered frame marked as a first frame, which makes OnRenderImage store the
    // state once more just before using it.
    activeLastFrame = false;
}

// Replaces the base version and does not reset effectSupported; the platform check in
// PrepareResources does that on each frame.
void CameraMotionBlur::OnEnable()
{
    Camera* camera = RequireCamera(this);
    camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(camera->get_depthTextureMode() |
                                                                            OrvexEngine::kDepthTextureDepth));
}

void CameraMotionBlur::OnDisable()
{
    DestroyOwned(motionMaterial);
    DestroyOwned(computeMotionMaterial);
    // The mask camera's game object is destroyed as a whole; MaskCamera finds or creates one when
    // excluded layers need it again.
    DestroyOwned(maskCameraObject);
    // The next frame it renders is a first frame again: it stores the frame
    // before it blurs, so the time spent switched off does not blur.
    activeLastFrame = false;
}

void CameraMotionBlur::OnDestroy()
{
    // Running after OnDisable has already run does no harm, because DestroyOwned clears each
    // reference it handles.
    OnDisable();
}

bool CameraMotionBlur::PrepareResources()
{
    // Depth and half-float targets are both required. The check comes before the materials because
    // it resets effectSupported.
    CheckPlatformSupport(true, true);
    motionMaterial = RequireMaterial(motionShader, motionMaterial);
    // The second material is requested only when filter 3 is chosen on a capable device. On other
    // devices it is not made here, and OnRenderImage falls back to the ordinary tile passes. On a
    // capable device a missing compute shader switches the whole effect off.
    if (dx11Capable && blurFilter == 3)
        computeMotionMaterial = RequireMaterial(computeMotionShader, computeMotionMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void CameraMotionBlur::Main() {}

void CameraMotionBlur::UpdateViewProjection()
{
    Camera* camera = RequireCamera(this);
    // The projection is converted to the form the graphics device uses when rendering into a
    // texture, so that the matrix matches what the shaders work with.
    const Matrix4x4 projection =
        OrvexEngine::GL::GetGPUProjectionMatrix(camera->get_projectionMatrix(), true);
    // Read from right to left: world space to camera space, then to clip space.
    viewProjection = projection * camera->get_worldToCameraMatrix();
}

void CameraMotionBlur::StoreFrameState()
{
    // Copies the matrix as last computed but reads the transform live, so calling this before
    // UpdateViewProjection would pair an old matrix with a new pose.
    previousViewProjection = viewProjection;
    Transform* transform = get_transform();
    previousForward = transform->get_forward();
    previousRight = transform->get_right();
    previousUp = transform->get_up();
    previousPosition = transform->get_position();
}

Ref<Camera> CameraMotionBlur::MaskCamera()
{
    Camera* camera = RequireCamera(this);
    if (!OrvexEngine::Object::op_Implicit(maskCameraObject.Get()))
    {
        Ref<zembla::String> name = EffectText(
            {EffectLiteral("Velocity Mask ("), Ref<zembla::String>(camera->get_name()), EffectLiteral(")")});
        // An object of this name that already exists is reused rather than duplicated. It must
        // carry a Camera, or the test further down raises.
        GameObject* found = GameObject::Find(name.Get());
        if (found == nullptr)
        {
            found = GameObject::New(name.Get());
            found->AddComponent<Camera>();
        }
        maskCameraObject = found;
    }
    maskCameraObject->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    Transform* own = get_transform();
    Transform* mask = maskCameraObject->get_transform();
    // The pose is copied on each call, so the mask camera follows this one without being its
    // child.
    mask->set_position(own->get_position());
    mask->set_rotation(own->get_rotation());
    mask->set_localScale(own->get_localScale());
    Ref<Camera> maskCamera = maskCameraObject->GetComponent<Camera>();
    if (maskCamera.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    maskCamera->CopyFrom(camera);
    // These settings must follow CopyFrom, which would overwrite them. The disabled camera renders
    // only when asked to, and clearing nothing keeps the velocities already in its target.
    maskCamera->set_enabled(false);
    maskCamera->set_depthTextureMode(OrvexEngine::kDepthTextureNone);
    maskCamera->set_clearFlags(OrvexEngine::kCameraClearNothing);
    return maskCamera;
}

void CameraMotionBlur::EaseStoredPosition()
{
    // Moves the stored position three quarters of the way to the current one, so filter 0 sees
    // only a part of the movement. From (0,0,4) to (0,0,8) the stored point becomes (0,0,7),
    // leaving 1 of the 4 units.
    previousPosition = Vector3::Slerp(previousPosition, get_transform()->get_position(), kStoredPositionEase);
}

// Gives the number of pieces of size d needed to cover x: 1920 by 7 is 1926 / 7, that is 275. A
// divisor of 0 gives 0 instead of a division error.
int32_t CameraMotionBlur::DivideRoundingUp(int32_t x, int32_t d)
{
    // In 64 bits: the divisor is a public setting and may reach the top of
    // the 32-bit range, where x + d - 1 overflows.
    return d == 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(x) + d - 1) / d);
}

void CameraMotionBlur::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    // Must happen before the stored position is read below. The other filters work from matrices
    // and do not use that position.
    if (blurFilter == 0)
        EaseStoredPosition();

    // The two-component half format is preferred for velocities. The four-component one can stand
    // in because PrepareResources has already required it.
    const int32_t format =
        OrvexEngine::SystemInfo::SupportsRenderTextureFormat(kFormatHalf2) ? kFormatHalf2 : kFormatHalf4;
    // A divisor below 1 would give an empty buffer and no tiles: it sizes
    // the buffer as 1 does.
    const int32_t divisor = std::max(1, velocityDivisor);
    Ref<RenderTexture> velocity = Temporary(DivideRoundingUp(source->get_width(), divisor),
                                            DivideRoundingUp(source->get_height(), divisor), format);

    // The limit is written back to the public field, so a value below 2 stays raised after this
    // frame.
    velocityLimit = std::max(2.0f, velocityLimit);
    // True when filter 3 is chosen but there is no compute material; from here on the frame
    // follows the path of filter 2.
    const bool fallback = blurFilter == 3 && !OrvexEngine::Object::op_Implicit(computeMotionMaterial.Get());
    // The class-wide cap is applied after the minimum of 2, so a smaller cap wins. Filter 3 with
    // its compute material is not capped.
    if (blurFilter == 2 || blurFilter == 4 || fallback)
        velocityLimit = std::min(velocityLimit, static_cast<float>(reconstructionRadiusLimit));
    // Tiles wider than the buffer are one tile. A class-wide limit below 1
    // (a script may set it to anything) gives tiles of one pixel, not a
    // division by zero.
    const int32_t tileLimit =
        std::max(1, static_cast<int32_t>(std::min(velocityLimit, static_cast<float>(kLargestTile))));
    // A buffer 1920 wide with a limit of 8 gives 240 tiles of 8 pixels. At 1925 wide it gives 241
    // tiles, and the tile size rounds down to 7.
    const int32_t tilesWide = DivideRoundingUp(velocity->get_width(), tileLimit);
    const int32_t tilesHigh = DivideRoundingUp(velocity->get_height(), tileLimit);
    // At least one tile exists, so this cannot divide by zero. The width alone sets the tile size,
    // which also serves as the largest velocity and radius below in place of velocityLimit.
    const int32_t tileSize = velocity->get_width() / tilesWide;
    Ref<RenderTexture> tileMax = Temporary(tilesWide, tilesHigh, format);
    Ref<RenderTexture> neighbourMax = Temporary(tilesWide, tilesHigh, format);

    PointClamped(velocity.Get());
    PointClamped(tileMax.Get());
    PointClamped(neighbourMax.Get());
    if (OrvexEngine::Object::op_Implicit(jitterNoise.Get()))
        jitterNoise->set_filterMode(OrvexEngine::FilterMode::Point);
    source->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);

    // The order matters: on a first frame the new matrix is stored as the previous one before
    // either is used, so the frame shows no motion instead of a jump from an old pose.
    UpdateViewProjection();
    const bool active = get_gameObject()->get_activeInHierarchy();
    if (active && !activeLastFrame)
        StoreFrameState();
    activeLastFrame = active;

    const MotionBlurPropertyIDs& ids = GetMotionBlurPropertyIDs();
    const Matrix4x4 inverse = Matrix4x4::Inverse(viewProjection);
    OrvexEngine::Material* material = motionMaterial.Get();
    material->SetMatrix(ids.inverseViewProjection, inverse);
    material->SetMatrix(ids.previousViewProjection, previousViewProjection);
    // Takes a point from the current clip space through world space into the previous clip space
    // in a single matrix.
    material->SetMatrix(ids.toPreviousViewProjection, previousViewProjection * inverse);
    material->SetFloat(ids.maxVelocity, static_cast<float>(tileSize));
    material->SetFloat(ids.maxRadius, static_cast<float>(tileSize));
    SetSharedValues(material, *this, velocity.Get(), neighbourMax.Get());
    material->SetTexture(ids.tileTex, tileMax.Get());

    Camera* camera = RequireCamera(this);
    if (previewMode)
    {
        // The preview shifts the view by about a third of previewVector in camera space and treats
        // the result as the previous frame, so a camera at rest shows blur too.
        const Matrix4x4 offset = Matrix4x4::TRS(Vector3::op_Multiply(previewVector, 0.3333f),
                                                OrvexEngine::Quaternion::get_identity(), Vector3::get_one());
        const Matrix4x4 projection =
            OrvexEngine::GL::GetGPUProjectionMatrix(camera->get_projectionMatrix(), true);
        previousViewProjection = projection * offset * camera->get_worldToCameraMatrix();
        // Both matrices that depend on the previous frame are set again, because the material
        // still holds the values from before the preview.
        material->SetMatrix(ids.previousViewProjection, previousViewProjection);
        material->SetMatrix(ids.toPreviousViewProjection, previousViewProjection * inverse);
    }

    if (blurFilter != 0)
    {
        // Filter 0 skips this pass, since its blur comes from one vector for the whole image.
        OrvexEngine::Graphics::Blit(source, velocity, motionMaterial, kPassVelocity);
        if (excludedLayers != 0)
        {
            Ref<Camera> mask = MaskCamera();
            if (mask.Get() != nullptr && OrvexEngine::Object::op_Implicit(clearShader.Get()) &&
                clearShader->get_isSupported())
            {
                // Drawn after the velocity pass, because that pass would cover it. The mask camera
                // sees the excluded layers only and draws them with clearShader over the
                // velocities at those pixels.
                mask->set_targetTexture(velocity.Get());
                mask->set_cullingMask(excludedLayers);
                mask->RenderWithShader(clearShader.Get(), EffectLiteral("").Get());
            }
        }
    }
    else
    {
        Transform* transform = get_transform();
        const float width = static_cast<float>(source->get_width());
        const float fieldOfView = camera->get_fieldOfView();
        const Vector3 forward = transform->get_forward();
        const Vector3 up = transform->get_up();
        // Points from the current position back to the stored one, so moving forward gives a
        // negative product with the forward axis.
        const Vector3 moved = Vector3::op_Subtraction(previousPosition, transform->get_position());
        // 1 for a level camera and 0 when its up axis is horizontal, as when looking straight
        // down. It divides the turn between the y and z parts of the blur vector.
        const float upright = Vector3::Dot(up, Vector3::get_up());
        // Strength per degree: with weight 1, a field of view of 60 and a width of 1920 it is 1440
        // / 60 = 24. A turn of 2 degrees by a level camera then gives y = 48 and z = 0.
        const float turnScale = rotationWeight / fieldOfView * (width * 0.75f);
        // Angle returns degrees without a sign, so these two values tell how far the camera turned
        // but not which way.
        const float roll = Vector3::Angle(up, previousUp);
        const float turn = Vector3::Angle(forward, previousForward);
        Vector4 blurVector(roll * turnScale, upright * turn * turnScale, (1.0f - upright) * turn * turnScale,
                           0.0f);
        // Movement is added only when there is some and its weight is above zero; otherwise the
        // vector keeps its rotation parts and w stays 0.
        if (moved.get_magnitude() > OrvexEngine::Mathf::Epsilon &&
            translationWeight > OrvexEngine::Mathf::Epsilon)
        {
            // With weight 1 and a width of 1920 the scale is 960, so 0.1 units of remaining
            // forward movement give w = -96.
            const float moveScale = translationWeight * (width * 0.5f);
            blurVector.w = Vector3::Dot(forward, moved) * moveScale;
            blurVector.x += Vector3::Dot(up, moved) * moveScale;
            blurVector.y += Vector3::Dot(transform->get_right(), moved) * moveScale;
        }
        if (previewMode)
        {
            const float scale = 0.5f * fieldOfView;
            // Replaces the measured vector entirely. A field of view of 60 and a previewVector of
            // (1,1,1) give (30, 30, 0, 30); the x and y components trade places.
            blurVector =
                Vector4(previewVector.y * scale, previewVector.x * scale, 0.0f, previewVector.z * scale);
        }
        material->SetVector(ids.blurDirection, blurVector);
    }

    // Stored only after the matrices and the blur vector have used the old state, since storing
    // earlier would cancel all motion. The frame count limits this to once per frame when the
    // callback runs repeatedly, and the preview does not store.
    if (!previewMode && OrvexEngine::Time::get_frameCount() != lastFrame)
    {
        lastFrame = OrvexEngine::Time::get_frameCount();
        StoreFrameState();
    }

    source->set_filterMode(OrvexEngine::FilterMode::Bilinear);
    // The velocity view takes precedence over every filter and ends the frame without blurring.
    if (showVelocities)
    {
        material->SetFloat(ids.velocityViewScale, velocityViewScale);
        OrvexEngine::Graphics::Blit(velocity, destination, motionMaterial, kPassShowVelocity);
    }
    else if (blurFilter == 3 && !fallback)
    {
        OrvexEngine::Material* compute = computeMotionMaterial.Get();
        SetSharedValues(compute, *this, velocity.Get(), neighbourMax.Get());
        compute->SetFloat(ids.softDepth, std::max(kSmallestSoftDepth, depthSoftness));
        compute->SetFloat(ids.maxRadius, static_cast<float>(tileSize));
        // Each pass reads what the one before it wrote: velocities, the tile maxima, the
        // neighbourhood maxima, then the image. The last pass finds the neighbourhood texture
        // through SetSharedValues.
        OrvexEngine::Graphics::Blit(velocity, tileMax, computeMotionMaterial, kComputePassTileMax);
        OrvexEngine::Graphics::Blit(tileMax, neighbourMax, computeMotionMaterial, kComputePassNeighbourMax);
        OrvexEngine::Graphics::Blit(source, destination, computeMotionMaterial, kComputePassReconstruct);
    }
    else if (blurFilter == 2 || blurFilter == 4 || fallback)
    {
        material->SetFloat(ids.softDepth, std::max(kSmallestSoftDepth, depthSoftness));
        // The same chain with the motion shader. Filters 2 and 4 and the fallback share both tile
        // passes and differ only in the final one.
        OrvexEngine::Graphics::Blit(velocity, tileMax, motionMaterial, kPassTileMax);
        OrvexEngine::Graphics::Blit(tileMax, neighbourMax, motionMaterial, kPassNeighbourMax);
        OrvexEngine::Graphics::Blit(source, destination, motionMaterial,
                                    blurFilter == 4 ? kPassReconstructDisc : kPassReconstruct);
    }
    else if (blurFilter == 1)
    {
        // The local blur runs without the tile passes, so the two tile buffers stay unused on this
        // path.
        OrvexEngine::Graphics::Blit(source, destination, motionMaterial, kPassLocalBlur);
    }
    else if (blurFilter == 0)
    {
        OrvexEngine::Graphics::Blit(source, destination, motionMaterial, kPassCameraVector);
    }

    // All three are taken before the paths divide and no path returns early, so each is given back
    // here whichever filter ran.
    RenderTexture::ReleaseTemporary(velocity);
    RenderTexture::ReleaseTemporary(tileMax);
    RenderTexture::ReleaseTemporary(neighbourMax);
}

void ZemblaDescribe(zembla::ClassBuilder<CameraMotionBlur>& c)
{
    using E = CameraMotionBlur;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kPrivate = zembla::kFieldAttrPrivate;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "CameraMotionBlur").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Camera/Camera Motion Blur");
    // Registered as a static field: changing it affects every instance of the effect.
    c.StaticField("reconstructionRadiusLimit", &E::reconstructionRadiusLimit, kPublic);
    ZEMBLA_FIELD(c, E, blurFilter, kPublic);
    ZEMBLA_FIELD(c, E, previewMode, kPublic);
    ZEMBLA_FIELD(c, E, previewVector, kPublic);
    ZEMBLA_FIELD(c, E, translationWeight, kPublic);
    ZEMBLA_FIELD(c, E, rotationWeight, kPublic);
    ZEMBLA_FIELD(c, E, velocityLimit, kPublic);
    ZEMBLA_FIELD(c, E, velocityFloor, kPublic);
    ZEMBLA_FIELD(c, E, velocityWeight, kPublic);
    ZEMBLA_FIELD(c, E, depthSoftness, kPublic);
    ZEMBLA_FIELD(c, E, velocityDivisor, kPublic);
    ZEMBLA_FIELD(c, E, excludedLayers, kPublic);
    ZEMBLA_FIELD(c, E, maskCameraObject, kPrivate);
    ZEMBLA_FIELD(c, E, motionShader, kPublic);
    ZEMBLA_FIELD(c, E, computeMotionShader, kPublic);
    ZEMBLA_FIELD(c, E, clearShader, kPublic);
    ZEMBLA_FIELD(c, E, motionMaterial, kPrivate);
    ZEMBLA_FIELD(c, E, computeMotionMaterial, kPrivate);
    ZEMBLA_FIELD(c, E, jitterNoise, kPublic);
    ZEMBLA_FIELD(c, E, jitterAmount, kPublic);
    ZEMBLA_FIELD(c, E, showVelocities, kPublic);
    ZEMBLA_FIELD(c, E, velocityViewScale, kPublic);
    ZEMBLA_FIELD(c, E, viewProjection, kPrivate);
    ZEMBLA_FIELD(c, E, previousViewProjection, kPrivate);
    ZEMBLA_FIELD(c, E, lastFrame, kPrivate);
    ZEMBLA_FIELD(c, E, activeLastFrame, kPrivate);
    ZEMBLA_FIELD(c, E, previousForward, kPrivate);
    ZEMBLA_FIELD(c, E, previousRight, kPrivate);
    ZEMBLA_FIELD(c, E, previousUp, kPrivate);
    ZEMBLA_FIELD(c, E, previousPosition, kPrivate);
    c.Method<&E::Start>("Start", kVirtual);
    c.Method<&E::OnEnable>("OnEnable", kVirtual);
    c.Method<&E::OnDisable>("OnDisable", kVirtual);
    c.Method<&E::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&E::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&E::UpdateViewProjection>("UpdateViewProjection", kVirtual);
    c.Method<&E::StoreFrameState>("StoreFrameState", kVirtual);
    c.Method<&E::MaskCamera>("MaskCamera", kVirtual);
    c.Method<&E::EaseStoredPosition>("EaseStoredPosition", kVirtual);
    c.Method<&E::DivideRoundingUp>("DivideRoundingUp", zembla::kMethodAttrPublic);
    c.Method<&E::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&E::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(CameraMotionBlur);
} // namespace image_effects
