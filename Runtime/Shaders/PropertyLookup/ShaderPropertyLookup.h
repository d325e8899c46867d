#pragma once

#include <cstdint>

#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

// Where a looked-up value came from: the kind in the high 32 bits, an index
// (a value offset or a builtin index) in the low 32 bits.
enum ShaderPropertySourceKind : uint32_t
{
    kPropertySourceFirstSheet = 0,
    kPropertySourceSecondSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoProperty = 3,
    kPropertySourceNotFound = 4,
};
using ShaderPropertySource = uint64_t;

inline ShaderPropertySource MakePropertySource(ShaderPropertySourceKind kind, uint32_t index)
{
    return (uint64_t(kind) << 32) | index;
}
inline ShaderPropertySourceKind GetPropertySourceKind(ShaderPropertySource source)
{
    return ShaderPropertySourceKind(source >> 32);
}

// Values by property ID: builtin IDs from the device's builtin tables, other
// IDs from the first sheet that has them, then the second; either sheet may
// be null. Nothing found gives 0, the zero vector, the identity matrix, handle
// 0 or the default texture of the dimension.
float FindFloatValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                     ShaderPropertySource* source);
const float* FindVectorValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                             ShaderPropertySource* source);
const float* FindMatrixValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                             ShaderPropertySource* source);
const int32_t* FindBufferValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                               int32_t id, ShaderPropertySource* source);
// `dimension` 5 accepts any texture.
const TexEnv* FindTextureValue(const ShaderPropertySheet* first, const ShaderPropertySheet* second,
                               int32_t id, int dimension, ShaderPropertySource* source);

// The entry a declared texture property starts from.
TexEnv MakeTextureDefault(const char* defaultName, int dimension);

struct TextureBinding
{
    int32_t textureIndex;
    int32_t samplerIndex;
    int32_t textureID;
};
TextureBinding MakeTextureBinding(const TexEnv& entry, int textureIndex, int samplerIndex);

// The default texture entry and device texture of a dimension; textures fill
// them once the builtin textures exist (texture ID 0 until then).
// The device texture IDs live with the GPU parameter tables
// (SetDefaultTextureIDForDimension), which read them too.
const TexEnv& GetDefaultTexEnvForDimension(int dimension);
// Filled by the builtin textures once they exist (through the writer this
// unit gives them, SetDefaultTextureEntriesWriter).
void SetDefaultTexEnvForDimension(int dimension, const TexEnv& entry);
int32_t GetDefaultTextureIDForDimension(int dimension);

// The device's time and colour-space vectors for this frame; a negative time
// takes the time manager's.
void SetBuiltinTimeAndColorSpaceValues(float time);

// The frame clock those values read: the current time and the delta and
// smooth delta times; false when there is no clock. The player's time manager
// sets it when its unit starts.
typedef bool (*ShaderFrameClockReader)(double& time, float& deltaTime, float& smoothDeltaTime);
void SetShaderFrameClockReader(ShaderFrameClockReader reader);

void InitShaderGlobals();
void ResetShaderGlobals();
int32_t GetGlobalMaximumShaderLOD();
