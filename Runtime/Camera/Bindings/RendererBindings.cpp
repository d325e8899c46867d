// Native side of the scripts' Renderer: its materials, shadow settings,
// visibility and sorting.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Shaders/Material/Material.h"
#include "managed/OrvexEngine/Renderer.h"

namespace OrvexEngine
{
namespace
{
::Renderer& Self(Renderer* handle)
{
    // The handle is a managed object seen as a pointer to its script type, hence the cast before
    // unwrapping. The result is dereferenced here, so callers get a reference and make no null
    // test of their own.
    return *ScriptingSelfUnwrap<::Renderer>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// Keeps null as null, so an empty place in the material list reaches scripts as null instead of a
// wrapper.
Material* WrapperOf(::Material* material)
{
    return material != nullptr ? reinterpret_cast<Material*>(ScriptingWrapperFor(material)) : nullptr;
}

int32_t InstanceIDOf(Material* material)
{
    // Null becomes ID 0, which is how a script empties a material place.
    return material != nullptr ? material->GetInstanceID() : 0;
}

void Renderer_Set_Custom_PropEnabled(Renderer* self, bool value)
{
    Self(self).SetEnabled(value);
}

void Renderer_Set_Custom_PropShadowCastingMode(Renderer* self, int32_t mode)
{
    // The mode is narrowed to one byte, so only values from 0 to 255 arrive unchanged.
    Self(self).SetCastShadows(static_cast<uint8_t>(mode));
}

void Renderer_Set_Custom_PropReceiveShadows(Renderer* self, bool value)
{
    Self(self).SetReceiveShadows(value);
}

Material* Renderer_Get_Custom_PropMaterial(Renderer* self)
{
    // Goes through GetInstantiatedMaterial, while sharedMaterial reads the entry of the list
    // directly. That is the whole difference between the two getters.
    return WrapperOf(Self(self).GetInstantiatedMaterial(0));
}

MaterialArray* Renderer_Get_Custom_PropMaterials(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    // The count is taken once, before any material is instantiated, so the array's length and the
    // loop agree. A renderer without materials gives an array of length 0, not null.
    const int count = static_cast<int>(renderer.GetMaterials().size());
    zembla::Ref<MaterialArray> array = MaterialArray::New(count);
    for (int i = 0; i < count; ++i)
        array->Data()[i] = zembla::Ref<Material>(WrapperOf(renderer.GetInstantiatedMaterial(i)));
    return array.Get();
}

Material* Renderer_Get_Custom_PropSharedMaterial(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    // Place 0 may be read only when the list has an entry; an empty list gives null.
    if (renderer.GetMaterials().empty())
        return nullptr;
    return WrapperOf(renderer.GetMaterials()[0]);
}

MaterialArray* Renderer_Get_Custom_PropSharedMaterials(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    const int count = static_cast<int>(renderer.GetMaterials().size());
    zembla::Ref<MaterialArray> array = MaterialArray::New(count);
    // Reads the list entries as they stand, without instantiating, and keeps their order, with
    // null for empty places.
    for (int i = 0; i < count; ++i)
        array->Data()[i] = zembla::Ref<Material>(WrapperOf(renderer.GetMaterials()[i]));
    return array.Get();
}

// The list keeps its length (at least one place); place 0 takes the material.
void Renderer_Set_Custom_PropMaterial(Renderer* self, Material* material)
{
    ::Renderer& renderer = Self(self);
    // With 3 materials the count is left alone and places 1 and 2 keep theirs; with 0 or 1 it is
    // set to 1, so that place 0 exists before it is written.
    if (renderer.GetMaterialCount() < 2)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(InstanceIDOf(material), 0);
}

void Renderer_Set_Custom_PropMaterials(Renderer* self, MaterialArray* array)
{
    ::Renderer& renderer = Self(self);
    // A null array is an error, whereas null entries inside an array are accepted and stored as ID
    // 0.
    if (array == nullptr)
        RaiseNullReferenceExceptionFormat("material array is null");
    // The list is resized first, so that every index written below exists. The array decides the
    // length: 2 entries given to a renderer with 5 leave 2, and an empty array leaves none.
    renderer.SetMaterialCount(array->Length());
    for (int32_t i = 0; i < array->Length(); ++i)
        renderer.SetMaterial(InstanceIDOf(array->Data()[i].Get()), i);
}

void Renderer_CUSTOM_INTERNAL_get_bounds(Renderer* self, Bounds* bounds)
{
    ::Renderer& renderer = Self(self);
    AABB aabb;
    // A renderer without a game object reports a box of zero size at the origin. Otherwise the box
    // is looked up through the game object, not asked of this renderer.
    if (renderer.GetGameObjectPtr() == nullptr)
        aabb = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else
        GameObjectBoundsOfFirstRenderer(renderer.GetGameObject(), aabb);
    bounds->m_Center = Vector3(aabb.GetCenter().x, aabb.GetCenter().y, aabb.GetCenter().z);
    bounds->m_Extent = Vector3(aabb.GetExtent().x, aabb.GetExtent().y, aabb.GetExtent().z);
}

bool Renderer_Get_Custom_PropIsVisible(Renderer* self)
{
    return Self(self).IsVisible();
}

void Renderer_Set_Custom_PropSortingLayerName(Renderer* self, zembla::String* name)
{
    // The converted string is a temporary that lives until the end of this statement, so the
    // character pointer is valid only during the call.
    Self(self).SetSortingLayerName(ScriptingStringToCpp(name).c_str());
}

int32_t Renderer_Get_Custom_PropSortingLayerID(Renderer* self)
{
    return Self(self).GetSortingLayerID();
}

void Renderer_Set_Custom_PropSortingLayerID(Renderer* self, int32_t id)
{
    Self(self).SetSortingLayerID(id);
}

int32_t Renderer_Get_Custom_PropSortingOrder(Renderer* self)
{
    return Self(self).GetSortingOrder();
}

void Renderer_Set_Custom_PropSortingOrder(Renderer* self, int32_t order)
{
    // Keeps the low 16 bits and reads them as a signed number, so orders from -32768 to 32767 pass
    // unchanged and others wrap: 40000 becomes -25536, and 65536 becomes 0.
    Self(self).SetSortingOrder(
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(order) & 0xFFFFu)));
}
} // namespace

