// Native side of the scripts' QualitySettings, MeshFilter and Mesh. Every
// access to a mesh's vertex or index data is refused, with one error naming
// the mesh, while the mesh does not keep its data readable; getters then
// answer an empty array.

#include <cstddef>
#include <cstring>

#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Mesh.h"

namespace OrvexEngine
{
namespace
{
using zembla::Array;
using zembla::ArrayBase;

// Turns a managed handle into a reference to its native object. Inside this namespace plain Mesh
// and MeshFilter are the managed types, so T has to be written with a leading :: to name the
// native class.
template <class T, class Handle> T& Self(Handle* handle)
{
    return *ScriptingSelfUnwrap<T>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// ---- QualitySettings --------------------------------------------------------------

void QualitySettings_CUSTOM_SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    GetQualitySettings().SetQualityLevel(index, applyExpensiveChanges);
}

int32_t QualitySettings_Get_Custom_PropVSyncCount()
{
    // Read from the current settings on each call; nothing is cached here.
    return GetQualitySettings().GetCurrent().vSyncCount;
}

void QualitySettings_Set_Custom_PropAntiAliasing(int32_t value)
{
    GetQualitySettings().SetAntiAliasing(value);
}

int32_t QualitySettings_Get_Custom_PropActiveColorSpace()
{
    // The enum's numeric value is what the script receives, so renumbering the native colour
    // spaces would change what scripts see.
    return GetActiveColorSpace();
}

// ---- MeshFilter -------------------------------------------------------------------

void MeshFilter_Set_Custom_PropMesh(MeshFilter* self, Mesh* mesh)
{
    ::MeshFilter& filter = Self<::MeshFilter>(self);
    // Passes the native pointer cached in the wrapper, whereas the sharedMesh setter below passes
    // an instance ID.
    filter.SetSharedMesh(
        static_cast<::Mesh*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(mesh))));
}

void MeshFilter_Set_Custom_PropSharedMesh(MeshFilter* self, Mesh* mesh)
{
    ::MeshFilter& filter = Self<::MeshFilter>(self);
    // A null mesh is sent as instance ID 0; otherwise the ID is asked of the managed wrapper, and
    // no native pointer is fetched here.
    filter.SetSharedMeshInstance(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

Mesh* MeshFilter_Get_Custom_PropSharedMesh(MeshFilter* self)
{
    ::MeshFilter& filter = Self<::MeshFilter>(self);
    ::Object* mesh = InstanceIDToObject(filter.GetSharedMeshInstance(), ::Mesh::kClassID);
    // When the ID resolves to no object the script gets null, and no wrapper is requested.
    return mesh != nullptr ? reinterpret_cast<Mesh*>(ScriptingWrapperFor(mesh)) : nullptr;
}

// ---- Mesh -------------------------------------------------------------------------

// Logs the refusal with the mesh's name and answers false when scripts may
// not touch the mesh's data.
bool CheckReadable(const ::Mesh& mesh, const char* what)
{
    if (mesh.CanAccessFromScript())
        return true;
    // The text in what is used as a format string whose one argument is the mesh name, so every
    // message handed in needs exactly one %s.
    ErrorString(FormatString(what, mesh.GetName()).c_str());
    return false;
}

// Format strings for CheckReadable, shared by the getter and the setters of the same data. The uv
// text serves both uv sets and SetUVsInternal.
constexpr const char* kVerticesRefused = "Not allowed to access vertices on mesh '%s'";
constexpr const char* kNormalsRefused = "Not allowed to access normals on mesh '%s'";
constexpr const char* kTangentsRefused = "Not allowed to access tangents on mesh '%s'";
constexpr const char* kUvRefused = "Not allowed to access uv on mesh '%s'";
constexpr const char* kColorsRefused = "Not allowed to access colors on mesh '%s'";
constexpr const char* kTrianglesRefused = "Not allowed to access triangles on mesh '%s'";

// A list's items array and count, read from the list's fields.
struct ListContents
{
    // The backing array, which may be null and is often longer than the list. This is a plain
    // pointer, not a Ref.
    ArrayBase* items;
    // After ReadList this lies between 0 and the length of items, and is 0 when items is null.
    int32_t count;
};

// Every List<T> lays out its items reference and count alike.
constexpr size_t kListItemsOffset = ZEMBLA_FIELD_OFFSET(zembla::List<int32_t>, _items);
constexpr size_t kListSizeOffset = ZEMBLA_FIELD_OFFSET(zembla::List<int32_t>, _size);

// Fetches the backing array without knowing the list's element type, by copying the reference from
// its fixed offset. The list must not be null; both callers test that first.
ArrayBase* ListItems(zembla::Object* list)
{
    zembla::Object* items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + kListItemsOffset, sizeof(items));
    return static_cast<ArrayBase*>(items);
}

// Takes a snapshot of a list that the setters can use without further bounds checks.
ListContents ReadList(zembla::Object* list)
{
    // A null list reads as no items and count 0, which the channel setters treat as removing the
    // channel.
    if (list == nullptr)
        return {nullptr, 0};
    ArrayBase* items = ListItems(list);
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const char*>(list) + kListSizeOffset, sizeof(count));
    // Native code will read count elements straight from the array, so the count is forced into
    // its length. With 4 slots, a count of 3 stays 3, 5 becomes 4 and -1 becomes 0.
    if (items == nullptr || count < 0)
        count = 0;
    else if (count > items->Length())
        count = items->Length();
    return {items, count};
}

