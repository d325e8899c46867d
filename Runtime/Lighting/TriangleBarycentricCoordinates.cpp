/*
 * Solves for the corner weights by dividing signed areas in one coordinate plane by the matching
 * component of the triangle's normal.
 */
#include "Runtime/Lighting/TriangleBarycentricCoordinates.h"

#include <cmath>

Vector3f TriangleBarycentricCoordinates(const Vector3f triangle[3], const Vector3f& point)
{
    const Vector3f& a = triangle[0];
    const Vector3f& b = triangle[1];
    const Vector3f& c = triangle[2];
    const Vector3f e1(b.x - a.x, b.y - a.y, b.z - a.z);
    const Vector3f e2(c.x - a.x, c.y - a.y, c.z - a.z);
    const float nx = e1.y * e2.z - e1.z * e2.y;
    const float ny = e1.z * e2.x - e1.x * e2.z;
    const float nz = e1.x * e2.y - e1.y * e2.x;
    const float ax = std::fabs(nx);
    const float ay = std::fabs(ny);
    const float az = std::fabs(nz);

    // The two coordinates kept, as component indices, and the denominator.
    int i0, i1;
    float denominator;
    if (ax >= ay && ax >= az)
    {
        i0 = 1, i1 = 2, denominator = nx;
    }
    else if (ay >= ax && ay >= az)
    {
        // Negated because the (x, z) area is e1.x * e2.z - e1.z * e2.x, which is -ny; with +ny all
        // of u and v would change sign.
        i0 = 0, i1 = 2, denominator = -ny;
    }
    else
    {
        i0 = 0, i1 = 1, denominator = nz;
    }
    auto at = [](const Vector3f& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    const float pa = at(point, i0), pb = at(point, i1);
    const float ba = at(b, i0), bb = at(b, i1);
    const float ca = at(c, i0), cb = at(c, i1);
    const float aa = at(a, i0), ab = at(a, i1);
    // A=(0,0,0), B=(1,0,0), C=(0,1,0) and P=(0.25,0.25,0) give uD 0.5, vD 0.25 and denominator 1,
    // so the weights are (0.5, 0.25, 0.25).
    const float uD = (pa - ba) * (bb - cb) - (pb - bb) * (ba - ca);
    const float vD = (pa - ca) * (cb - ab) - (pb - cb) * (ca - aa);
    const float r = 1.0f / denominator;
    const float u = uD * r;
    const float v = vD * r;
    return Vector3f(u, v, 1.0f - u - v);
}
