/*
 * Fades flares in and out per camera and draws them as textured quads in camera space.
 * FlareManager keeps one list of flares and, for each added camera, a brightness array with the
 * same indices; a flare's handle is that index. RenderFlares first runs UpdateVisibility, whose
 * jobs move the brightness, then copies the elements of lit flares into quad jobs that fill a
 * dynamic vertex chunk, and draws the chunk in runs of equal texture. FlareLayer adds and removes
 * the camera on its game object. Without an asset lookup nothing is drawn; the fog hook is
 * optional.
 */
#include "Runtime/Camera/Flares.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Camera/BillboardParams.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Jobs/GlobalInstanceRecord.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Gfx/GfxDevice/DeviceMatricesScope.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
struct FlareLayerClassRegistration
{
    // The constructor of a static object does the installing, so no other code has to call it.
    FlareLayerClassRegistration()
    {
        InstallPlayerClassCallbacks(FlareLayer::kClassID, &FlareLayer::RegisterClass,
                                    &FlareLayer::InitializeClass, nullptr, &FlareLayer::CleanupClass);
    }
} s_FlareLayerClassRegistration;

// 23 flares in use make three jobs of 10, 10 and 3.
const int kFlaresPerVisibilityJob = 10;
// Also the limit for one flare: RenderFlares drops elements past the 64th, so that a flare always
// fits in one job.
const int kElementsPerQuadJob = 64;
// A directional flare has no position at which its occlusion ray could end, so the ray gets this
// fixed length.
const float kDirectionalRayLength = 10000.0f;
const int kHideAndDontSave = 61;
// Position, colour and the first texture coordinate.
const uint32_t kFlareVertexChannels = 13;

// The one flare manager: made under the renderer's label on first use,
// destroyed by the runtime's clean-up (or by CleanupFlareManager before it).
GlobalInstanceRecord<FlareManager> s_FlareManager("", "", kMemRenderer, 16, kGlobalInstanceCreateOnFirstUse,
                                                  0);
FlareAssetLookup s_FlareAssetLookup = nullptr;
FlareFogFactor s_FlareFogFactor = nullptr;

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinate, without padding. The size is
// given to the device as the vertex stride.
static_assert(sizeof(FlareVertex) == 24);

// ---- Visibility -------------------------------------------------------------

struct VisibilityItem
{
    // Both pointers reach into the manager's arrays, so those arrays must not grow while the jobs
    // run; UpdateVisibility waits for the jobs before it returns.
    const FlareManager::Flare* flare;
    float* brightness;
    Vector3f viewport;
};

struct VisibilityJob
{
    float farPlane;
    float deltaTime;
    Vector3f cameraPosition;
    IRaycast* raycast;
    int count;
    VisibilityItem items[kFlaresPerVisibilityJob];
};

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool IsOccluded(const VisibilityJob& job, const FlareManager::Flare& flare)
{
    // With no ray cast interface nothing can hide a flare.
    if (job.raycast == nullptr)
        return false;
    // Layers set in ignoreLayers are left out of the cast. The default of all bits set leaves an
    // empty mask.
    const int layerMask = static_cast<int>(~flare.ignoreLayers);
    if (flare.directional)
    {
        // For a directional flare the position field holds the light's direction, and the ray runs
        // the other way: light travelling along (0, -1, 0) is looked for along (0, 1, 0).
        const Vector3f direction(-flare.position.x, -flare.position.y, -flare.position.z);
        const float length = Length(direction);
        if (length <= 0.0f)
            return false;
        const Vector3f unit(direction.x / length, direction.y / length, direction.z / length);
        RaycastHit hit;
        return job.raycast->Raycast(Ray(job.cameraPosition, unit), layerMask, 0, hit, kDirectionalRayLength);
    }
    const Vector3f toFlare(flare.position.x - job.cameraPosition.x, flare.position.y - job.cameraPosition.y,
                           flare.position.z - job.cameraPosition.z);
    const float distance = Length(toFlare);
    // A flare exactly at the camera gives no direction to cast along; it counts as unobstructed,
    // and the division below is avoided.
    if (distance <= 0.0f)
        return false;
    const Vector3f unit(toFlare.x / distance, toFlare.y / distance, toFlare.z / distance);
    RaycastHit hit;
    // The ray ends at the flare, so objects behind it do not hide it.
    return job.raycast->Raycast(Ray(job.cameraPosition, unit), layerMask, 0, hit, distance);
}

