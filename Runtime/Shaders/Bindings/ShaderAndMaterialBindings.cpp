// Native side of the scripts' shaders and materials (Shader, Material).

#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/ManagedStringArray.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Gfx/GfxDevice/ComputeBuffer.h"
#include "Runtime/Shaders/Material/CurrentMaterialPass.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Properties/ScriptingStringToPropertyID.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "managed/OrvexEngine/Material.h"

namespace OrvexEngine
{
namespace
{
// Inside this namespace the plain names Shader, Material and Texture mean the managed classes, and
// the names with a leading :: mean the native ones. Callers pass the managed handle and name the
// native type they want as T.
template <class T, class Handle> T& Self(Handle* handle)
{
    return *ScriptingSelfUnwrap<T>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// A null native object becomes a null managed reference, so getters can pass on a lookup's result
// unchecked.
template <class Managed> Managed* WrapperOf(::Object* native)
{
    return native != nullptr ? reinterpret_cast<Managed*>(ScriptingWrapperFor(native)) : nullptr;
}

// Ties a new native object to the managed object that asked for it.
void LinkToManaged(::Object& native, Object* managed)
{
    // The link runs both ways: the managed object receives the native pointer and instance ID, and
    // the native object receives the managed handle. Self and WrapperOf depend on these two
    // directions, so a new object needs all three calls below.
    ScriptingObjectPtr handle = reinterpret_cast<ScriptingObjectPtr>(managed);
    if (handle == nullptr)
        return;
    ScriptingObjectSetCachedPtr(handle, &native);
    ScriptingObjectSetInstanceID(handle, native.GetInstanceID());
    native.SetCachedScriptingObject(handle);
}

// ---- Shader -----------------------------------------------------------------------

Shader* Shader_CUSTOM_Find(zembla::String* name)
{
    // Without a script mapper the lookup answers null, the same result scripts get for a shader
    // that is not found.
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return WrapperOf<Shader>(mapper->FindShader(ScriptingStringToCpp(name).c_str()));
}

bool Shader_Get_Custom_PropIsSupported(Shader* self)
{
    return Self<::Shader>(self).IsSupported();
}

int32_t Shader_CUSTOM_PropertyToID(zembla::String* name)
{
    // A null name gives -1 without reaching the property table. Otherwise the UTF-16 characters
    // are passed straight from the managed string with their length, with no converted copy in
    // between.
    if (name == nullptr)
        return -1;
    return ScriptingStringToPropertyID(reinterpret_cast<const uint16_t*>(name->Chars()),
                                       static_cast<size_t>(name->Length()));
}

// A plain vector: no colour-space conversion of the four floats.
void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(int32_t nameID, Color* color)
{
    // The value lands in the property sheet of the same global context that
    // Material_CUSTOM_SetPass hands to the material.
    GlobalPassContext().properties.SetVector(nameID, color->r, color->g, color->b, color->a, false);
}

// ---- Material ---------------------------------------------------------------------

Shader* Material_Get_Custom_PropShader(Material* self)
{
    return WrapperOf<Shader>(Self<::Material>(self).GetShader());
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(Material* self, int32_t nameID, Color* color)
{
    Self<::Material>(self).SetColor(nameID, ColorRGBA(color->r, color->g, color->b, color->a));
}

void Material_CUSTOM_INTERNAL_CALL_GetColor(Material* self, int32_t nameID, Color* color)
{
    // The result goes back through the pointer the script passed in, copied channel by channel
    // because the managed and native colours are separate types.
    const ColorRGBA value = Self<::Material>(self).GetColor(nameID);
    *color = Color(value.r, value.g, value.b, value.a);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(Material* self, int32_t nameID, Matrix4x4* matrix)
{
    // Copies the sixteen floats in the order the managed struct stores them, with no transposing.
    // The assertion stops the build if Matrix4x4 ever gains or loses a field, which would make the
    // copy read or leave out the wrong bytes.
    float values[16];
    static_assert(sizeof(Matrix4x4) == sizeof(values));
    std::memcpy(values, matrix, sizeof(values));
    Self<::Material>(self).SetMatrix(nameID, values);
}

void Material_CUSTOM_SetFloat(Material* self, int32_t nameID, float value)
{
    Self<::Material>(self).SetFloat(nameID, value);
}

float Material_CUSTOM_GetFloat(Material* self, int32_t nameID)
{
    return Self<::Material>(self).GetFloat(nameID);
}

void Material_CUSTOM_SetTexture(Material* self, int32_t nameID, Texture* texture)
{
    ::Material& material = Self<::Material>(self);
    ::Object* native = texture != nullptr
                           ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture))
                           : nullptr;
    // A null texture is passed on as a null native pointer, so the material still gets the call.
    // The cast is unchecked and relies on the managed parameter type to admit textures only.
    material.SetTexture(nameID, static_cast<::Texture*>(native));
}

Texture* Material_CUSTOM_GetTexture(Material* self, int32_t nameID)
{
    return WrapperOf<Texture>(Self<::Material>(self).GetTexture(nameID));
}

bool Material_CUSTOM_HasProperty(Material* self, int32_t nameID)
{
    return Self<::Material>(self).HasProperty(nameID);
}

void Material_CUSTOM_SetBuffer(Material* self, zembla::String* name, ComputeBuffer* buffer)
{
    // A compute buffer keeps its native pointer in its own m_Ptr field, so it is not unwrapped
    // through the cached pointer as textures and materials are.
    const ::ComputeBuffer* native =
        buffer != nullptr ? static_cast<const ::ComputeBuffer*>(buffer->m_Ptr) : nullptr;
    // Both a null buffer and a wrapper whose m_Ptr is null give handle 0.
    const int32_t handle = native != nullptr ? static_cast<int32_t>(native->GetBufferID()) : 0;
    // This setter takes a name where its neighbours take an ID, so the name is resolved on each
    // call. A null name reaches SetBuffer as ID -1.
    Self<::Material>(self).SetBuffer(Shader_CUSTOM_PropertyToID(name), handle);
}

int32_t Material_Get_Custom_PropPassCount(Material* self)
{
    return Self<::Material>(self).GetPassCount();
}

bool Material_CUSTOM_SetPass(Material* self, int32_t pass)
{
    ::Material& material = Self<::Material>(self);
    // Valid passes run from 0 to passCount - 1: with two passes, 0 and 1 go through, while -1 and
    // 2 log an error against this material and return false.
    const int passCount = material.GetPassCount();
    if (pass < 0 || pass >= passCount)
    {
        ErrorStringObject(
            FormatString("Trying to access pass %d, but material '%s' subshader (0) has only %d valid "
                         "passes.",
                         pass, material.GetName(), passCount)
                .c_str(),
            material.GetInstanceID());
        return false;
    }
    // Applies the pass with the global context. A null result means the pass was not set: the
    // current material pass then stays as it was and the script gets false.
    const VertexChannelBindings* channels = material.SetPass(pass, GlobalPassContext(), 0);
    if (channels != nullptr)
        SetCurrentMaterialPass(channels);
    return channels != nullptr;
}

int32_t Material_Get_Custom_PropRenderQueue(Material* self)
{
    // Reads the queue in effect, whereas the setter below compares and stores the custom one. The
    // two can differ.
    return Self<::Material>(self).GetActualRenderQueue();
}

void Material_Set_Custom_PropRenderQueue(Material* self, int32_t value)
{
    ::Material& material = Self<::Material>(self);
    // Compared with the custom value, not the one the getter returns, so assigning the queue
    // already in effect still stores it as custom. Assigning the same custom value again does
    // nothing.
    if (material.GetCustomRenderQueue() != value)
        material.SetCustomRenderQueue(value);
}

void Material_CUSTOM_Internal_CreateWithString(Material* self, zembla::String* contents)
{
    // Builds a shader from source text first, then a material on top of it. Only the material is
    // linked to the managed object.
    const EngineString text = ScriptingStringToCpp(contents);
    auto* shader = static_cast<::Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<::Shader>(kMemBaseObject, kCreationModeRegister)));
    // The order matters: the object has its instance ID and its defaults before the text is set,
    // and the text is in place when AwakeAfterLoad runs. The material is created last, from the
    // finished shader.
    shader->Reset();
    shader->SetHideFlags(0);
    shader->SetScriptText(text);
    shader->AwakeAfterLoad(4);
    LinkToManaged(*::Material::CreateMaterial(*shader, 0), self);
}

void Material_CUSTOM_Internal_CreateWithShader(Material* self, Shader* shader)
{
    ::Shader& native = Self<::Shader>(shader);
    LinkToManaged(*::Material::CreateMaterial(native, 0), self);
}

void Material_CUSTOM_Internal_CreateWithMaterial(Material* self, Material* source)
{
    ::Material& native = Self<::Material>(source);
    // The copy is a new native object with its own instance ID, so the source keeps its link to
    // its own wrapper.
    LinkToManaged(*::Material::CreateMaterialCopy(native, 0), self);
}

void Material_CUSTOM_EnableKeyword(Material* self, zembla::String* keyword)
{
    ::Material& material = Self<::Material>(self);
    // The converted string is a temporary that lives until the end of the full statement, so the
    // pointer from c_str() is valid for the whole call but not after it.
    material.EnableKeyword(ScriptingStringToCpp(keyword).c_str());
}

void Material_CUSTOM_DisableKeyword(Material* self, zembla::String* keyword)
{
    ::Material& material = Self<::Material>(self);
    material.DisableKeyword(ScriptingStringToCpp(keyword).c_str());
}

zembla::Array<zembla::Ref<zembla::String>>* Material_Get_Custom_PropShaderKeywords(Material* self)
{
    // The list uses the temporary allocator and ends with this call, so the names are turned into
    // a managed array before returning.
    KeywordNames names(kMemTempAlloc);
    Self<::Material>(self).GetShaderKeywords(names);
    return ManagedStringArrayFromStrings(names);
}

void Material_Set_Custom_PropShaderKeywords(Material* self,
                                            zembla::Array<zembla::Ref<zembla::String>>* keywords)
{
    ::Material& material = Self<::Material>(self);
    KeywordNames names(kMemTempAlloc);
    // A null array counts as an empty one: the loop is skipped and SetShaderKeywords receives an
    // empty list.
    const int32_t count = keywords != nullptr ? keywords->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(ScriptingStringToCpp((*keywords)[i].Get()));
    material.SetShaderKeywords(names);
}
} // namespace

