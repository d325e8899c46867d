/*
 * Turns a light's culled shadow casters into the data for drawing its shadow map: size, format,
 * caster parts and matrices. PrepareShadowMapWithCullData does the first half on the calling
 * thread: it waits for the light's cull, queues the casters' render nodes, sizes the map and
 * schedules ShadowMapSetupJob. That job gathers the parts and computes the matrices for the
 * light's type. Both halves share one ShadowMapJobHeader, whose setupFence must be waited for
 * before the job's results are read. Directional fitting is split in two, so that cascade culling
 * can run during the gathering, between the halves.
 */
#include "Runtime/Lighting/Shadows/ShadowMapJob.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Lighting/Light/RenderNodeHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Geometry/Frustum.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Geometry/PolygonClipping.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsBoxEmpty(const MinMaxAABB& box)
{
    // One corner wholly at its starting infinity is enough to call the box empty; a single
    // infinite axis is not.
    return (box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity) ||
           (box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity);
}

ShadowedLightCulling* GetLightCulling(const CulledLight& light)
{
    // The slot is cast without a check, so it must hold a ShadowedLightCulling or null. The
    // callers test for null.
    return static_cast<ShadowedLightCulling*>(light.shadowSlot);
}

BaseRenderer* GetCasterRenderer(const ShadowCullData& data, int list, int32_t index)
{
    if (data.sceneNodeData == nullptr)
        return nullptr;
    const CullingSourceArrays& source = data.sceneNodeData[list];
    // Indices come from the cull's lists; one outside the source arrays yields null like a missing
    // renderer, and callers skip it.
    if (source.nodes == nullptr || index < 0 || index >= source.count)
        return nullptr;
    // A caster removed from the scene after its light's cull keeps its node,
    // marked, until the cull is waited for; its renderer may be gone.
    const SceneNode& node = source.nodes[index];
    return node.disabled ? nullptr : node.renderer;
}

void DestroyHeader(ShadowMapJobHeader* header)
{
    // Used where preparation fails before the set-up job is scheduled. The label has to match the
    // one the header was allocated with.
    header->Release(kMemTempJobAlloc);
}

// Casters culled at once while they are gathered: enough to make a call's
// set-up small beside its work, few enough to stay in the first-level cache.
constexpr int kGatherCullBatch = kCascadeLaneBatch;
// How many nodes ahead the gathering asks for a node's lines: it waits on
// each node's first reads otherwise.
constexpr size_t kNodeFetchDistance = 4;

