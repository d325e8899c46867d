/*
 * Decides whether an image effect can run on this device and gives it materials to draw with. Two
 * separate states carry the outcome: effectSupported, which the platform checks reset and
 * MarkUnsupported clears, and the component's enabled state, which a missing shader switches off
 * too. A derived PrepareResources runs a platform check first and then asks for its materials;
 * PrepareOrCopy calls it on each frame and reads both states to choose between drawing and a plain
 * copy. A small second component turns on the camera's depth texture.
 */
#include "scripts/ImageEffects/CameraImageEffect.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/EffectDrawingUtility.h"

#include <initializer_list>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Shader;
using OrvexEngine::SystemInfo;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr const char* kMissingShader = "Missing shader in ";
constexpr const char* kShaderLead = "The shader ";
constexpr const char* kShaderOnEffect = " on effect ";
constexpr const char* kShaderUnsupported = " is not supported on this platform.";
constexpr const char* kShaderVerified = " was only verified: VerifyShader never accepts a shader.";
constexpr const char* kEffectLead = "The image effect ";
constexpr const char* kNotPrepared = " does not prepare its resources: its PrepareResources is the base's.";
constexpr const char* kUnsupported = " has been switched off: the current platform does not support it.";
constexpr int32_t kShaderLevelCompute = 50;

// The object must not be null, since its ToString is called directly. Callers pass themselves or a
// shader they have already tested.
Ref<String> TextForm(OrvexEngine::Object* object)
{
    return object->ToString();
}
} // namespace

// Descriptions pass this function by address as an attribute factory; each call builds a new
// attribute that names the Camera class.
zembla::Object* RequireCameraAttribute()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(zembla::GetSystemType(zembla::ClassOf<Camera>())))
        .AsObject();
}

Ref<String> EffectLiteral(const char* text)
{
    return String::FromUtf8(text);
}

Ref<String> EffectText(std::initializer_list<Ref<String>> parts)
{
    // Starts from an empty string and appends from left to right, so the parts read in the order
    // given and an empty list gives an empty text.
    Ref<String> text = String::FromUtf8("");
    for (const Ref<String>& part : parts)
        text = String::Concat(text, part);
    return text;
}

void CameraImageEffect::Ctor()
{
    // Support is assumed until the first platform check replaces these values.
    hdrSupported = true;
    dx11Capable = false;
    effectSupported = true;
}

// Tries three outcomes in order: no shader, a held material that still fits, then a new material.
// An unsupported shader is reported even when a matching material is already held.
Ref<Material> CameraImageEffect::RequireMaterial(Ref<Shader> shader, Ref<Material> material)
{
    if (!Object::op_Implicit(shader.Get()))
    {
        OrvexEngine::Debug::Log(EffectText({EffectLiteral(kMissingShader), TextForm(this)}));
        // Only the enabled state changes here; effectSupported keeps its value. A caller that
        // looks at effectSupported alone would go on with a null material, which is why
        // PrepareOrCopy tests both.
        set_enabled(false);
        return nullptr;
    }
    const bool supported = shader->get_isSupported();
    // The material's own shader is compared, so assigning another shader to the effect leads to a
    // new material at the next preparation.
    if (supported && Object::op_Implicit(material.Get()) &&
        Object::op_Equality(material->get_shader().Get(), shader.Get()))
        return material;
    if (!supported)
    {
        MarkUnsupported();
        OrvexEngine::Debug::Log(
            EffectText({EffectLiteral(kShaderLead), TextForm(shader.Get()), EffectLiteral(kShaderOnEffect),
                        TextForm(this), EffectLiteral(kShaderUnsupported)}));
        return nullptr;
    }
    Ref<Material> made = zembla::New<Material>(shader.Get());
    // These flags keep the material out of the unload sweep, so the effect that holds it has to
    // destroy it, as BlurOptimized::OnDisable does.
    made->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    return Object::op_Implicit(made.Get()) ? made : nullptr;
}

// A null result is a normal answer here: neither failure disables the component or clears
// effectSupported, so the caller must test the material before drawing with it.
Ref<Material> CameraImageEffect::OptionalMaterial(Ref<Shader> shader, Ref<Material> material)
{
    if (!Object::op_Implicit(shader.Get()))
    {
        OrvexEngine::Debug::Log(EffectText({EffectLiteral(kMissingShader), TextForm(this)}));
        return nullptr;
    }
    if (Object::op_Implicit(material.Get()) &&
        Object::op_Equality(material->get_shader().Get(), shader.Get()) && shader->get_isSupported())
        return material;
    if (!shader->get_isSupported())
        return nullptr;
    Ref<Material> made = zembla::New<Material>(shader.Get());
    made->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    return Object::op_Implicit(made.Get()) ? made : nullptr;
}

void CameraImageEffect::OnEnable()
{
    // Gives an effect that was switched off a fresh start when it is enabled again; the next
    // platform check decides anew.
    effectSupported = true;
}

bool CameraImageEffect::CheckPlatformSupport()
{
    return CheckPlatformSupport(false);
}

bool CameraImageEffect::PrepareResources()
{
    OrvexEngine::Debug::LogWarning(
        EffectText({EffectLiteral(kEffectLead), TextForm(this), EffectLiteral(kNotPrepared)}));
    // The warning does not count as a failure: the flag is returned as it stands, so an effect
    // without its own preparation can still pass.
    return effectSupported;
}

void CameraImageEffect::Start()
{
    PrepareResources();
}

