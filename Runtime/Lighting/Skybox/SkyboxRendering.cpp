#include "Runtime/Lighting/Skybox/SkyboxRendering.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Lighting/SHProperties.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kSkyboxFaceCount = 6;
// 1 / sqrt(3): the unit cube's corners lie on the unit sphere after it.
constexpr float kInverseSqrt3 = 0.57735026f;
constexpr float kNoFarPlaneZZ = -0.99999899f;
constexpr float kNoFarPlaneZW = -1.999999f;

// Corners A, B, C, D of each face; the face is the triangles (A, B, C) and
// (A, C, D) with texture coordinates (0, 1), (1, 1), (1, 0), (0, 0).
constexpr float kFaceCorners[kSkyboxFaceCount][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -z
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +x
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -x
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -y
};

struct CubeTable
{
    SkyboxCubeVertex vertices[kSkyboxCubeVertexCount];

    CubeTable()
    {
        static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        static const int kCorners[6] = {0, 1, 2, 0, 2, 3};
        for (int face = 0; face < kSkyboxFaceCount; ++face)
            for (int i = 0; i < 6; ++i)
            {
                const int corner = kCorners[i];
                const float* p = kFaceCorners[face][corner];
                vertices[face * 6 + i] = SkyboxCubeVertex{Vector3f(p[0], p[1], p[2]), kWhite,
                                                          Vector2f(kUV[corner][0], kUV[corner][1])};
            }
    }
};

// The buffers and the device they were made on. A device that is no longer
// the current one may be gone: its buffers are forgotten, never touched.
struct SkyboxBuffers
{
    GfxDevice* device = nullptr;
    VertexBuffer* cube = nullptr;
    VertexBuffer* sphere = nullptr;
    int sphereVertexCount = 0;
};

SkyboxBuffers& Buffers()
{
    static SkyboxBuffers s_Buffers;
    return s_Buffers;
}

// The buffers of the current device, forgetting those of another one.
SkyboxBuffers* CurrentBuffers()
{
    if (!IsGfxDevice())
        return nullptr;
    SkyboxBuffers& buffers = Buffers();
    GfxDevice& device = GetGfxDevice();
    if (buffers.device != &device)
        buffers = SkyboxBuffers{&device, nullptr, nullptr, 0};
    return &buffers;
}

VertexBuffer* CreateStaticVertexBuffer(GfxDevice& device, const void* data, size_t size)
{
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, 0, 0, size, data, 0);
    return buffer;
}

VertexChannelsLayout SphereLayout()
{
    VertexChannelsLayout layout;
    const auto kFloat = static_cast<uint8_t>(ChannelFormat::Float32);
    const auto kByte = static_cast<uint8_t>(ChannelFormat::UNorm8);
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kByte, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kFloat, 3};
    return layout;
}

VertexDeclaration* CubeDeclaration(GfxDevice& device)
{
    static MeshVertexFormat* s_Format = GetMeshVertexFormatManager().GetMeshVertexFormat(kSkyboxChannelMask);
    return s_Format->GetVertexDeclaration(device, kSkyboxChannelMask, nullptr);
}

VertexDeclaration* SphereDeclaration(GfxDevice& device)
{
    static MeshVertexFormat* s_Format = GetMeshVertexFormatManager().GetMeshVertexFormat(SphereLayout());
    return s_Format->GetVertexDeclaration(device, kSkyboxChannelMask, nullptr);
}

const Tintforge::SubShader* ActiveSubShader(const Shader& shader)
{
    const Tintforge::RuntimeShader* runtime = shader.GetRuntimeShader();
    return runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
}

void Draw(VertexBuffer* buffer, uint32_t stride, int firstVertex, int vertexCount,
          VertexDeclaration* declaration, const VertexChannelBindings& channels)
{
    const VertexStreamSource stream{buffer, stride};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 0, 0, firstVertex, vertexCount, 1};
    GetGfxDevice().DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

// --- The sphere

struct Triangle
{
    Vector3f v[3];
};

Vector3f SphereMidpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

void SplitInFour(const dynamic_array<Triangle>& source, dynamic_array<Triangle>& into)
{
    into.clear();
    for (const Triangle& t : source)
    {
        const Vector3f ab = SphereMidpoint(t.v[0], t.v[1]);
        const Vector3f bc = SphereMidpoint(t.v[1], t.v[2]);
        const Vector3f ca = SphereMidpoint(t.v[2], t.v[0]);
        into.push_back(Triangle{{t.v[0], ab, ca}});
        into.push_back(Triangle{{ab, t.v[1], bc}});
        into.push_back(Triangle{{ca, bc, t.v[2]}});
        into.push_back(Triangle{{ab, bc, ca}});
    }
}

