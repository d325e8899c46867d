#pragma once

#include <bit>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"

class Texture;

enum ShaderPropertyKind
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropKindCount = 5,
};

enum ShaderPropertyFlags : uint8_t
{
    kShaderPropColor = 1,   // given in gamma space, converted for linear rendering
    kShaderPropDerived = 2, // a vector derived from a texture property
};

// The value of a texture property.
struct TexEnv
{
    int32_t textureID = 0;
    int32_t dimension = 0;         // of the assigned texture; 0 none, 5 any
    int32_t requiredDimension = 5; // declared by the shader
    int32_t defaultTexture = -1;   // name ID of the declared default texture
    int32_t scaleOffsetVector = -1;
    int32_t texelSizeVector = -1;
    int32_t decodeVector = -1;

    // Stores the texture and its dimension; logs when the property asks for
    // another dimension (the texture stays assigned).
    void SetTextureInfo(int32_t inTextureID, int32_t inDimension, const char* propertyName);
};
static_assert(sizeof(TexEnv) == 28);

struct ShaderVector4
{
    float x, y, z, w;
};

// What a texture setter stores of a texture: its ID and dimension, its
// texel-size vector (texel width and height, then width and height) and its
// decode vector.
struct ShaderSheetTextureValues
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    float texelSize[4] = {1, 1, 1, 1};
    float decode[4] = {1, 0.01f, 0, 0};
};

// How the sheet reads textures, which stand above it. The texture unit fills
// the reader in when the program links it (static start-up); with none, a
// texture gives the values of no texture, as there is no texture to give.
// `deviceSize` takes the device's ID and size, else the ID scripts see and
// the size of the pixel data; `renderingLinear` is the active colour space.
struct ShaderPropertySheetTextureHooks
{
    void (*readTexture)(const Texture& texture, bool deviceSize, bool renderingLinear,
                        ShaderSheetTextureValues& values) = nullptr;
};
ShaderPropertySheetTextureHooks& GetShaderPropertySheetTextureHooks();

// Property values by property name ID, grouped by kind (float, vector,
// matrix, texture, compute buffer). Each value lies at a byte offset in one
// value buffer and never moves. Lookups compare IDs within one kind.
class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(::MemoryLabel label = kMemShader);
    ShaderPropertySheet(::MemoryLabel label, const ShaderPropertySheet& other);
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;

    // The value offset of `nameID` among the properties of `kind`, or -1.
    int FindOffset(ShaderPropertyKind kind, int32_t nameID) const
    {
        int index = FindIndex(kind, nameID);
        return index < 0 ? -1 : m_Offsets[static_cast<size_t>(index)];
    }
    // The property index of `nameID` among the properties of `kind`, or -1.
    // Names are compared four at a time where the processor can.
    int FindIndex(ShaderPropertyKind kind, int32_t nameID) const
    {
        const int32_t* names = m_Names.data();
        int32_t i = m_Ranges[kind];
        const int32_t end = m_Ranges[kind + 1];
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(nameID);
        for (; i + 4 <= end; i += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names + i));
            const unsigned hits =
                static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, key))));
            if (hits != 0)
                return i + std::countr_zero(hits);
        }
