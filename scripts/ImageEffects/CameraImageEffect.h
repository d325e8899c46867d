#pragma once

// CameraImageEffect: the base of the camera image effects. It checks whether
// the device runs image effects (with a depth texture or half-float targets
// where asked), makes the effects' materials from their shaders, switches an
// effect off with a report when something it needs is missing, and draws a
// one-pixel frame with a material. Every effect follows one frame pattern:
// its OnRenderImage calls PrepareResources first and, when that fails,
// copies the source into the destination and does nothing else.
//
// DepthTextureRequester: makes the camera on its game object render a depth
// texture when it renders none.
//
// The operations below are virtual in this order (the slot order every
// effect derives from); the base's Start reaches a derived PrepareResources
// through the virtual table. Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
class CameraImageEffect : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(CameraImageEffect, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // The material to use for the shader, given the one held now (may be
    // null): that one when it uses the shader and the shader runs here, else
    // a new one; null (with a report) for a missing or unsupported shader.
    virtual zembla::Ref<OrvexEngine::Material> RequireMaterial(zembla::Ref<OrvexEngine::Shader> shader,
                                                               zembla::Ref<OrvexEngine::Material> material);
    // As RequireMaterial, but a missing shader leaves the component on and an
    // unsupported one gives null silently.
    virtual zembla::Ref<OrvexEngine::Material> OptionalMaterial(zembla::Ref<OrvexEngine::Shader> shader,
                                                                zembla::Ref<OrvexEngine::Material> material);
    virtual void OnEnable();
    virtual bool CheckPlatformSupport();
    virtual bool PrepareResources();
    virtual void Start();
    virtual bool CheckPlatformSupport(bool needDepth);
    virtual bool CheckPlatformSupport(bool needDepth, bool needHdr);
    virtual bool IsDx11Capable();
    virtual void WarnUnsupported();
    // Logs and always answers false; a null shader raises
    // NullReferenceException (its text form cannot be taken).
    virtual bool VerifyShader(zembla::Ref<OrvexEngine::Shader> shader);
    virtual void MarkUnsupported();
    virtual void DrawPixelBorder(zembla::Ref<OrvexEngine::RenderTexture> destination,
                                 zembla::Ref<OrvexEngine::Material> material);
    virtual void Main();

    // The common fallback of every effect's frame: false after the source
    // was copied into the destination (when the preparation failed or
    // switched the effect off).
    bool PrepareOrCopy(zembla::Ref<OrvexEngine::RenderTexture> source,
                       zembla::Ref<OrvexEngine::RenderTexture> destination);

    bool hdrSupported;
    bool dx11Capable;
    bool effectSupported;
};

class DepthTextureRequester : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(DepthTextureRequester, OrvexEngine::MonoBehaviour)
public:
    void Start();
};

// Hide flags of every object an effect makes: kept out of saving and out of
// the sweep that unloads unreferenced assets.
inline constexpr int32_t kEffectHideFlags = 52;
// The render-texture formats the effects ask for.
inline constexpr int32_t kFormatDepth = 1;
inline constexpr int32_t kFormatHalf4 = 2;
inline constexpr int32_t kFormatDefault = 7;
inline constexpr int32_t kFormatHalf2 = 13;

// Messages of the effects: fixed texts around text forms, joined without
// allocating more than the result.
zembla::Ref<zembla::String> EffectText(std::initializer_list<zembla::Ref<zembla::String>> parts);
zembla::Ref<zembla::String> EffectLiteral(const char* text);
// Destroys an object the effect owns, when it is still alive, and clears the
// reference.
template <class T> void DestroyOwned(zembla::Ref<T>& owned)
{
    if (OrvexEngine::Object::op_Implicit(owned.Get()))
        OrvexEngine::Object::DestroyImmediate(owned.Get());
    owned = nullptr;
}

// The attribute that makes every effect need a Camera on its game object.
zembla::Object* RequireCameraAttribute();
} // namespace image_effects
