#include "Runtime/Camera/BillboardParams.h"

#include <cmath>

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"

namespace
{
int s_FaceCameraPosKeyword = -1;
}

int GetBillboardFaceCameraPosKeyword()
{
    if (s_FaceCameraPosKeyword < 0)
        s_FaceCameraPosKeyword = GetShaderKeywordIndex("BILLBOARD_FACE_CAMERA_POS");
    return s_FaceCameraPosKeyword;
}

float SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams,
                               bool faceCameraPosition, const Matrix4x4f& viewMatrix, const Vector3f& viewerPosition)
{
    const int keyword = GetBillboardFaceCameraPosKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.bits[keyword / 64] &= ~(uint64_t(1) << (keyword % 64));

    const float zx = viewMatrix.Get(2, 0);
    const float zz = viewMatrix.Get(2, 2);
    Vector3f tangent(-zz, 0.0f, zx);
    const float lengthSquared = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
    if (lengthSquared <= 0.000001f)
        tangent = Vector3f(viewMatrix.Get(0, 0), viewMatrix.Get(0, 1), viewMatrix.Get(0, 2));
    else
    {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        tangent = Vector3f(tangent.x * inverse, tangent.y * inverse, tangent.z * inverse);
    }
    Vector3f normal(tangent.z, 0.0f, -tangent.x);
    const float normalLength = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    if (normalLength > 0.0f)
        normal = Vector3f(normal.x / normalLength, 0.0f, normal.z / normalLength);
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.2831855f;

    builtinParams.vectors[kShaderVecBillboardNormal] = Vector4f(normal.x, normal.y, normal.z, 0.0f);
    builtinParams.vectors[kShaderVecBillboardTangent] = Vector4f(tangent.x, tangent.y, tangent.z, 0.0f);
    builtinParams.vectors[kShaderVecBillboardCameraParams] =
        Vector4f(viewerPosition.x, viewerPosition.y, viewerPosition.z, angle);
    return angle;
}

void BillboardParamsScope::Open(ShaderKeywordSet& keywords, BuiltinShaderParamValues& builtinParams)
{
    m_Keywords = &keywords;
    m_Params = &builtinParams;
    m_Saved[0] = builtinParams.vectors[kShaderVecBillboardNormal];
    m_Saved[1] = builtinParams.vectors[kShaderVecBillboardTangent];
    m_Saved[2] = builtinParams.vectors[kShaderVecBillboardCameraParams];
    m_SavedKeyword = keywords.IsEnabled(GetBillboardFaceCameraPosKeyword());
    m_Modified = false;
}

void BillboardParamsScope::Set(bool faceCameraPosition, const Matrix4x4f& viewMatrix, const Vector3f& viewerPosition)
{
    if (m_Keywords == nullptr)
        return;
    SetBillboardCameraParams(*m_Keywords, *m_Params, faceCameraPosition, viewMatrix, viewerPosition);
    m_Modified = true;
}

BillboardParamsScope::~BillboardParamsScope()
{
    if (!m_Modified)
        return;
    const int keyword = GetBillboardFaceCameraPosKeyword();
    if (m_SavedKeyword)
        m_Keywords->Enable(keyword);
    else
        m_Keywords->bits[keyword / 64] &= ~(uint64_t(1) << (keyword % 64));
    m_Params->vectors[kShaderVecBillboardNormal] = m_Saved[0];
    m_Params->vectors[kShaderVecBillboardTangent] = m_Saved[1];
    m_Params->vectors[kShaderVecBillboardCameraParams] = m_Saved[2];
}

void InitializeBillboardParams() { GetBillboardFaceCameraPosKeyword(); }

void CleanupBillboardParams() {}
