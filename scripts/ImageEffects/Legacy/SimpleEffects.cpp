/*
 * Runs small camera effects that share one pattern: the image callback fetches the material from
 * the base, writes the effect's current settings into it and blits source to destination. Twirl
 * and Vortex pass their settings to the shared distortion helper instead of setting properties
 * here. The second half describes the classes to the Zembla runtime through one template that
 * holds what their descriptions have in common, and then registers them.
 */
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

namespace image_effects
{
using OrvexEngine::Graphics;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector2;
using zembla::Ref;

void ColorCorrectionRamp::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Ref<OrvexEngine::Material> material = get_material();
    // Bound on each call, not once at start, because the base destroys the material at disable and
    // the fresh one made later would lack the ramp. This also picks up a ramp swapped at run time.
    material->SetTexture(GetLegacyEffectPropertyIDs().rampTex, rampTexture);
    Graphics::Blit(source, destination, material);
}

void Grayscale::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Ref<OrvexEngine::Material> material = get_material();
    material->SetTexture(GetLegacyEffectPropertyIDs().rampTex, rampTexture);
    material->SetFloat(GetLegacyEffectPropertyIDs().rampOffset, rampShift);
    Graphics::Blit(source, destination, material);
}

void SepiaTone::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    Graphics::Blit(source, destination, get_material());
}

// Turns 50 degrees about (0.5, 0.5), the middle of an image measured from 0 to 1.
void Twirl::Ctor()
{
    extent = Vector2(0.3f, 0.3f);
    turnDegrees = 50.0f;
    pivot = Vector2(0.5f, 0.5f);
}

void Twirl::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    ImageEffectUtility::RenderDistortion(get_material(), source, destination, turnDegrees, pivot, extent);
}

void Vortex::Ctor()
{
    extent = Vector2(0.4f, 0.4f);
    turnDegrees = 50.0f;
    pivot = Vector2(0.5f, 0.5f);
}

void Vortex::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    // The call matches Twirl's exactly, so with equal settings any difference in the picture comes
    // from the shader behind the material.
    ImageEffectUtility::RenderDistortion(get_material(), source, destination, turnDegrees, pivot, extent);
}

namespace
{
// E must declare its own OnRenderImage, since the base has none to fall back on. The template
// keyword before Attribute and Method is required because the type of c depends on E.
template <class E> void DescribeEffect(zembla::ClassBuilder<E>& c, const char* name, const char* menuPath)
{
    c.Name("", name).Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.template Attribute<OrvexEngine::ComponentMenuAttribute>(menuPath);
    c.template Method<&E::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<ColorCorrectionRamp>& c)
{
    DescribeEffect(c, "ColorCorrectionRamp", "Image Effects/Color Adjustments/Color Correction (Ramp)");
    ZEMBLA_FIELD(c, ColorCorrectionRamp, rampTexture, zembla::kFieldAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Grayscale>& c)
{
    DescribeEffect(c, "Grayscale", "Image Effects/Color Adjustments/Grayscale");
    ZEMBLA_FIELD(c, Grayscale, rampTexture, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Grayscale, rampShift, zembla::kFieldAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<SepiaTone>& c)
{
    DescribeEffect(c, "SepiaTone", "Image Effects/Color Adjustments/Sepia Tone");
}

// Lists just the fields Twirl itself declares; effectShader and effectMaterial belong to
// ShaderImageEffect.
void ZemblaDescribe(zembla::ClassBuilder<Twirl>& c)
{
    DescribeEffect(c, "Twirl", "Image Effects/Displacement/Twirl");
    ZEMBLA_FIELD(c, Twirl, extent, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Twirl, turnDegrees, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Twirl, pivot, zembla::kFieldAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Vortex>& c)
{
    DescribeEffect(c, "Vortex", "Image Effects/Displacement/Vortex");
    ZEMBLA_FIELD(c, Vortex, extent, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vortex, turnDegrees, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Vortex, pivot, zembla::kFieldAttrPublic);
}

ZEMBLA_REGISTER(ColorCorrectionRamp);
ZEMBLA_REGISTER(Grayscale);
ZEMBLA_REGISTER(SepiaTone);
ZEMBLA_REGISTER(Twirl);
ZEMBLA_REGISTER(Vortex);
} // namespace image_effects