void RegisterRendererBindings()
{
// Adjacent string literals are joined, so Name must be a literal: "get_material()" becomes
// "OrvexEngine.Renderer::get_material()". The macro is undefined after the last use to keep it
// local to this function.
#define ORVEX_REGISTER(Binding, Name, Callback)                                                              \
    RegisterNativeBinding<Binding>("OrvexEngine.Renderer::" Name, &Callback)
    ORVEX_REGISTER(Renderer_BoolSetter, "set_enabled(System.Boolean)", Renderer_Set_Custom_PropEnabled);
    ORVEX_REGISTER(Renderer_IntSetter, "set_shadowCastingMode(OrvexEngine.Rendering.ShadowCastingMode)",
                   Renderer_Set_Custom_PropShadowCastingMode);
    ORVEX_REGISTER(Renderer_BoolSetter, "set_receiveShadows(System.Boolean)",
                   Renderer_Set_Custom_PropReceiveShadows);
    ORVEX_REGISTER(Renderer_GetMaterial, "get_material()", Renderer_Get_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_SetMaterial, "set_material(OrvexEngine.Material)",
                   Renderer_Set_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_GetMaterial, "get_sharedMaterial()", Renderer_Get_Custom_PropSharedMaterial);
    // Both material setters use one callback, as assigning never instantiates here; only the
    // getters differ. The same holds for the two array setters, so a change to either callback
    // affects both properties.
    ORVEX_REGISTER(Renderer_SetMaterial, "set_sharedMaterial(OrvexEngine.Material)",
                   Renderer_Set_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_GetMaterials, "get_materials()", Renderer_Get_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_SetMaterials, "set_materials(OrvexEngine.Material[])",
                   Renderer_Set_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_GetMaterials, "get_sharedMaterials()", Renderer_Get_Custom_PropSharedMaterials);
    ORVEX_REGISTER(Renderer_SetMaterials, "set_sharedMaterials(OrvexEngine.Material[])",
                   Renderer_Set_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_Bounds, "INTERNAL_get_bounds(OrvexEngine.Bounds&)",
                   Renderer_CUSTOM_INTERNAL_get_bounds);
    ORVEX_REGISTER(Renderer_BoolGetter, "get_isVisible()", Renderer_Get_Custom_PropIsVisible);
    ORVEX_REGISTER(Renderer_SetSortingLayerName, "set_sortingLayerName(System.String)",
                   Renderer_Set_Custom_PropSortingLayerName);
    ORVEX_REGISTER(Renderer_IntGetter, "get_sortingLayerID()", Renderer_Get_Custom_PropSortingLayerID);
    ORVEX_REGISTER(Renderer_IntSetter, "set_sortingLayerID(System.Int32)",
                   Renderer_Set_Custom_PropSortingLayerID);
    ORVEX_REGISTER(Renderer_IntGetter, "get_sortingOrder()", Renderer_Get_Custom_PropSortingOrder);
    ORVEX_REGISTER(Renderer_IntSetter, "set_sortingOrder(System.Int32)",
                   Renderer_Set_Custom_PropSortingOrder);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(RendererBindings);
} // namespace OrvexEngine