// Views the array's storage as E with no conversion, so E must have the same layout as the stored
// elements. Null stays null, which pairs with the 0 that Length gives.
template <class E> const E* Elements(ArrayBase* array)
{
    return array != nullptr ? reinterpret_cast<const E*>(array->FirstElement()) : nullptr;
}

// Counts elements, not floats or bytes. A null array counts as 0, so a script assigning null
// reaches the setters as a null pointer and 0.
template <class E> uint32_t Length(Array<E>* array)
{
    return array != nullptr ? static_cast<uint32_t>(array->Length()) : 0;
}

// One channel copied out as floats: an empty array when the channel is
// absent.
template <class E> Array<E>* ChannelOut(const ::Mesh& mesh, int channel)
{
    // Channels are numbered and the mesh reports them as bits: channel 3, for instance, is tested
    // with 1 << 3 = 8.
    const bool present = (mesh.GetAvailableChannels() & (1u << channel)) != 0;
    const uint32_t count = present ? mesh.GetVertexCount() : 0;
    // Decided at compile time, so the Vector3f cast is compiled just for elements of that size.
    // Normals have that size too, which is why the channel is still tested at run time.
    if constexpr (sizeof(E) == sizeof(Vector3f))
    {
        // GetVertices writes every element: the new array is not cleared first.
        if (channel == kShaderChannelVertex && count > 0)
        {
            zembla::Ref<Array<E>> array = Array<E>::NewUninitialized(static_cast<int32_t>(count));
            mesh.GetVertices(reinterpret_cast<Vector3f*>(array->Data()));
            return array.Get();
        }
    }
    // Reached by every other channel and by all empty results; a count of 0 yields an empty array,
    // not null.
    zembla::Ref<Array<E>> array = Array<E>::New(static_cast<int32_t>(count));
    // Leaves before the wrapping below, so no zero-length array is ever wrapped or copied into.
    if (count == 0)
        return array.Get();
    VertexData wrapped;
    // Describes the managed array as vertex data holding this single channel, so the copy lands
    // directly in it with no buffer between. The component count comes from the element type: a
    // Vector2 is two floats, giving 2.
    wrapped.WrapExternalArray(array->Data(), count, channel, ChannelFormat::Float32,
                              static_cast<int>(sizeof(E) / sizeof(float)));
    // The channel mask limits the copy to the one channel that wrapped describes. The const_cast
    // is needed to reach the shared data, which serves purely as the source here.
    CopyChannels(count, 1u << channel, const_cast<::Mesh&>(mesh).GetSharedMeshData().GetVertexData(),
                 wrapped);
    return array.Get();
}

// Copies the indices bit for bit, as both element types are 32 bits wide; an index above
// 2147483647 would show up negative in the script. The memcpy is skipped for an empty source,
// whose data pointer may be null.
Array<int32_t>* IndicesOut(const dynamic_array<uint32_t>& indices)
{
    zembla::Ref<Array<int32_t>> array = Array<int32_t>::New(static_cast<int32_t>(indices.size()));
    if (!indices.empty())
        std::memcpy(array->Data(), indices.data(), indices.size() * sizeof(uint32_t));
    return array.Get();
}