// Triangles within |y| <= limit lose the corner opposite their most
// horizontal edge: that corner keeps a triangle with the midpoints of its two
// edges, and the quad left over is cut along its shorter diagonal.
void RefineHorizon(const dynamic_array<Triangle>& source, float limit, dynamic_array<Triangle>& into)
{
    into.clear();
    for (const Triangle& t : source)
    {
        const float highest =
            std::max(std::fabs(t.v[0].y), std::max(std::fabs(t.v[1].y), std::fabs(t.v[2].y)));
        if (highest > limit)
        {
            into.push_back(t);
            continue;
        }
        // Edge e runs from corner e + 1 to corner e + 2, opposite corner e.
        int opposite = 0;
        float flattest = std::fabs(t.v[1].y - t.v[2].y);
        for (int e = 1; e < 3; ++e)
        {
            const float rise = std::fabs(t.v[(e + 1) % 3].y - t.v[(e + 2) % 3].y);
            if (rise < flattest)
            {
                flattest = rise;
                opposite = e;
            }
        }
        const Vector3f& k = t.v[opposite];
        const Vector3f& i = t.v[(opposite + 1) % 3];
        const Vector3f& j = t.v[(opposite + 2) % 3];
        const Vector3f ki = SphereMidpoint(k, i);
        const Vector3f kj = SphereMidpoint(k, j);
        into.push_back(Triangle{{k, ki, kj}});
        // The quad ki, i, j, kj in the triangle's winding.
        if (SqrMagnitude(j - ki) <= SqrMagnitude(kj - i))
        {
            into.push_back(Triangle{{ki, i, j}});
            into.push_back(Triangle{{ki, j, kj}});
        }
        else
        {
            into.push_back(Triangle{{ki, i, kj}});
            into.push_back(Triangle{{i, j, kj}});
        }
    }
}
} // namespace

const SkyboxCubeVertex* GetSkyboxCubeVertices()
{
    static const CubeTable s_Table;
    return s_Table.vertices;
}

void BuildSkyboxSphere(dynamic_array<Vector3f>& positions)
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    dynamic_array<Triangle> current(kMemTempAlloc);
    dynamic_array<Triangle> next(kMemTempAlloc);
    for (const Triangle& t :
         {Triangle{{py, nz, px}}, Triangle{{py, px, pz}}, Triangle{{py, pz, nx}}, Triangle{{py, nx, nz}},
          Triangle{{ny, px, nz}}, Triangle{{ny, pz, px}}, Triangle{{ny, nx, pz}}, Triangle{{ny, nz, nx}}})
        current.push_back(t);
    for (int i = 0; i < 3; ++i)
    {
        SplitInFour(current, next);
        current.swap(next);
    }
    for (float limit : {0.5f, 0.25f})
    {
        RefineHorizon(current, limit, next);
        current.swap(next);
    }
    positions.clear();
    positions.reserve(current.size() * 3);
    for (const Triangle& t : current)
        for (const Vector3f& v : t.v)
            positions.push_back(v);
}

VertexBuffer* GetSkyboxCubeBuffer()
{
    SkyboxBuffers* buffers = CurrentBuffers();
    if (buffers == nullptr)
        return nullptr;
    if (buffers->cube == nullptr)
        buffers->cube = CreateStaticVertexBuffer(*buffers->device, GetSkyboxCubeVertices(),
                                                 sizeof(SkyboxCubeVertex) * kSkyboxCubeVertexCount);
    return buffers->cube;
}

VertexBuffer* GetSkyboxSphereBuffer()
{
    SkyboxBuffers* buffers = CurrentBuffers();
    if (buffers == nullptr)
        return nullptr;
    if (buffers->sphere == nullptr)
    {
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        BuildSkyboxSphere(positions);
        dynamic_array<SkyboxSphereVertex> vertices(kMemTempAlloc);
        vertices.reserve(positions.size());
        for (const Vector3f& p : positions)
            vertices.push_back(SkyboxSphereVertex{p, kWhite, p});
        buffers->sphere = CreateStaticVertexBuffer(*buffers->device, vertices.data(),
                                                   sizeof(SkyboxSphereVertex) * vertices.size());
        buffers->sphereVertexCount = buffers->sphere != nullptr ? static_cast<int>(vertices.size()) : 0;
    }
    return buffers->sphere;
}

int GetSkyboxSphereVertexCount()
{
    const SkyboxBuffers& buffers = Buffers();
    return buffers.sphere != nullptr ? buffers.sphereVertexCount : 0;
}

void ReleaseSkyboxBuffers()
{
    SkyboxBuffers& buffers = Buffers();
    if (IsGfxDevice() && buffers.device == &GetGfxDevice())
    {
        if (buffers.cube != nullptr)
            buffers.device->DeleteBuffer(buffers.cube);
        if (buffers.sphere != nullptr)
            buffers.device->DeleteBuffer(buffers.sphere);
    }
    buffers = SkyboxBuffers{};
}

