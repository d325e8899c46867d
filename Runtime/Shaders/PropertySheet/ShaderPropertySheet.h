#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

enum ShaderPropertyKind
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropKindCount = 5,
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
};
static_assert(sizeof(TexEnv) == 28);

// Property values by property name ID, grouped by kind (float, vector,
// matrix, texture, compute buffer). Each value lies at a byte offset in one
// value buffer and never moves. Lookups compare IDs within one kind.
class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(::MemoryLabel label = kMemShader);

    // The value offset of `nameID` among the properties of `kind`, or -1.
    int FindOffset(ShaderPropertyKind kind, int32_t nameID) const
    {
        const int32_t* names = m_Names.data();
        for (int32_t i = m_Ranges[kind], end = m_Ranges[kind + 1]; i < end; ++i)
            if (names[i] == nameID)
                return m_Offsets[static_cast<size_t>(i)];
        return -1;
    }
    int FindTextureOffset(int32_t nameID) const { return FindOffset(kShaderPropTexture, nameID); }
    int FindMatrixOffset(int32_t nameID) const { return FindOffset(kShaderPropMatrix, nameID); }
    int FindBufferOffset(int32_t nameID) const { return FindOffset(kShaderPropBuffer, nameID); }
    bool HasProperty(int32_t nameID) const;

    int AddNewProperty(int32_t nameID, ShaderPropertyKind kind, int valueSize, uint8_t flags);

    void SetFloat(int32_t nameID, float value);
    void SetVector(int32_t nameID, float x, float y, float z, float w);
    void SetMatrix(int32_t nameID, const float values[16]);
    void SetComputeBuffer(int32_t nameID, int32_t handle);
    // The texture ID and dimension of a texture property.
    void SetTextureInfo(int32_t nameID, int32_t textureID, int32_t dimension);
    void SetTextureEntry(int32_t nameID, const TexEnv& entry);

    const uint8_t* GetValue(int offset) const { return m_Values.data() + offset; }
    int GetPropertyCount() const { return m_Ranges[kShaderPropKindCount]; }

private:
    int FindOrAdd(int32_t nameID, ShaderPropertyKind kind, int valueSize);

    // Start of floats (0), then the end of each kind.
    int32_t m_Ranges[kShaderPropKindCount + 1] = {0, 0, 0, 0, 0, 0};
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
};
