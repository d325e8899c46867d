/*
 * Provides the shared base of single-shader image effects, together with helper functions for
 * materials and blits. A component using the base is switched off in Start if its shader cannot
 * run, gets its material lazily through get_material, and destroys it in OnDisable. The helpers
 * rely on one convention: a reference to a destroyed object tests false, so fields are left as
 * they are and refilled on next use.
 */
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/SystemInfo.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace

// The caller owns the result and must destroy it, as OnDisable does through DestroyIfAlive. The
// shader is not checked here.
Ref<Material> NewLegacyMaterial(OrvexEngine::Shader* shader)
{
    Ref<Material> material = zembla::New<Material>(shader);
    material->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kLegacyHideFlags));
    return material;
}

// Accepts null and already destroyed objects, so it may run repeatedly on the same field. It gets
// only a pointer and cannot clear the caller's reference.
void DestroyIfAlive(Object* object)
{
    if (Object::op_Implicit(object))
        Object::DestroyImmediate(object);
}

// Fills the caller's own field through the reference. Without a live shader the field stays as it
// was, so the result can be null or a destroyed material.
Ref<Material> OwnedMaterial(Ref<Material>& material, OrvexEngine::Shader* shader)
{
    if (!Object::op_Implicit(material.Get()) && Object::op_Implicit(shader))
        material = NewLegacyMaterial(shader);
    return material;
}

// Each link is tested before it is used: the material, then its shader, then the shader's support.
bool MaterialRuns(Material* material)
{
    if (!Object::op_Implicit(material))
        return false;
    Ref<OrvexEngine::Shader> shader = material->get_shader();
    return Object::op_Implicit(shader.Get()) && shader->get_isSupported();
}

void ShaderImageEffect::Start()
{
    if (!OrvexEngine::SystemInfo::get_supportsImageEffects() || !Object::op_Implicit(effectShader.Get()) ||
        !effectShader->get_isSupported())
        set_enabled(false);
}

// Makes the material without testing the shader, relying on Start to have disabled a component
// whose shader is missing.
Ref<Material> ShaderImageEffect::get_material()
{
    if (!Object::op_Implicit(effectMaterial.Get()))
        effectMaterial = NewLegacyMaterial(effectShader.Get());
    return effectMaterial;
}

void ShaderImageEffect::OnDisable()
{
    // The dead reference stays: the next use makes a fresh material.
    DestroyIfAlive(effectMaterial.Get());
}

void ImageEffectUtility::RenderDistortion(Ref<Material> material, Ref<RenderTexture> source,
                                          Ref<RenderTexture> destination, float angle, Vector2 center,
                                          Vector2 radius)
{
    // A negative texel height marks a source that is stored upside down. Mirroring the centre and
    // reversing the turn keeps the distortion in place on screen: a centre y of 0.3 becomes 0.7
    // and an angle of 30 becomes -30. This must precede the matrix and the angle below, which both
    // use the corrected values.
    if (source->get_texelSize().y < 0.0f)
    {
        center.y = 1.0f - center.y;
        angle = -angle;
    }
    const LegacyEffectPropertyIDs& ids = GetLegacyEffectPropertyIDs();
    const OrvexEngine::Matrix4x4 rotation = OrvexEngine::Matrix4x4::TRS(
        Vector3(0.0f, 0.0f, 0.0f), OrvexEngine::Quaternion::Euler(0.0f, 0.0f, angle),
        Vector3(1.0f, 1.0f, 1.0f));
    material->SetMatrix(ids.rotationMatrix, rotation);
    material->SetVector(ids.centerRadius, Vector4(center.x, center.y, radius.x, radius.y));
    // Quaternion::Euler above takes degrees, but this property is in radians: 90 becomes 1.5708.
    material->SetFloat(ids.angle, angle * kDegreesToRadians);
    Graphics::Blit(source, destination, material);
}

void ImageEffectUtility::Blit(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Graphics::Blit(source, destination);
}

void ImageEffectUtility::BlitWithMaterial(Ref<Material> material, Ref<RenderTexture> source,
                                          Ref<RenderTexture> destination)
{
    Graphics::Blit(source, destination, material);
}

void ZemblaDescribe(zembla::ClassBuilder<ShaderImageEffect>& c)
{
    using E = ShaderImageEffect;
    // Start and OnDisable are virtual so that effects such as MotionBlur can extend them and still
    // call these versions.
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "ShaderImageEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("");
    ZEMBLA_FIELD(c, E, effectShader, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, E, effectMaterial, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&E::Start>("Start", kVirtual);
    c.Method<&E::OnDisable>("OnDisable", kVirtual);
    // Family access limits the getter to this class and the effects derived from it.
    c.Method<&E::get_material>("get_material", zembla::kMethodAttrFamily);
}

void ZemblaDescribe(zembla::ClassBuilder<ImageEffectUtility>& c)
{
    using U = ImageEffectUtility;
    c.Name("", "ImageEffectUtility").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&U::RenderDistortion>("RenderDistortion", zembla::kMethodAttrPublic);
    c.Method<&U::Blit>("Blit", zembla::kMethodAttrPublic);
    c.Method<&U::BlitWithMaterial>("BlitWithMaterial", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(ShaderImageEffect);
ZEMBLA_REGISTER(ImageEffectUtility);
} // namespace image_effects
