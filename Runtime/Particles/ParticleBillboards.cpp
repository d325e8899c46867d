// Camera-dependent quads of the living particles: the per-job render data,
// the sort, and the vertex writer of the four quad render modes.
#include "Runtime/Particles/ParticleBillboards.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// A quarter turn in radians. CompleteRenderData multiplies it by the normal direction, so 0 to 1
// sweeps from the bent normal to the flat one.
constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.7853981f;
// Facing corners such as (-h, h) lie h times the square root of 2 from the centre, while axis and
// stretched offsets are h long. This factor, the inverse of that root, makes the bend equal in all
// modes.
constexpr float kMode0NormalBend = 0.70710677f;
// A tiny negative number. Distance keys are clamped to it so that they all carry the sign bit,
// which their comparison as unsigned integers depends on.
constexpr float kNearestSortKey = -1.1920929e-7f;
// Sort pairs kept on the stack below this count (8 bytes each).
constexpr size_t kStackSortPairs = 240;

Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    // Tiny vectors become zero instead of being divided by almost nothing, so a degenerate axis
    // collapses the quad or the normal rather than spreading infinities or NaNs.
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The 3x3 frame that maps view (or local) offsets to world corners, with the
// emitter scale on its world rows: x by sx, y by sz, z by sy.
Matrix3x3f ScaledFrame(const Matrix4x4f& basis, const Vector3f& scale)
{
    // Multiplying rows rather than columns applies the scale after the basis, so it acts along the
    // output axes whichever way the quad is turned.
    Matrix3x3f frame(basis);
    const float rowScale[3] = {scale.x, scale.z, scale.y};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            frame.Get(row, column) *= rowScale[row];
    return frame;
}

// The UV rectangle of one sheet frame.
struct SheetRect
{
    float u0, u1, vLo, vHi;
};

SheetRect SheetFrameRect(uint32_t frame, int32_t tilesX, float invX, float invY)
{
    // Frames run left to right, then down from the top row, while V grows upwards. On a 4 by 2
    // sheet frame 5 is row 1, column 1: U from 0.25 to 0.5, V from 0 to 0.5. A frame past the last
    // row gets a V range below 0: frame 8 spans -0.5 to 0.
    const int32_t n = static_cast<int32_t>(frame);
    // The division is guarded because the tile count comes from data. With 0 tiles the row stays
    // 0, and the caller's inverse is 0 as well.
    const int32_t row = tilesX != 0 ? n / tilesX : 0;
    const int32_t column = n - row * tilesX;
    SheetRect rect;
    rect.u0 = static_cast<float>(column) * invX;
    rect.u1 = rect.u0 + invX;
    rect.vLo = (1.0f - invY) - static_cast<float>(row) * invY;
    rect.vHi = rect.vLo + invY;
    return rect;
}

void WriteVertex(ParticleVertex& v, const Vector3f& position, const Vector3f& normal, ColorRGBA32 color,
                 float u, float vv, float nu, float nv, float blend)
{
    // The second UV set carries the next sheet frame in its first two values and the weight of
    // that frame in the third. The fourth is always written, so no vertex keeps stale memory.
    v.position = position;
    v.normal = normal;
    v.color = color;
    v.uv[0] = u;
    v.uv[1] = vv;
    v.nextUV[0] = nu;
    v.nextUV[1] = nv;
    v.nextUV[2] = blend;
    v.nextUV[3] = 0.0f;
}

// The size limits by depth: a particle's half size from its size and
// distance.
struct SizeLimits
{
    // Row 2 of the system-to-camera matrix; its product with a position is the view-space z, which
    // is negative in front of the camera.
    Vector4f depthRow;
    // Each limit is a line in z. Perspective cameras fill only the per-depth slopes and
    // orthographic ones only the constants; the other pair is 0, so one formula serves both.
    float minPerDepth, minConstant, maxPerDepth, maxConstant;

    float HalfSize(const Vector3f& p, float size) const
    {
        const float z = depthRow.x * p.x + depthRow.y * p.y + depthRow.z * p.z + depthRow.w;
        // With slopes of -0.02 and -1 and z = -10 the limits are 0.2 and 10: a size of 0.1 gives a
        // half size of 0.1, and a size of 30 gives 5.
        const float lo = minPerDepth * z + minConstant;
        const float hi = maxPerDepth * z + maxConstant;
        // A positive minimum turns negative behind a perspective camera, and the half size is then
        // 0, which collapses the quad. A NaN size falls back to the minimum, because fmax returns
        // the operand that is a number.
        float h = lo >= 0.0f ? Larger(lo, size) * 0.5f : 0.0f;
        // A negative maximum is no limit at all; applying it would turn the quad inside out.
        if (hi >= 0.0f)
            h = Smaller(h, hi * 0.5f);
        return h;
    }

    // std::fmax and std::fmin without the library call where neither value
    // is a NaN: the first when it is strictly larger (smaller), else the
    // second, as the library answers.
    static float Larger(float x, float y) { return x != x || y != y ? std::fmax(x, y) : (x > y ? x : y); }
    static float Smaller(float x, float y) { return x != x || y != y ? std::fmin(x, y) : (x < y ? x : y); }
};

// What the four vertices of a quad take besides their corners: the normal
// bend, the colours and the sheet frames. Held by value, so a loop that
// writes vertices need not read it again after every store.
struct QuadLook
{
    // World-space normal shared by all quads. Each corner adds its own world offset times
    // normalBend, and the sum is not normalised here.
    Vector3f normalBase;
    float normalBend;
    // Borrowed from the render arrays and indexed by particle, so those arrays must outlive this
    // record and be in the particles' current order.
    const ColorRGBA32* colors;
    // Null without sheet frames.
    const float* sheetFrames;
    float sheetFrameCount;
    int32_t tilesX;
    float invTilesX, invTilesY;

