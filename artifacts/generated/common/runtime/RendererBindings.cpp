// Native side of the scripts' Renderer: its materials, shadow settings,
// visibility and sorting.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "managed/OrvexEngine/Renderer.h"

namespace OrvexEngine
{
namespace
{
::Renderer& Self(Renderer* handle)
{
    // Inside this namespace plain Renderer is the scripts' type and ::Renderer the engine's, so
    // the handle must be unwrapped before use. The result is dereferenced at once: the callbacks
    // here count on a non-null native renderer.
    return *ScriptingSelfUnwrap<::Renderer>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// Native to script direction; a null material stays null instead of asking for a wrapper.
Material* WrapperOf(::Material* material)
{
    return material != nullptr ? reinterpret_cast<Material*>(ScriptingWrapperFor(material)) : nullptr;
}

// Script to native direction. A null material becomes id 0, which the setters store for a place
// without a material.
int32_t InstanceIDOf(Material* material)
{
    return material != nullptr ? material->GetInstanceID() : 0;
}

// The renderer's own copy of place `index` (a copy of the shared material,
// or of the default material for an empty place), stored in that place; the
// list grows to hold it.
::Material* InstantiatedMaterial(::Renderer& renderer, int index)
{
    // A reference to the renderer's own list, so the growth and the store below change the
    // renderer itself. The index must not be negative: the cast to size_t would turn it into a
    // huge size. The callers pass 0 or a loop counter.
    dynamic_array<PPtr<::Material>>& materials = renderer.GetMaterials();
    // Index 0 on an empty list gives 0 >= 0, so the list grows to one place before it is read.
    if (static_cast<size_t>(index) >= materials.size())
        materials.resize_initialized(static_cast<size_t>(index) + 1);
    ::Material* shared = materials[index];
    ::Material* instance = ::Material::InstantiateForRenderer(shared, renderer.GetInstanceID(), true);
    // The place keeps the copy's instance id, not its pointer. If no copy was made, the place
    // keeps what it had and the caller gets null.
    if (instance != nullptr)
        materials[index] = PPtr<::Material>(instance->GetInstanceID());
    return instance;
}

void Renderer_Set_Custom_PropEnabled(Renderer* self, bool value) { Self(self).SetEnabled(value); }

void Renderer_Set_Custom_PropShadowCastingMode(Renderer* self, int32_t mode)
{
    // Only the low 8 bits survive the cast: 257 would arrive as 1.
    Self(self).SetShadowCastingMode(static_cast<uint8_t>(mode));
}

void Renderer_Set_Custom_PropReceiveShadows(Renderer* self, bool value) { Self(self).SetReceiveShadows(value); }

Material* Renderer_Get_Custom_PropMaterial(Renderer* self)
{
    // Reading this property can change the renderer: place 0 ends up holding the renderer's own
    // copy, and an empty list grows to one place. Use the shared getter to look without copying.
    return WrapperOf(InstantiatedMaterial(Self(self), 0));
}

MaterialArray* Renderer_Get_Custom_PropMaterials(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    // Taken once before the loop. With i below count, InstantiatedMaterial never has to grow the
    // list, so the array and the list stay equally long. An empty list gives an empty array here,
    // while the single getter would grow it.
    const int count = static_cast<int>(renderer.GetMaterials().size());
    zembla::Ref<MaterialArray> array = MaterialArray::New(count);
    for (int i = 0; i < count; ++i)
        array->Data()[i] = zembla::Ref<Material>(WrapperOf(InstantiatedMaterial(renderer, i)));
    return array.Get();
}

Material* Renderer_Get_Custom_PropSharedMaterial(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    // Unlike the copying getter, this one neither grows the list nor fills it, so it has to answer
    // for an empty list before indexing place 0.
    if (renderer.GetMaterials().empty())
        return nullptr;
    return WrapperOf(renderer.GetMaterials()[0]);
}

MaterialArray* Renderer_Get_Custom_PropSharedMaterials(Renderer* self)
{
    ::Renderer& renderer = Self(self);
    // Same shape as the copying version, but the places are only read: an empty place yields a
    // null element and the renderer is left unchanged.
    const int count = static_cast<int>(renderer.GetMaterials().size());
    zembla::Ref<MaterialArray> array = MaterialArray::New(count);
    for (int i = 0; i < count; ++i)
        array->Data()[i] = zembla::Ref<Material>(WrapperOf(renderer.GetMaterials()[i]));
    return array.Get();
}

// The list keeps its length (at least one place); place 0 takes the material.
void Renderer_Set_Custom_PropMaterial(Renderer* self, Material* material)
{
    dynamic_array<PPtr<::Material>>& materials = Self(self).GetMaterials();
    if (materials.empty())
        materials.resize_initialized(1);
    // Stores the id of the material passed in, without making a copy; null empties the place. With
    // three places, places 1 and 2 keep their materials.
    materials[0] = PPtr<::Material>(InstanceIDOf(material));
}

void Renderer_Set_Custom_PropMaterials(Renderer* self, MaterialArray* array)
{
    ::Renderer& renderer = Self(self);
    // Comes before the resize, so a null array is raised before the renderer's list is touched.
    if (array == nullptr)
        RaiseNullReferenceExceptionFormat("material array is null");
    dynamic_array<PPtr<::Material>>& materials = renderer.GetMaterials();
    // The list takes exactly the array's length: two elements on a four-place renderer leave two
    // places, and an empty array leaves none. Null elements become id 0.
    materials.resize_initialized(static_cast<size_t>(array->Length()));
    for (int32_t i = 0; i < array->Length(); ++i)
        materials[i] = PPtr<::Material>(InstanceIDOf(array->Data()[i].Get()));
}

bool Renderer_Get_Custom_PropIsVisible(Renderer* self) { return Self(self).IsVisibleInScene(); }

// Shared gate of the name and id setters: an id reaches the renderer only if the tag manager knows
// it.
void SetSortingLayerID(::Renderer& renderer, uint32_t id)
{
    TagManager* tags = GetTagManagerPtr();
    // A missing tag manager counts as an invalid id. The renderer then keeps its current layer,
    // and the error carries its instance id.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(id))
    {
        ErrorStringObject("Invalid layer id. Please use the unique id of the layer (which is not the same as its "
                          "index in the list).",
                          renderer.GetInstanceID());
        return;
    }
    renderer.SetSortingLayerID(id);
}

void Renderer_Set_Custom_PropSortingLayerName(Renderer* self, zembla::String* name)
{
    ::Renderer& renderer = Self(self);
    TagManager* tags = GetTagManagerPtr();
    // The temporary C++ string lives until the end of this full expression, so c_str() stays valid
    // during the look-up. The 0 used without a tag manager is never stored, since
    // SetSortingLayerID rejects ids in that case.
    const uint32_t id = tags != nullptr ? tags->GetSortingLayerUniqueIDFromName(ScriptingStringToCpp(name).c_str()) : 0;
    SetSortingLayerID(renderer, id);
}

int32_t Renderer_Get_Custom_PropSortingLayerID(Renderer* self)
{
    // Scripts see the unsigned id as a signed number with the same bits: 0xFFFFFFFF reads as -1,
    // and the setter's cast turns -1 back into 0xFFFFFFFF.
    return static_cast<int32_t>(Self(self).GetSortingLayerID());
}

void Renderer_Set_Custom_PropSortingLayerID(Renderer* self, int32_t id)
{
    SetSortingLayerID(Self(self), static_cast<uint32_t>(id));
}

int32_t Renderer_Get_Custom_PropSortingOrder(Renderer* self) { return Self(self).GetSortingOrder(); }

void Renderer_Set_Custom_PropSortingOrder(Renderer* self, int32_t order)
{
    // Keeps the low 16 bits and reads them as signed, so values outside -32768 to 32767 wrap
    // instead of clamping: 40000 becomes -25536 and 65536 becomes 0, while -1 stays -1.
    Self(self).SetSortingOrder(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(order) & 0xFFFFu)));
}
} // namespace