void RunVisibilityJob(void* userData, unsigned index)
{
    // Each index has its own record, and each item writes a different brightness entry, so the
    // jobs need no lock.
    const VisibilityJob& job = static_cast<const VisibilityJob*>(userData)[index];
    for (int i = 0; i < job.count; ++i)
    {
        const VisibilityItem& item = job.items[i];
        const FlareManager::Flare& flare = *item.flare;
        const Vector3f& v = item.viewport;
        bool visible =
            (flare.directional || v.z < job.farPlane) && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
        // The ray cast runs just for flares that passed the cheaper viewport test.
        if (visible && IsOccluded(job, flare))
            visible = false;
        const float target = visible ? 1.0f : 0.0f;
        // Fading out takes twice as long as fading in. With a speed of 3 and frames of 0.02 s the
        // step is 0.06: a flare is full after 17 frames and gone after 34. The clamps keep
        // brightness within 0 to 1.
        const float step = flare.fadeSpeed * job.deltaTime;
        float& brightness = *item.brightness;
        if (target > brightness)
            brightness = std::min(brightness + step, 1.0f);
        else if (target < brightness)
            brightness = std::max(brightness - step * 0.5f, 0.0f);
    }
}

// ---- Element quads ----------------------------------------------------------

// What a quad job draws of one element, copied: the job may run on a render
// thread after the asset's elements changed or went away.
struct QuadElement
{
    FlareElement element;
    // Camera brightness times the flare's own brightness, reduced by fog; it may exceed 1.
    float intensity;
    ColorRGBAf flareColor;
    int32_t textureLayout;
    // The flare's place in camera space, not the position of the camera.
    Vector3f cameraPosition;
    Vector2f halfTexel;
};

// RunQuadJob casts the pointer it receives to the whole record, which works while output stays at
// offset 0.
struct QuadJob
{
    // First: the device hands the job this record.
    GeometryJobOutput output;
    bool linear;
    int count;
    QuadElement elements[kElementsPerQuadJob];
};

// Linear to sRGB: 0.5 becomes about 0.735. Negative input gives 0, and values above 1 continue on
// a plain 1/2.2 power instead of being clamped.
float EncodeSRGB(float c)
{
    if (c <= 0.0f)
        return 0.0f;
    if (c <= 0.0031308f)
        return 12.92f * c;
    if (c < 1.0f)
        return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 1.0f / 2.2f);
}

