/*
 * Stores property values as raw bytes in one growing buffer, described by parallel arrays of
 * names, offsets and flags that are grouped by kind. The setters find an existing slot or append a
 * zeroed one, then copy the value in by offset. Adding a property shifts entries in the parallel
 * arrays but leaves earlier offsets unchanged.
 */
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"

#include <cstring>

ShaderPropertySheet::ShaderPropertySheet(::MemoryLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label)
{
}

bool ShaderPropertySheet::HasProperty(int32_t nameID) const
{
    for (int32_t name : m_Names)
        if (name == nameID)
            return true;
    return false;
}

// Inserts at the end of the kind's group and moves the later boundaries up by one. With two floats
// and one vector the ranges are {0, 2, 3, 3, 3, 3}; a new float goes to position 2 and they become
// {0, 3, 4, 4, 4, 4}. An existing entry is not looked for, so callers search first.
int ShaderPropertySheet::AddNewProperty(int32_t nameID, ShaderPropertyKind kind, int valueSize, uint8_t flags)
{
    size_t at = static_cast<size_t>(m_Ranges[kind + 1]);
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Ranges[k];
    int offset = static_cast<int>(m_Values.size());
    m_Names.insert(m_Names.begin() + at, nameID);
    m_Offsets.insert(m_Offsets.begin() + at, offset);
    m_Flags.insert(m_Flags.begin() + at, flags);
    size_t newSize = m_Values.size() + static_cast<size_t>(valueSize);
    m_Values.reserve(newSize);
    m_Values.resize_fill(newSize, 0);
    return offset;
}

int ShaderPropertySheet::FindOrAdd(int32_t nameID, ShaderPropertyKind kind, int valueSize)
{
    int offset = FindOffset(kind, nameID);
    return offset >= 0 ? offset : AddNewProperty(nameID, kind, valueSize, 0);
}

void ShaderPropertySheet::SetFloat(int32_t nameID, float value)
{
    int offset = FindOrAdd(nameID, kShaderPropFloat, 4);
    std::memcpy(m_Values.data() + offset, &value, 4);
}

void ShaderPropertySheet::SetVector(int32_t nameID, float x, float y, float z, float w)
{
    int offset = FindOrAdd(nameID, kShaderPropVector, 16);
    const float values[4] = {x, y, z, w};
    std::memcpy(m_Values.data() + offset, values, 16);
}

void ShaderPropertySheet::SetMatrix(int32_t nameID, const float values[16])
{
    int offset = FindOrAdd(nameID, kShaderPropMatrix, 64);
    std::memcpy(m_Values.data() + offset, values, 64);
}

void ShaderPropertySheet::SetComputeBuffer(int32_t nameID, int32_t handle)
{
    int offset = FindOrAdd(nameID, kShaderPropBuffer, 4);
    std::memcpy(m_Values.data() + offset, &handle, 4);
}

void ShaderPropertySheet::SetTextureInfo(int32_t nameID, int32_t textureID, int32_t dimension)
{
    int offset = FindOffset(kShaderPropTexture, nameID);
    if (offset < 0)
    {
        offset = AddNewProperty(nameID, kShaderPropTexture, sizeof(TexEnv), 0);
        // Zeroed bytes would turn the -1 name IDs into 0, which is a valid ID, so a new entry
        // starts from TexEnv's own defaults.
        TexEnv fresh;
        std::memcpy(m_Values.data() + offset, &fresh, sizeof(TexEnv));
    }
    TexEnv entry;
    std::memcpy(&entry, m_Values.data() + offset, sizeof(TexEnv));
    entry.textureID = textureID;
    entry.dimension = dimension;
    std::memcpy(m_Values.data() + offset, &entry, sizeof(TexEnv));
}

void ShaderPropertySheet::SetTextureEntry(int32_t nameID, const TexEnv& entry)
{
    int offset = FindOrAdd(nameID, kShaderPropTexture, sizeof(TexEnv));
    std::memcpy(m_Values.data() + offset, &entry, sizeof(TexEnv));
}
