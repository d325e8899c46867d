#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/UI/Canvas/CanvasBatchTypes.h"

class Material;
class Mesh;
class Texture;

namespace UI
{
class Canvas;

// Bits of the canvas renderer's pending changes.
enum CanvasRendererChange : uint16_t
{
    kCanvasRendererBounds = 0x1,
    kCanvasRendererTransform = 0x2,
    kCanvasRendererLocalBounds = 0x4,
    kCanvasRendererMaterials = 0x8,
    kCanvasRendererClipRect = 0x10,
    kCanvasRendererMesh = 0x20,
    kCanvasRendererColor = 0x40,
    kCanvasRendererInheritedAlpha = 0x80,
    kCanvasRendererAttached = 0x100,
    kCanvasRendererCull = 0x200,
    kCanvasRendererEvenInactive = 0x400,
    kCanvasRendererRebuild = 0x800,
    // The bits that make the renderer count as moved.
    kCanvasRendererMovedBits = kCanvasRendererBounds | kCanvasRendererTransform | kCanvasRendererLocalBounds |
                               kCanvasRendererEvenInactive,
};

// What one UI element draws: a mesh, up to eight materials (and a second set
// for a pop instruction drawn after the element's descendants), a texture, a
// colour, an optional clip rect and a cull switch. A setter only stores,
// raises change bits and registers the renderer with its canvas's dirty set;
// once per frame the canvas copies the changes into the renderer's render
// elements (Synchronize) before it batches.
//
// Main thread only; the render elements it writes are read by the canvas's
// batch jobs, which the canvas waits for first.
class CanvasRenderer : public Component
{
public:
    static constexpr int kClassID = 222;

    CanvasRenderer(MemoryLabel label, CreationMode mode);
    ~CanvasRenderer() override;

    int GetClassID() const override { return kClassID; }
    // The Component part only.
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;

    // --- The values the managed graphics set
    // Stores a differing colour; registers in every case.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void EnableRectClipping(const Vector4f& rect);
    void DisableRectClipping();
    bool GetRectClipping() const { return m_RectClipping != 0; }
    const Vector4f& GetClipRect() const { return m_ClipRect; }
    bool GetHasPopInstruction() const { return m_HasPopInstruction != 0; }
    void SetHasPopInstruction(bool pop);
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterialCount(int count);
    // Logs "Failed setting material. Index is out of bounds." outside 0 to count - 1.
    void SetMaterial(Material* material, int index);
    // Null outside 0 to count - 1.
    Material* GetMaterial(int index) const;
    int GetPopMaterialCount() const { return static_cast<int>(m_PopMaterials.size()); }
    void SetPopMaterialCount(int count);
    void SetPopMaterial(Material* material, int index);
    Material* GetPopMaterial(int index) const;
    void SetTexture(Texture* texture);
    int32_t GetTextureID() const { return m_TextureID; }
    void SetMesh(Mesh* mesh);
    // No mesh, white, no materials, no texture.
    void Clear();
    bool GetCull() const { return m_Cull != 0; }
    void SetCull(bool cull);
    // The main element's depth in its sorting root's hierarchy order; -1 until gathered.
    int GetAbsoluteDepth() const { return m_MainHandle.IsAssigned() ? m_MainHandle.absoluteDepth : -1; }
    bool GetHasMoved() const { return (m_Changes & kCanvasRendererMovedBits) != 0; }

    // --- State the canvas and the tests read
    uint16_t GetChanges() const { return m_Changes; }
    Canvas* GetCanvas() const { return m_Canvas; }
    const MinMaxAABB& GetLocalBounds() const { return m_LocalBounds; }
    const dynamic_array<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    // The shared geometry taken from the last mesh set; null without one.
    const SharedMeshData* GetMeshData() const { return m_MeshData; }
    int32_t GetVertexContribution() const { return m_VertexContribution; }
    int32_t GetIndexContribution() const { return m_IndexContribution; }
    const CanvasRenderElementHandle& GetMainHandle() const { return m_MainHandle; }
    const CanvasRenderElementHandle& GetPopHandle() const { return m_PopHandle; }
    CanvasRenderElementHandle& GetMainHandle() { return m_MainHandle; }

    // --- For the canvas
    // Attaches the main (or the pop) element to the canvas's batch source.
    void Attach(Canvas& canvas, bool pop);
    // Copies the pending changes into the render elements and clears them.
    void Synchronize();
    // The canvas itself moved: the next transform change is the canvas's own.
    void SetCanvasMoved() { m_CanvasMoved = 1; }
    bool GetCanvasMoved() const { return m_CanvasMoved != 0; }

    // --- Messages
    void OnTransformChanged(uint32_t changeMask);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

    static void RegisterClass();
    static void InitializeClass();

private:
    void Raise(uint16_t bits) { m_Changes = static_cast<uint16_t>(m_Changes | bits); }
    void RaiseAndRegister(uint16_t bits);
    void Register();
    void Unregister();
    // Re-finds the nearest canvas; false when the caller need not raise its own changes.
    bool FindCanvas(bool unregister);
    void ReleaseMeshData();
    void ReleaseHandle(CanvasRenderElementHandle& handle);
    void SetMaterialAt(dynamic_array<int32_t>& materials, Material* material, int index);
    void ResizeMaterials(dynamic_array<int32_t>& materials, int count);
    void UpdateContributions();
    void SynchronizeElement(CanvasRenderElement& element, const dynamic_array<int32_t>& materials,
                            uint16_t changes, const Matrix4x4f& matrix, float inheritedAlpha);
    bool IsPixelPerfectInEffect() const;

    ColorRGBAf m_Color;
    SharedMeshData* m_MeshData;
    MinMaxAABB m_LocalBounds;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    int32_t m_TextureID;
    uint8_t m_AlphaOnlyTexture;
    uint16_t m_Changes;
    uint8_t m_Cull;
    uint8_t m_RectClipping;
    Vector4f m_ClipRect;
    uint8_t m_HasPopInstruction;
    Canvas* m_Canvas;
    int32_t m_VertexContribution;
    int32_t m_IndexContribution;
    uint8_t m_CanvasMoved;
    CanvasRenderElementHandle m_MainHandle;
    CanvasRenderElementHandle m_PopHandle;
};

// The object when it is exactly a canvas renderer, else null.
CanvasRenderer* DynamicCastToCanvasRenderer(Object* object);
} // namespace UI