    // Writes the four corners with their normals and UVs.
    void Emit(size_t i, ParticleVertex* out, const Vector3f (&corner)[4], const Vector3f (&offset)[4]) const
    {
        // Without sheet frames both UV sets cover the whole texture and the blend stays 0.
        SheetRect now = {0.0f, 1.0f, 0.0f, 1.0f};
        SheetRect next = now;
        float blend = 0.0f;
        if (sheetFrames != nullptr)
        {
            // The stored value is a fraction of the whole sheet. With 8 frames 0.3 gives 2.4:
            // frame 2 now, frame 3 next, blend 0.4. It must not be negative, since converting a
            // negative float to unsigned is undefined.
            const float f = sheetFrames[i] * sheetFrameCount;
            const uint32_t n = static_cast<uint32_t>(f);
            blend = f - static_cast<float>(n);
            now = SheetFrameRect(n, tilesX, invTilesX, invTilesY);
            next = SheetFrameRect(n + 1, tilesX, invTilesX, invTilesY);
        }
        const ColorRGBA32 color = colors[i];
        const Vector3f& base = normalBase;
        const float bend = normalBend;
        // The corner order is fixed: upper left, upper right, lower right, lower left in texture
        // terms. Callers must pass corners and offsets in that order or the image is mirrored or
        // twisted.
        WriteVertex(out[0], corner[0], base + offset[0] * bend, color, now.u0, now.vHi, next.u0, next.vHi,
                    blend);
        WriteVertex(out[1], corner[1], base + offset[1] * bend, color, now.u1, now.vHi, next.u1, next.vHi,
                    blend);
        WriteVertex(out[2], corner[2], base + offset[2] * bend, color, now.u1, now.vLo, next.u1, next.vLo,
                    blend);
        WriteVertex(out[3], corner[3], base + offset[3] * bend, color, now.u0, now.vLo, next.u0, next.vLo,
                    blend);
    }

    // Corners around the centre: V0 = C + k0, V1 = C + k1, V2 = C - k0, V3 = C - k1.
    void EmitSymmetric(size_t i, ParticleVertex* out, const Vector3f& c, const Vector3f& k0,
                       const Vector3f& k1) const
    {
        // Opposite corners are negations of each other, so callers turn two directions instead of
        // four. This holds only when the quad is centred on c.
        const Vector3f offset[4] = {k0, k1, -k0, -k1};
        const Vector3f corner[4] = {c + k0, c + k1, c - k0, c - k1};
        Emit(i, out, corner, offset);
    }
};

// What every mode shares: the limits, the frame and the UV of the frames.
struct QuadContext
{
    // These are references, so the context must not outlive the call that built it. The limits and
    // the look are copies.
    const ParticleRenderData& data;
    const ParticleRenderSettings& settings;
    const ParticleArrays& particles;
    const ParticleRenderArrays& arrays;
    SizeLimits limits;
    QuadLook look;
    Matrix3x3f frame;
    bool hasPivot;

    // The sheet pointer is taken only when the flag bit in m_SheetTilesY is set, which
    // CompleteRenderData does. The pivot test uses the squared length, so pivots shorter than
    // about 0.003 count as none.
    QuadContext(const ParticleRenderData& d, const ParticleRenderSettings& s, const ParticleArrays& p,
                const ParticleRenderArrays& a)
        : data(d), settings(s), particles(p),
          arrays(a), limits{d.m_SystemToCamera.GetRow(2), d.m_MinSizePerDepth, d.m_MinSizeConstant,
                            d.m_MaxSizePerDepth, d.m_MaxSizeConstant},
          look{d.m_NormalBase,      d.m_NormalBend,
               a.m_Colors,          (d.m_SheetTilesY & kSheetFramesPresent) != 0 ? a.m_SheetFrames : nullptr,
               d.m_SheetFrameCount, d.m_SheetTilesX,
               d.m_InvTilesX,       d.m_InvTilesY},
          hasPivot(SqrMagnitude(s.m_Pivot) > 0.00001f)
    {
        // Quad offsets are built in view space by default, so camera-to-world brings them into the
        // world. Only facing quads can choose another basis; the axis quads' axes were already
        // turned into view space and need this one.
        const Matrix4x4f* basis = &d.m_CameraToWorld;
        if (s.m_RenderMode == ParticleSystemRenderer::RenderModeFacing)
        {
            if (s.m_RenderAlignment == AlignWorld)
                basis = &Matrix4x4f::identity;
            else if (s.m_RenderAlignment == AlignLocal)
                basis = &d.m_SystemRotationScale;
        }
        frame = ScaledFrame(*basis, d.m_EmitterScale);
    }

    float HalfSize(const Vector3f& p, float size) const { return limits.HalfSize(p, size); }

    void Emit(size_t i, ParticleVertex* out, const Vector3f (&corner)[4], const Vector3f (&offset)[4]) const
    {
        look.Emit(i, out, corner, offset);
    }
};

// The quad around its centre (see QuadLook::EmitSymmetric).
void EmitSymmetric(const QuadContext& q, size_t i, ParticleVertex* out, const Vector3f& c, const Vector3f& k0,
                   const Vector3f& k1)
{
    q.look.EmitSymmetric(i, out, c, k0, k1);
}