// The caster parts of every node of the queue (step 2 of the set-up). With
// a culler each caster's cascade mask is made as it is gathered, a batch at a
// time, its box put in the batch's lanes while it is at hand.
void GatherCasterParts(ShadowMapJobHeader& header, const CascadeCasterCuller* culler)
{
    // Lane j of the batch belongs to the j-th of the last batched records in header.casters.
    CascadeCasterLanes batch;
    int batched = 0;
    const auto cullBatch = [&]()
    {
        CullCascadeCasterLanes(*culler, batch, batched);
        // Counts back from the end of the records: with 100 casters and 8 of them batched, lanes 0
        // to 7 write to records 92 to 99. This holds only because each record is pushed together
        // with one lane.
        ShadowCasterNodeRecord* records = header.casters.end() - batched;
        for (int j = 0; j < batched; ++j)
            records[j].cascadeMask = batch.masks[j];
        batched = 0;
    };
    Shader* replacement = header.cullData.replacementShader;
    const int32_t tagID = header.cullData.replacementTagID;
    Tintforge::RuntimeShader* replacementRuntime =
        replacement != nullptr ? replacement->GetRuntimeShader() : nullptr;
    const bool directional = header.light.type == kLightDirectional;
    const CullingSourceArrays* sources = header.cullData.sceneNodeData;
    const LODDataEntry* lodData = header.cullData.lodDataArray;
    RenderNodeQueue& queue = header.nodes;
    for (size_t n = 0; n < queue.nodes.size(); ++n)
    {
        // The last four nodes ask for nothing, which keeps the address inside the queue.
        if (n + kNodeFetchDistance < queue.nodes.size())
        {
            // The lines the gathering reads: the node's head, its material
            // count, its box and its offsets.
            const unsigned char* ahead =
                reinterpret_cast<const unsigned char*>(&queue.nodes[n + kNodeFetchDistance]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + offsetof(RenderNode, materialCount));
            __builtin_prefetch(ahead + offsetof(RenderNode, worldBounds));
            __builtin_prefetch(ahead + offsetof(RenderNode, subsetIndicesOffset));
        }
        const RenderNode& node = queue.nodes[n];
        const RenderNodeMaterial* materials = queue.GetMaterials(node);
        const int32_t* subsets = queue.GetSubsetIndices(node);
        // The node's parts form the half-open range [begin, end) of header.parts. Indices are kept
        // instead of pointers because the array may move as it grows.
        const int32_t begin = static_cast<int32_t>(header.parts.size());
        for (int m = 0; m < node.materialCount; ++m)
        {
            SharedMaterialData* shared = materials[m].sharedMaterial;
            if (shared == nullptr)
                continue;
            // A replacement shader takes the place of each material's own shader, but a material
            // without shared data is still skipped.
            Shader* shader = replacement != nullptr ? replacement : shared->shader;
            if (shader == nullptr)
                continue;
            int subShader;
            if (replacement == nullptr)
            {
                subShader = shader->GetActiveSubShaderIndex();
            }
            else
            {
                if (replacementRuntime == nullptr || replacementRuntime->subShaders.empty())
                    continue;
                Tintforge::RuntimeShader* own =
                    shared->shader != nullptr ? shared->shader->GetRuntimeShader() : nullptr;
                // A negative tag ID means replacement without tag matching, so subshader 0 is
                // taken. Otherwise the material's own shader and tag value choose one, and a
                // negative result drops the material from the shadow map.
                subShader = tagID < 0 ? 0
                                      : GetReplacementSubShaderIndex(own, replacementRuntime, tagID,
                                                                     materials[m].replacementTagValue);
                if (subShader < 0)
                    continue;
            }
            int passIndex = -1;
            // Only the presence of a caster pass matters here; the pass index it returns is not
            // stored in the part.
            if (shader->GetShadowCasterPassToUse(subShader, passIndex) == nullptr)
                continue;
            ShadowCasterPart part;
            // Subset indices run parallel to the node's materials, so m has to be the material's
            // own index and not the count of parts kept so far.
            part.subsetIndex = subsets[m];
            part.subShaderIndex = subShader;
            part.shader = shader;
            part.material = shared;
            header.parts.push_back(part);
        }
        const int32_t end = static_cast<int32_t>(header.parts.size());
        // A node without a part gets no record. Record i is therefore not node i in general, which
        // is why each record stores its nodeIndex.
        if (end == begin)
            continue;
        ShadowCasterNodeRecord record;
        record.nodeIndex = static_cast<int32_t>(n);
        record.partsBegin = begin;
        record.partsEnd = end;
        // The fade of the caster's LOD, as the camera's cull gives it.
        record.lodFade = 0.0f;
        // Nodes without a valid place in the source arrays keep a fade of 0.
        if (sources != nullptr && node.sourceListIndex >= 0 && node.sourceListIndex < kVisibleListCount)
        {
            const CullingSourceArrays& list = sources[node.sourceListIndex];
            if (list.nodes != nullptr && node.sourceIndex >= 0 && node.sourceIndex < list.count)
                record.lodFade = GetNodeLODFade(list.nodes[node.sourceIndex], lodData);
        }
        // Pushed before its lane is filled, because cullBatch finds the records by counting back
        // from the end of the array.
        header.casters.push_back(record);
        if (culler != nullptr)
        {
            const AABB& box = node.worldBounds;
            batch.centreX[batched] = box.m_Center.x;
            batch.centreY[batched] = box.m_Center.y;
            batch.centreZ[batched] = box.m_Center.z;
            batch.extentX[batched] = box.m_Extent.x;
            batch.extentY[batched] = box.m_Extent.y;
            batch.extentZ[batched] = box.m_Extent.z;
            // Flushed as soon as it is full, so the next caster starts again at lane 0.
            if (++batched == kGatherCullBatch)
                cullBatch();
        }
        // Only casters inside the camera's frustum widen this box. If it stays invalid,
        // FinishDirectionalCascade marks each fitted cascade unused.
        if (directional && TestAABBAgainstFrustum(node.worldBounds, header.cullData.cameraCullPlanes))
        {
            header.visibleCasterBox.Encapsulate(node.worldBounds.GetMin());
            header.visibleCasterBox.Encapsulate(node.worldBounds.GetMax());
        }
    }
    // Culls the last, partly filled batch; without it those casters would keep no computed mask.
    if (batched > 0)
        cullBatch();
}