// Each entry ties a managed method's full name to its callback. The template argument is a binding
// type that methods of the same shape can share: Material_ColorByID serves both SetColor and
// GetColor, which differ only in name and callback.
void RegisterShaderAndMaterialBindings()
{
    RegisterNativeBinding<Shader_Find>("OrvexEngine.Shader::Find", &Shader_CUSTOM_Find);
    RegisterNativeBinding<Shader_get_isSupported>("OrvexEngine.Shader::get_isSupported",
                                                  &Shader_Get_Custom_PropIsSupported);
    RegisterNativeBinding<Shader_PropertyToID>("OrvexEngine.Shader::PropertyToID",
                                               &Shader_CUSTOM_PropertyToID);
    RegisterNativeBinding<Shader_SetGlobalColor>("OrvexEngine.Shader::INTERNAL_CALL_SetGlobalColor",
                                                 &Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor);
// Member must be a string literal, because it is joined to the class prefix at compile time:
// "SetPass" becomes "OrvexEngine.Material::SetPass".
#define ORVEX_REGISTER(Binding, Member, Callback)                                                            \
    RegisterNativeBinding<Binding>("OrvexEngine.Material::" Member, &Callback)
    ORVEX_REGISTER(Material_get_shader, "get_shader", Material_Get_Custom_PropShader);
    ORVEX_REGISTER(Material_ColorByID, "INTERNAL_CALL_SetColor", Material_CUSTOM_INTERNAL_CALL_SetColor);
    ORVEX_REGISTER(Material_ColorByID, "INTERNAL_CALL_GetColor", Material_CUSTOM_INTERNAL_CALL_GetColor);
    ORVEX_REGISTER(Material_SetMatrix, "INTERNAL_CALL_SetMatrix", Material_CUSTOM_INTERNAL_CALL_SetMatrix);
    ORVEX_REGISTER(Material_SetFloat, "SetFloat", Material_CUSTOM_SetFloat);
    ORVEX_REGISTER(Material_GetFloat, "GetFloat", Material_CUSTOM_GetFloat);
    ORVEX_REGISTER(Material_HasProperty, "HasProperty", Material_CUSTOM_HasProperty);
    ORVEX_REGISTER(Material_SetTexture, "SetTexture", Material_CUSTOM_SetTexture);
    ORVEX_REGISTER(Material_GetTexture, "GetTexture", Material_CUSTOM_GetTexture);
    ORVEX_REGISTER(Material_SetBuffer, "SetBuffer", Material_CUSTOM_SetBuffer);
    ORVEX_REGISTER(Material_IntProperty, "get_passCount", Material_Get_Custom_PropPassCount);
    ORVEX_REGISTER(Material_SetPass, "SetPass", Material_CUSTOM_SetPass);
    ORVEX_REGISTER(Material_IntProperty, "get_renderQueue", Material_Get_Custom_PropRenderQueue);
    ORVEX_REGISTER(Material_set_renderQueue, "set_renderQueue", Material_Set_Custom_PropRenderQueue);
    ORVEX_REGISTER(Material_CreateWithString, "Internal_CreateWithString",
                   Material_CUSTOM_Internal_CreateWithString);
    ORVEX_REGISTER(Material_CreateWithShader, "Internal_CreateWithShader",
                   Material_CUSTOM_Internal_CreateWithShader);
    ORVEX_REGISTER(Material_CreateWithMaterial, "Internal_CreateWithMaterial",
                   Material_CUSTOM_Internal_CreateWithMaterial);
    ORVEX_REGISTER(Material_Keyword, "EnableKeyword", Material_CUSTOM_EnableKeyword);
    ORVEX_REGISTER(Material_Keyword, "DisableKeyword", Material_CUSTOM_DisableKeyword);
    ORVEX_REGISTER(Material_get_shaderKeywords, "get_shaderKeywords", Material_Get_Custom_PropShaderKeywords);
    ORVEX_REGISTER(Material_set_shaderKeywords, "set_shaderKeywords", Material_Set_Custom_PropShaderKeywords);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(ShaderAndMaterialBindings);
} // namespace OrvexEngine
