/*
 * Forwards shader and material calls from scripts to the native core. Each native entry is reached
 * through a function-local BindingSlot that pairs a signature text with a C++ function type, and
 * references are unwrapped to raw pointers for the call. Most overloads that take a name resolve
 * it with Shader::PropertyToID and continue in the ID overload, which holds the binding. Vectors
 * and integers have no binding of their own and travel through the colour and float paths. Statics
 * shared by all materials cache the main colour's name and ID and the main texture's name.
 */
#include "managed/OrvexEngine/Material.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

#include <cmath>

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;
using zembla::String;

// Both names start out null and are filled by the first accessor that needs them, not during
// static initialisation.
zembla::Ref<zembla::String> Material::s_ColorPropertyName;
zembla::Ref<zembla::String> Material::s_MainTexturePropertyName;
// -1 stands for "not resolved yet". PropertyToID gives the same value when it has no ID to offer,
// so a failed lookup leaves the cache in its unresolved state.
int32_t Material::s_ColorPropertyID = -1;

// ---- Shader -------------------------------------------------------------------

Ref<Shader> Shader::Find(Ref<String> name)
{
    // constinit makes the slot's starting state a compile-time constant, so it is ready before any
    // dynamic initialiser runs. The function type and the signature text are stated separately and
    // must describe the same method; change them together. The same pattern repeats in the
    // wrappers below.
    static constinit BindingSlot<Shader_Find::Function> s_Binding{"OrvexEngine.Shader::Find(System.String)"};
    return Ref<Shader>(s_Binding(name.Get()));
}

bool Shader::get_isSupported()
{
    // For an instance method the text lists no receiver, yet the function type takes it first, so
    // this leads the arguments.
    static constinit BindingSlot<Shader_get_isSupported::Function> s_Binding{
        "OrvexEngine.Shader::get_isSupported()"};
    return s_Binding(this);
}

int32_t Shader::PropertyToID(Ref<String> name)
{
    static constinit BindingSlot<Shader_PropertyToID::Function> s_Binding{
        "OrvexEngine.Shader::PropertyToID(System.String)"};
    return s_Binding(name.Get());
}

void Shader::SetGlobalColor(Ref<String> name, Color color)
{
    // The name is resolved on each call. Code that sets the same global often can hold the ID and
    // use the other overload.
    SetGlobalColor(PropertyToID(name), color);
}

void Shader::SetGlobalColor(int32_t nameID, Color color)
{
    // The text says Color&, so the colour goes by address. The pointer refers to this call's own
    // copy, which lives only until the function returns.
    static constinit BindingSlot<Shader_SetGlobalColor::Function> s_Binding{
        "OrvexEngine.Shader::INTERNAL_CALL_SetGlobalColor(System.Int32,OrvexEngine.Color&)"};
    s_Binding(nameID, &color);
}

// ---- Material -----------------------------------------------------------------

void Material::Ctor(String* contents)
{
    // The binding returns nothing: it works on the managed object that already exists and is
    // passed first. Internal_CreateWithString names the material among its parameters, unlike the
    // instance methods, whose text leaves the receiver out. The other two constructors follow the
    // same form and differ in what the new material is made from.
    static constinit BindingSlot<Material_CreateWithString::Function> s_Binding{
        "OrvexEngine.Material::Internal_CreateWithString(OrvexEngine.Material,System.String)"};
    s_Binding(this, contents);
}

void Material::Ctor(Shader* shader)
{
    static constinit BindingSlot<Material_CreateWithShader::Function> s_Binding{
        "OrvexEngine.Material::Internal_CreateWithShader(OrvexEngine.Material,OrvexEngine.Shader)"};
    s_Binding(this, shader);
}

void Material::Ctor(Material* source)
{
    static constinit BindingSlot<Material_CreateWithMaterial::Function> s_Binding{
        "OrvexEngine.Material::Internal_CreateWithMaterial(OrvexEngine.Material,OrvexEngine.Material)"};
    s_Binding(this, source);
}

Ref<Shader> Material::get_shader()
{
    static constinit BindingSlot<Material_get_shader::Function> s_Binding{
        "OrvexEngine.Material::get_shader()"};
    return Ref<Shader>(s_Binding(this));
}