// The range correction of stable fit: how far the cull sphere reaches past
// the shadow distance along the frustum's corner ray.
float ComputeRangeCorrection(const Camera& camera, const ShadowCullData& data, bool stableFit)
{
    // A factor of 1 leaves the shadow distance as it is; the cases below that cannot be computed
    // fall back to it too.
    if (!stableFit)
        return 1.0f;
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        const float size = camera.GetOrthographicSize();
        // A viewport of zero height would divide by zero, so a square aspect is assumed.
        const float aspect = data.pixelHeight > 0.0f ? data.pixelWidth / data.pixelHeight : 1.0f;
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, data.cameraNear, data.cameraFar);
    }
    else
    {
        projection = camera.GetProjectionMatrix();
    }
    Matrix4x4f inverse;
    if (!InvertMatrix4x4General(projection, inverse))
        return 1.0f;
    // The clip-space corner (1, 1, 1) taken back to view space is a far corner of the frustum,
    // once divided by w. A w near zero has no such point and ends the computation.
    const Vector4f corner = inverse.MultiplyVector4(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    if (std::fabs(corner.w) <= 1e-7f || data.cameraFar <= 0.0f)
        return 1.0f;
    const Vector3f point(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    // How much longer the corner ray is than the view axis for the same depth: a corner 125 units
    // away with the far plane at 100 gives 1.25.
    const float g = Magnitude(point) / data.cameraFar;
    const float a = GetCascadeSphereShift(camera);
    // With the shadow distance as unit, take a sphere centred at depth a on the view axis with
    // radius 1 - a. The corner ray at depth x lies inside while g²x² - 2ax + a² <= (1 - a)², and
    // this is the larger root. With a = 0 and g = 1.25 it gives 0.8, and with g = 1 it gives 1 for
    // an a between 0 and 1.
    return (a + std::sqrt(a * a + g * g * ((1.0f - a) * (1.0f - a) - a * a))) / (g * g);
}

void MarkCascadeUnused(ShadowCascadeSetup& cascade)
{
    // Placeholder matrices keep the cascade's data well formed. The flag is what excludes it, and
    // the distances are left as the caller set them.
    cascade.view.SetIdentity();
    cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.used = false;
}

// How far a cascade's fit gets before it needs the casters: its distances
// and, by fit, the extent of the casters' bounds clipped to its slice of the
// camera frustum or the slice's bounding sphere.
struct CascadeSlice
{
    enum State
    {
        // Also the state of a cascade that has no cell in the layout; the later steps leave such a
        // cascade alone.
        kNotFitted,
        // Shadows end before the near plane.
        kNoDistance,
        // Close fit: the slice holds no part of the casters' bounds.
        kNoCasters,
        kUsable,
    };
    State state = kNotFitted;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    // The ranges start inverted so that the first point sets both ends.
    float minRight = kInfinity, maxRight = -kInfinity, minUp = kInfinity, maxUp = -kInfinity;
    // Stable fit.
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 0.0f;
    float stableFarDistance = 0.0f;
};

// The part of a directional light's set-up that needs no caster: made before
// the casters are gathered, so that their cascade culling can run as they are.
struct DirectionalFit
{
    bool stableFit = false;
    Vector3f axes[3];
    CascadeSlice slices[kMaxShadowCascades];
};

void FitCascadeSlice(const ShadowMapJobHeader& header, int k, const Camera& camera, bool stableFit,
                     float rangeCorrection, const Vector3f corners[8], const Vector3f axes[3],
                     CascadeSlice& out)
{
    const ShadowCullData& data = header.cullData;
    const float nearPlane = data.cameraNear;
    const float farPlane = data.cameraFar;
    // The part of the camera's depth range that receives shadows. With near 1, far 101, shadow
    // distance 51 and no correction it is (51 - 1) / 100 = 0.5.
    const float total = (data.shadowDistance * rangeCorrection - nearPlane) / (farPlane - nearPlane);
    // Written as a negated comparison so that NaN is turned away as well.
    if (!(total > 1e-5f))
    {
        out.state = CascadeSlice::kNoDistance;
        return;
    }
    // Split fractions are relative to the shadowed range and are scaled to the whole frustum here.
    // With total 0.5 and fractions 0 and 0.2, the slice covers 0 to 0.1 of the frustum, so near 1
    // and far 101 give distances 1 to 11.
    const float from = total * header.splits.fractions[k];
    const float to = total * header.splits.fractions[k + 1];
    out.nearDistance = nearPlane + (farPlane - nearPlane) * from;
    out.farDistance = nearPlane + (farPlane - nearPlane) * to;
    Vector3f slice[8];
    SliceFrustumCorners(corners, from, to, slice);

    const Vector3f& right = axes[0];
    const Vector3f& up = axes[1];
    const Vector3f& forward = axes[2];
    if (!stableFit)
    {
        // Close fit measures only what the slice and the casters' bounds share along the light's
        // direction, so the map's area is not spent on empty space.
        dynamic_array<Vector3f> points(kMemTempJobAlloc);
        ClipFrustumToBoxAlongDirection(slice, forward, header.casterBounds, points);
        if (points.empty())
        {
            out.state = CascadeSlice::kNoCasters;
            return;
        }
        for (const Vector3f& p : points)
        {
            out.minRight = std::min(out.minRight, Dot(p, right));
            out.maxRight = std::max(out.maxRight, Dot(p, right));
            out.minUp = std::min(out.minUp, Dot(p, up));
            out.maxUp = std::max(out.maxUp, Dot(p, up));
        }
    }
    else
    {
        // Stable fit uses the sphere round the slice and no caster bounds, so the casters do not
        // alter the size of the cascade.
        GetFrustumBoundingSphere(slice, &out.sphereCenter, &out.sphereRadius);
        const float viewZ = std::fabs(camera.GetWorldToCameraMatrix().MultiplyPoint3(out.sphereCenter).z);
        // The depth of the sphere's far side, but no more than the shadow distance: a centre 20
        // deep with radius 15 and a shadow distance of 30 gives 30, not 35.
        out.stableFarDistance = std::min(viewZ + out.sphereRadius, data.shadowDistance);
    }
    out.state = CascadeSlice::kUsable;
}

void FinishDirectionalCascade(ShadowMapJobHeader& header, int k, bool stableFit, const CascadeSlice& fit,
                              const Vector3f axes[3])
{
    // Every field is reset first, because the returns below leave some of them untouched.
    ShadowCascadeSetup& cascade = header.cascades[k];
    cascade.view.SetIdentity();
    cascade.projection.SetIdentity();
    cascade.shadowMatrix.SetIdentity();
    cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    cascade.sphereRadius = -1e9f;
    cascade.used = false;
    // This return comes before the distances are written, while the one for kNoCasters comes
    // after. GetExpectedCascadeRecords follows the same order.
    if (!header.visibleCasterBox.IsValid() || fit.state == CascadeSlice::kNoDistance)
    {
        MarkCascadeUnused(cascade);
        return;
    }
    cascade.nearDistance = fit.nearDistance;
    cascade.farDistance = fit.farDistance;
    if (fit.state == CascadeSlice::kNoCasters)
    {
        MarkCascadeUnused(cascade);
        return;
    }
    const Vector3f& right = axes[0];
    const Vector3f& up = axes[1];
    const Vector3f& forward = axes[2];

    // Depth range over the casters, from a provisional origin behind them.
    const MinMaxAABB& visible = header.visibleCasterBox;
    const Vector3f halfDiagonal = visible.GetExtent();
    const Vector3f provisional = visible.GetCenter() - forward * (1.2f * Magnitude(halfDiagonal));
    // The depth range covers all the casters' bounds and not only the visible casters, so that a
    // caster outside the camera's view still fits between the light's near and far planes.
    MinMaxAABB depthBox = visible;
    if (header.casterBounds.IsValid())
    {
        depthBox.Encapsulate(header.casterBounds.m_Min);
        depthBox.Encapsulate(header.casterBounds.m_Max);
    }
    Vector3f boxCorners[8];
    GetMinMaxAABBCorners(depthBox, boxCorners);
    float minDepth = kInfinity, maxDepth = -kInfinity;
    for (const Vector3f& corner : boxCorners)
    {
        // Measured from the provisional origin; the origin's own depth is added back for
        // centreForward, so its exact place does not alter the result.
        const float d = Dot(corner - provisional, forward);
        minDepth = std::min(minDepth, d);
        maxDepth = std::max(maxDepth, d);
    }
    const float halfDepth = (maxDepth - minDepth) * 0.5f;

    float width, height, centreRight, centreUp;
    if (stableFit)
    {
        const Vector3f& centre = fit.sphereCenter;
        const float radius = fit.sphereRadius;
        // The sphere's reach replaces the slice's far distance set above, as it covers more than
        // the slice.
        cascade.farDistance = fit.stableFarDistance;
        cascade.sphereCenter = centre;
        cascade.sphereRadius = radius;
        width = height = 2.0f * radius;
        centreRight = Dot(centre, right);
        centreUp = Dot(centre, up);
    }
    else
    {
        width = fit.maxRight - fit.minRight;
        height = fit.maxUp - fit.minUp;
        centreRight = (fit.minRight + fit.maxRight) * 0.5f;
        centreUp = (fit.minUp + fit.maxUp) * 0.5f;
    }
    const float viewportWidth = static_cast<float>(std::max(header.cascadeWidth, 1));
    const float viewportHeight = static_cast<float>(std::max(header.cascadeHeight, 1));
    // With several cascades the area grows by ten texels in each direction, five on each side, as
    // a margin: 100 units over 1000 pixels become 101.
    if (header.splits.count >= 2)
    {
        width += width / viewportWidth * 10.0f;
        height += height / viewportHeight * 10.0f;
    }
    // Taken after the widening, because the snapping below has to use the final texel size.
    cascade.texelWidth = width / viewportWidth;
    cascade.texelHeight = height / viewportHeight;

    const float centreForward = Dot(provisional, forward) + (minDepth + maxDepth) * 0.5f;
    Vector3f centre = right * centreRight + up * centreUp + forward * centreForward;
    // Moves the centre to a whole multiple of the texel size, so that shadow edges don't shimmer
    // as the fit moves by less than a texel: 10.3 with texels of 0.25 leaves a remainder of 0.05
    // and becomes 10.25. A zero texel size is skipped, since fmod by zero gives NaN.
    if (cascade.texelWidth > 0.0f)
        centre -= right * static_cast<float>(std::fmod(static_cast<double>(Dot(centre, right)),
                                                       static_cast<double>(cascade.texelWidth)));
    if (cascade.texelHeight > 0.0f)
        centre -= up * static_cast<float>(std::fmod(static_cast<double>(Dot(centre, up)),
                                                    static_cast<double>(cascade.texelHeight)));
    // Backs off a little more than half the depth range, so the casters lie wholly in front. With
    // halfDepth 10 the origin is 11 behind the centre and the box spans depths 1 to 21.
    const Vector3f origin = centre - forward * (halfDepth * 1.1f);

    const QualitySetting* quality = GetCurrentShadowQuality();
    // Without quality settings there is no offset, and a negative one counts as zero.
    const float nearOffset = quality != nullptr ? std::max(quality->shadowNearPlaneOffset, 0.0f) : 0.0f;
    // For halfDepth 10 the planes are at 1 and 22, which encloses the box's depths of 1 to 21. The
    // offset pulls the near plane back towards the light.
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f,
                                0.1f * halfDepth - nearOffset, 2.2f * halfDepth);
    // The view looks down the light's forward axis (view space looks down
    // -z, as the device expects).
    Matrix4x4f lightToWorld;
    lightToWorld.SetPositionAndBasis(origin, right, up, forward);
    Matrix4x4f worldToLight;
    InvertMatrix4x4Affine(lightToWorld, worldToLight);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Matrices apply from right to left: world to light first, then the mirrored z.
    cascade.view = flip;
    cascade.view *= worldToLight;
    // World to view, to clip, to texture coordinates over the whole of this cascade's tile; the
    // place in the atlas is added later, only to the header's copy.
    cascade.shadowMatrix = GetClipToTextureMatrix();
    cascade.shadowMatrix *= cascade.projection;
    cascade.shadowMatrix *= cascade.view;
    header.worldToShadow[k] = cascade.shadowMatrix;
    cascade.used = true;
    // The radius is stored squared. An unused cascade returns earlier and keeps the -infinity that
    // the preparation put in w.
    header.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                      cascade.sphereRadius * cascade.sphereRadius);
}