// Offsets given in the quad's own plane, already turned.
void EmitOffsets(const QuadContext& q, size_t i, ParticleVertex* out, const Vector3f& c,
                 const Vector3f (&offset)[4])
{
    // The offsets serve twice, for the corners and for the normal bend, so a pivot shift contained
    // in them also tilts the normals.
    const Vector3f corner[4] = {c + offset[0], c + offset[1], c + offset[2], c + offset[3]};
    q.Emit(i, out, corner, offset);
}

// A 2D turn by -theta: (x c + y s, -x s + y c).
Vector3f Turn(float x, float y, float z, float s, float c)
{
    // A quarter turn takes (1, 0) to (0, -1), which is clockwise with Y up. The third value passes
    // through, so a pivot's depth shift is unaffected.
    return Vector3f(x * c + y * s, -x * s + y * c, z);
}

// Every particle turned alike: the corner directions of particle 0 for a
// half size of 1, scaled per particle.
void WriteFacingUniform(const QuadContext& q, ParticleVertex* out)
{
    // Reads rotation 0 without a check, so there must be at least one particle;
    // GenerateBillboardVertices returns early on an empty set. It also ignores the pivot, so
    // WriteFacing comes here only when there is none.
    const ParticleArrays& p = q.particles;
    Vector3f unit0;
    Vector3f unit1;
    if (p.m_Uses3DRotation)
    {
        Matrix3x3f turn;
        EulerToMatrix(Vector3f(p.m_RotationX[0], p.m_RotationY[0], p.m_Rotation[0]), turn);
        // The turn comes before the frame, so the particle rotates in its own plane and the
        // emitter scale applies afterwards.
        unit0 = q.frame.MultiplyVector3(turn.MultiplyVector3(Vector3f(-1.0f, 1.0f, 0.0f)));
        unit1 = q.frame.MultiplyVector3(turn.MultiplyVector3(Vector3f(1.0f, 1.0f, 0.0f)));
    }
    else
    {
        const float sn = std::sin(p.m_Rotation[0]);
        const float cs = std::cos(p.m_Rotation[0]);
        unit0 = q.frame.MultiplyVector3(Turn(-1.0f, 1.0f, 0.0f, sn, cs));
        unit1 = q.frame.MultiplyVector3(Turn(1.0f, 1.0f, 0.0f, sn, cs));
    }
    for (size_t i = 0; i < p.array_size(); ++i, out += 4)
    {
        const float h = q.HalfSize(p.m_Position[i], q.arrays.m_Sizes[i]);
        const Vector3f c = q.data.m_SystemToWorld.MultiplyPoint3(p.m_Position[i]);
        // Both the turn and the frame are linear, so scaling the finished directions by h equals
        // transforming corners of size h, and the loop needs no trigonometry.
        EmitSymmetric(q, i, out, c, unit0 * h, unit1 * h);
    }
}

template <bool kRotation3D> void WriteFacingTurned(const QuadContext& q, ParticleVertex* out)
{
    // The general writer: own rotation per particle, with or without a pivot. The template flag
    // picks the matrix or the plane turn at compile time, so the loop does not branch on it for
    // each corner.
    const ParticleArrays& p = q.particles;
    const Vector3f& pivot = q.settings.m_Pivot;
    for (size_t i = 0; i < p.array_size(); ++i, out += 4)
    {
        const float s = q.arrays.m_Sizes[i];
        const float h = q.HalfSize(p.m_Position[i], s);
        const Vector3f c = q.data.m_SystemToWorld.MultiplyPoint3(p.m_Position[i]);
        // Filled and read only in the 3D case; the 2D case uses the sine and cosine below instead.
        Matrix3x3f turn;
        float sn = 0.0f;
        float cs = 1.0f;
        if constexpr (kRotation3D)
            EulerToMatrix(Vector3f(p.m_RotationX[i], p.m_RotationY[i], p.m_Rotation[i]), turn);
        else
        {
            sn = std::sin(p.m_Rotation[i]);
            cs = std::cos(p.m_Rotation[i]);
        }
        const auto place = [&](float x, float y, float z)
        {
            if constexpr (kRotation3D)
                return q.frame.MultiplyVector3(turn.MultiplyVector3(Vector3f(x, y, z)));
            else
                return q.frame.MultiplyVector3(Turn(x, y, z, sn, cs));
        };
        // A centred quad needs two transformed corners, a shifted one all four, because its
        // corners are no longer opposite about the particle.
        if (!q.hasPivot)
        {
            EmitSymmetric(q, i, out, c, place(-h, h, 0.0f), place(h, h, 0.0f));
            continue;
        }
        // The pivot counts in particle sizes and uses the unlimited size s, so the size limits do
        // not change the shift. With s = 2, h = 1 and pivot.x = 0.5, x runs from 0 to 2 before the
        // turn, and the quad swings around its edge.
        const float px = pivot.x * s;
        const float py = pivot.y * s;
        const float pz = pivot.z * s;
        const Vector3f offset[4] = {place(px - h, h - py, pz), place(px + h, h - py, pz),
                                    place(px + h, -py - h, pz), place(px - h, -py - h, pz)};
        EmitOffsets(q, i, out, c, offset);
    }
}