// Once resolved, the ID comes back from the first test without touching the string. If the first
// lookup gives 7, for example, later calls return 7 at once; if it gives -1, the name stays cached
// and only the lookup is repeated.
int32_t Material::ColorPropertyID()
{
    if (s_ColorPropertyID != -1)
        return s_ColorPropertyID;
    if (s_ColorPropertyName.IsNull())
        s_ColorPropertyName = String::FromUtf8("_Color");
    // -1 while the ID table does not exist yet: asked again next time.
    s_ColorPropertyID = Shader::PropertyToID(s_ColorPropertyName);
    return s_ColorPropertyID;
}

Color Material::get_color()
{
    // While the ID is unresolved, -1 itself is passed on as the property ID; set_color does the
    // same.
    return GetColor(ColorPropertyID());
}

void Material::set_color(Color value)
{
    SetColor(ColorPropertyID(), value);
}

Ref<Texture> Material::get_mainTexture()
{
    // Only the name is cached, not the ID: GetTexture looks the ID up on each call. Either
    // accessor may run first, so set_mainTexture carries the same test.
    if (s_MainTexturePropertyName.IsNull())
        s_MainTexturePropertyName = String::FromUtf8("_MainTex");
    return GetTexture(s_MainTexturePropertyName);
}

void Material::set_mainTexture(Ref<Texture> value)
{
    if (s_MainTexturePropertyName.IsNull())
        s_MainTexturePropertyName = String::FromUtf8("_MainTex");
    SetTexture(s_MainTexturePropertyName, value);
}

void Material::SetTexture(Ref<String> name, Ref<Texture> texture)
{
    SetTexture(Shader::PropertyToID(name), texture);
}

void Material::SetTexture(int32_t nameID, Ref<Texture> texture)
{
    static constinit BindingSlot<Material_SetTexture::Function> s_Binding{
        "OrvexEngine.Material::SetTexture(System.Int32,OrvexEngine.Texture)"};
    s_Binding(this, nameID, texture.Get());
}

void Material::SetBuffer(Ref<String> name, Ref<ComputeBuffer> buffer)
{
    // The name goes to the binding as text, without a PropertyToID step on this side, and there is
    // no overload that takes an ID.
    static constinit BindingSlot<Material_SetBuffer::Function> s_Binding{
        "OrvexEngine.Material::SetBuffer(System.String,OrvexEngine.ComputeBuffer)"};
    s_Binding(this, name.Get(), buffer.Get());
}

Ref<Texture> Material::GetTexture(Ref<String> name)
{
    return GetTexture(Shader::PropertyToID(name));
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    static constinit BindingSlot<Material_GetTexture::Function> s_Binding{
        "OrvexEngine.Material::GetTexture(System.Int32)"};
    return Ref<Texture>(s_Binding(this, nameID));
}

void Material::SetColor(Ref<String> name, Color color)
{
    SetColor(Shader::PropertyToID(name), color);
}

void Material::SetColor(int32_t nameID, Color color)
{
    // SetColor and GetColor share one function type. The Color pointer is an input here and an
    // output in GetColor; only the signature text tells the two apart.
    static constinit BindingSlot<Material_ColorByID::Function> s_Binding{
        "OrvexEngine.Material::INTERNAL_CALL_SetColor(OrvexEngine.Material,System.Int32,OrvexEngine.Color&)"};
    s_Binding(this, nameID, &color);
}

Color Material::GetColor(Ref<String> name)
{
    return GetColor(Shader::PropertyToID(name));
}

Color Material::GetColor(int32_t nameID)
{
    static constinit BindingSlot<Material_ColorByID::Function> s_Binding{
        "OrvexEngine.Material::INTERNAL_CALL_GetColor(OrvexEngine.Material,System.Int32,OrvexEngine.Color&)"};
    // Zeroed before the call, so that a binding that writes nothing leaves a defined (0, 0, 0, 0)
    // and not indeterminate floats.
    Color color(0.0f, 0.0f, 0.0f, 0.0f);
    s_Binding(this, nameID, &color);
    return color;
}