float DecodeSRGB(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

struct ImageRect
{
    float u0, v0, u1, v1;
};

// Finds an image's cell in the flare texture, with v counted from the top of the image;
// WriteElementQuad flips it. The starting value, the full-width upper half, is what image 0 gets
// in layouts 0 and 1.
ImageRect FlareImageRect(int image, int layout, const Vector2f& halfTexel)
{
    ImageRect r{0.0f, 0.0f, 1.0f, 0.5f};
    bool farEdgesOnly = false;
    if (layout == 0)
    {
        // Images from 1 on fill two columns of quarter-high cells in the lower half. Image 4 gives
        // column 1 and row 1: u 0.5 to 1, v 0.75 to 1.
        if (image >= 1)
        {
            const float column = (image % 2 == 1) ? 0.0f : 1.0f;
            const int rowIndex = (image - 1) / 2;
            const float row = static_cast<float>(rowIndex);
            r = ImageRect{column * 0.5f, 0.5f + row * 0.25f, column * 0.5f + 0.5f,
                          0.5f + row * 0.25f + 0.25f};
        }
    }
    else if (layout == 1)
    {
        // Images 1 and 2 stack in the lower left quarter-high cells, and 3 onward fill smaller
        // cells in the lower right. Image 6 gives column 1 and row 1: u 0.75 to 1, v 0.625 to
        // 0.75.
        if (image <= 2)
        {
            farEdgesOnly = true;
            if (image == 1)
                r = ImageRect{0.0f, 0.5f, 0.5f, 0.75f};
            else if (image == 2)
                r = ImageRect{0.0f, 0.75f, 0.5f, 1.0f};
        }
        else
        {
            const float column = (image % 2 == 1) ? 0.0f : 1.0f;
            const int rowIndex = (image - 3) / 2;
            const float row = static_cast<float>(rowIndex);
            r = ImageRect{0.5f + column * 0.25f, 0.5f + row * 0.125f, 0.5f + column * 0.25f + 0.25f,
                          0.5f + row * 0.125f + 0.125f};
        }
    }
    else
    {
        // Other layouts are square grids with one cell fewer per side than the layout number.
        // Layout 3 is a 2 by 2 grid, where image 3 takes u and v from 0.5 to 1; layout 2 is the
        // whole texture as one cell.
        const int cells = layout - 1;
        const float size = 1.0f / static_cast<float>(cells);
        const float column = static_cast<float>(image % cells);
        const int rowIndex = image / cells;
        const float row = static_cast<float>(rowIndex);
        r = ImageRect{column * size, row * size, (column + 1.0f) * size, (row + 1.0f) * size};
    }
    // Pulling the edges in by half a texel keeps bilinear filtering from blending in the
    // neighbouring cell. Images 0 to 2 of layout 1 are pulled in at their far edges alone.
    if (!farEdgesOnly)
    {
        r.u0 += halfTexel.x;
        r.v0 += halfTexel.y;
    }
    r.u1 -= halfTexel.x;
    r.v1 -= halfTexel.y;
    return r;
}

ColorRGBA32 ElementColor(const QuadElement& quad, bool linear)
{
    const FlareElement& element = quad.element;
    // The intensity is encoded because the colour maths here works on gamma values; linear
    // rendering converts the result at the end.
    const float k = EncodeSRGB(quad.intensity);
    ColorRGBAf color;
    if (element.useLightColor)
    {
        color = element.color * quad.flareColor;
        // An element tinted by the light's colour dims with the flare just when fade is set; an
        // element with its own colour dims in either case.
        if (element.fade)
            color = color * k;
    }
    else
        color = element.color * k;
    ColorRGBA32 packed(color);
    // The conversion starts from the packed 8-bit colour, so it sees values already rounded and
    // limited to 8 bits. Alpha is carried over without decoding.
    if (linear)
    {
        const ColorRGBAf gamma = packed.ToColorRGBA();
        packed =
            ColorRGBA32(ColorRGBAf(DecodeSRGB(gamma.r), DecodeSRGB(gamma.g), DecodeSRGB(gamma.b), gamma.a));
    }
    return packed;
}

void WriteElementQuad(const QuadElement& quad, bool linear, FlareVertex* out)
{
    const FlareElement& element = quad.element;
    const Vector3f& p = quad.cameraPosition;
    // Elements lie on the line from the flare through the screen centre: position 0 is at the
    // flare, 1 at the centre, and larger values on the far side. For a flare at x = 4, position
    // 1.5 gives along = -0.5 and x = -2.
    const float along = 1.0f - element.position;
    const Vector3f centre(along * p.x, along * p.y, p.z);
    // Scaling by depth keeps the on-screen size independent of distance under a perspective
    // projection. In front of the camera p.z is negative, and so is the result: size 5 at p.z =
    // -20 gives -1. Corner (-1, -1) of an unrotated quad therefore lands at the upper right, and
    // it carries v0, the upper edge of the image.
    float halfSize = element.size * p.z * 0.01f;
    if (element.zoom)
        halfSize *= quad.intensity;
    const ImageRect r = FlareImageRect(element.imageIndex, quad.textureLayout, quad.halfTexel);
    const float v0 = 1.0f - r.v0;
    const float v1 = 1.0f - r.v1;
    const ColorRGBA32 color = ElementColor(quad, linear);

    // Corner offsets in the quad's own axes, then turned.
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const Vector2f uvs[4] = {Vector2f(r.u0, v0), Vector2f(r.u1, v0), Vector2f(r.u1, v1), Vector2f(r.u0, v1)};
    Vector2f axisX(1.0f, 0.0f);
    Vector2f axisY(0.0f, 1.0f);
    float extent = halfSize;
    if (element.rotate)
    {
        // The quad's x axis points from the screen centre towards the flare. Within 1e-5 of the
        // centre that direction is undefined, so the quad stays upright and no division by zero
        // occurs.
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        axisX = length < 1e-5f ? Vector2f(1.0f, 0.0f) : Vector2f(p.x / length, p.y / length);
        axisY = Vector2f(-axisX.y, axisX.x);
        // The half diagonal is 1.4 half sizes.
        extent = halfSize * 1.4f / std::sqrt(2.0f);
    }
    for (int i = 0; i < 4; ++i)
    {
        const float x = corners[i][0] * extent;
        const float y = corners[i][1] * extent;
        out[i].position =
            Vector3f(centre.x + x * axisX.x + y * axisY.x, centre.y + x * axisX.y + y * axisY.y, centre.z);
        out[i].color = color;
        out[i].uv = uvs[i];
    }
}

void RunQuadJob(void* jobData)
{
    QuadJob* job = static_cast<QuadJob*>(jobData);
    // Without an output buffer nothing is written, but the record must still be freed below.
    // Element i owns vertices i * 4 to i * 4 + 3.
    if (FlareVertex* vertices = static_cast<FlareVertex*>(job->output.m_VertexOutput))
    {
        for (int i = 0; i < job->count; ++i)
            WriteElementQuad(job->elements[i], job->linear, vertices + i * 4);
    }
    // The job owns its record: a render thread may run it after the flares
    // were rendered.
    job->~QuadJob();
    ORVEX_FREE(kMemTempJobAlloc, job);
}

struct FlareMaterialState
{
    PPtr<Material> material;
};
FlareMaterialState s_FlareMaterial;

Material* GetFlareMaterial()
{
    // Made on first use and then shared by later calls. A shader that is not found is not
    // remembered, so the next call looks again.
    if (Material* material = s_FlareMaterial.material)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Flare") : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    s_FlareMaterial.material = PPtr<Material>(material);
    return material;
}

int32_t FlareTextureID()
{
    // The name is looked up once; -1 means not yet done.
    static int32_t s_ID = -1;
    if (s_ID < 0)
        s_ID = FastPropertyName::LookupOrRegister("_FlareTexture");
    return s_ID;
}

Vector3f CameraWorldPosition(const Camera& camera)
{
    // A camera without a transform counts as standing at the origin.
    const Transform* transform = camera.GetGameObject().GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

// The lookup may return null for an ID, and RenderFlares then skips that flare.
void SetFlareAssetLookup(FlareAssetLookup lookup)
{
    s_FlareAssetLookup = lookup;
}

// The hook receives the depth in front of the camera and returns the share of light lost: 0 leaves
// the flare as it is, 0.25 keeps three quarters, and 1 removes it.
void SetFlareFogFactor(FlareFogFactor fogFactor)
{
    s_FlareFogFactor = fogFactor;
}

FlareFogFactor GetFlareFogFactor()
{
    return s_FlareFogFactor;
}

FlareManager::FlareManager() : m_Flares(kMemRenderer) {}

FlareManager::~FlareManager() = default;

int FlareManager::AddFlare()
{
    // Reuses the first freed slot before growing the list. The slot's other fields keep their
    // earlier values until UpdateFlare sets them.
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = 1;
            // Cleared for every camera, so the new flare fades in instead of taking over the
            // brightness of the slot's previous owner.
            for (auto& entry : m_Brightness)
                entry.second[i] = 0.0f;
            return static_cast<int>(i);
        }
    }
    Flare flare{};
    flare.layerMask = 0xFFFFFFFFu;
    flare.ignoreLayers = 0xFFFFFFFFu;
    flare.fadeSpeed = 3.0f;
    flare.used = 1;
    m_Flares.push_back(flare);
    // Keeps every camera's array as long as m_Flares; the loops that index both with i depend on
    // it.
    for (auto& entry : m_Brightness)
        entry.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, int32_t flareAssetInstanceID, const Vector3f& position,
                               bool directional, const ColorRGBAf& color, uint32_t layerMask,
                               uint32_t ignoreLayers, float brightness, float fadeSpeed)
{
    // An unknown handle is ignored. A deleted one is still written to, but that does not bring the
    // flare back.
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    Flare& flare = m_Flares[handle];
    flare.flareAssetInstanceID = flareAssetInstanceID;
    flare.position = position;
    flare.directional = directional ? 1 : 0;
    flare.color = color;
    flare.layerMask = layerMask;
    flare.ignoreLayers = ignoreLayers;
    flare.brightness = brightness;
    flare.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is marked free rather than erased, because erasing would shift the indices other
    // callers hold as handles. AddFlare may later hand out the same handle again.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = 0;
}

