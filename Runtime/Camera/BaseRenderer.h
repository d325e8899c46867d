#pragma once

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Material;
class ShaderPropertySheet;
class Transform;
struct DrawRun;
struct RenderNodeQueue;
struct VertexChannelBindings;

// Renderer type codes; batching groups nodes by them.
enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 10,
};

// The cached placement of a renderer: world matrix, bounds and the transform
// type bits of the matrix.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    int32_t transformType = 0;
};

// Shadow casting modes.
enum ShadowCastingMode : uint8_t
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
    kShadowCastingTwoSided = 2,
    kShadowCastingShadowsOnly = 3,
};

constexpr uint16_t kLightmapIndexNone = 0xFFFF;
constexpr uint16_t kLightmapIndexNotLightmapped = 0xFFFE;

// The part of everything a camera draws that the render side reads: the
// lightmap and shadow settings, the transform info and the custom properties.
// The renderer components (Renderer) and the transient intermediate renderers
// derive from it. Main thread writes; culling and render jobs only read.
class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the pass that is set.
    virtual void Render(int subsetIndex) = 0;
    // Draws one subset with the applied pass's channel bindings; renderers
    // that need no bindings draw as above.
    virtual void Render(int subsetIndex, const VertexChannelBindings& pass)
    {
        (void)pass;
        Render(subsetIndex);
    }
    // Draws a run of draws of renderers of this renderer's kind in one call;
    // false when the kind has no batched draw (each is then drawn alone).
    virtual bool RenderMultiple(const DrawRun& run, const VertexChannelBindings& pass)
    {
        (void)run, (void)pass;
        return false;
    }
    // Appends this renderer's node to the queue; returns its index.
    virtual int AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex, int32_t sourceIndex,
                                int32_t replacementTagID);
    virtual bool SupportsBatching() const { return false; }
    virtual void RenderMultiple() {}
    virtual void OnBecameVisible() { m_IsVisible = true; }
    virtual void OnBecameInvisible() { m_IsVisible = false; }
    virtual uint32_t GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual uint32_t GetStaticBatchKey() const { return 0; }
    virtual uint32_t GetMeshKey() const { return 0; }
    virtual int32_t GetExtraSortKey() const { return 0; }
    virtual void UpdateTransformInfo() = 0;
    // The renderer scene moved this renderer's node to `handle`.
    virtual void SetSceneHandle(int /*handle*/) {}
    // Whether this draws particles (the particle renderer answers true).
    virtual bool IsParticleRenderer() const { return false; }

    // The world bounds, refreshing the transform info first when it is dirty.
    const AABB& GetWorldAABB();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    TransformInfo& GetTransformInfo() { return m_TransformInfo; }

    uint8_t GetRendererType() const { return m_RendererType; }
    bool IsVisibleInScene() const { return m_IsVisible; }

    // Fields read by culling and the render loops.
    Vector4f m_LightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f m_DynamicLightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    uint16_t m_LightmapIndex = kLightmapIndexNone;
    uint16_t m_DynamicLightmapIndex = kLightmapIndexNone;

protected:
    uint8_t m_RendererType;

public:
    uint8_t m_CastShadows = kShadowCastingOn;
    bool m_ReceiveShadows = true;

protected:
    bool m_IsVisible = false;

public:
    int32_t m_ReflectionProbeUsage = 0;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;

protected:
    TransformInfo m_TransformInfo;
    // One reference held; null when the renderer has no properties of its own.
    ShaderPropertySheet* m_CustomProperties = nullptr;

public:
    uint32_t m_SortingKey = 0x80008000u;
    int32_t m_LightProbeUsage = 0;
    int32_t m_LightProbeHint = -1;
    PPtr<Transform> m_ProbeAnchor;

    ShaderPropertySheet* GetCustomPropertiesSheet() const { return m_CustomProperties; }
    // Takes a reference on `sheet` and drops the one on the old sheet.
    void SetCustomPropertiesSheet(ShaderPropertySheet* sheet);
};

// The transform type bits of a matrix: scale read from the lengths of the
// three axes, equal within `epsilon` for uniform scale; a negative
// determinant adds the odd-negative-scale bit.
int32_t ComputeTransformType(const Matrix4x4f& matrix, float epsilon);