// A vector (1, 2, 3, 4) is handed on as r = 1, g = 2, b = 3, a = 4. Since both kinds share the
// colour path, a vector property can also be read back with GetColor.
void Material::SetVector(Ref<String> name, Vector4 vector)
{
    SetColor(name, Color(vector.x, vector.y, vector.z, vector.w));
}

void Material::SetVector(int32_t nameID, Vector4 vector)
{
    SetColor(nameID, Color(vector.x, vector.y, vector.z, vector.w));
}

Vector4 Material::GetVector(Ref<String> name)
{
    return GetVector(Shader::PropertyToID(name));
}

// Undoes the mapping of SetVector, r to x through a to w. A property the material lacks therefore
// reads as the zero vector.
Vector4 Material::GetVector(int32_t nameID)
{
    const Color color = GetColor(nameID);
    return Vector4(color.r, color.g, color.b, color.a);
}

void Material::SetMatrix(Ref<String> name, Matrix4x4 matrix)
{
    SetMatrix(Shader::PropertyToID(name), matrix);
}

void Material::SetMatrix(int32_t nameID, Matrix4x4 matrix)
{
    // Passed by address like the colours: the binding sees this call's copy, so the caller's
    // matrix is out of its reach.
    static constinit BindingSlot<Material_SetMatrix::Function> s_Binding{
        "OrvexEngine.Material::INTERNAL_CALL_SetMatrix(OrvexEngine.Material,System.Int32,OrvexEngine.Matrix4x4&)"};
    s_Binding(this, nameID, &matrix);
}

void Material::SetFloat(Ref<String> name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    static constinit BindingSlot<Material_SetFloat::Function> s_Binding{
        "OrvexEngine.Material::SetFloat(System.Int32,System.Single)"};
    s_Binding(this, nameID, value);
}

float Material::GetFloat(Ref<String> name)
{
    return GetFloat(Shader::PropertyToID(name));
}

float Material::GetFloat(int32_t nameID)
{
    static constinit BindingSlot<Material_GetFloat::Function> s_Binding{
        "OrvexEngine.Material::GetFloat(System.Int32)"};
    return s_Binding(this, nameID);
}

// Integers are stored as floats, which hold whole numbers exactly only up to 16777216 in
// magnitude. Beyond that a value may be rounded: 16777217 is stored as 16777216, and GetInt reads
// that back.
void Material::SetInt(Ref<String> name, int32_t value)
{
    SetFloat(name, static_cast<float>(value));
}

void Material::SetInt(int32_t nameID, int32_t value)
{
    SetFloat(nameID, static_cast<float>(value));
}

int32_t Material::GetInt(Ref<String> name)
{
    return GetInt(Shader::PropertyToID(name));
}