// Every cascade's slice (step one of the directional set-up).
void BeginDirectionalShadowCascades(const ShadowMapJobHeader& header, const SharedLightData& lightData,
                                    DirectionalFit& fit)
{
    const ShadowCullData& data = header.cullData;
    const Camera& camera = *data.camera;
    const QualitySetting* quality = GetCurrentShadowQuality();
    // Decided once here and kept in the fit, so that the expected records and the finishing step
    // follow the same kind of fit.
    fit.stableFit = quality != nullptr && quality->shadowProjection == 1;
    const float rangeCorrection = ComputeRangeCorrection(camera, data, fit.stableFit);
    Vector3f corners[8];
    GetFrustumCorners(data.clipToWorld, corners);
    fit.axes[0] = NormalizeSafe(lightData.m_LocalToWorld.GetAxisX());
    fit.axes[1] = NormalizeSafe(lightData.m_LocalToWorld.GetAxisY());
    fit.axes[2] = NormalizeSafe(lightData.m_LocalToWorld.GetAxisZ());
    for (int row = 0; row < header.rows; ++row)
        for (int column = 0; column < header.columns; ++column)
        {
            // Cells are numbered row by row: with two columns, row 1 and column 0 is cascade 2.
            // Cells past the split count are left out.
            const int k = row * header.columns + column;
            if (k < header.splits.count)
                FitCascadeSlice(header, k, camera, fit.stableFit, rangeCorrection, corners, fit.axes,
                                fit.slices[k]);
        }
}

