#pragma once

// Shader and Material: the scripts' handles of the core's shaders and
// materials. Every property named by text is turned into its property ID
// through Shader.PropertyToID first; nothing caches IDs on this side.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/ComputeBuffer.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
class Shader;
class Material;
ORVEX_NATIVE_BINDING(Shader_Find, Shader* (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Shader_get_isSupported, bool (*)(Shader*));
ORVEX_NATIVE_BINDING(Shader_PropertyToID, int32_t (*)(zembla::String*));
ORVEX_NATIVE_BINDING(Shader_SetGlobalColor, void (*)(int32_t, Color*));
ORVEX_NATIVE_BINDING(Material_get_shader, Shader* (*)(Material*));
ORVEX_NATIVE_BINDING(Material_ColorByID, void (*)(Material*, int32_t, Color*));
ORVEX_NATIVE_BINDING(Material_SetMatrix, void (*)(Material*, int32_t, Matrix4x4*));
ORVEX_NATIVE_BINDING(Material_SetFloat, void (*)(Material*, int32_t, float));
ORVEX_NATIVE_BINDING(Material_GetFloat, float (*)(Material*, int32_t));
ORVEX_NATIVE_BINDING(Material_HasProperty, bool (*)(Material*, int32_t));
ORVEX_NATIVE_BINDING(Material_IntProperty, int32_t (*)(Material*));
ORVEX_NATIVE_BINDING(Material_SetPass, bool (*)(Material*, int32_t));
ORVEX_NATIVE_BINDING(Material_set_renderQueue, void (*)(Material*, int32_t));
ORVEX_NATIVE_BINDING(Material_CreateWithString, void (*)(Material*, zembla::String*));
ORVEX_NATIVE_BINDING(Material_CreateWithShader, void (*)(Material*, Shader*));
ORVEX_NATIVE_BINDING(Material_CreateWithMaterial, void (*)(Material*, Material*));
ORVEX_NATIVE_BINDING(Material_Keyword, void (*)(Material*, zembla::String*));
ORVEX_NATIVE_BINDING(Material_get_shaderKeywords, zembla::Array<zembla::Ref<zembla::String>>* (*)(Material*));
ORVEX_NATIVE_BINDING(Material_set_shaderKeywords,
                     void (*)(Material*, zembla::Array<zembla::Ref<zembla::String>>*));
ORVEX_NATIVE_BINDING(Material_SetTexture, void (*)(Material*, int32_t, Texture*));
ORVEX_NATIVE_BINDING(Material_GetTexture, Texture* (*)(Material*, int32_t));
ORVEX_NATIVE_BINDING(Material_SetBuffer, void (*)(Material*, zembla::String*, ComputeBuffer*));

class Shader : public Object
{
    ZEMBLA_CLASS(Shader, Object)
public:
    // The shader of that name (older built-in names included); null when none.
    static zembla::Ref<Shader> Find(zembla::Ref<zembla::String> name);
    bool get_isSupported();
    // The property ID of the name, the same for equal names for the whole run; -1 for null.
    static int32_t PropertyToID(zembla::Ref<zembla::String> name);
    static void SetGlobalColor(zembla::Ref<zembla::String> name, Color color);
    static void SetGlobalColor(int32_t nameID, Color color);
};

class Material : public Object
{
    ZEMBLA_CLASS(Material, Object)
public:
    // A material with a new shader made from the text.
    void Ctor(zembla::String* contents);
    // A material that uses the shader.
    void Ctor(Shader* shader);
    // A copy of the source material.
    void Ctor(Material* source);

    zembla::Ref<Shader> get_shader();
    Color get_color();
    void set_color(Color value);

    zembla::Ref<Texture> get_mainTexture();
    void set_mainTexture(zembla::Ref<Texture> value);

    void SetColor(zembla::Ref<zembla::String> name, Color color);
    void SetColor(int32_t nameID, Color color);
    Color GetColor(zembla::Ref<zembla::String> name);
    // (0, 0, 0, 0) when the material lacks the property.
    Color GetColor(int32_t nameID);
    // Vectors travel as colours: (x, y, z, w) is stored as (r, g, b, a).
    void SetVector(zembla::Ref<zembla::String> name, Vector4 vector);
    void SetVector(int32_t nameID, Vector4 vector);
    Vector4 GetVector(zembla::Ref<zembla::String> name);
    Vector4 GetVector(int32_t nameID);
    void SetMatrix(zembla::Ref<zembla::String> name, Matrix4x4 matrix);
    void SetMatrix(int32_t nameID, Matrix4x4 matrix);
    void SetFloat(zembla::Ref<zembla::String> name, float value);
    void SetFloat(int32_t nameID, float value);
    float GetFloat(zembla::Ref<zembla::String> name);
    float GetFloat(int32_t nameID);
    void SetInt(zembla::Ref<zembla::String> name, int32_t value);
    void SetInt(int32_t nameID, int32_t value);
    // The float property truncated toward zero.
    int32_t GetInt(zembla::Ref<zembla::String> name);
    int32_t GetInt(int32_t nameID);
    // Null clears the property.
    void SetTexture(zembla::Ref<zembla::String> name, zembla::Ref<Texture> texture);
    void SetTexture(int32_t nameID, zembla::Ref<Texture> texture);
    // Null when the material has no such texture property.
    zembla::Ref<Texture> GetTexture(zembla::Ref<zembla::String> name);
    zembla::Ref<Texture> GetTexture(int32_t nameID);
    // The property holds the buffer's device handle: 0 for null or a released buffer.
    void SetBuffer(zembla::Ref<zembla::String> name, zembla::Ref<ComputeBuffer> buffer);
    bool HasProperty(zembla::Ref<zembla::String> name);
    bool HasProperty(int32_t nameID);

    int32_t get_passCount();
    // Applies the pass of subshader 0 for immediate drawing; an out-of-range
    // pass is logged and gives false.
    bool SetPass(int32_t pass);
    // The custom queue when it is 0 or more, else the shader's queue.
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);

    void EnableKeyword(zembla::Ref<zembla::String> keyword);
    void DisableKeyword(zembla::Ref<zembla::String> keyword);
    zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> get_shaderKeywords();
    void set_shaderKeywords(zembla::Ref<zembla::Array<zembla::Ref<zembla::String>>> keywords);

    // The main colour property's name, fetched once and shared by get_color and set_color.
    static zembla::Ref<zembla::String> s_ColorPropertyName;
    // The main texture property's name, shared alike by get_mainTexture and set_mainTexture.
    static zembla::Ref<zembla::String> s_MainTexturePropertyName;

private:
    // The main colour property's ID, looked up from its name on first use and
    // kept for the engine's run (the ID table hands out an ID once per name):
    // colour fades read and write the main colour of many materials a frame.
    static int32_t ColorPropertyID();
    static int32_t s_ColorPropertyID;
};
} // namespace OrvexEngine
