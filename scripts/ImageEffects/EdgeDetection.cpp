/*
 * Draws edges with one pass of one material and keeps the camera's depth texture bits in step with
 * the chosen mode. OnEnable requests the bits, Start records the mode they were requested for, and
 * PrepareResources compares that record with the current mode and requests again after a change.
 * OnRenderImage then uploads the settings, whatever the mode, and blits with the mode as pass
 * number.
 */
#include "scripts/ImageEffects/EdgeDetection.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector4;
using zembla::Ref;

void EdgeDetection::Ctor()
{
    CameraImageEffect::Ctor();
    detectMode = 3;
    sensitivityX = 1.0f;
    sensitivityY = 1.0f;
    brightnessThreshold = 0.2f;
    edgePower = 1.0f;
    sampleStep = 1.0f;
    edgeOnlyBlend = 0.0f;
    backgroundColor = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    // Matches the default of detectMode, so PrepareResources sees no change on a fresh component
    // and the first request is left to OnEnable.
    appliedMode = 3;
}

void EdgeDetection::RequestDepthModes()
{
    // A mode outside 0 to 3 leaves this at none, and the method returns without even looking up
    // the camera.
    int32_t bits = OrvexEngine::kDepthTextureNone;
    if (detectMode == 0 || detectMode == 1)
        bits = OrvexEngine::kDepthTextureDepthNormals;
    else if (detectMode == 2 || detectMode == 3)
        bits = OrvexEngine::kDepthTextureDepth;
    if (bits == OrvexEngine::kDepthTextureNone)
        return;
    Camera* camera = GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    // The new bits are merged with the present ones because other users of the same camera may
    // depend on those. Going from mode 3 to mode 1, for example, leaves both the depth and the
    // depth-and-normals bit set.
    camera->set_depthTextureMode(
        static_cast<OrvexEngine::DepthTextureMode>(camera->get_depthTextureMode() | bits));
}

bool EdgeDetection::PrepareResources()
{
    CheckPlatformSupport(true);
    edgePassMaterial = RequireMaterial(edgePassShader, edgePassMaterial);
    // If detectMode goes from 3 to 1, the next call requests the new textures and the one after
    // finds 1 equal to 1 and skips the request. The record must be updated after this test, or the
    // change would go unnoticed.
    if (detectMode != appliedMode)
        RequestDepthModes();
    appliedMode = detectMode;
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void EdgeDetection::Start()
{
    // Relies on OnEnable having made the request for this mode, because once the two values agree
    // PrepareResources no longer makes it.
    appliedMode = detectMode;
}

void EdgeDetection::OnEnable()
{
    // Requests without consulting appliedMode, so enabling again also restores bits that were
    // cleared in the meantime.
    RequestDepthModes();
}

void EdgeDetection::Main() {}

void EdgeDetection::OnDisable()
{
    DestroyOwned(edgePassMaterial);
}

void EdgeDetection::OnDestroy()
{
    OnDisable();
}

void EdgeDetection::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    const EffectPropertyIDs& shared = GetEffectPropertyIDs();
    // The second sensitivity fills both y and w, and z is fixed at 1: sensitivities 2 and 3 are
    // sent as (2, 3, 1, 3).
    edgePassMaterial->SetVector(ids.sensitivity, Vector4(sensitivityX, sensitivityY, 1.0f, sensitivityY));
    edgePassMaterial->SetFloat(ids.bgFade, edgeOnlyBlend);
    edgePassMaterial->SetFloat(ids.sampleDistance, sampleStep);
    edgePassMaterial->SetVector(
        ids.bgColor, Vector4(backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a));
    edgePassMaterial->SetFloat(ids.exponent, edgePower);
    edgePassMaterial->SetFloat(shared.threshold, brightnessThreshold);
    // The shader's passes must stay in the order of the modes; the default mode 3 draws the fourth
    // pass.
    OrvexEngine::Graphics::Blit(source, destination, edgePassMaterial, detectMode);
}

void ZemblaDescribe(zembla::ClassBuilder<EdgeDetection>& c)
{
    using E = EdgeDetection;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "EdgeDetection").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Edge Detection/Edge Detection");
    ZEMBLA_FIELD(c, E, detectMode, kPublic);
    ZEMBLA_FIELD(c, E, sensitivityX, kPublic);
    ZEMBLA_FIELD(c, E, sensitivityY, kPublic);
    ZEMBLA_FIELD(c, E, brightnessThreshold, kPublic);
    ZEMBLA_FIELD(c, E, edgePower, kPublic);
    ZEMBLA_FIELD(c, E, sampleStep, kPublic);
    ZEMBLA_FIELD(c, E, edgeOnlyBlend, kPublic);
    ZEMBLA_FIELD(c, E, backgroundColor, kPublic);
    ZEMBLA_FIELD(c, E, edgePassShader, kPublic);
    ZEMBLA_FIELD(c, E, edgePassMaterial, zembla::kFieldAttrPrivate);
    // Described as public like the settings, although it is bookkeeping that Start and
    // PrepareResources overwrite.
    ZEMBLA_FIELD(c, E, appliedMode, kPublic);
    c.Method<&E::RequestDepthModes>("RequestDepthModes", kVirtual);
    c.Method<&E::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&E::Start>("Start", kVirtual);
    c.Method<&E::OnEnable>("OnEnable", kVirtual);
    c.Method<&E::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic)
        .Attribute<OrvexEngine::ImageEffectOpaque>();
    c.Method<&E::OnDisable>("OnDisable", kVirtual);
    c.Method<&E::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&E::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(EdgeDetection);
} // namespace image_effects