void FlareManager::AddCamera(Camera& camera)
{
    dynamic_array<float>& brightness = m_Brightness[&camera];
    // Emptied before resizing so that adding a camera a second time restarts its fades instead of
    // keeping the old values.
    brightness.clear();
    brightness.resize_initialized(m_Flares.size());
}

void FlareManager::RemoveCamera(Camera& camera)
{
    // The map is keyed by the camera's address, so the entry has to go before the camera does, or
    // a new camera at that address would inherit it.
    m_Brightness.erase(&camera);
}

bool FlareManager::HasCamera(const Camera& camera) const
{
    return m_Brightness.count(&camera) != 0;
}

float FlareManager::GetCameraBrightness(const Camera& camera, int handle) const
{
    auto it = m_Brightness.find(&camera);
    if (it == m_Brightness.end() || handle < 0 || static_cast<size_t>(handle) >= it->second.size())
        return 0.0f;
    return it->second[handle];
}

void FlareManager::UpdateVisibility()
{
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    // Cameras that were not added have no brightness array, and their flares are not tested.
    auto found = m_Brightness.find(camera);
    if (found == m_Brightness.end())
        return;
    dynamic_array<float>& brightness = found->second;

    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager a full second is assumed: at the default speed of 3 the step is 3,
    // which the clamp turns into an immediate jump to full brightness.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 1.0f;
    const Vector3f cameraPosition = CameraWorldPosition(*camera);

    // Adding a record may move the earlier ones, so the array's address is taken for the jobs
    // after the loop has finished.
    dynamic_array<VisibilityJob> jobs(kMemTempAlloc);
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Flare& flare = m_Flares[i];
        if (!flare.used)
            continue;
        if (jobs.empty() || jobs.back().count == kFlaresPerVisibilityJob)
        {
            VisibilityJob job;
            job.farPlane = camera->GetFar();
            job.deltaTime = deltaTime;
            job.cameraPosition = cameraPosition;
            job.raycast = GetIRaycast();
            job.count = 0;
            jobs.push_back(job);
        }
        // A directional flare stands where its light comes from: against the
        // light's direction, seen from the camera.
        const Vector3f point = flare.directional ? Vector3f(cameraPosition.x - flare.position.x,
                                                            cameraPosition.y - flare.position.y,
                                                            cameraPosition.z - flare.position.z)
                                                 : flare.position;
        VisibilityJob& job = jobs.back();
        job.items[job.count++] = VisibilityItem{&flare, &brightness[i], camera->WorldToViewportPoint(point)};
    }
    if (jobs.empty())
        return;
    JobWaitHandle fence;
    ScheduleJobForEach(fence, &RunVisibilityJob, jobs.data(), static_cast<uint32_t>(jobs.size()), nullptr);
    // The jobs read this function's temporary records and write into the manager's brightness
    // array, so returning earlier would leave them with dangling pointers.
    SyncFence(fence);
}