// Turned in the view plane with no pivot, the common case of turned quads:
// the same sums as WriteFacingTurned, with what every particle reads held in
// locals, so the vertex stores do not make the loop read it again.
void WriteFacingTurnedFlat(const QuadContext& q, ParticleVertex* out)
{
    const ParticleArrays& p = q.particles;
    // A corner turned in the view plane has no third coordinate: it lies on
    // the frame's first two axes alone.
    const Vector3f axisX(q.frame.Get(0, 0), q.frame.Get(1, 0), q.frame.Get(2, 0));
    // The second column of the frame, the image of a unit step in Y.
    const Vector3f axisY(q.frame.Get(0, 1), q.frame.Get(1, 1), q.frame.Get(2, 1));
    const Matrix4x4f toWorld = q.data.m_SystemToWorld;
    const SizeLimits limits = q.limits;
    const QuadLook look = q.look;
    const Vector3f* positions = p.m_Position.data();
    const float* rotations = p.m_Rotation.data();
    const float* sizes = q.arrays.m_Sizes;
    const size_t count = p.array_size();
    // The sines and cosines of a run of particles first: the library calls
    // would otherwise make the vertex loop keep its values in memory.
    constexpr size_t kRun = 128;
    // Both buffers are filled up to the length of the run before they are read; entries beyond it
    // stay uninitialised.
    float sines[kRun];
    float cosines[kRun];
    for (size_t start = 0; start < count; start += kRun)
    {
        // The last run may be shorter: 300 particles go as 128, 128 and 44. The output pointer
        // carries on across runs.
        const size_t run = std::min(kRun, count - start);
        for (size_t j = 0; j < run; ++j)
        {
            sines[j] = std::sin(rotations[start + j]);
            cosines[j] = std::cos(rotations[start + j]);
        }
        for (size_t j = 0; j < run; ++j, out += 4)
        {
            const size_t i = start + j;
            const Vector3f position = positions[i];
            const float h = limits.HalfSize(position, sizes[i]);
            const Vector3f c = toWorld.MultiplyPoint3(position);
            const float sn = sines[j];
            const float cs = cosines[j];
            const Vector3f t0 = Turn(-h, h, 0.0f, sn, cs);
            const Vector3f t1 = Turn(h, h, 0.0f, sn, cs);
            // This is the frame's matrix product with the zero third term left out. It must stay
            // in step with WriteFacingTurned, or quads would jump when the choice of writer
            // changes.
            const Vector3f k0 = axisX * t0.x + axisY * t0.y;
            const Vector3f k1 = axisX * t1.x + axisY * t1.y;
            look.EmitSymmetric(i, out, c, k0, k1);
        }
    }
}

void WriteFacing(const QuadContext& q, ParticleVertex* out)
{
    // The order matters: the uniform writer handles 2D and 3D rotation alike, so it is tried
    // first. Any pivot rules out the first two writers, and the last branch is left with 2D
    // rotation and a pivot.
    if (q.data.m_UniformRotation && !q.hasPivot)
        WriteFacingUniform(q, out);
    else if (!q.particles.m_Uses3DRotation && !q.hasPivot)
        WriteFacingTurnedFlat(q, out);
    else if (q.particles.m_Uses3DRotation)
        WriteFacingTurned<true>(q, out);
    else
        WriteFacingTurned<false>(q, out);
}

// Horizontal (mode 2) and vertical (mode 3) quads on the render data's axes.
void WriteAxisQuads(const QuadContext& q, ParticleVertex* out)
{
    // The two axes are in view space and the frame leads back to the world. Size limits, turn and
    // pivot work in that space, unlike the facing quads, which may use a local or world frame.
    const ParticleArrays& p = q.particles;
    const Vector3f& a = q.data.m_QuadAxisA;
    const Vector3f& b = q.data.m_QuadAxisB;
    const Vector3f& pivot = q.settings.m_Pivot;
    for (size_t i = 0; i < p.array_size(); ++i, out += 4)
    {
        const float s = q.arrays.m_Sizes[i];
        const float h = q.HalfSize(p.m_Position[i], s);
        Vector3f c = q.data.m_SystemToWorld.MultiplyPoint3(p.m_Position[i]);
        const float rotation = p.m_Rotation[i];
        // Starting an eighth of a turn round points k0 at a corner. With no rotation and h = 1 it
        // is 0.707 (a + b), and k1 is 0.707 (b - a), so the corners lie h from the centre.
        const float phi = rotation + kQuarterPi;
        const float sa = h * std::sin(phi);
        const float cb = h * std::cos(phi);
        const Vector3f k0 = q.frame.MultiplyVector3(a * cb + b * sa);
        const Vector3f k1 = q.frame.MultiplyVector3(b * cb - a * sa);
        if (q.hasPivot)
        {
            // Along the quad's turned axes, scaled like the corners, and
            // along the view axis.
            const float sr = std::sin(rotation);
            const float cr = std::cos(rotation);
            const Vector3f axisX = a * cr + b * sr;
            const Vector3f axisY = b * cr - a * sr;
            // The side of such a quad is h times the square root of 2, which is 0.707 s when no
            // limit applies, so an in-plane pivot of 1 moves it by one side.
            const float scale = s * 0.70710677f;
            // The centre itself moves here, so k0 and k1 stay free of the shift and the normals
            // bend as they do without a pivot.
            c += q.frame.MultiplyVector3(axisX * (pivot.x * scale) + axisY * (pivot.y * scale) +
                                         Vector3f(0.0f, 0.0f, pivot.z * s));
        }
        EmitSymmetric(q, i, out, c, k0, k1);
    }
}

