#pragma once

// ShaderImageEffect: the base of the older single-shader camera effects. It
// holds one shader, makes one material from it when first asked, switches
// the component off at start (silently) when the device or the shader cannot
// run it, and destroys the material at once when the component is disabled;
// the next use makes a fresh one. These effects check support only at start.
//
// ImageEffectUtility: the two blit forwarders of the older effects and the
// distortion blit that Twirl and Vortex share.
//
// Materials and textures of the older effects carry hide flags 61 (kept out
// of saving and of the unused-asset sweep, and not editable); only Blur's
// shared material keeps the newer effects' 52. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/RenderTexture.h"

namespace image_effects
{
inline constexpr int32_t kLegacyHideFlags = 61;

// A material of the shader with the older effects' hide flags.
zembla::Ref<OrvexEngine::Material> NewLegacyMaterial(OrvexEngine::Shader* shader);
// Destroys the object at once when it is still alive; the reference is kept.
void DestroyIfAlive(OrvexEngine::Object* object);
// The held material, made first from the shader when it is missing or dead
// (none without a shader).
zembla::Ref<OrvexEngine::Material> OwnedMaterial(zembla::Ref<OrvexEngine::Material>& material,
                                                 OrvexEngine::Shader* shader);
// Whether the material is alive and its shader runs here.
bool MaterialRuns(OrvexEngine::Material* material);

class ShaderImageEffect : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ShaderImageEffect, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void OnDisable();
    // The effect's material, made from effectShader when missing.
    zembla::Ref<OrvexEngine::Material> get_material();

    zembla::Ref<OrvexEngine::Shader> effectShader;
    zembla::Ref<OrvexEngine::Material> effectMaterial;
};

class ImageEffectUtility final : public zembla::Object
{
    ZEMBLA_CLASS(ImageEffectUtility, zembla::Object)
public:
    // Rotates the source around center within radius by angle degrees into
    // the destination; a source stored upside down turns the other way about
    // the mirrored centre.
    static void RenderDistortion(zembla::Ref<OrvexEngine::Material> material,
                                 zembla::Ref<OrvexEngine::RenderTexture> source,
                                 zembla::Ref<OrvexEngine::RenderTexture> destination, float angle,
                                 OrvexEngine::Vector2 center, OrvexEngine::Vector2 radius);
    // Obsolete: "Use Graphics.Blit(source,dest) instead".
    static void Blit(zembla::Ref<OrvexEngine::RenderTexture> source,
                     zembla::Ref<OrvexEngine::RenderTexture> destination);
    // Obsolete: "Use Graphics.Blit(source, destination, material) instead".
    static void BlitWithMaterial(zembla::Ref<OrvexEngine::Material> material,
                                 zembla::Ref<OrvexEngine::RenderTexture> source,
                                 zembla::Ref<OrvexEngine::RenderTexture> destination);
};
} // namespace image_effects