void FlareManager::RenderFlares()
{
    Material* material = GetFlareMaterial();
    if (material == nullptr || material->GetShader() == nullptr || !IsGfxDevice())
        return;
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    // Each call moves the fades on by one frame's time, so calling twice in a frame for one camera
    // doubles their speed. It comes before the lookup test, so fades advance even when no asset
    // lookup is set.
    UpdateVisibility();
    auto found = m_Brightness.find(camera);
    if (found == m_Brightness.end() || s_FlareAssetLookup == nullptr)
        return;
    const dynamic_array<float>& brightness = found->second;

    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearPlane = camera->GetNear();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    // The visible flares with what each draws, and the quad jobs in the same
    // order: each flare's quads follow the previous flare's.
    struct DrawnFlare
    {
        Texture* texture;
        int quadCount;
    };
    dynamic_array<DrawnFlare> drawn(kMemTempAlloc);
    // Each quad job's record is its own, freed by the job when it has run.
    dynamic_array<QuadJob*> jobs(kMemTempAlloc);
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Flare& flare = m_Flares[i];
        // A hidden flare is still drawn while it fades, until its brightness reaches 0.
        if (!flare.used || brightness[i] <= 0.0f)
            continue;
        const FlareAssetData* asset = s_FlareAssetLookup(flare.flareAssetInstanceID);
        if (asset == nullptr)
            continue;
        Texture* texture = PPtr<Texture>(asset->textureInstanceID);
        if (texture == nullptr)
            continue;
        const int elementCount =
            static_cast<int>(std::min<size_t>(asset->elements.size(), kElementsPerQuadJob));
        if (elementCount == 0)
            continue;

        Vector3f position;
        // A directional flare has no place of its own, so it is put just beyond the near plane,
        // against the light: with a near plane of 0.3 and a unit direction, 0.6 away.
        // MultiplyVector3 suits a direction, as the camera's translation must not count. The short
        // distance does not change the visible size, since quads scale with depth.
        if (flare.directional)
        {
            const float distance = nearPlane * 2.0f;
            position = worldToCamera.MultiplyVector3(Vector3f(
                -flare.position.x * distance, -flare.position.y * distance, -flare.position.z * distance));
        }
        else
            position = worldToCamera.MultiplyPoint3(flare.position);
        float intensity = brightness[i] * flare.brightness;
        // Camera space looks down -z: the depth is -z.
        if (asset->useFog != 0 && s_FlareFogFactor != nullptr)
            intensity *= 1.0f - s_FlareFogFactor(-position.z);
        const Vector2f halfTexel(texture->GetTexelSizeX() * 0.5f, texture->GetTexelSizeY() * 0.5f);

        // A flare is not split between jobs. After one with 40 elements, a flare with 30 would
        // make 70, more than 64, so it opens a new job.
        if (jobs.empty() || jobs.back()->count + elementCount > kElementsPerQuadJob)
        {
            QuadJob* job =
                new (ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(QuadJob), alignof(QuadJob))) QuadJob;
            job->output = GeometryJobOutput();
            job->linear = linear;
            job->count = 0;
            jobs.push_back(job);
        }
        QuadJob& job = *jobs.back();
        for (int e = 0; e < elementCount; ++e)
            job.elements[job.count++] = QuadElement{asset->elements[e],   intensity, flare.color,
                                                    asset->textureLayout, position,  halfTexel};
        drawn.push_back(DrawnFlare{texture, elementCount});
    }
    if (jobs.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    // One fence covers all the quad jobs, so a single sync below waits for the whole chunk.
    const uint32_t fence = device.AllocateGeometryJobFence();
    dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
    instructions.resize_initialized(jobs.size());
    for (size_t j = 0; j < jobs.size(); ++j)
    {
        instructions[j].handle = fence;
        instructions[j].output = &jobs[j]->output;
        instructions[j].vertexStride = sizeof(FlareVertex);
        instructions[j].vertexCount = static_cast<uint32_t>(jobs[j]->count * 4);
    }
    DynamicVBOChunkHandle chunk;
    // From here the records belong to the jobs, which free them, so the pointers in jobs must not
    // be followed again.
    device.ScheduleDynamicVBOGeometryJobs(&RunQuadJob, instructions.data(),
                                          static_cast<int>(instructions.size()), kPrimitiveQuads, chunk);
    // The vertices must be complete before the chunk is drawn.
    device.SyncGeometryJob(fence);

    DeviceMatricesScope matrices(device);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The quads are already in camera space, so a view transform here would apply the camera
    // twice.
    device.SetViewMatrix(identity);

    DynamicVBO& vbo = device.GetDynamicVBO();
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kFlareVertexChannels);
    const bool nativeQuads = GetGraphicsCaps().hasNativeQuads;
    const VertexChannelBindings* bindings = nullptr;
    // Captures by reference, so each call draws with the bindings of the latest SetPass. A pass
    // that failed and left null bindings skips its run.
    auto drawQuads = [&](int firstQuad, int quadCount)
    {
        if (quadCount == 0 || bindings == nullptr)
            return;
        ChunkDrawRange range;
        range.stride = sizeof(FlareVertex);
        if (nativeQuads)
        {
            range.firstVertexByte = firstQuad * 4;
            range.vertexCount = quadCount * 4;
        }
        else
        {
            // Indices count from the start of the chunk, so the vertex range must reach from 0 to
            // the end of the run. For 2 quads starting at quad 3: 20 vertices, first index byte
            // 36, 12 indices.
            range.firstVertexByte = 0;
            range.vertexCount = (firstQuad + quadCount) * 4;
            range.firstIndexByte = firstQuad * 6 * static_cast<int>(sizeof(uint16_t));
            range.indexCount = quadCount * 6;
        }
        VertexDeclaration* declaration = format->GetVertexDeclaration(device, bindings->sourceMask, nullptr);
        vbo.DrawChunk(chunk, *bindings, kFlareVertexChannels, declaration, &range);
    };

    Texture* current = nullptr;
    int runStart = 0;
    int quadAt = 0;
    for (const DrawnFlare& flare : drawn)
    {
        if (flare.texture != current)
        {
            // Draws the finished run before the texture and pass change; later it would be drawn
            // with the wrong texture. Textures A, A, B with 3, 2 and 4 quads give one run of 5
            // from quad 0 and one of 4 from quad 5. On the first flare the run is empty and
            // nothing is drawn.
            drawQuads(runStart, quadAt - runStart);
            runStart = quadAt;
            current = flare.texture;
            // The texture goes into the pass context before SetPass, which is given that context.
            GlobalPassContext().properties.SetTextureNoScaleOffset(FlareTextureID(), current);
            bindings = material->SetPass(0, GlobalPassContext(), 0);
        }
        quadAt += flare.quadCount;
    }
    // No texture change follows the last run, so it is drawn here.
    drawQuads(runStart, quadAt - runStart);
}