// Fails when image effects or render textures are lacking, or when depth is asked for and its
// format is lacking. Half-float and compute support are only recorded here.
bool CameraImageEffect::CheckPlatformSupport(bool needDepth)
{
    // Clears the result of an earlier check or shader failure, so this has to run before materials
    // are requested.
    effectSupported = true;
    hdrSupported = SystemInfo::SupportsRenderTextureFormat(kFormatHalf4);
    dx11Capable = SystemInfo::get_graphicsShaderLevel() >= kShaderLevelCompute &&
                  SystemInfo::get_supportsComputeShaders();
    if (SystemInfo::get_supportsImageEffects() && SystemInfo::get_supportsRenderTextures())
    {
        if (!needDepth)
            return true;
        if (SystemInfo::SupportsRenderTextureFormat(kFormatDepth))
        {
            Camera* camera = GetComponent<Camera>();
            if (camera == nullptr)
                zembla::RaiseNullReferenceException();
            // The depth bit is added to the present mode, so whatever else the camera was asked to
            // render is kept.
            camera->set_depthTextureMode(static_cast<OrvexEngine::DepthTextureMode>(
                camera->get_depthTextureMode() | OrvexEngine::kDepthTextureDepth));
            return true;
        }
    }
    MarkUnsupported();
    return false;
}

bool CameraImageEffect::CheckPlatformSupport(bool needDepth, bool needHdr)
{
    // The depth check also refreshes hdrSupported, which is read below. If it fails, it has
    // already marked the effect unsupported.
    const bool supported = CheckPlatformSupport(needDepth);
    if (!supported || !needHdr)
        return supported;
    if (hdrSupported)
        return true;
    MarkUnsupported();
    return false;
}

bool CameraImageEffect::IsDx11Capable()
{
    return dx11Capable;
}

void CameraImageEffect::WarnUnsupported()
{
    OrvexEngine::Debug::LogWarning(
        EffectText({EffectLiteral(kEffectLead), TextForm(this), EffectLiteral(kUnsupported)}));
}

bool CameraImageEffect::VerifyShader(Ref<Shader> shader)
{
    // Tested before the message is built, because TextForm needs a live reference.
    if (shader.IsNull())
        zembla::RaiseNullReferenceException();
    OrvexEngine::Debug::Log(
        EffectText({EffectLiteral(kShaderLead), TextForm(shader.Get()), EffectLiteral(kShaderOnEffect),
                    TextForm(this), EffectLiteral(kShaderVerified)}));
    if (!shader->get_isSupported())
        MarkUnsupported();
    return false;
}

void CameraImageEffect::MarkUnsupported()
{
    // Both states change together, so callers that read either one see the failure.
    set_enabled(false);
    effectSupported = false;
}

void CameraImageEffect::DrawPixelBorder(Ref<RenderTexture> destination, Ref<Material> material)
{
    EffectDrawingUtility::DrawPixelBorder(destination, material);
}

void CameraImageEffect::Main() {}

// Effects call this at the top of their image callback and return at once on false, since the
// destination is then already filled. Preparing on each frame also picks up changed shaders and
// destroyed materials.
bool CameraImageEffect::PrepareOrCopy(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // A missing shader switches the effect off without marking it
    // unsupported; its frame is copied through too rather than drawn with a
    // material it does not have.
    if (PrepareResources() && get_enabled())
        return true;
    OrvexEngine::Graphics::Blit(source.Get(), destination);
    return false;
}

void DepthTextureRequester::Start()
{
    Camera* camera = GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    // A camera that already has some depth mode keeps it; only an unset mode is replaced.
    if (camera->get_depthTextureMode() == OrvexEngine::kDepthTextureNone)
        camera->set_depthTextureMode(OrvexEngine::kDepthTextureDepth);
}

void ZemblaDescribe(zembla::ClassBuilder<CameraImageEffect>& c)
{
    using E = CameraImageEffect;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "CameraImageEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // These three are described with family access, although the C++ members are public.
    ZEMBLA_FIELD(c, E, hdrSupported, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, E, dx11Capable, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, E, effectSupported, zembla::kFieldAttrFamily);
    c.Method<&E::RequireMaterial>("RequireMaterial", kVirtual);
    c.Method<&E::OptionalMaterial>("OptionalMaterial", kVirtual);
    c.Method<&E::OnEnable>("OnEnable", kVirtual);
    // The overloads share one name, so each cast picks the signature to register.
    c.Method<static_cast<bool (E::*)()>(&E::CheckPlatformSupport)>("CheckPlatformSupport", kVirtual);
    c.Method<&E::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&E::Start>("Start", kVirtual);
    c.Method<static_cast<bool (E::*)(bool)>(&E::CheckPlatformSupport)>("CheckPlatformSupport", kVirtual);
    c.Method<static_cast<bool (E::*)(bool, bool)>(&E::CheckPlatformSupport)>("CheckPlatformSupport",
                                                                             kVirtual);
    c.Method<&E::IsDx11Capable>("IsDx11Capable", kVirtual);
    c.Method<&E::WarnUnsupported>("WarnUnsupported", kVirtual);
    c.Method<&E::VerifyShader>("VerifyShader", kVirtual);
    c.Method<&E::MarkUnsupported>("MarkUnsupported", kVirtual);
    c.Method<&E::DrawPixelBorder>("DrawPixelBorder", kVirtual);
    c.Method<&E::Main>("Main", kVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<DepthTextureRequester>& c)
{
    c.Name("", "DepthTextureRequester").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Method<&DepthTextureRequester::Start>("Start", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(CameraImageEffect);
ZEMBLA_REGISTER(DepthTextureRequester);
} // namespace image_effects
