#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class Camera;
class IndexBuffer;
class ShaderPropertySheet;
class VertexDeclaration;

// A renderer made for one frame (or one camera's render) by an immediate
// draw: one material, a layer, a fixed placement set once by Initialize. The
// list it is added to owns it and destroys it when cleared. Main thread.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(const Matrix4x4f& worldMatrix, const AABB& localAABB, PPtr<Material> material, int layer,
                    uint8_t castShadows, bool receiveShadows);

    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }
    void UpdateTransformInfo() override {}

    virtual uint32_t GetLayerMask() const { return 1u << m_Layer; }
    virtual int GetGeometryQuery() const { return 0; }
    // The mesh drawn is being destroyed.
    virtual void OnGeometryDeleted() = 0;
    virtual void OnGeometryChanged() {}
    virtual void OnGeometryUnused() {}

    ShaderPropertySheet& GetProperties() { return *m_Properties; }
    // Links this renderer into a mesh's list of the renderers that draw it.
    ListNode<IntermediateRenderer>& GetGeometryNode() { return m_GeometryNode; }

protected:
    ListNode<IntermediateRenderer> m_GeometryNode;
    PPtr<Material> m_Material;
    ShaderPropertySheet* m_Properties;
    uint32_t m_Layer = 0;
};

// A mesh tells the intermediate renderers that draw it about a change
// (changed true) or its destruction (false; the mesh then empties the list).
void NotifyGeometryUsers(List<IntermediateRenderer>& users, bool changed);

// One canvas batch drawn through the device's draw-buffers call, range by
// range; blocks come from the "CanvasBatchIntermediateRenderer" pool.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    struct DrawRangeEntry
    {
        DrawBuffersRange range;
        ShaderPropertySheet* properties; // one reference held, or null
    };

    // Adds the renderer to the camera's list, or to the scene's global list
    // without a camera.
    static CanvasBatchIntermediateRenderer*
    Create(const VertexStreamSource& stream, VertexDeclaration* declaration, int32_t streamOffset,
           IndexBuffer* indexBuffer, const Matrix4x4f& worldMatrix, int32_t sortValue, const AABB& localAABB,
           PPtr<Material> material, int layer, uint8_t castShadows, bool receiveShadows, Camera* camera);
    void AddDrawRange(const DrawBuffersRange& range, ShaderPropertySheet* properties);

    void Render(int subsetIndex) override;
    int32_t GetExtraSortKey() const override { return m_SortValue; }
    void OnGeometryDeleted() override;
    const dynamic_array<DrawRangeEntry>& GetDrawRanges() const { return m_DrawRanges; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    CanvasBatchIntermediateRenderer();
    ~CanvasBatchIntermediateRenderer() override;

private:
    void FreeDrawRanges();

    int32_t m_SortValue = 0;
    VertexStreamSource m_Stream;
    IndexBuffer* m_IndexBuffer = nullptr;
    int32_t m_StreamOffset = 0;
    VertexDeclaration* m_Declaration = nullptr;
    dynamic_array<DrawRangeEntry> m_DrawRanges;
};

// The pool the canvas batch renderers come from (start-up; made on first use
// otherwise). The process-wide pool list frees it at shutdown.
void InitializeCanvasBatchRendererPool();
