/*
 * Draws quads in immediate mode for effects that a plain blit cannot serve. Each static method
 * checks the references it must read before touching any render state, makes the destination
 * active, and sets its matrices between a push and a pop. It then emits its geometry through
 * EmitQuad once for each pass of the material. The quad and the border use the orthographic 0 to 1
 * space, while the camera plane is placed in view space under the camera's own projection. The
 * class keeps no state between calls.
 */
#include "scripts/ImageEffects/EffectDrawingUtility.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::GL;
using OrvexEngine::Material;
using OrvexEngine::RenderTexture;
using zembla::Ref;

namespace
{
constexpr float kQuadDepth = 0.1f;
// Pi divided by 180, needed because std::cos and std::sin take radians.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr const char* kDescription =
    "EffectDrawingUtility draws quads, texel borders and camera planes for image effects.";

// One quad, corners bottom-left, bottom-right, top-right, top-left, with the
// texture coordinates flipped in v as every effect quad has them.
void EmitQuad(float x1, float y1, float x2, float y2, float z)
{
    // Each texture coordinate has to precede its vertex, since a vertex takes the coordinate that
    // is current when it is issued.
    GL::TexCoord2(0.0f, 1.0f);
    GL::Vertex3(x1, y1, z);
    GL::TexCoord2(1.0f, 1.0f);
    GL::Vertex3(x2, y1, z);
    GL::TexCoord2(1.0f, 0.0f);
    GL::Vertex3(x2, y2, z);
    GL::TexCoord2(0.0f, 0.0f);
    GL::Vertex3(x1, y2, z);
}

Material* Required(const Ref<Material>& material)
{
    if (material.IsNull())
        zembla::RaiseNullReferenceException();
    return material.Get();
}
} // namespace

// The parameters come as both x values and then both y values, whereas EmitQuad takes corner by
// corner. Passing 0, 0.5, 0, 1 covers the left half of the target. A null destination is handed on
// as it is, unlike in DrawPixelBorder.
void EffectDrawingUtility::DrawQuad(float x1, float x2, float y1, float y2, Ref<OrvexEngine::Texture> source,
                                    Ref<RenderTexture> destination, Ref<Material> material)
{
    Material* mat = Required(material);
    RenderTexture::set_active(destination);
    mat->set_mainTexture(source);
    // Saves the caller's matrices; the pop after the loop must match it on every path.
    GL::PushMatrix();
    GL::LoadOrtho();
    for (int32_t pass = 0; pass < mat->get_passCount(); ++pass)
    {
        // The pass has to be selected before Begin, because it sets the state the following
        // geometry is drawn with.
        mat->SetPass(pass);
        GL::Begin(GL::QUADS);
        EmitQuad(x1, y1, x2, y2, kQuadDepth);
        GL::End();
    }
    GL::PopMatrix();
}

void EffectDrawingUtility::DrawPixelBorder(Ref<RenderTexture> destination, Ref<Material> material)
{
    Material* mat = Required(material);
    // The destination is required here because its size determines how thick the border is.
    if (destination.IsNull())
        zembla::RaiseNullReferenceException();
    RenderTexture::set_active(destination);
    GL::PushMatrix();
    GL::LoadOrtho();
    for (int32_t pass = 0; pass < mat->get_passCount(); ++pass)
    {
        mat->SetPass(pass);
        GL::Begin(GL::QUADS);
        // One texel in normalised units: at a width of 800 it is 0.00125, so the left strip spans
        // 0 to 0.00125 and the right one 0.99875 to 1.
        const float texelX = 1.0f / static_cast<float>(destination->get_width());
        const float texelY = 1.0f / static_cast<float>(destination->get_height());
        // Left, right, bottom and top strips in turn. Each runs the full length of its side, so
        // the corner texels belong to two strips.
        EmitQuad(0.0f, 0.0f, texelX, 1.0f, kQuadDepth);
        EmitQuad(1.0f - texelX, 0.0f, 1.0f, 1.0f, kQuadDepth);
        EmitQuad(0.0f, 0.0f, 1.0f, texelY, kQuadDepth);
        EmitQuad(0.0f, 1.0f - texelY, 1.0f, 1.0f, kQuadDepth);
        GL::End();
    }
    GL::PopMatrix();
}

void EffectDrawingUtility::DrawCameraPlane(float distance, Ref<OrvexEngine::Texture> source,
                                           Ref<RenderTexture> destination, Ref<Material> material,
                                           Ref<OrvexEngine::Camera> camera)
{
    Material* mat = Required(material);
    if (camera.IsNull())
        zembla::RaiseNullReferenceException();
    RenderTexture::set_active(destination);
    mat->set_mainTexture(source);
    GL::PushMatrix();
    // With an identity view matrix the vertices below are taken as camera-space positions, and
    // only the projection applies to them.
    GL::LoadIdentity();
    GL::LoadProjectionMatrix(camera->get_projectionMatrix());
    // Half the extent of the view at the given distance. For a field of view of 60 degrees the
    // half angle is 30 and the cotangent about 1.732, so distance 10 and aspect 16/9 give y of
    // about 5.77 and x of about 10.26. The field of view must be above zero, as the sine is a
    // divisor.
    const float halfAngle = camera->get_fieldOfView() * 0.5f * kDegreesToRadians;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    const float aspect = camera->get_aspect();
    const float x = aspect / cotangent * distance;
    const float y = distance / cotangent;
    for (int32_t pass = 0; pass < mat->get_passCount(); ++pass)
    {
        mat->SetPass(pass);
        GL::Begin(GL::QUADS);
        // The camera looks along negative z in view space, hence the negated distance.
        EmitQuad(-x, -y, x, y, -distance);
        GL::End();
    }
    GL::PopMatrix();
}

void EffectDrawingUtility::Describe()
{
    OrvexEngine::Debug::Log(zembla::String::FromUtf8(kDescription));
}

void ZemblaDescribe(zembla::ClassBuilder<EffectDrawingUtility>& c)
{
    using U = EffectDrawingUtility;
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Name("", "EffectDrawingUtility").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Method<&U::DrawQuad>("DrawQuad", kStatic);
    c.Method<&U::DrawPixelBorder>("DrawPixelBorder", kStatic);
    c.Method<&U::DrawCameraPlane>("DrawCameraPlane", kStatic);
    // Describe is the one instance method here and so goes without the static flag.
    c.Method<&U::Describe>("Describe", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(EffectDrawingUtility);
} // namespace image_effects
