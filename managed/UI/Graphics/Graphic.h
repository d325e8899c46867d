#pragma once

// The base of every drawable element of the canvas UI. A graphic owns its
// tint, material and raycast switch; a change marks its geometry or material
// dirty and queues it with the canvas update registry, whose before-render
// stage rebuilds the mesh into the one shared work mesh (through the one
// shared vertex helper) and hands mesh, material and texture to the canvas
// renderer on its object. Enabled graphics are listed under their canvas in
// the graphic registry for the raycaster, whose hit test asks every raycast
// location filter on the graphic and its ancestors. Colour fades tween the
// renderer's colour, never `color`.
//
// Components on the same object change what is drawn: IMeshModifier the
// mesh, IMaterialModifier the material.
//
// Main thread only.

#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/UI/TweenRunner.h"
#include "managed/UI/Animation/Tweens.h"
#include "managed/UI/Graphics/CanvasElement.h"
#include "managed/UI/Graphics/VertexHelper.h"
#include "managed/UI/UIBehaviour.h"

namespace OrvexEngine
{
class Camera;

class IMeshModifier
{
    ZEMBLA_INTERFACE(IMeshModifier)
public:
    // Obsolete: "use IMeshModifier.ModifyMesh (VertexHelper verts) instead".
    virtual void ModifyMesh(zembla::Ref<Mesh> mesh) = 0;
    virtual void ModifyMesh(zembla::Ref<VertexHelper> verts) = 0;

protected:
    ~IMeshModifier() = default;
};

class Graphic : public UIBehaviour, public ICanvasElement
{
    ZEMBLA_CLASS(Graphic, UIBehaviour)
public:
    using DirtyListener = ScriptAction<>;

    // White, raycast target, mesh-object path, the colour tween runner
    // attached to this graphic. Every concrete graphic's constructor runs
    // its base's first.
    void Ctor();

    // ---- shared state ----
    // The canvas default material, fetched again when gone.
    static zembla::Ref<Material> get_sharedDefaultMaterial();
    static zembla::Ref<Texture2D> get_sharedWhiteTexture() { return s_SharedWhiteTexture; }
    // Made again when the kept one is gone.
    static zembla::Ref<Mesh> get_sharedWorkMesh();
    static zembla::Ref<VertexHelper> get_sharedVertexHelper();

    // ---- members ----
    Color get_color() { return m_Color; }
    // Marks the geometry dirty unless every channel is the same.
    void set_color(Color value);
    bool get_receivesRaycasts() { return m_ReceivesRaycasts; }
    void set_receivesRaycasts(bool value) { m_ReceivesRaycasts = value; }
    bool get_useMeshOverloads() { return useMeshOverloads; }
    void set_useMeshOverloads(bool value) { useMeshOverloads = value; }
    // The renderer's absolute depth; -1 while it is not drawn.
    int32_t get_depth();
    zembla::Ref<RectTransform> get_rectTransform();
    zembla::Ref<Canvas> get_canvas();
    zembla::Ref<CanvasRenderer> get_canvasRenderer();
    Rect GetPixelSnappedRect();
    Vector2 PixelSnapPoint(Vector2 point);
    void FadeColorTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void FadeColorTo(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale);
    void AddLayoutDirtyListener(zembla::Ref<DirtyListener> action);
    void RemoveLayoutDirtyListener(zembla::Ref<DirtyListener> action);
    void AddGeometryDirtyListener(zembla::Ref<DirtyListener> action);
    void RemoveGeometryDirtyListener(zembla::Ref<DirtyListener> action);
    void AddMaterialDirtyListener(zembla::Ref<DirtyListener> action);
    void RemoveMaterialDirtyListener(zembla::Ref<DirtyListener> action);
    bool IsGeometryDirty() const { return geometryDirty; }
    bool IsMaterialDirty() const { return materialDirty; }

    // ---- behaviour messages ----
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override;

    // ---- canvas element ----
    void RebuildForStage(CanvasUpdateStage stage) override;
    zembla::Ref<Transform> get_elementTransform() override { return zembla::Ref<Transform>(get_transform()); }
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    bool IsElementDestroyed() override { return IsDestroyed(); }

    // ---- virtual operations, in slot order ----
    virtual void MarkAllDirty();
    virtual void MarkLayoutDirty();
    virtual void MarkGeometryDirty();
    virtual void MarkMaterialDirty();
    virtual zembla::Ref<Material> get_fallbackMaterial() { return get_sharedDefaultMaterial(); }
    // The chosen material while it is alive, else the fallback.
    virtual zembla::Ref<Material> get_material();
    virtual void set_material(zembla::Ref<Material> value);
    // The material through every material modifier of the object, in order.
    virtual zembla::Ref<Material> get_drawMaterial();
    virtual zembla::Ref<Texture> get_drawTexture();
    virtual void ApplyMaterial();
    virtual void ApplyGeometry();
    // Obsolete, and never called: a use is a build error.
    [[deprecated("Use OnPopulateMesh instead.")]] virtual void
    OnFillVertexList(zembla::Ref<zembla::List<UIVertex>>)
    {
    }
    // Obsolete: "Use OnPopulateMesh(VertexHelper vh) instead."
    virtual void OnPopulateMesh(zembla::Ref<Mesh> mesh);
    // The quad of the pixel-snapped rect in `color`.
    virtual void OnPopulateMesh(zembla::Ref<VertexHelper> vh);
    virtual void ResizeToNative() {}
    virtual bool TestRaycast(Vector2 screenPoint, zembla::Ref<Camera> eventCamera);

    // ---- fields, in order ----
    zembla::Ref<Material> m_Material;
    Color m_Color;
    bool m_ReceivesRaycasts;
    zembla::Ref<RectTransform> m_RectTransform;
    zembla::Ref<CanvasRenderer> m_CanvasRenderer;
    zembla::Ref<Canvas> m_Canvas;
    bool geometryDirty;
    bool materialDirty;
    zembla::Ref<DirtyListener> m_LayoutDirtyListeners;
    zembla::Ref<DirtyListener> m_GeometryDirtyListeners;
    zembla::Ref<DirtyListener> m_MaterialDirtyListeners;
    zembla::Ref<TweenRunner<ColorTween>> m_ColorTweenRunner;
    bool useMeshOverloads;
    // The receiver of this graphic's colour fades and the renderer it sets,
    // made by the first fade and shared by the next ones to that renderer
    // (the runner stops a fade before it plays the next).
    zembla::Ref<ColorTweenCallback> m_FadeReceiver;
    zembla::Ref<CanvasRenderer> m_FadeReceiverRenderer;

    static zembla::Ref<Material> s_SharedDefaultMaterial;
    static zembla::Ref<Texture2D> s_SharedWhiteTexture;
    static zembla::Ref<Mesh> s_SharedWorkMesh;
    static zembla::Ref<VertexHelper> s_SharedVertexHelper;

protected:
    // The rect's quad in one colour after the helper's vertices, corners
    // bottom left, top left, top right, bottom right, UVs spanning
    // uvMin..uvMax, triangles (0, 1, 2) and (2, 3, 0) from its first vertex.
    static void AddRectQuad(VertexHelper* vh, const Rect& r, Color32 color, Vector2 uvMin, Vector2 uvMax);
    // The same from the quad's lower-left and upper-right corners.
    static void AddRectQuad(VertexHelper* vh, Vector2 min, Vector2 max, Color32 color, Vector2 uvMin,
                            Vector2 uvMax);

private:
    void FindCanvas();
};
} // namespace OrvexEngine