// Builds the native mesh behind a newly constructed script object. The steps depend on their
// order: the instance ID has to be allocated before it can be copied into the wrapper, and the two
// objects are linked before the mesh is awakened.
void Mesh_CUSTOM_Internal_Create(Mesh* mono)
{
    ::Mesh* mesh = static_cast<::Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<::Mesh>(kMemBaseObject, kCreationModeRegister)));
    mesh->Reset();
    ScriptingObjectPtr handle = reinterpret_cast<ScriptingObjectPtr>(mono);
    // With a null handle the native mesh is still created and awakened, just without a wrapper.
    if (handle != nullptr)
    {
        // The link runs both ways: the wrapper gets the native pointer and the ID, and the mesh
        // remembers its wrapper. Setting one side alone would leave lookups from the other side
        // without a result.
        ScriptingObjectSetCachedPtr(handle, mesh);
        ScriptingObjectSetInstanceID(handle, mesh->GetInstanceID());
        mesh->SetCachedScriptingObject(handle);
    }
    // Comes last so that anything done on awakening already finds the wrapper in place.
    mesh->AwakeAfterLoad(4);
}

void Mesh_CUSTOM_Clear(Mesh* self, bool keepVertexLayout)
{
    Self<::Mesh>(self).Clear(keepVertexLayout);
}

Array<Vector3>* Mesh_Get_Custom_PropVertices(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kVerticesRefused))
        return Array<Vector3>::New(0).Get();
    // Vector3 together with the vertex channel takes the GetVertices path in ChannelOut; the
    // normals getter below, with the same element type, goes through CopyChannels.
    return ChannelOut<Vector3>(mesh, kShaderChannelVertex);
}

Array<Vector3>* Mesh_Get_Custom_PropNormals(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kNormalsRefused))
        return Array<Vector3>::New(0).Get();
    return ChannelOut<Vector3>(mesh, kShaderChannelNormal);
}

Array<Vector4>* Mesh_Get_Custom_PropTangents(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kTangentsRefused))
        return Array<Vector4>::New(0).Get();
    // The Vector4 element makes ChannelOut ask for four components per vertex.
    return ChannelOut<Vector4>(mesh, kShaderChannelTangent);
}

Array<Vector2>* Mesh_Get_Custom_PropUv(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kUvRefused))
        return Array<Vector2>::New(0).Get();
    return ChannelOut<Vector2>(mesh, kShaderChannelTexCoord0);
}

Array<Vector2>* Mesh_Get_Custom_PropUv2(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kUvRefused))
        return Array<Vector2>::New(0).Get();
    // Second uv set, which set_uv2 writes as set 1. A refusal uses the same message as the first
    // set.
    return ChannelOut<Vector2>(mesh, kShaderChannelTexCoord1);
}

// Channel setters from a pointer and a count (null or 0 removes the channel).
void SetVertices(::Mesh& mesh, const void* data, uint32_t count)
{
    // A refused call leaves the mesh as it was. This setter and the three after it share one
    // untyped signature so that each can serve as the template argument of SetFromList.
    if (CheckReadable(mesh, kVerticesRefused))
        mesh.SetVertices(static_cast<const Vector3f*>(data), count);
}

void SetNormals(::Mesh& mesh, const void* data, uint32_t count)
{
    if (CheckReadable(mesh, kNormalsRefused))
        mesh.SetNormals(static_cast<const Vector3f*>(data), count);
}

void SetTangents(::Mesh& mesh, const void* data, uint32_t count)
{
    if (CheckReadable(mesh, kTangentsRefused))
        mesh.SetTangents(static_cast<const Vector4f*>(data), count);
}

void SetColors32(::Mesh& mesh, const void* data, uint32_t count)
{
    // Expects four-byte colours; float colours go through Mesh_Set_Custom_PropColors instead.
    if (CheckReadable(mesh, kColorsRefused))
        mesh.SetColors32(static_cast<const ColorRGBA32*>(data), count);
}

