#include "Runtime/Foundation/Geometry/Frustum.h"

namespace
{
const float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
const float kCornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
} // namespace

void GetFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
    {
        Vector4f clip(kCornerX[i % 4], kCornerY[i % 4], i < 4 ? -1.0f : 1.0f, 1.0f);
        Vector4f p = m.MultiplyVector4(clip);
        if (std::fabs(p.w) <= 1e-7f)
            out[i] = Vector3f::zero;
        else
            out[i] = Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

void SliceFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f out[8])
{
    Vector3f sliced[8];
    for (int i = 0; i < 4; ++i)
    {
        Vector3f edge = corners[i + 4] - corners[i];
        sliced[i] = corners[i] + edge * a;
        sliced[i + 4] = corners[i] + edge * b;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = sliced[i];
}

void GetFrustumBoundingSphere(const Vector3f corners[8], Vector3f* outCenter, float* outRadius)
{
    const Vector3f& p0 = corners[0];
    const Vector3f& p1 = corners[3];
    const Vector3f& p2 = corners[5];
    const Vector3f& p3 = corners[7];

    Vector3f center = (p2 + p3) * 0.5f;
    float radiusSquared = SqrMagnitude(p2 - center);
    if (SqrMagnitude(p0 - center) <= radiusSquared && SqrMagnitude(p1 - center) <= radiusSquared)
    {
        *outCenter = center;
        *outRadius = std::sqrt(radiusSquared);
        return;
    }
    center = (p0 + p1) * 0.5f;
    radiusSquared = SqrMagnitude(p0 - center);
    if (SqrMagnitude(p2 - center) <= radiusSquared && SqrMagnitude(p3 - center) <= radiusSquared)
    {
        *outCenter = center;
        *outRadius = std::sqrt(radiusSquared);
        return;
    }
    CircumsphereOf4Points(p0, p1, p2, p3, outCenter, outRadius);
}

void CircumsphereOf4Points(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                           Vector3f* outCenter, float* outRadius)
{
    const Vector3f* points[4] = {&p0, &p1, &p2, &p3};
    // Each determinant has one row per point; the columns are chosen from
    // (|p|^2, x, y, z, 1).
    auto determinant = [&points](int c0, int c1, int c2, int c3)
    {
        Matrix4x4f m;
        for (int row = 0; row < 4; ++row)
        {
            const Vector3f& p = *points[row];
            float values[5] = {SqrMagnitude(p), p.x, p.y, p.z, 1.0f};
            m.Get(row, 0) = values[c0];
            m.Get(row, 1) = values[c1];
            m.Get(row, 2) = values[c2];
            m.Get(row, 3) = values[c3];
        }
        return m.GetDeterminant();
    };
    float a = determinant(1, 2, 3, 4);
    float dx = determinant(0, 2, 3, 4);
    float dy = -determinant(0, 1, 3, 4);
    float dz = determinant(0, 1, 2, 4);
    float c = determinant(0, 1, 2, 3);
    Vector3f center = Vector3f(dx, dy, dz) / (2.0f * a);
    *outCenter = center;
    *outRadius = std::sqrt(SqrMagnitude(center) - c / a);
}

void GetPyramidCorners(const Matrix4x4f& m, Vector3f out[5], float distance, float k)
{
    Vector3f apex = m.GetPosition();
    Vector3f axisX = m.GetAxisX();
    Vector3f axisY = m.GetAxisY();
    Vector3f forward = m.GetAxisZ() * distance;
    float h = distance / k;
    out[0] = apex;
    out[1] = apex + axisX * -h + axisY * -h + forward;
    out[2] = apex + axisX * h + axisY * -h + forward;
    out[3] = apex + axisX * h + axisY * h + forward;
    out[4] = apex + axisX * -h + axisY * h + forward;
}
