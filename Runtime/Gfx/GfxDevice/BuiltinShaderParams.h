#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

// Indices of the builtin parameters that the device itself writes.
enum BuiltinShaderVectorParam
{
    kShaderVecLightPosition0 = 8,
    kShaderVecWorldTransformParams = 37,
    kShaderVecProjectionParams = 38,
    kShaderVecLODFade = 60,
    kShaderVecLightmapST = 61,
    kShaderVecDynamicLightmapST = 62,
    kBuiltinVectorParamCount = 118,
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    // "_GUIClipTextureMatrix": GUI positions to clip texture coordinates.
    kShaderMatGUIClipTexture = 13,
    kBuiltinMatrixParamCount = 17,
};

enum
{
    kBuiltinTexParamCount = 24,
    kBuiltinPerObjectMatrixCount = 6,
    kMaxLightCount = 8,
};

struct BuiltinTextureRecord
{
    int32_t textureID;
    int32_t secondWord;
    int32_t dimension;
    int32_t fourthWord;
};

// Where a bound program wants one of the six per-object matrices.
struct BuiltinMatrixSlot
{
    int32_t index;
    int16_t rowCount;
    int16_t columnCount;
    int32_t constantBufferInfo;
};

// The engine-supplied shader values of one device: render loops write them,
// back ends read them when they fill program parameters.
struct BuiltinShaderParamValues
{
    BuiltinShaderParamValues();

    Vector4f& GetVector(BuiltinShaderVectorParam index) { return vectors[index]; }
    const Vector4f& GetVector(BuiltinShaderVectorParam index) const { return vectors[index]; }
    Matrix4x4f& GetMatrix(BuiltinShaderMatrixParam index) { return matrices[index]; }
    const Matrix4x4f& GetMatrix(BuiltinShaderMatrixParam index) const { return matrices[index]; }

    Vector4f vectors[kBuiltinVectorParamCount];
    Matrix4x4f matrices[kBuiltinMatrixParamCount];
    BuiltinTextureRecord textures[kBuiltinTexParamCount];
};

static_assert(sizeof(BuiltinShaderParamValues) == 118 * 16 + 17 * 64 + 24 * 16);