void DrawSkyboxFace(Material& material, int face)
{
    if (face < 0 || face >= kSkyboxFaceCount)
        return;
    VertexBuffer* buffer = GetSkyboxCubeBuffer();
    Shader* shader = material.GetShader();
    const Tintforge::SubShader* subShader = shader != nullptr ? ActiveSubShader(*shader) : nullptr;
    if (buffer == nullptr || subShader == nullptr || face >= subShader->GetPassCount())
        return;
    Tintforge::Pass* pass = subShader->GetPass(face);
    if (pass == nullptr || pass->state.unusable)
        return;
    const VertexChannelBindings* channels = material.SetPassWithShader(
        *pass, GlobalPassContext(), *shader, shader->GetRuntimeShader()->GetActiveSubShaderIndex());
    if (channels == nullptr)
        return;
    Draw(buffer, sizeof(SkyboxCubeVertex), face * 6, 6, CubeDeclaration(GetGfxDevice()), *channels);
}

void DrawSkyboxSphere(Material& material, Shader& shader)
{
    VertexBuffer* buffer = GetSkyboxSphereBuffer();
    const Tintforge::SubShader* subShader = ActiveSubShader(shader);
    if (buffer == nullptr || subShader == nullptr)
        return;
    const int subShaderIndex = shader.GetRuntimeShader()->GetActiveSubShaderIndex();
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        Tintforge::Pass* pass = subShader->GetPass(i);
        if (pass == nullptr || pass->state.unusable)
            continue;
        const int mode = pass->GetLightMode();
        if (mode != Tintforge::kPassAlways && mode != Tintforge::kPassVertex &&
            mode != Tintforge::kPassForwardBase)
            continue;
        const VertexChannelBindings* channels =
            material.SetPassWithShader(*pass, GlobalPassContext(), shader, subShaderIndex);
        if (channels == nullptr)
            continue;
        Draw(buffer, sizeof(SkyboxSphereVertex), 0, GetSkyboxSphereVertexCount(),
             SphereDeclaration(GetGfxDevice()), *channels);
    }
}

namespace
{
struct SkyLightSlots
{
    int lightPosition = FindBuiltinVectorParamSlot("_WorldSpaceLightPos0");
    int lightColor = FindBuiltinVectorParamSlot("_LightColor0");
    int vertexLightParams = FindBuiltinVectorParamSlot("orvex_VertexLightParams");
    int vertexLightColor = FindBuiltinVectorParamSlot("orvex_LightColor0");
};

const SkyLightSlots& LightSlots()
{
    static const SkyLightSlots s_Slots;
    return s_Slots;
}

void SetVector(BuiltinShaderParamValues& values, int slot, const Vector4f& value)
{
    if (slot >= 0)
        values.vectors[slot] = value;
}
} // namespace

void SetSkyboxLightParams(GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettings();
    Light* sun = settings != nullptr ? settings->GetSun() : FindBrightestDirectionalLight(false);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const SkyLightSlots& slots = LightSlots();
    Vector4f position(0.0f, 0.0f, -1.0f, 0.0f);
    Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
    if (sun != nullptr)
    {
        if (GameObject* object = sun->GetGameObjectPtr())
        {
            const Vector3f direction = object->GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
            position = Vector4f(direction.x, direction.y, direction.z, 0.0f);
        }
        // A probe rendering the sky must not take the sun in twice.
        const SharedLightData* data = sun->GetSharedLightData();
        if (data != nullptr && GetReflectionProbeRendersInProgress() == 0)
            color = data->m_VertexLight.color;
    }
    SetVector(values, slots.lightPosition, position);
    SetVector(values, slots.lightColor, color);
    // No vertex lights.
    SetVector(values, slots.vertexLightParams, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (slots.vertexLightColor >= 0)
        for (int i = 0; i < kMaxLightCount; ++i)
            SetVector(values, slots.vertexLightColor + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // A black ambient probe.
    SHProperties().Apply(device);
}

Matrix4x4f GetSkyboxProjectionWithoutFarPlane(const Camera& camera, float n)
{
    Matrix4x4f projection = camera.GetOrthographic() ? Matrix4x4f::identity : camera.GetSkyboxProjection(n);
    projection.Get(2, 2) = kNoFarPlaneZZ;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = kNoFarPlaneZW * n;
    return projection;
}

void RenderSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesScope scope(device);
    GameObject* object = camera.GetGameObjectPtr();
    const Vector3f position = object != nullptr ? object->GetTransform().GetPosition() : Vector3f::zero;
    const ScreenManager* screen = GetScreenManagerPtr();
    Matrix4x4f world;
    if (screen != nullptr && screen->IsStereoRendering())
    {
        // The eyes keep their projections; the sky stays inside the far plane.
        const float scale = camera.GetFar() * 0.99f * kInverseSqrt3;
        world.SetScale(Vector3f(scale, scale, scale));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
    }
    else
    {
        const float n = camera.GetNear() * 0.01f;
        const float s = camera.GetFar() * 10.0f;
        world.SetScale(Vector3f(s, s, s));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        device.SetProjectionMatrix(GetSkyboxProjectionWithoutFarPlane(camera, n));
    }
    device.SetWorldMatrix(world);
    SetSkyboxLightParams(device);
    const Tintforge::SubShader* subShader = ActiveSubShader(*shader);
    if (subShader != nullptr && subShader->GetPassCount() == kSkyboxFaceCount)
    {
        for (int face = 0; face < kSkyboxFaceCount; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
        DrawSkyboxSphere(*material, *shader);
}