// The culling's view of the cascades: as the fit leaves them, or, before the
// casters are gathered, as it will leave them when some caster is visible.
void GetCascadeRecords(const ShadowMapJobHeader& header, ShadowCascadeRecord records[kMaxShadowCascades])
{
    for (int k = 0; k < header.splits.count; ++k)
    {
        records[k].used = header.cascades[k].used;
        records[k].nearDistance = header.cascades[k].nearDistance;
        records[k].farDistance = header.cascades[k].farDistance;
        records[k].splitSphereCenter = header.cascades[k].sphereCenter;
        records[k].splitSphereRadius = header.cascades[k].sphereRadius;
    }
}

void GetExpectedCascadeRecords(const ShadowMapJobHeader& header, const DirectionalFit& fit,
                               ShadowCascadeRecord records[kMaxShadowCascades])
{
    // Starts from the header's values, which remain for whatever the finishing step will not
    // write.
    GetCascadeRecords(header, records);
    for (int k = 0; k < header.splits.count; ++k)
    {
        const CascadeSlice& slice = fit.slices[k];
        if (slice.state == CascadeSlice::kNotFitted)
            continue;
        ShadowCascadeRecord& record = records[k];
        // Must agree with what FinishDirectionalCascade does for each state, as the culling uses
        // these records before that function has run. A change to the distances or spheres there
        // needs the same change here.
        record.used = slice.state == CascadeSlice::kUsable;
        if (slice.state == CascadeSlice::kNoDistance)
            continue;
        record.nearDistance = slice.nearDistance;
        record.farDistance = fit.stableFit && record.used ? slice.stableFarDistance : slice.farDistance;
        record.splitSphereCenter =
            fit.stableFit && record.used ? slice.sphereCenter : Vector3f(0.0f, 0.0f, 0.0f);
        // The same negative radius that the finishing step gives a cascade without a sphere.
        record.splitSphereRadius = fit.stableFit && record.used ? slice.sphereRadius : -1e9f;
    }
}