// 2.9 gives 2 and -2.9 gives -2. The limit is 2 to the 31st, which a float holds exactly, while
// 2147483647 would be rounded up to it. The test is written as a negated "less than" because
// comparisons with NaN are false: NaN then takes the early return, whereas a plain "greater or
// equal" test would let it reach the cast.
int32_t Material::GetInt(int32_t nameID)
{
    const float value = GetFloat(nameID);
    // Truncation toward zero; values outside the int range (and NaN) give 0
    // rather than an undefined conversion.
    if (!(std::fabs(value) < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(value);
}

bool Material::HasProperty(Ref<String> name)
{
    return HasProperty(Shader::PropertyToID(name));
}

bool Material::HasProperty(int32_t nameID)
{
    static constinit BindingSlot<Material_HasProperty::Function> s_Binding{
        "OrvexEngine.Material::HasProperty(System.Int32)"};
    return s_Binding(this, nameID);
}

int32_t Material::get_passCount()
{
    // get_passCount and get_renderQueue share the function type Material_IntProperty, so a swapped
    // signature text would still compile.
    static constinit BindingSlot<Material_IntProperty::Function> s_Binding{
        "OrvexEngine.Material::get_passCount()"};
    return s_Binding(this);
}

bool Material::SetPass(int32_t pass)
{
    static constinit BindingSlot<Material_SetPass::Function> s_Binding{
        "OrvexEngine.Material::SetPass(System.Int32)"};
    return s_Binding(this, pass);
}

int32_t Material::get_renderQueue()
{
    static constinit BindingSlot<Material_IntProperty::Function> s_Binding{
        "OrvexEngine.Material::get_renderQueue()"};
    return s_Binding(this);
}

void Material::set_renderQueue(int32_t value)
{
    static constinit BindingSlot<Material_set_renderQueue::Function> s_Binding{
        "OrvexEngine.Material::set_renderQueue(System.Int32)"};
    s_Binding(this, value);
}

void Material::EnableKeyword(Ref<String> keyword)
{
    // EnableKeyword and DisableKeyword likewise share one function type and differ only in the
    // text.
    static constinit BindingSlot<Material_Keyword::Function> s_Binding{
        "OrvexEngine.Material::EnableKeyword(System.String)"};
    s_Binding(this, keyword.Get());
}

void Material::DisableKeyword(Ref<String> keyword)
{
    static constinit BindingSlot<Material_Keyword::Function> s_Binding{
        "OrvexEngine.Material::DisableKeyword(System.String)"};
    s_Binding(this, keyword.Get());
}

Ref<zembla::Array<Ref<String>>> Material::get_shaderKeywords()
{
    static constinit BindingSlot<Material_get_shaderKeywords::Function> s_Binding{
        "OrvexEngine.Material::get_shaderKeywords()"};
    // The raw array pointer is wrapped without a check, so the element type rests on the return
    // type declared for the binding.
    return Ref<zembla::Array<Ref<String>>>::FromObjectUnchecked(s_Binding(this));
}

void Material::set_shaderKeywords(Ref<zembla::Array<Ref<String>>> keywords)
{
    static constinit BindingSlot<Material_set_shaderKeywords::Function> s_Binding{
        "OrvexEngine.Material::set_shaderKeywords(System.String[])"};
    s_Binding(this, keywords.Get());
}

void ZemblaDescribe(zembla::ClassBuilder<Shader>& c)
{
    c.Name("OrvexEngine", "Shader")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&Shader::Find>("Find", zembla::kMethodAttrPublic);
    c.Method<&Shader::get_isSupported>("get_isSupported",
                                       zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Shader::PropertyToID>("PropertyToID", zembla::kMethodAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<Material>& c)
{
    using M = Material;
    c.Name("OrvexEngine", "Material").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // The two cached names are object references and are declared as static fields.
    // s_ColorPropertyID is a plain integer and is left out.
    c.StaticField("colorPropertyName", &M::s_ColorPropertyName, zembla::kFieldAttrPrivate);
    c.StaticField("mainTexturePropertyName", &M::s_MainTexturePropertyName, zembla::kFieldAttrPrivate);
    c.Method<&M::get_shader>("get_shader", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    // The cast picks one overload, since the bare member name would be ambiguous. For SetFloat,
    // GetFloat, SetTexture and GetTexture it is the overload by name that is described, not the
    // one by ID.
    c.Method<static_cast<void (M::*)(Ref<String>, float)>(&M::SetFloat)>("SetFloat",
                                                                         zembla::kMethodAttrPublic);
    c.Method<static_cast<float (M::*)(Ref<String>)>(&M::GetFloat)>("GetFloat", zembla::kMethodAttrPublic);
    c.Method<&M::SetPass>("SetPass", zembla::kMethodAttrPublic);
    c.Method<&M::get_mainTexture>("get_mainTexture",
                                  zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&M::set_mainTexture>("set_mainTexture",
                                  zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<static_cast<void (M::*)(Ref<String>, Ref<Texture>)>(&M::SetTexture)>("SetTexture",
                                                                                  zembla::kMethodAttrPublic);
    c.Method<static_cast<Ref<Texture> (M::*)(Ref<String>)>(&M::GetTexture)>("GetTexture",
                                                                            zembla::kMethodAttrPublic);
    c.Method<&M::SetBuffer>("SetBuffer", zembla::kMethodAttrPublic);
    c.Method<&M::get_renderQueue>("get_renderQueue",
                                  zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&M::set_renderQueue>("set_renderQueue",
                                  zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}

ZEMBLA_REGISTER(Shader);
ZEMBLA_REGISTER(Material);
} // namespace OrvexEngine