void WriteStretched(const QuadContext& q, ParticleVertex* out)
{
    const ParticleArrays& p = q.particles;
    const ParticleRenderData& d = q.data;
    const ParticleRenderSettings& settings = q.settings;
    const Vector3f& pivot = settings.m_Pivot;
    // The camera velocity is in view space by now, like the particle velocity it is subtracted
    // from; CompleteRenderData turned it.
    const Vector3f cameraShare = d.m_CameraVelocity * settings.m_CameraVelocityScale;
    for (size_t i = 0; i < p.array_size(); ++i, out += 4)
    {
        const float s = q.arrays.m_Sizes[i];
        const float h = q.HalfSize(p.m_Position[i], s);
        const Vector3f c = d.m_SystemToWorld.MultiplyPoint3(p.m_Position[i]);
        const Vector3f v =
            Rotate(d.m_SystemToCamera, p.m_Velocity[i] + p.m_AnimatedVelocity[i]) - cameraShare;
        const float squared = SqrMagnitude(v);
        // An almost resting particle has no usable direction, so its inverse speed becomes 0 and
        // the length scale drops out.
        const float inverse = squared > 0.00001f ? 1.0f / std::sqrt(squared) : 0.0f;
        // A multiplier for v, not a distance. With speed 4, velocity scale 0.5, length scale 2 and
        // size 1 it is 0.5 + 2 / 4 = 1, so the tail trails by 4 units: 2 from speed and 2 from
        // size.
        const float length = settings.m_VelocityScale + settings.m_LengthScale * s * inverse;
        const Vector3f head = d.m_WorldToCamera.MultiplyPoint3(c);
        const Vector3f tail = head - v * length;
        // The x and y of the cross product of tail and head, both seen from the eye. It is normal
        // to the plane through the eye and the streak, so in the view plane it points across the
        // streak as it appears on screen.
        float sx = tail.y * head.z - tail.z * head.y;
        float sy = tail.z * head.x - tail.x * head.z;
        const float sideLength = std::sqrt(sx * sx + sy * sy);
        // The product vanishes when head and tail coincide or line up with the eye. The quad then
        // gets no width instead of a division by zero.
        if (sideLength > 0.0f)
        {
            sx /= sideLength;
            sy /= sideLength;
        }
        else
        {
            sx = 0.0f;
            sy = 0.0f;
        }
        const Vector3f k0 = q.frame.MultiplyVector3(Vector3f(sx * h, sy * h, 0.0f));
        Vector3f headWorld = c;
        Vector3f tailWorld = d.m_CameraToWorld.MultiplyPoint3(tail);
        if (q.hasPivot)
        {
            // The pivot's x runs across the streak, its y along the motion as seen in the view
            // plane, and its z along the view axis. Motion straight along the view leaves no
            // direction for y.
            const float vLength = std::sqrt(v.x * v.x + v.y * v.y);
            const float dx = vLength > 0.0f ? v.x / vLength : 0.0f;
            const float dy = vLength > 0.0f ? v.y / vLength : 0.0f;
            const Vector3f shift = q.frame.MultiplyVector3(Vector3f(
                pivot.x * s * sx + pivot.y * s * dx, pivot.x * s * sy + pivot.y * s * dy, pivot.z * s));
            // Both ends take the same shift, which keeps the streak's length and direction.
            headWorld += shift;
            tailWorld += shift;
        }
        // Head and tail share an offset on each side, so the normals bend across the streak but
        // not along it.
        const Vector3f offset[4] = {k0, k0, -k0, -k0};
        const Vector3f corner[4] = {headWorld + k0, tailWorld + k0, tailWorld - k0, headWorld - k0};
        q.Emit(i, out, corner, offset);
    }
}

// A particle's index and its sort key's bits (compared as unsigned).
struct SortPair
{
    uint32_t index;
    // SortParticles later overwrites this with a target rank, once the order is known.
    uint32_t key;
};

// Below this count the pairs sort by comparisons; above it a radix sort's
// fixed cost of its four byte tables is the smaller one.
constexpr size_t kRadixSortPairs = 256;
// A radix sort's scratch follows the pairs in the heap array: the pairs on
// the stack are never that many.
static_assert(kStackSortPairs <= kRadixSortPairs, "pairs sorted by radix are on the heap");