// The rest of the directional set-up once the casters are known: each
// cascade's matrices, then the atlas.
void FinishDirectionalShadowCascades(ShadowMapJobHeader& header, const DirectionalFit& fit)
{
    for (int k = 0; k < header.splits.count; ++k)
        if (fit.slices[k].state != CascadeSlice::kNotFitted)
            FinishDirectionalCascade(header, k, fit.stableFit, fit.slices[k], fit.axes);
    // Packing needs all the matrices finished, so it runs after the loop, with flags telling it
    // which cascades hold one.
    bool used[kMaxShadowCascades] = {};
    for (int k = 0; k < header.splits.count; ++k)
        used[k] = header.cascades[k].used;
    PackShadowCascadeMatrices(header.worldToShadow, used, header.columns, header.rows);
}
} // namespace

// Does fit, finish and culling in one go for casters that are already gathered. RunShadowMapSetup
// comes here for a directional light when the culling does not run inside the gathering.
void SetupDirectionalShadowCascades(ShadowMapJobHeader& header, const SharedLightData& lightData,
                                    bool cullCascades)
{
    DirectionalFit fit;
    BeginDirectionalShadowCascades(header, lightData, fit);
    FinishDirectionalShadowCascades(header, fit);
    if (!cullCascades)
        return;
    // Per-cascade caster masks, the boxes taken from the nodes; without the
    // culling they stay as they are.
    ShadowCascadeRecord records[kMaxShadowCascades];
    // The fit is finished at this point, so the actual cascades are used and not the expected
    // ones.
    GetCascadeRecords(header, records);
    CascadeCasterCuller culler;
    if (!PrepareCascadeCasterCulling(records, header.splits.count, fit.axes, fit.axes[2], header.cullData,
                                     culler))
        return;
    // The batch culler works on box and mask side by side, so both are copied out in record order
    // and only the masks are copied back.
    dynamic_array<ShadowCasterCascadeRecord> casters(kMemTempJobAlloc);
    casters.resize_uninitialized(header.casters.size());
    for (size_t i = 0; i < header.casters.size(); ++i)
    {
        // Looked up through nodeIndex, because nodes without caster parts have no record.
        casters[i].worldAABB =
            header.nodes.nodes[static_cast<size_t>(header.casters[i].nodeIndex)].worldBounds;
        casters[i].cascadeMask = header.casters[i].cascadeMask;
    }
    CullCascadeCasterBatch(culler, casters.data(), static_cast<int>(casters.size()));
    for (size_t i = 0; i < header.casters.size(); ++i)
        header.casters[i].cascadeMask = casters[i].cascadeMask;
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The set-up job writes into this header, so it must have finished before any member goes.
    SyncFence(setupFence);
    nodes.Clear();
}

void ReleaseShadowMapJob(ShadowMapJobHeader* header)
{
    if (header != nullptr)
        header->Release(kMemTempJobAlloc);
}

void InvokeShadowCasterHooks(const ShadowedLightCulling& lightCulling, const ShadowCullData& cullData)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (cullData.camera == nullptr)
        return;
    std::vector<BaseRenderer*> renderers;
    for (int kind = 0; kind < GlobalCallbacks::kRendererTypeCount; ++kind)
    {
        const GlobalCallbacks::RendererTypeList& hooks = callbacks.rendererType[kind];
        // Collecting the renderers of a type means walking all caster lists, so types without a
        // hook are passed over first.
        if (hooks.size() == 0)
            continue;
        renderers.clear();
        for (int list = 0; list < kVisibleListCount; ++list)
            for (int32_t index : lightCulling.visibleCasters[list])
            {
                // Casters marked disabled after the cull come back null and are not shown to the
                // hooks.
                BaseRenderer* renderer = GetCasterRenderer(cullData, list, index);
                if (renderer != nullptr && renderer->GetRendererType() == kind)
                    renderers.push_back(renderer);
            }
        if (renderers.empty())
            continue;
        // Each hook gets all the casters of its type in one call; the camera's const is cast away
        // because the hooks take it non-const.
        for (size_t i = 0; i < hooks.size(); ++i)
            hooks[i](renderers.data(), renderers.size(), *const_cast<Camera*>(cullData.camera));
    }
}

ShadowMapJobHeader* PrepareShadowMap(const CullResults& cullResults, const CulledLight& activeLight,
                                     const MinMaxAABB& casterBounds)
{
    if (cullResults.shadowCullData == nullptr)
        return nullptr;
    ShadowMapJobHeader* header =
        PrepareShadowMapWithCullData(*cullResults.shadowCullData, activeLight, casterBounds);
    // The set-up job has been scheduled by now and may be running, so its code must not depend on
    // this field. Only the address is stored, so the results have to outlive the header's use of
    // them.
    if (header != nullptr)
        header->cullResults = &cullResults;
    return header;
}