void Mesh_Set_Custom_PropVertices(Mesh* self, Array<Vector3>* values)
{
    // The null and count handling lives in Elements and Length, so assigning null passes a null
    // pointer and 0, which removes the channel.
    SetVertices(Self<::Mesh>(self), Elements<Vector3>(values), Length(values));
}

void Mesh_Set_Custom_PropNormals(Mesh* self, Array<Vector3>* values)
{
    SetNormals(Self<::Mesh>(self), Elements<Vector3>(values), Length(values));
}

void Mesh_Set_Custom_PropTangents(Mesh* self, Array<Vector4>* values)
{
    SetTangents(Self<::Mesh>(self), Elements<Vector4>(values), Length(values));
}

void Mesh_Set_Custom_PropColors32(Mesh* self, Array<Color32>* values)
{
    SetColors32(Self<::Mesh>(self), Elements<Color32>(values), Length(values));
}

// One list entry point per channel. Making the setter a template argument gives each instance the
// plain two-parameter form that registration takes a pointer to. The data travels untyped, so the
// list's elements must be of the type that Setter casts to.
template <void (*Setter)(::Mesh&, const void*, uint32_t)> void SetFromList(Mesh* self, zembla::Object* list)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    const ListContents contents = ReadList(list);
    Setter(mesh, contents.items != nullptr ? contents.items->FirstElement() : nullptr,
           static_cast<uint32_t>(contents.count));
}

void Mesh_Set_Custom_PropUv(Mesh* self, Array<Vector2>* values)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // The arguments are the uv set, the floats per element and the number of elements. Three
    // Vector2 values give a count of 3 and six floats to read.
    if (CheckReadable(mesh, kUvRefused))
        mesh.SetUv(0, reinterpret_cast<const float*>(Elements<Vector2>(values)), 2, Length(values));
}

void Mesh_Set_Custom_PropUv2(Mesh* self, Array<Vector2>* values)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (CheckReadable(mesh, kUvRefused))
        mesh.SetUv(1, reinterpret_cast<const float*>(Elements<Vector2>(values)), 2, Length(values));
}

// Hands back the list's whole backing array, including unused slots past the list's count. That is
// why SetUVsInternal takes the count as a separate argument.
ArrayBase* Mesh_CUSTOM_ExtractListData(zembla::Object* list)
{
    return list != nullptr ? ListItems(list) : nullptr;
}

void Mesh_CUSTOM_SetUVsInternal(Mesh* self, ArrayBase* uvs, int32_t channel, int32_t dimension, int32_t count)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // Other dimensions are dropped silently, before the readability check, so they log nothing
    // even on an unreadable mesh.
    if (dimension < 2 || dimension > 4)
        return;
    if (!CheckReadable(mesh, kUvRefused))
        return;
    // Fits the count to the array, which may be a list's backing array: against 8 elements, 10
    // becomes 8 and -1 becomes 0. A null array forces 0.
    if (uvs == nullptr)
        count = 0;
    else if (count < 0 || count > uvs->Length())
        count = count < 0 ? 0 : uvs->Length();
    // The array is untyped, so dimension must match its element type: 3 for an array of Vector3,
    // for example. The count is in elements, each holding dimension floats.
    mesh.SetUv(channel, uvs != nullptr ? reinterpret_cast<const float*>(uvs->FirstElement()) : nullptr,
               dimension, static_cast<uint32_t>(count));
}

void Mesh_CUSTOM_INTERNAL_get_bounds(Mesh* self, Bounds* bounds)
{
    // No readability check, since the box is kept apart from the vertex data. Centre and extent
    // are copied as they are, with no conversion to minimum and maximum.
    const AABB& aabb = Self<::Mesh>(self).GetBounds();
    bounds->m_Center = Vector3(aabb.GetCenter().x, aabb.GetCenter().y, aabb.GetCenter().z);
    bounds->m_Extent = Vector3(aabb.GetExtent().x, aabb.GetExtent().y, aabb.GetExtent().z);
}