#endif
        for (; i < end; ++i)
            if (names[i] == nameID)
                return i;
        return -1;
    }
    int FindTextureOffset(int32_t nameID) const
    {
        return FindOffset(kShaderPropTexture, nameID);
    }
    int FindMatrixOffset(int32_t nameID) const
    {
        return FindOffset(kShaderPropMatrix, nameID);
    }
    int FindBufferOffset(int32_t nameID) const
    {
        return FindOffset(kShaderPropBuffer, nameID);
    }
    bool HasProperty(int32_t nameID) const;

    int AddNewProperty(int32_t nameID, ShaderPropertyKind kind, int valueSize, uint8_t flags);
    // The vector named after the texture property plus `suffix`, added zero
    // when missing; flagged as derived either way.
    int AddDerivedVector(int32_t textureNameID, const char* suffix);
    // A texture entry with its "_ST", "_TexelSize" and "_HDR" vectors; with a
    // declared default (MakeTextureDefault), its dimension and default texture.
    int AddTextureProperty(int32_t nameID, const TexEnv* declaredDefault);
    TexEnv& GetOrAddTextureEntry(int32_t nameID);

    void SetFloat(int32_t nameID, bool isColor, float value);
    void SetVector(int32_t nameID, float x, float y, float z, float w, bool isColor = false);
    void SetVectorComponent(int32_t nameID, int component, const ShaderVector4& defaultValue, bool isColor,
                            float value);
    void SetMatrix(int32_t nameID, const float values[16]);
    void SetComputeBuffer(int32_t nameID, int32_t handle);
    // Texture setters: the texture's ID and dimension, its texel-size vector
    // (texel width and height, width and height on the device) and its decode
    // vector; a null texture gives the neutral values. The FromData form takes
    // the ID scripts see and the size of the pixel data instead.
    void SetTextureNoScaleOffset(int32_t nameID, const Texture* texture);
    void SetTextureWithScaleAndOffset(int32_t nameID, const Texture* texture, const float scale[2],
                                      const float offset[2]);
    void SetTextureWithScaleAndOffsetFromData(int32_t nameID, const Texture* texture, const float scale[2],
                                              const float offset[2]);
    // With scale (1, 1) and offset (0, 0): how render textures reach shaders.
    void SetTexture(int32_t nameID, const Texture* texture)
    {
        const float scale[2] = {1.0f, 1.0f};
        const float offset[2] = {0.0f, 0.0f};
        SetTextureWithScaleAndOffset(nameID, texture, scale, offset);
    }
    void SetTextureScaleAndOffset(int32_t nameID, const float scale[2], const float offset[2]);
    void SetTextureFromID(int32_t nameID, int32_t textureID, int width, int height, float texelWidth,
                          float texelHeight);
    // The texture ID and dimension of a texture property.
    void SetTextureInfo(int32_t nameID, int32_t textureID, int32_t dimension);
    void SetTextureEntry(int32_t nameID, const TexEnv& entry);

    // Values by property index; colours back in gamma space when rendering linear.
    float GetFloatAt(int index) const;
    ShaderVector4 GetVectorAt(int index) const;

    const uint8_t* GetValue(int offset) const
    {
        return m_Values.data() + offset;
    }
    int GetPropertyCount() const
    {
        return m_Ranges[kShaderPropKindCount];
    }
    int GetRangeStart(ShaderPropertyKind kind) const
    {
        return m_Ranges[kind];
    }
    int GetRangeEnd(ShaderPropertyKind kind) const
    {
        return m_Ranges[kind + 1];
    }
    int32_t GetNameAt(int index) const
    {
        return m_Names[static_cast<size_t>(index)];
    }
    int GetOffsetAt(int index) const
    {
        return m_Offsets[static_cast<size_t>(index)];
    }
    uint8_t GetFlagsAt(int index) const
    {
        return m_Flags[static_cast<size_t>(index)];
    }
    size_t GetValueSize() const
    {
        return m_Values.size();
    }

    void Clear(bool keepStorage);
    void ReserveProperties(int count);
    void CopyFrom(const ShaderPropertySheet& other);

    void UpdateHash();
    uint32_t GetHash() const
    {
        return m_Hash;
    }

    // Names the sheet's layout (its names and their offsets): a value no
    // other layout of any sheet has had in this process, taken anew by every
    // change of the layout, so that a lookup made against it holds while the
    // stamp is the same. kUnstampedLayout for a sheet over borrowed bytes,
    // which changes without the sheet knowing.
    static constexpr uint64_t kUnstampedLayout = ~uint64_t(0);
    uint64_t GetLayoutStamp() const
    {
        return m_LayoutStamp;
    }

    // The flat form placed in the render command stream.
    size_t GetMemoryUsage() const;
    void WriteFlat(void* destination) const;
    // Refers to `source` without copying; the bytes must outlive the sheet's use.
    void ReadFlatBorrowed(const void* source, size_t size);

private:
    int FindOrAdd(int32_t nameID, ShaderPropertyKind kind, int valueSize);
    void StoreScaleAndOffset(TexEnv& entry, int32_t nameID, const float scale[2], const float offset[2]);
    void UpdateNullTextureInfo(int textureOffset, int32_t nameID);
    void UpdateTextureInfo(int textureOffset, int32_t nameID, const Texture* texture, bool deviceSize);
    TexEnv& EntryAt(int offset)
    {
        return *reinterpret_cast<TexEnv*>(m_Values.data() + offset);
    }
    float* FloatsAt(int offset)
    {
        return reinterpret_cast<float*>(m_Values.data() + offset);
    }

    // Start of floats (0), then the end of each kind.
    int32_t m_Ranges[kShaderPropKindCount + 1] = {0, 0, 0, 0, 0, 0};
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash = 0;
    uint64_t m_LayoutStamp;
};

// The word, keywords and values that apply to a render pass.
struct ShaderPassContext
{
    uint32_t word = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    // Passes set their stencil state themselves (else only the reference).
    bool stencil = false;

    void CopyFrom(const ShaderPassContext& other)
    {
        word = other.word;
        stencil = other.stencil;
        keywords = other.keywords;
        properties.CopyFrom(other.properties);
    }
};

// The one global pass context, created by the engine's init callbacks with
// its stencil flag set: passes apply their own stencil state unless a render
// loop that owns the stencil bits clears it for a while.
ShaderPassContext& GlobalPassContext();
