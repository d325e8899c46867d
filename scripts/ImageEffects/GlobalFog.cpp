#include "scripts/ImageEffects/GlobalFog.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"

#include <cmath>

namespace image_effects
{
using OrvexEngine::Camera;
using OrvexEngine::GL;
using OrvexEngine::Graphics;
using OrvexEngine::Material;
using OrvexEngine::Matrix4x4;
using OrvexEngine::RenderTexture;
using OrvexEngine::Vector3;
using OrvexEngine::Vector4;
using zembla::Ref;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

Vector4 Direction(Vector3 v)
{
    return Vector4(v.x, v.y, v.z, 0.0f);
}

// One corner of the quad: its texture coordinate, its place on the screen
// and the frustum-corner row it carries.
void Corner(float u, float v, float row)
{
    GL::MultiTexCoord2(0, u, v);
    GL::Vertex3(u, v, row);
}
} // namespace

void GlobalFog::Ctor()
{
    CameraImageEffect::Ctor();
    fogKind = 0;
    nearCopy = 0.5f;
    farCopy = 50.0f;
    fovCopy = 60.0f;
    aspectCopy = 1.333333f;
    fogStart = 200.0f;
    density = 1.0f;
    heightFalloff = 100.0f;
    baseHeight = 0.0f;
    fogColor = OrvexEngine::Color(0.5f, 0.5f, 0.5f, 1.0f);
}

bool GlobalFog::PrepareResources()
{
    CheckPlatformSupport(true);
    fogPassMaterial = RequireMaterial(fogPassShader, fogPassMaterial);
    if (!effectSupported)
        WarnUnsupported();
    return effectSupported;
}

void GlobalFog::Main() {}

void GlobalFog::OnDisable()
{
    DestroyOwned(fogPassMaterial);
}

void GlobalFog::OnDestroy()
{
    OnDisable();
}

void GlobalFog::OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination)
{
    if (!PrepareOrCopy(source, destination))
        return;
    Camera* camera = GetComponent<Camera>();
    if (camera == nullptr)
        zembla::RaiseNullReferenceException();
    nearCopy = camera->get_nearClipPlane();
    farCopy = camera->get_farClipPlane();
    fovCopy = camera->get_fieldOfView();
    aspectCopy = camera->get_aspect();

    OrvexEngine::Transform* transform = camera->get_transform();
    const float t = std::tan(fovCopy * 0.5f * kDegreesToRadians);
    const Vector3 toRight = Vector3::op_Multiply(transform->get_right(), nearCopy * t * aspectCopy);
    const Vector3 toTop = Vector3::op_Multiply(transform->get_up(), nearCopy * t);
    const Vector3 ahead = Vector3::op_Multiply(transform->get_forward(), nearCopy);

    Vector3 topLeft = Vector3::op_Addition(Vector3::op_Subtraction(ahead, toRight), toTop);
    const float scale = topLeft.get_magnitude() * farCopy / nearCopy;
    topLeft = Vector3::op_Multiply(Vector3::Normalize(topLeft), scale);
    const Vector3 topRight = Vector3::op_Multiply(
        Vector3::Normalize(Vector3::op_Addition(Vector3::op_Addition(ahead, toRight), toTop)), scale);
    const Vector3 bottomRight = Vector3::op_Multiply(
        Vector3::Normalize(Vector3::op_Subtraction(Vector3::op_Addition(ahead, toRight), toTop)), scale);
    const Vector3 bottomLeft = Vector3::op_Multiply(
        Vector3::Normalize(Vector3::op_Subtraction(Vector3::op_Subtraction(ahead, toRight), toTop)), scale);

    Matrix4x4 frustumCorners = Matrix4x4::get_identity();
    frustumCorners.SetRow(0, Direction(topLeft));
    frustumCorners.SetRow(1, Direction(topRight));
    frustumCorners.SetRow(2, Direction(bottomRight));
    frustumCorners.SetRow(3, Direction(bottomLeft));

    const ScreenEffectPropertyIDs& ids = GetScreenEffectPropertyIDs();
    fogPassMaterial->SetMatrix(ids.frustumCorners, frustumCorners);
    fogPassMaterial->SetVector(ids.cameraPosition, Direction(transform->get_position()));
    fogPassMaterial->SetVector(ids.startDistance, Vector4(1.0f / fogStart, scale - fogStart, 0.0f, 0.0f));
    fogPassMaterial->SetVector(ids.fogHeight, Vector4(baseHeight, 1.0f / heightFalloff, 0.0f, 0.0f));
    fogPassMaterial->SetFloat(ids.fogDensity, density * 0.01f);
    fogPassMaterial->SetColor(ids.fogColor, fogColor);
    DrawFrustumQuad(source, destination, fogPassMaterial, fogKind);
}

void GlobalFog::DrawFrustumQuad(Ref<RenderTexture> source, Ref<RenderTexture> destination,
                                Ref<Material> material, int32_t pass)
{
    if (material.IsNull())
        zembla::RaiseNullReferenceException();
    RenderTexture::set_active(destination);
    material->set_mainTexture(source);
    GL::PushMatrix();
    GL::LoadOrtho();
    // A pass the material does not have is refused with an error; no quad is
    // drawn with whatever pass was set before.
    if (material->SetPass(pass))
    {
        GL::Begin(GL::QUADS);
        Corner(0.0f, 0.0f, 3.0f);
        Corner(1.0f, 0.0f, 2.0f);
        Corner(1.0f, 1.0f, 1.0f);
        Corner(0.0f, 1.0f, 0.0f);
        GL::End();
    }
    GL::PopMatrix();
}

void ZemblaDescribe(zembla::ClassBuilder<GlobalFog>& c)
{
    using F = GlobalFog;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "GlobalFog").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequireCameraAttribute);
    c.Attribute<OrvexEngine::RunInEditModeAttribute>();
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Image Effects/Rendering/Global Fog");
    ZEMBLA_FIELD(c, F, fogKind, kPublic);
    ZEMBLA_FIELD(c, F, nearCopy, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, F, farCopy, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, F, fovCopy, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, F, aspectCopy, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, F, fogStart, kPublic);
    ZEMBLA_FIELD(c, F, density, kPublic);
    ZEMBLA_FIELD(c, F, heightFalloff, kPublic);
    ZEMBLA_FIELD(c, F, baseHeight, kPublic);
    ZEMBLA_FIELD(c, F, fogColor, kPublic);
    ZEMBLA_FIELD(c, F, fogPassShader, kPublic);
    ZEMBLA_FIELD(c, F, fogPassMaterial, zembla::kFieldAttrPrivate);
    c.Method<&F::PrepareResources>("PrepareResources", kVirtual);
    c.Method<&F::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
    c.Method<&F::DrawFrustumQuad>("DrawFrustumQuad", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
    c.Method<&F::OnDisable>("OnDisable", kVirtual);
    c.Method<&F::OnDestroy>("OnDestroy", kVirtual);
    c.Method<&F::Main>("Main", kVirtual);
}

ZEMBLA_REGISTER(GlobalFog);
} // namespace image_effects