// Sorts the pairs by key from the largest down, pairs of equal keys in their
// order, in four passes over the key's bytes from the lowest; a byte that
// every key shares takes no pass. The scratch holds as many pairs.
void RadixSortPairsByKeyDescending(SortPair* pairs, SortPair* scratch, size_t count)
{
    // Counted on the inverted key, so that ascending buckets give the
    // largest keys first.
    uint32_t offsets[4][256] = {};
    // All four tables can be counted in one walk, because reordering the pairs does not change how
    // often a byte value occurs.
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t key = ~pairs[i].key;
        ++offsets[0][key & 0xFFu];
        ++offsets[1][(key >> 8) & 0xFFu];
        ++offsets[2][(key >> 16) & 0xFFu];
        ++offsets[3][key >> 24];
    }
    SortPair* from = pairs;
    SortPair* to = scratch;
    for (uint32_t pass = 0; pass < 4; ++pass)
    {
        uint32_t* bucket = offsets[pass];
        const uint32_t shift = pass * 8;
        // Any pair can stand for the rest: if its bucket holds them all, the pass would only copy.
        // Reading from[0] requires at least one pair.
        if (bucket[(~from[0].key >> shift) & 0xFFu] == count)
            continue;
        // Turns counts into start positions: counts of 3, 0 and 2 become 0, 3 and 3.
        uint32_t start = 0;
        for (uint32_t digit = 0; digit < 256; ++digit)
        {
            const uint32_t size = bucket[digit];
            bucket[digit] = start;
            start += size;
        }
        // Walking forwards and filling each bucket upwards keeps pairs with equal bytes in order.
        // Later passes rely on that to preserve the work of the lower bytes.
        for (size_t i = 0; i < count; ++i)
            to[bucket[(~from[i].key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    // An odd number of executed passes leaves the result in the scratch, while the caller reads
    // only pairs.
    if (from != pairs)
        std::memcpy(pairs, from, count * sizeof(SortPair));
}

bool SameValues(const dynamic_array<float>& values)
{
    // Bits are compared, so 0 and -0 count as different and identical NaNs as equal. Empty and
    // single-element arrays count as uniform.
    for (size_t i = 1; i < values.size(); ++i)
        if (std::bit_cast<uint32_t>(values[i]) != std::bit_cast<uint32_t>(values[0]))
            return false;
    return true;
}

bool HasUniformRotation(const ParticleRenderModules& modules, const ParticleArrays& particles)
{
    // The module settings are tested first because they are cheap and can rule out uniformity
    // before the arrays are scanned. A null or disabled module rules out nothing.
    if (const InitialModule* initial = modules.initial; initial != nullptr && initial->GetEnabled())
    {
        if (initial->startRotation.minMaxState != kMinMaxCurveScalar)
            return false;
        if (initial->rotation3D && (initial->startRotationX.minMaxState != kMinMaxCurveScalar ||
                                    initial->startRotationY.minMaxState != kMinMaxCurveScalar))
            return false;
    }
    if ((modules.rotation != nullptr && modules.rotation->GetEnabled()) ||
        (modules.rotationBySpeed != nullptr && modules.rotationBySpeed->GetEnabled()))
        return false;
    // The settings alone do not prove equality, so the stored values decide. WriteFacingUniform
    // depends on this, as it reads only particle 0.
    if (!SameValues(particles.m_Rotation))
        return false;
    return !particles.m_Uses3DRotation ||
           (SameValues(particles.m_RotationX) && SameValues(particles.m_RotationY));
}
} // namespace

// --- Records

ParticleRenderSettings ParticleRenderSettings::From(const ParticleSystemRenderer& renderer)
{
    // Copies the settings into a plain record, so the sorting and vertex code below reads this and
    // not the renderer.
    ParticleRenderSettings settings;
    settings.m_RenderMode = renderer.m_RenderMode;
    settings.m_SortMode = renderer.m_SortMode;
    settings.m_MinParticleSize = renderer.m_MinParticleSize;
    settings.m_MaxParticleSize = renderer.m_MaxParticleSize;
    settings.m_CameraVelocityScale = renderer.m_CameraVelocityScale;
    settings.m_VelocityScale = renderer.m_VelocityScale;
    settings.m_LengthScale = renderer.m_LengthScale;
    settings.m_SortingFudge = renderer.m_SortingFudge;
    settings.m_NormalDirection = renderer.m_NormalDirection;
    settings.m_RenderAlignment = renderer.m_RenderAlignment;
    settings.m_Pivot = renderer.m_Pivot;
    settings.m_MaxMeshExtent = renderer.GetMaxMeshExtent();
    return settings;
}

ParticleRenderArrays* ParticleRenderArrays::Create(size_t count, bool withSheetFrames)
{
    // Header, colours, sizes and optional sheet frames share one block. With 100 particles and
    // sheet frames 1200 bytes follow the header, with sizes starting at value 100 and frames at
    // 200. A colour must therefore be as large as a float.
    const size_t arrays = withSheetFrames ? 3 : 2;
    const size_t bytes = sizeof(ParticleRenderArrays) + arrays * count * sizeof(float);
    void* block = ORVEX_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
    ParticleRenderArrays* result = new (block) ParticleRenderArrays();
    float* values = reinterpret_cast<float*>(result + 1);
    // The arrays are not initialised here; CompleteRenderData fills them.
    result->m_Count = count;
    result->m_Colors = reinterpret_cast<ColorRGBA32*>(values);
    result->m_Sizes = values + count;
    result->m_SheetFrames = withSheetFrames ? values + 2 * count : nullptr;
    return result;
}

void ParticleRenderArrays::Destroy(ParticleRenderArrays* arrays)
{
    if (arrays == nullptr)
        return;
    // Placement new needs an explicit destructor call. The single free then releases the arrays
    // too, under the same memory label that Create used.
    arrays->~ParticleRenderArrays();
    ORVEX_FREE(kMemTempJobAlloc, arrays);
}

ParticleRenderModules ParticleRenderModules::From(ParticleSystem& system)
{
    // The pointers borrow from the system, which must stay alive while they are used.
    ParticleRenderModules modules;
    modules.initial = &system.GetInitialModule();
    modules.color = &system.GetColorModule();
    modules.colorBySpeed = &system.GetColorBySpeedModule();
    modules.rotation = &system.GetRotationModule();
    modules.rotationBySpeed = &system.GetRotationBySpeedModule();
    modules.size = &system.GetSizeModule();
    modules.sizeBySpeed = &system.GetSizeBySpeedModule();
    modules.uv = &system.GetUVModule();
    return modules;
}

// --- Main thread

float CalculateParticleViewWidth(const Camera& camera)
{
    // Measures the lower edge of the view on the near plane in world units. Perspective needs this
    // value at exactly the near distance, since SetupRenderData divides it by that.
    const Rectf rect = camera.GetPixelRect();
    const float depth = camera.GetNear();
    const Vector3f left = camera.ScreenToWorldPoint(Vector3f(rect.x, rect.y, depth));
    const Vector3f right = camera.ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, depth));
    return Magnitude(right - left);
}