void Mesh_CUSTOM_INTERNAL_set_bounds(Mesh* self, Bounds* bounds)
{
    // The AABB is built from centre and extent in that order, the same pair the getter writes out.
    Self<::Mesh>(self).SetBounds(AABB(Vector3f(bounds->m_Center.x, bounds->m_Center.y, bounds->m_Center.z),
                                      Vector3f(bounds->m_Extent.x, bounds->m_Extent.y, bounds->m_Extent.z)));
}

void Mesh_Set_Custom_PropColors(Mesh* self, Array<Color>* values)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // Float colours are handed over as stored; ColorRGBA must match the managed Color in layout.
    if (CheckReadable(mesh, kColorsRefused))
        mesh.SetColors(reinterpret_cast<const ColorRGBA*>(Elements<Color>(values)), Length(values));
}

Array<Color32>* Mesh_Get_Custom_PropColors32(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // The readability check comes first so that a refusal is logged, while a mesh that merely has
    // no colours answers an empty array quietly. Unlike the channel numbers ChannelOut shifts,
    // this constant is already a bit mask.
    if (!CheckReadable(mesh, kColorsRefused) || (mesh.GetAvailableChannels() & kShaderChannelMaskColor) == 0)
        return Array<Color32>::New(0).Get();
    zembla::Ref<Array<Color32>> array = Array<Color32>::New(static_cast<int32_t>(mesh.GetVertexCount()));
    // ChannelOut is no use here because it delivers floats. The mesh writes four-byte colours
    // directly into the array, which holds one element per vertex.
    mesh.GetColors32(reinterpret_cast<ColorRGBA32*>(array->Data()));
    return array.Get();
}

void Mesh_CUSTOM_RecalculateBounds(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBoundsAndNotify();
}

void Mesh_CUSTOM_RecalculateNormals(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (CheckReadable(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

Array<int32_t>* Mesh_Get_Custom_PropTriangles(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kTrianglesRefused))
        return Array<int32_t>::New(0).Get();
    // The index count is unknown until the mesh has filled this temporary list, so the managed
    // array is created afterwards in IndicesOut.
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    return IndicesOut(triangles);
}

// Common last step of the triangle setters. It makes no readability check itself, so callers must
// do that first. The flag marks collision meshes dirty, as they depend on the indices.
void SetTrianglesOf(::Mesh& mesh, const int32_t* indices, uint32_t count, int subMesh)
{
    mesh.SetIndices(indices, count, subMesh, kPrimitiveTriangles, ::Mesh::kMarkCollisionMeshesDirty);
}

void Mesh_Set_Custom_PropTriangles(Mesh* self, Array<int32_t>* triangles)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, kTrianglesRefused))
        return;
    // Assigning all triangles leaves the mesh with a single submesh, number 0, which then receives
    // the indices. As this follows the readability check, a refused call keeps the old submeshes.
    mesh.SetSubMeshCount(1, false);
    SetTrianglesOf(mesh, Elements<int32_t>(triangles), Length(triangles), 0);
}

void Mesh_CUSTOM_SetTriangles(Mesh* self, Array<int32_t>* triangles, int32_t subMesh)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // Writes the given submesh alone and leaves the submesh count as it is, unlike assigning the
    // triangles property.
    if (CheckReadable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        SetTrianglesOf(mesh, Elements<int32_t>(triangles), Length(triangles), subMesh);
}

void Mesh_CUSTOM_SetTrianglesInternal(Mesh* self, zembla::Object* list, int32_t subMesh)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        return;
    // Read after the check, so a refused call never touches the list. A null list ends up as a
    // null pointer with count 0.
    const ListContents contents = ReadList(list);
    SetTrianglesOf(mesh, Elements<int32_t>(contents.items), static_cast<uint32_t>(contents.count), subMesh);
}

