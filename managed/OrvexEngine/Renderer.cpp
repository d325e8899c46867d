/*
 * Forwards the scripts' renderer accessors to native functions and describes Renderer and
 * MeshRenderer to the scripting runtime. Each accessor owns a static binding slot that pairs a
 * native function type from the header with a managed signature string, and makes one call through
 * it with this as the first argument. No renderer state is kept on this side, so a getter asks the
 * native side again at each call. The macros only save repetition and are undefined once used.
 */
#include "managed/OrvexEngine/Renderer.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// Declares the slot as a local static named s_Binding, so a function can hold just one in the same
// scope. Name has to be a string literal, because it is joined to the class prefix at compile
// time: "get_isVisible()" becomes "OrvexEngine.Renderer::get_isVisible()". The compiler can't
// check that text against Binding's function type, so change both together.
#define ORVEX_RENDERER_SLOT(Binding, Name)                                                                   \
    static constinit BindingSlot<Binding::Function> s_Binding                                                \
    {                                                                                                        \
        "OrvexEngine.Renderer::" Name                                                                        \
    }

void Renderer::set_enabled(bool value)
{
    ORVEX_RENDERER_SLOT(Renderer_BoolSetter, "set_enabled(System.Boolean)");
    s_Binding(this, value);
}

void Renderer::set_shadowCastingMode(ShadowCastingMode value)
{
    // The enum is unscoped with int32_t beneath it, so it converts to the binding's integer by
    // itself; kShadowCastingTwoSided goes out as 2. The signature still has to name the managed
    // enum type, not System.Int32.
    ORVEX_RENDERER_SLOT(Renderer_IntSetter, "set_shadowCastingMode(OrvexEngine.Rendering.ShadowCastingMode)");
    s_Binding(this, value);
}

void Renderer::set_receiveShadows(bool value)
{
    ORVEX_RENDERER_SLOT(Renderer_BoolSetter, "set_receiveShadows(System.Boolean)");
    s_Binding(this, value);
}

// Makes a getter and setter pair from one property name. With material, the getter's slot is named
// "get_material()" and the setter's "set_material(OrvexEngine.Material)". Renaming the macro
// argument therefore renames the binding too, not just the C++ method.
#define ORVEX_RENDERER_MATERIAL(Name)                                                                        \
    Ref<Material> Renderer::get_##Name()                                                                     \
    {                                                                                                        \
        ORVEX_RENDERER_SLOT(Renderer_GetMaterial, "get_" #Name "()");                                        \
        return Ref<Material>(s_Binding(this));                                                               \
    }                                                                                                        \
    void Renderer::set_##Name(Ref<Material> value)                                                           \
    {                                                                                                        \
        ORVEX_RENDERER_SLOT(Renderer_SetMaterial, "set_" #Name "(OrvexEngine.Material)");                    \
        s_Binding(this, value.Get());                                                                        \
    }
// Both properties share the same two function types, so only the generated signature tells the
// renderer's own copy from the shared material.
ORVEX_RENDERER_MATERIAL(material)
ORVEX_RENDERER_MATERIAL(sharedMaterial)
#undef ORVEX_RENDERER_MATERIAL

#define ORVEX_RENDERER_MATERIALS(Name)                                                                       \
    Ref<MaterialArray> Renderer::get_##Name()                                                                \
    {                                                                                                        \
        ORVEX_RENDERER_SLOT(Renderer_GetMaterials, "get_" #Name "()");                                       \
        return Ref<MaterialArray>::FromObjectUnchecked(s_Binding(this));                                     \
    }                                                                                                        \
    void Renderer::set_##Name(Ref<MaterialArray> value)                                                      \
    {                                                                                                        \
        ORVEX_RENDERER_SLOT(Renderer_SetMaterials, "set_" #Name "(OrvexEngine.Material[])");                 \
        s_Binding(this, value.Get());                                                                        \
    }
ORVEX_RENDERER_MATERIALS(materials)
ORVEX_RENDERER_MATERIALS(sharedMaterials)
#undef ORVEX_RENDERER_MATERIALS

Bounds Renderer::get_bounds()
{
    // The struct comes back through a pointer, which is why the signature has the INTERNAL_ prefix
    // and a by-reference Bounds& instead of a return value. The local starts zeroed, so its fields
    // are defined before the native side writes them.
    ORVEX_RENDERER_SLOT(Renderer_Bounds, "INTERNAL_get_bounds(OrvexEngine.Bounds&)");
    Bounds value{};
    s_Binding(this, &value);
    return value;
}

bool Renderer::get_isVisible()
{
    ORVEX_RENDERER_SLOT(Renderer_BoolGetter, "get_isVisible()");
    return s_Binding(this);
}

void Renderer::set_sortingLayerName(Ref<zembla::String> value)
{
    ORVEX_RENDERER_SLOT(Renderer_SetSortingLayerName, "set_sortingLayerName(System.String)");
    s_Binding(this, value.Get());
}

int32_t Renderer::get_sortingLayerID()
{
    ORVEX_RENDERER_SLOT(Renderer_IntGetter, "get_sortingLayerID()");
    return s_Binding(this);
}

void Renderer::set_sortingLayerID(int32_t value)
{
    ORVEX_RENDERER_SLOT(Renderer_IntSetter, "set_sortingLayerID(System.Int32)");
    s_Binding(this, value);
}

int32_t Renderer::get_sortingOrder()
{
    ORVEX_RENDERER_SLOT(Renderer_IntGetter, "get_sortingOrder()");
    return s_Binding(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    ORVEX_RENDERER_SLOT(Renderer_IntSetter, "set_sortingOrder(System.Int32)");
    s_Binding(this, value);
}
#undef ORVEX_RENDERER_SLOT

// The header uses this macro with a semicolon to declare the enum's description function; followed
// by a body, it defines that function, with c as the builder.
ZEMBLA_ENUM(ShadowCastingMode)
{
    c.Name("OrvexEngine.Rendering", "ShadowCastingMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Renderer>& c)
{
    c.Name("OrvexEngine", "Renderer").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Renderer::set_enabled>("set_enabled", kAccessor);
    c.Method<&Renderer::get_sharedMaterial>("get_sharedMaterial", kAccessor);
    c.Method<&Renderer::get_bounds>("get_bounds", kAccessor);
    c.Method<&Renderer::get_isVisible>("get_isVisible", kAccessor);
    c.Method<&Renderer::get_sortingOrder>("get_sortingOrder", kAccessor);
    c.Method<&Renderer::set_sortingOrder>("set_sortingOrder", kAccessor);
    c.Method<&Renderer::get_sortingLayerID>("get_sortingLayerID", kAccessor);
    c.Method<&Renderer::set_sortingLayerID>("set_sortingLayerID", kAccessor);
}
ZEMBLA_REGISTER(Renderer);

// Adds no methods of its own, since what it can do comes from Renderer. The sealed flag mirrors
// final on the C++ class.
void ZemblaDescribe(zembla::ClassBuilder<MeshRenderer>& c)
{
    c.Name("OrvexEngine", "MeshRenderer")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(MeshRenderer);
} // namespace OrvexEngine