void RegisterRendererBindings()
{
// Joins adjacent string literals, so Name has to be a literal. The registered text includes the
// parameter types, such as "OrvexEngine.Renderer::set_enabled(System.Boolean)".
#define ORVEX_REGISTER(Binding, Name, Callback) \
    RegisterNativeBinding<Binding>("OrvexEngine.Renderer::" Name, &Callback)
    ORVEX_REGISTER(Renderer_BoolSetter, "set_enabled(System.Boolean)", Renderer_Set_Custom_PropEnabled);
    ORVEX_REGISTER(Renderer_IntSetter, "set_shadowCastingMode(OrvexEngine.Rendering.ShadowCastingMode)",
                   Renderer_Set_Custom_PropShadowCastingMode);
    ORVEX_REGISTER(Renderer_BoolSetter, "set_receiveShadows(System.Boolean)", Renderer_Set_Custom_PropReceiveShadows);
    ORVEX_REGISTER(Renderer_GetMaterial, "get_material()", Renderer_Get_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_SetMaterial, "set_material(OrvexEngine.Material)", Renderer_Set_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_GetMaterial, "get_sharedMaterial()", Renderer_Get_Custom_PropSharedMaterial);
    // Same callback as set_material: only the getters differ between the two properties, one
    // copying and one not. The array setters below share a callback in the same way.
    ORVEX_REGISTER(Renderer_SetMaterial, "set_sharedMaterial(OrvexEngine.Material)", Renderer_Set_Custom_PropMaterial);
    ORVEX_REGISTER(Renderer_GetMaterials, "get_materials()", Renderer_Get_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_SetMaterials, "set_materials(OrvexEngine.Material[])", Renderer_Set_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_GetMaterials, "get_sharedMaterials()", Renderer_Get_Custom_PropSharedMaterials);
    ORVEX_REGISTER(Renderer_SetMaterials, "set_sharedMaterials(OrvexEngine.Material[])",
                   Renderer_Set_Custom_PropMaterials);
    ORVEX_REGISTER(Renderer_BoolGetter, "get_isVisible()", Renderer_Get_Custom_PropIsVisible);
    ORVEX_REGISTER(Renderer_SetSortingLayerName, "set_sortingLayerName(System.String)",
                   Renderer_Set_Custom_PropSortingLayerName);
    ORVEX_REGISTER(Renderer_IntGetter, "get_sortingLayerID()", Renderer_Get_Custom_PropSortingLayerID);
    ORVEX_REGISTER(Renderer_IntSetter, "set_sortingLayerID(System.Int32)", Renderer_Set_Custom_PropSortingLayerID);
    ORVEX_REGISTER(Renderer_IntGetter, "get_sortingOrder()", Renderer_Get_Custom_PropSortingOrder);
    ORVEX_REGISTER(Renderer_IntSetter, "set_sortingOrder(System.Int32)", Renderer_Set_Custom_PropSortingOrder);
#undef ORVEX_REGISTER
}
} // namespace OrvexEngine