MinMaxAABB ComputeShadowCasterBounds(const CulledLight& activeLight)
{
    MinMaxAABB bounds;
    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
        return bounds;
    // The cull job fills the caster lists, so they can be read only once it has finished.
    SyncFence(lightCulling->fence);
    const CullingSourceArrays* sources = lightCulling->cullData.sceneNodeData;
    if (sources == nullptr)
        return bounds;
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int32_t index : lightCulling->visibleCasters[list])
            if (sources[list].bounds != nullptr && index >= 0 && index < sources[list].count &&
                !(sources[list].nodes != nullptr && sources[list].nodes[index].disabled))
            {
                bounds.Encapsulate(sources[list].bounds[index].GetMin());
                bounds.Encapsulate(sources[list].bounds[index].GetMax());
            }
    return bounds;
}

bool LightHasVisibleShadowCasters(const CulledLight& activeLight)
{
    // A set flag answers at once, without waiting for the cull.
    if (activeLight.hasShadowCasters)
        return true;
    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
        return false;
    SyncFence(lightCulling->fence);
    for (const dynamic_array<int32_t>& list : lightCulling->visibleCasters)
        if (!list.empty())
            return true;
    return false;
}

ShadowMapJobHeader* PrepareShadowMapJob(const CulledLight& light, const AABB& receiverBounds)
{
    // Only a receiver box with no size on any axis is refused; a flat one such as (5, 0, 5)
    // passes. The box is not used for anything else here.
    const Vector3f& e = receiverBounds.GetExtent();
    if (e.x <= 0.0f && e.y <= 0.0f && e.z <= 0.0f)
        return nullptr;
    ShadowedLightCulling* lightCulling = GetLightCulling(light);
    if (lightCulling == nullptr)
        return nullptr;
    return PrepareShadowMapWithCullData(lightCulling->cullData, light, ComputeShadowCasterBounds(light));
}

ShadowMapJobHeader* PrepareShadowMapWithCullData(const ShadowCullData& cullData,
                                                 const CulledLight& activeLight,
                                                 const MinMaxAABB& casterBounds)
{
    // Tested before the header is allocated, so there is nothing to release on this path.
    if (IsBoxEmpty(casterBounds) || activeLight.lightData == nullptr || cullData.camera == nullptr)
        return nullptr;
    const SharedLightData& lightData = *activeLight.lightData;
    ShadowMapJobHeader* header = ORVEX_NEW(ShadowMapJobHeader, kMemTempJobAlloc)();
    // Kept by address and read again by the set-up job, so the light and its lightData must live
    // until that job is done.
    header->activeLight = &activeLight;
    header->cullData = cullData;
    header->casterBounds = casterBounds;
    // Turns the resolution setting round into a reduction: setting 3 or more gives shift 0,
    // setting 0 or less gives 3.
    header->resolutionShift = 3 - std::clamp(GetLightShadowResolution(lightData), 0, 3);

    const ShadowCullData& data = header->cullData;
    const QualitySetting* quality = GetCurrentShadowQuality();
    const int count =
        GetShadowCascadeCount(lightData.m_Type, data.camera->GetOrthographic(), AreCascadedShadowMapsOn(),
                              quality != nullptr ? quality->shadowCascades : 1);
    // The literal splits apply only when there are no quality settings.
    ComputeShadowCascadeSplits(
        count, data.cameraNear, data.shadowDistance,
        quality != nullptr ? quality->shadowCascade2Split : 0.33f,
        quality != nullptr ? quality->shadowCascade4Split : Vector3f(0.067f, 0.2f, 0.467f), header->splits);
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        // Set for all cascades, including those below the count, since a cascade that ends up
        // unused does not write its sphere.
        header->splitSpheres[k] = Vector4f(0.0f, 0.0f, 0.0f, -kInfinity);
        if (k >= count)
            header->worldToShadow[k].SetZero();
    }

    ShadowedLightCulling* lightCulling = GetLightCulling(activeLight);
    if (lightCulling == nullptr)
    {
        DestroyHeader(header);
        return nullptr;
    }
    // The hooks and the loops below use the caster lists, which the cull job may still be writing.
    SyncFence(lightCulling->fence);
    const GlobalCallbacks::ShadowCullingList& shadowCullingHooks = GetGlobalCallbacks().shadowCulling;
    for (size_t i = 0; i < shadowCullingHooks.size(); ++i)
        shadowCullingHooks[i](lightCulling->visibleCasters, data.sceneNodeData);
    // Counted after the hooks have been given the lists; if no caster is left, no map is needed.
    size_t casterCount = 0;
    for (const dynamic_array<int32_t>& list : lightCulling->visibleCasters)
        casterCount += list.size();
    if (casterCount == 0)
    {
        DestroyHeader(header);
        return nullptr;
    }
    // An upper limit for casters that add one node each, since those without a usable renderer are
    // skipped below.
    header->nodes.nodes.reserve(casterCount);
    for (int list = 0; list < kVisibleListCount; ++list)
        for (int32_t index : lightCulling->visibleCasters[list])
            if (BaseRenderer* renderer = GetCasterRenderer(data, list, index))
                renderer->AddAsRenderNode(header->nodes, list, index, data.replacementTagID);
    InvokeShadowCasterHooks(*lightCulling, data);

    const ShadowDeviceCaps caps = GetShadowDeviceCaps(GetGraphicsCaps());
    const int size =
        ComputeShadowMapSize(lightData.m_Type, caps, data.pixelWidth, data.pixelHeight,
                             activeLight.screenRect.z, activeLight.screenRect.w, header->resolutionShift);
    header->width = header->height = size;
    bool cube = false;
    const int format = ChooseShadowMapFormat(lightData.m_Type, caps, cube);
    if (format == kShadowFormatNone)
    {
        DestroyHeader(header);
        return nullptr;
    }
    // Two cascades need only half of the square: 2048 by 2048 becomes 2048 by 1024. This comes
    // before the memory check, which is given the final shape.
    if (!cube && count == 2)
        header->height /= 2;
    header->format = format;
    header->cube = cube;

    // Without a graphics device both figures stay zero and the budget rests on the video memory
    // alone.
    int64_t renderTextureBytes = 0;
    int64_t textureBytes = 0;
    if (IsGfxDevice())
    {
        const GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
        renderTextureBytes = stats.m_RenderTextureBytes;
        textureBytes = stats.m_TextureBytes;
    }
    const int budget = ComputeShadowMemoryBudgetKB(caps.videoMemoryMB, renderTextureBytes, textureBytes);
    if (!FitShadowMapToMemory(header->width, header->height, format, cube, budget))
    {
        DestroyHeader(header);
        return nullptr;
    }
    // The tile size is worked out after the memory fit, from the width and height that are kept.
    // The division is by whole numbers, so a remainder is dropped.
    GetShadowCascadeLayout(count, header->columns, header->rows);
    header->cascadeWidth = header->width / header->columns;
    header->cascadeHeight = header->height / header->rows;
    // Scheduled last, once all the fields the job reads are set. From here on the header is shared
    // with the job until setupFence is waited for.
    ScheduleJob(header->setupFence, &ShadowMapSetupJob, header);
    return header;
}