FlareManager& GetFlareManager()
{
    return s_FlareManager.Get();
}

void CleanupFlareManager()
{
    s_FlareManager.Destroy();
    if (Material* material = s_FlareMaterial.material)
        DestroyAndFreeObject(material);
    // Dropping the reference lets GetFlareMaterial create a new material if flares are drawn
    // again.
    s_FlareMaterial = FlareMaterialState();
}

FlareLayer::FlareLayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

FlareLayer::~FlareLayer() = default;

void FlareLayer::RegisterClass()
{
    // The base class has to be registered first, as this registration refers to it by ID.
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "FlareLayer", sizeof(FlareLayer),
                        &ProduceObjectOfClass<FlareLayer>, false);
}

void FlareLayer::InitializeClass()
{
    // The billboard parameters share this class's lifetime: set up here and released in
    // CleanupClass.
    InitializeBillboardParams();
}

void FlareLayer::CleanupClass()
{
    CleanupFlareManager();
    CleanupBillboardParams();
}

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    // A flare layer stores no data beyond that of its base class.
    Behaviour::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(FlareLayer)

void FlareLayer::AddToManager()
{
    // A layer with no game object, or with no camera beside it, registers nothing.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID)))
            GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    // The camera's brightness values go with it, so flares fade in from zero when the layer is
    // added again.
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Camera* camera = static_cast<Camera*>(gameObject->FindComponentDerivedFrom(Camera::kClassID)))
            GetFlareManager().RemoveCamera(*camera);
}

bool CameraHasEnabledFlareLayer(const Camera& camera)
{
    // Asks the component itself rather than the manager's camera map, and does not check whether
    // the game object is active.
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const FlareLayer* layer =
        static_cast<const FlareLayer*>(gameObject->FindComponentDerivedFrom(FlareLayer::kClassID));
    return layer != nullptr && layer->GetEnabled();
}