void SetupRenderData(const ParticleRenderSettings& settings, ParticleSystem& system, const Camera& camera,
                     ParticleRenderData& data, float viewWidth)
{
    if (settings.m_RenderMode == ParticleSystemRenderer::RenderModeMesh)
        ParticleSystemRenderer::EnsureRotationAxes(system, true);
    const ParticlePlaybackState& state = system.GetState();
    data.m_WorldToCamera = camera.GetWorldToCameraMatrix();
    // Particles that move with the transform are stored in local space and need its matrix; the
    // others are already in world space.
    data.m_SystemToWorld =
        system.GetSettings().moveWithTransform ? state.m_LocalToWorld : Matrix4x4f::identity;
    data.m_SystemRotationScale = state.m_LocalToWorld;
    // Clearing the translation leaves a matrix for directions and offsets, used for quads aligned
    // to the local space.
    data.m_SystemRotationScale.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // All four are cleared because only one pair is set below and HalfSize adds both.
    data.m_MinSizePerDepth = data.m_MaxSizePerDepth = 0.0f;
    data.m_MinSizeConstant = data.m_MaxSizeConstant = 0.0f;
    if (camera.GetOrthographic())
    {
        data.m_MinSizeConstant = settings.m_MinParticleSize * viewWidth;
        data.m_MaxSizeConstant = settings.m_MaxParticleSize * viewWidth;
    }
    else
    {
        // The view widens linearly with distance, and the minus sign cancels the negative z. A
        // width of 1.2 at near 0.3 gives -4, so a minimum of 0.01 at z = -10 means 0.4, one
        // hundredth of the 40 units visible there.
        const float perDepth = -viewWidth / camera.GetNear();
        data.m_MinSizePerDepth = settings.m_MinParticleSize * perDepth;
        data.m_MaxSizePerDepth = settings.m_MaxParticleSize * perDepth;
    }
    data.m_CameraVelocity = camera.GetVelocity();
    data.m_EmitterScale = state.m_EmitterScale;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    system.GetUVTiles(tilesX, tilesY);
    data.m_SheetTilesX = static_cast<uint16_t>(tilesX);
    // The top bit is a flag that shares the field with the tile count, so it is kept and the count
    // is confined to 15 bits.
    data.m_SheetTilesY =
        static_cast<uint16_t>((data.m_SheetTilesY & kSheetFramesPresent) | (tilesY & 0x7FFF));
}

// --- Job

void CompleteRenderData(const ParticleRenderModules& modules, ParticleRenderArrays& arrays,
                        ParticleArrays& particles, ParticleRenderData& data,
                        const ParticleRenderSettings& settings)
{
    // Matrices come first: the sort needs both results, and the axes and normals below need the
    // inverse or the view matrix.
    MultiplyMatrices3x4(data.m_WorldToCamera, data.m_SystemToWorld, data.m_SystemToCamera);
    InvertMatrix4x4Affine(data.m_WorldToCamera, data.m_CameraToWorld);
    // Overwrites the world-space value set by SetupRenderData, so this function must run once per
    // setup; a second run would turn the vector again.
    data.m_CameraVelocity = Rotate(data.m_WorldToCamera, data.m_CameraVelocity);

    // The sort moves the particles themselves, so it must precede the copies below, which are
    // matched to particles by index.
    SortParticles(data, particles, settings.m_SortMode);
    const size_t count = std::min(arrays.m_Count, particles.array_size());
    if (count > 0)
    {
        // The modules below get these copies to work on, starting from the stored colours and
        // sizes.
        std::memcpy(arrays.m_Colors, particles.m_Color.data(), count * sizeof(ColorRGBA32));
        std::memcpy(arrays.m_Sizes, particles.m_Size.data(), count * sizeof(float));
        if (modules.color != nullptr && modules.color->GetEnabled())
            modules.color->Update(particles, arrays.m_Colors, 0, count);
        if (modules.colorBySpeed != nullptr && modules.colorBySpeed->GetEnabled())
            modules.colorBySpeed->Update(particles, arrays.m_Colors, 0, count);
        if (modules.size != nullptr && modules.size->GetEnabled())
            modules.size->Apply(particles, arrays.m_Sizes, 0, count);
        if (modules.sizeBySpeed != nullptr && modules.sizeBySpeed->GetEnabled())
            modules.sizeBySpeed->Apply(particles, arrays.m_Sizes, 0, count);
        if (arrays.m_SheetFrames != nullptr)
        {
            if (modules.uv != nullptr && modules.uv->GetEnabled())
                modules.uv->Apply(particles, arrays.m_SheetFrames, 0, count);
            else
                std::memset(arrays.m_SheetFrames, 0, count * sizeof(float));
        }
    }

    const int32_t tilesX = data.m_SheetTilesX;
    // The flag bit has to be masked off, or it would count as 32768 extra tiles.
    const int32_t tilesY = data.m_SheetTilesY & 0x7FFF;
    data.m_SheetFrameCount = static_cast<float>(tilesX * tilesY);
    data.m_InvTilesX = tilesX != 0 ? 1.0f / static_cast<float>(tilesX) : 0.0f;
    data.m_InvTilesY = tilesY != 0 ? 1.0f / static_cast<float>(tilesY) : 0.0f;

    const int mode = settings.m_RenderMode;
    // World axes for the horizontal quads, lying in the ground plane.
    Vector3f axisA(-1.0f, 0.0f, 0.0f);
    Vector3f axisB(0.0f, 0.0f, 1.0f);
    if (mode == ParticleSystemRenderer::RenderModeVertical)
    {
        const Vector3f w = Rotate(data.m_WorldToCamera, Vector3f(0.0f, 0.0f, 1.0f));
        axisA = NormalizeOrZero(Vector3f(w.z, 0.0f, -w.x));
        // The first axis has no world Y and the second is world up, so these quads stay upright
        // however the camera tilts.
        axisB = Vector3f(0.0f, 1.0f, 0.0f);
    }
    data.m_QuadAxisA = Rotate(data.m_WorldToCamera, axisA);
    data.m_QuadAxisB = Rotate(data.m_WorldToCamera, axisB);

    // Derived from the actual allocation, so QuadContext uses the frames exactly when the array
    // exists.
    data.m_SheetTilesY = static_cast<uint16_t>((data.m_SheetTilesY & 0x7FFF) |
                                               (arrays.m_SheetFrames != nullptr ? kSheetFramesPresent : 0));

    // The base normal in view space: towards the camera for the facing and
    // stretched quads, the quad's own normal for the axis quads.
    const float d = settings.m_NormalDirection;
    Vector3f normal(0.0f, 0.0f, 1.0f);
    if (mode == ParticleSystemRenderer::RenderModeHorizontal ||
        mode == ParticleSystemRenderer::RenderModeVertical)
        normal = NormalizeOrZero(Cross(data.m_QuadAxisA, data.m_QuadAxisB));
    // At d = 1 the normal is the flat base, at d = 0 only the corner offsets remain, and at 0.5
    // both weigh 0.707. The base goes to world space because the offsets added to it are there
    // too.
    data.m_NormalBase = Rotate(data.m_CameraToWorld, normal * std::sin(kHalfPi * d));
    const float k = mode == ParticleSystemRenderer::RenderModeFacing ? kMode0NormalBend : 1.0f;
    data.m_NormalBend = k * std::cos(kHalfPi * d);

    data.m_UniformRotation = HasUniformRotation(modules, particles);
}