void ShadowMapSetupJob(void* userData)
{
    RunShadowMapSetup(*static_cast<ShadowMapJobHeader*>(userData), true);
}

void RunShadowMapSetup(ShadowMapJobHeader& header, bool cullCascades)
{
    const SharedLightData& lightData = *header.activeLight->lightData;
    // The snapshot comes first because GatherCasterParts reads the light's type from the header.
    ShadowLightSnapshot& light = header.light;
    light.type = lightData.m_Type;
    light.position = lightData.m_LocalToWorld.GetPosition();
    light.forward = lightData.m_LocalToWorld.GetAxisZ();
    light.range = lightData.m_Range;
    light.shadowType = lightData.m_Shadows.m_Type;
    light.bias = lightData.m_Shadows.m_Bias;
    light.normalBias = lightData.m_Shadows.m_NormalBias;

    if (light.type == kLightDirectional && cullCascades && CascadeCasterCullingRuns(header.splits.count))
    {
        // The cascades' slices need no caster, so the culling is ready before
        // the gathering and runs in it; the fit is finished after it.
        DirectionalFit fit;
        BeginDirectionalShadowCascades(header, lightData, fit);
        ShadowCascadeRecord records[kMaxShadowCascades];
        GetExpectedCascadeRecords(header, fit, records);
        CascadeCasterCuller culler;
        const bool culls = PrepareCascadeCasterCulling(records, header.splits.count, fit.axes, fit.axes[2],
                                                       header.cullData, culler);
        // A null culler still gathers the parts, but leaves the cascade masks alone.
        GatherCasterParts(header, culls ? &culler : nullptr);
        // With nothing to draw the matrices are not computed, so an empty parts list tells a
        // reader not to rely on them.
        if (header.parts.empty())
            return;
        // Without a visible caster no cascade is used, and the culling leaves
        // every caster in every cascade.
        if (culls && !header.visibleCasterBox.IsValid())
            for (ShadowCasterNodeRecord& record : header.casters)
                record.cascadeMask = (1u << culler.cascadeCount) - 1u;
        FinishDirectionalShadowCascades(header, fit);
        return;
    }
    GatherCasterParts(header, nullptr);
    if (header.parts.empty())
        return;
    switch (light.type)
    {
    case kLightSpot:
        // A spot light has a single map, so only the first matrix is filled.
        header.worldToShadow[0] = ComputeSpotShadowMatrices(
            lightData.m_WorldToLight, lightData.m_CotanHalfSpotAngle, lightData.m_Shadows.m_NearPlane,
            light.range, header.spotView, header.spotProjection);
        break;
    case kLightPoint:
        // A point light gets a view and a direction for each face and one projection that the
        // faces share.
        ComputePointShadowFaces(light.position, lightData.m_Shadows.m_NearPlane, light.range,
                                header.faceViews, header.faceDirections, header.faceProjection);
        break;
    case kLightDirectional:
        SetupDirectionalShadowCascades(header, lightData, cullCascades);
        break;
    default:
        break;
    }
}