Array<int32_t>* Mesh_CUSTOM_GetIndices(Mesh* self, int32_t subMesh)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    if (!CheckReadable(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return Array<int32_t>::New(0).Get();
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(subMesh, indices);
    return IndicesOut(indices);
}

void Mesh_CUSTOM_SetIndices(Mesh* self, Array<int32_t>* indices, int32_t topology, int32_t subMesh)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // The script's topology number is cast straight to the native enum, so both enums must use the
    // same values. The count is in indices, not primitives.
    if (CheckReadable(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(Elements<int32_t>(indices), Length(indices), subMesh,
                        static_cast<::MeshTopology>(topology), ::Mesh::kMarkCollisionMeshesDirty);
}

void Mesh_Set_Custom_PropSubMeshCount(Mesh* self, int32_t count)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // Tested before the cast to unsigned, which would turn -1 into 4294967295 submeshes. Zero is
    // let through.
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    mesh.SetSubMeshCount(static_cast<uint32_t>(count), true);
}

void Mesh_CUSTOM_MarkDynamic(Mesh* self)
{
    ::Mesh& mesh = Self<::Mesh>(self);
    // Does nothing on an unreadable mesh and, unlike the operations that use CheckReadable, logs
    // no error.
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}
} // namespace

// Ties each managed method to its native function. The string spells out the full managed
// signature, parameter types included, so a change on the script side has to be repeated here. The
// template argument goes with the callback's shape, which lets methods of the same shape share
// one.
void RegisterMeshBindings()
{
    RegisterNativeBinding<QualitySettings_SetQualityLevel>(
        "OrvexEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)",
        &QualitySettings_CUSTOM_SetQualityLevel);
    RegisterNativeBinding<QualitySettings_IntGetter>("OrvexEngine.QualitySettings::get_vSyncCount()",
                                                     &QualitySettings_Get_Custom_PropVSyncCount);
    RegisterNativeBinding<QualitySettings_set_antiAliasing>(
        "OrvexEngine.QualitySettings::set_antiAliasing(System.Int32)",
        &QualitySettings_Set_Custom_PropAntiAliasing);
    RegisterNativeBinding<QualitySettings_IntGetter>("OrvexEngine.QualitySettings::get_activeColorSpace()",
                                                     &QualitySettings_Get_Custom_PropActiveColorSpace);

    // Both MeshFilter setters share a binding type but not a callback: this one passes a native
    // pointer, set_sharedMesh an instance ID.
    RegisterNativeBinding<MeshFilter_SetMesh>("OrvexEngine.MeshFilter::set_mesh(OrvexEngine.Mesh)",
                                              &MeshFilter_Set_Custom_PropMesh);
    RegisterNativeBinding<MeshFilter_get_sharedMesh>("OrvexEngine.MeshFilter::get_sharedMesh()",
                                                     &MeshFilter_Get_Custom_PropSharedMesh);
    RegisterNativeBinding<MeshFilter_SetMesh>("OrvexEngine.MeshFilter::set_sharedMesh(OrvexEngine.Mesh)",
                                              &MeshFilter_Set_Custom_PropSharedMesh);

// Joins adjacent string literals, so Name must be a literal: "Clear(System.Boolean)" becomes
// "OrvexEngine.Mesh::Clear(System.Boolean)". A callback containing a bare comma, such as a
// template with two arguments, would be split by the preprocessor.
#define ORVEX_REGISTER(Binding, Name, Callback)                                                              \
    RegisterNativeBinding<Binding>("OrvexEngine.Mesh::" Name, &Callback)
    ORVEX_REGISTER(Mesh_Internal_Create, "Internal_Create(OrvexEngine.Mesh)", Mesh_CUSTOM_Internal_Create);
    ORVEX_REGISTER(Mesh_Clear, "Clear(System.Boolean)", Mesh_CUSTOM_Clear);
    ORVEX_REGISTER(Mesh_get_Vector3s, "get_vertices()", Mesh_Get_Custom_PropVertices);
    ORVEX_REGISTER(Mesh_set_Vector3s, "set_vertices(OrvexEngine.Vector3[])", Mesh_Set_Custom_PropVertices);
    // The parameter is declared as a plain System.Object, so one binding type fits the lists of
    // every element type.
    ORVEX_REGISTER(Mesh_SetListInternal, "SetVerticesInternal(System.Object)", SetFromList<SetVertices>);
    ORVEX_REGISTER(Mesh_get_Vector3s, "get_normals()", Mesh_Get_Custom_PropNormals);
    ORVEX_REGISTER(Mesh_set_Vector3s, "set_normals(OrvexEngine.Vector3[])", Mesh_Set_Custom_PropNormals);
    ORVEX_REGISTER(Mesh_SetListInternal, "SetNormalsInternal(System.Object)", SetFromList<SetNormals>);
    ORVEX_REGISTER(Mesh_get_Vector4s, "get_tangents()", Mesh_Get_Custom_PropTangents);
    ORVEX_REGISTER(Mesh_set_Vector4s, "set_tangents(OrvexEngine.Vector4[])", Mesh_Set_Custom_PropTangents);
    ORVEX_REGISTER(Mesh_SetListInternal, "SetTangentsInternal(System.Object)", SetFromList<SetTangents>);
    ORVEX_REGISTER(Mesh_get_Vector2s, "get_uv()", Mesh_Get_Custom_PropUv);
    ORVEX_REGISTER(Mesh_set_Vector2s, "set_uv(OrvexEngine.Vector2[])", Mesh_Set_Custom_PropUv);
    ORVEX_REGISTER(Mesh_get_Vector2s, "get_uv2()", Mesh_Get_Custom_PropUv2);
    ORVEX_REGISTER(Mesh_set_Vector2s, "set_uv2(OrvexEngine.Vector2[])", Mesh_Set_Custom_PropUv2);
    ORVEX_REGISTER(Mesh_ExtractListData, "ExtractListData(System.Object)", Mesh_CUSTOM_ExtractListData);
    ORVEX_REGISTER(Mesh_SetUVsInternal, "SetUVsInternal(System.Array,System.Int32,System.Int32,System.Int32)",
                   Mesh_CUSTOM_SetUVsInternal);
    // The trailing & marks a by-reference parameter, which arrives as the Bounds pointer that the
    // callback reads or fills.
    ORVEX_REGISTER(Mesh_Bounds, "INTERNAL_get_bounds(OrvexEngine.Bounds&)", Mesh_CUSTOM_INTERNAL_get_bounds);
    ORVEX_REGISTER(Mesh_Bounds, "INTERNAL_set_bounds(OrvexEngine.Bounds&)", Mesh_CUSTOM_INTERNAL_set_bounds);
    ORVEX_REGISTER(Mesh_set_colors, "set_colors(OrvexEngine.Color[])", Mesh_Set_Custom_PropColors);
    ORVEX_REGISTER(Mesh_get_colors32, "get_colors32()", Mesh_Get_Custom_PropColors32);
    ORVEX_REGISTER(Mesh_set_colors32, "set_colors32(OrvexEngine.Color32[])", Mesh_Set_Custom_PropColors32);
    ORVEX_REGISTER(Mesh_SetListInternal, "SetColors32Internal(System.Object)", SetFromList<SetColors32>);
    ORVEX_REGISTER(Mesh_NoArgs, "RecalculateBounds()", Mesh_CUSTOM_RecalculateBounds);
    ORVEX_REGISTER(Mesh_NoArgs, "RecalculateNormals()", Mesh_CUSTOM_RecalculateNormals);
    ORVEX_REGISTER(Mesh_get_triangles, "get_triangles()", Mesh_Get_Custom_PropTriangles);
    ORVEX_REGISTER(Mesh_set_triangles, "set_triangles(System.Int32[])", Mesh_Set_Custom_PropTriangles);
    ORVEX_REGISTER(Mesh_SetTriangles, "SetTriangles(System.Int32[],System.Int32)", Mesh_CUSTOM_SetTriangles);
    ORVEX_REGISTER(Mesh_SetTrianglesInternal, "SetTrianglesInternal(System.Object,System.Int32)",
                   Mesh_CUSTOM_SetTrianglesInternal);
    ORVEX_REGISTER(Mesh_GetIndices, "GetIndices(System.Int32)", Mesh_CUSTOM_GetIndices);
    // The signature names the enum type, while the callback receives it as an int32_t.
    ORVEX_REGISTER(Mesh_SetIndices, "SetIndices(System.Int32[],OrvexEngine.MeshTopology,System.Int32)",
                   Mesh_CUSTOM_SetIndices);
    ORVEX_REGISTER(Mesh_set_subMeshCount, "set_subMeshCount(System.Int32)", Mesh_Set_Custom_PropSubMeshCount);
    ORVEX_REGISTER(Mesh_NoArgs, "MarkDynamic()", Mesh_CUSTOM_MarkDynamic);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(MeshBindings);
} // namespace OrvexEngine