void SortParticles(const ParticleRenderData& data, ParticleArrays& particles, int sortMode)
{
    // Any other mode leaves the particles in their present order.
    if (sortMode < kSortByDistance || sortMode > kSortYoungestInFront)
        return;
    const size_t count = particles.array_size();
    if (count < 2)
        return;
    SortPair stackPairs[kStackSortPairs];
    // The pairs and, for a radix sort, as many again for its passes.
    dynamic_array<SortPair> heapPairs(kMemTempAlloc);
    SortPair* pairs = stackPairs;
    if (count > kStackSortPairs)
    {
        // Between 241 and 256 pairs are on the heap yet sorted by comparison, so they need no
        // scratch.
        heapPairs.resize_uninitialized(count > kRadixSortPairs ? 2 * count : count);
        pairs = heapPairs.data();
    }
    if (sortMode == kSortByDistance)
    {
        const Vector4f row = data.m_SystemToCamera.GetRow(2);
        const Vector3f n = NormalizeOrZero(Vector3f(row.x, row.y, row.z));
        // A shift common to all keys; it cannot change the order among keys that escape the clamp.
        const float d = -Dot(n, data.m_CameraToWorld.GetPosition());
        for (size_t i = 0; i < count; ++i)
        {
            // Among negative floats the larger magnitude has the larger bits: -5 is 0xC0A00000 and
            // -2 is 0xC0000000, so the farther particle comes first. Clamped and NaN positions
            // share the nearest key and are drawn last.
            const float key = std::fmin(Dot(n, particles.m_Position[i]) + d, kNearestSortKey);
            pairs[i] = {static_cast<uint32_t>(i), std::bit_cast<uint32_t>(key)};
        }
    }
    else
    {
        const bool youngestFirst = sortMode == kSortOldestInFront;
        for (size_t i = 0; i < count; ++i)
        {
            const float percent = particles.m_LifetimePercent[i];
            // Keys from 0 to 100 have bits that rise with their value. At 10 and 80 percent the
            // inverted keys are 90 and 20, so the younger is drawn first and the older over it. A
            // negative key would sort ahead of all others.
            const float key = youngestFirst ? 100.0f - percent : percent;
            pairs[i] = {static_cast<uint32_t>(i), std::bit_cast<uint32_t>(key)};
        }
    }
    // The largest key first; equal keys keep the particles' order, so that
    // particles at one depth do not trade places from frame to frame.
    if (count > kRadixSortPairs)
        RadixSortPairsByKeyDescending(pairs, pairs + count, count);
    else
        std::sort(pairs, pairs + count,
                  [](const SortPair& a, const SortPair& b)
                  { return a.key > b.key || (a.key == b.key && a.index < b.index); });
    // Each particle's target rank, then the cycles of that permutation.
    for (size_t r = 0; r < count; ++r)
        pairs[pairs[r].index].key = static_cast<uint32_t>(r);
    // Sorted indices 2, 0, 1 give the ranks 1, 2, 0. Swapping slot 0 with 1 and then with 2
    // settles them all. Each swap puts one particle in its final place, so there are fewer swaps
    // than particles.
    for (size_t i = 0; i < count; ++i)
    {
        while (pairs[i].key != i)
        {
            // Read before the swap, which replaces pairs[i]. Pair and particle must move together,
            // or the ranks would no longer describe the particles in their slots.
            const uint32_t target = pairs[i].key;
            std::swap(pairs[i], pairs[target]);
            particles.SwapParticles(i, target);
        }
    }
}

void GenerateBillboardVertices(const ParticleRenderData& data, const ParticleRenderSettings& settings,
                               const ParticleArrays& particles, const ParticleRenderArrays& arrays,
                               ParticleVertex* out)
{
    // With too few render entries nothing is written and the output keeps its contents. Otherwise
    // out needs room for four vertices per particle.
    if (particles.array_size() == 0 || arrays.m_Count < particles.array_size())
        return;
    const QuadContext q(data, settings, particles, arrays);
    switch (settings.m_RenderMode)
    {
    case ParticleSystemRenderer::RenderModeStretched:
        WriteStretched(q, out);
        break;
    case ParticleSystemRenderer::RenderModeHorizontal:
    case ParticleSystemRenderer::RenderModeVertical:
        WriteAxisQuads(q, out);
        break;
    default:
        WriteFacing(q, out);
        break;
    }
}
