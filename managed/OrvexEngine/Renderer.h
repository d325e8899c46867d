#pragma once

// Renderer: the scripts' handle on the core's renderer components: enabling,
// materials (shared, or the renderer's own copies), shadows, visibility and
// sorting.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
enum ShadowCastingMode : int32_t
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
    kShadowCastingTwoSided = 2,
    kShadowCastingShadowsOnly = 3,
};
ZEMBLA_ENUM(ShadowCastingMode);

class Renderer;
using MaterialArray = zembla::Array<zembla::Ref<Material>>;
ORVEX_NATIVE_BINDING(Renderer_BoolSetter, void (*)(Renderer*, bool));
ORVEX_NATIVE_BINDING(Renderer_BoolGetter, bool (*)(Renderer*));
ORVEX_NATIVE_BINDING(Renderer_IntSetter, void (*)(Renderer*, int32_t));
ORVEX_NATIVE_BINDING(Renderer_IntGetter, int32_t (*)(Renderer*));
ORVEX_NATIVE_BINDING(Renderer_GetMaterial, Material* (*)(Renderer*));
ORVEX_NATIVE_BINDING(Renderer_SetMaterial, void (*)(Renderer*, Material*));
ORVEX_NATIVE_BINDING(Renderer_GetMaterials, MaterialArray* (*)(Renderer*));
ORVEX_NATIVE_BINDING(Renderer_SetMaterials, void (*)(Renderer*, MaterialArray*));
ORVEX_NATIVE_BINDING(Renderer_SetSortingLayerName, void (*)(Renderer*, zembla::String*));
ORVEX_NATIVE_BINDING(Renderer_Bounds, void (*)(Renderer*, Bounds*));

class Renderer : public Component
{
    ZEMBLA_CLASS(Renderer, Component)
public:
    void set_enabled(bool value);
    void set_shadowCastingMode(ShadowCastingMode value);
    void set_receiveShadows(bool value);
    // The renderer's own copy of material 0 (made on first use).
    zembla::Ref<Material> get_material();
    void set_material(zembla::Ref<Material> value);
    zembla::Ref<Material> get_sharedMaterial();
    void set_sharedMaterial(zembla::Ref<Material> value);
    zembla::Ref<MaterialArray> get_materials();
    void set_materials(zembla::Ref<MaterialArray> value);
    zembla::Ref<MaterialArray> get_sharedMaterials();
    void set_sharedMaterials(zembla::Ref<MaterialArray> value);
    // The world bounds of the game object's first renderer; all zero when empty.
    Bounds get_bounds();
    bool get_isVisible();
    void set_sortingLayerName(zembla::Ref<zembla::String> value);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    // The core keeps the low 16 bits.
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

// The renderer that draws the mesh of its game object's MeshFilter.
class MeshRenderer final : public Renderer
{
    ZEMBLA_CLASS(MeshRenderer, Renderer)
};
} // namespace OrvexEngine
