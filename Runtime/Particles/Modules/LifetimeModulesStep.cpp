// The per-step work of the modules that act on velocities and rotational
// speeds, in the order the system's per-particle chain runs them.
#include <cmath>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Particles/Modules/CurveForms.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// Salts keep the random numbers of the properties apart while each one repeats for a given
// particle seed. The stepped updates and the closed forms below must use the same salt for a
// property; otherwise a fast-forwarded particle would follow another curve blend than a stepped
// one.
constexpr uint32_t kClampVelocitySalt = 322376503u;
constexpr uint32_t kInheritVelocitySalt = 3401255u;
constexpr uint32_t kForceSalt = 306581307u;
constexpr uint32_t kVelocitySalt = static_cast<uint32_t>(-520366028);
constexpr uint32_t kRotationSignSalt = static_cast<uint32_t>(-13913692);
constexpr uint32_t kRotationSalt = 1793934638u;
constexpr uint32_t kRotationBySpeedSalt = static_cast<uint32_t>(-557535583);

// The three per-particle random numbers of a salted property.
struct Random3
{
    float x, y, z;
};

// A fresh generator per call makes the result depend on the seed alone, so a particle gets the
// same three numbers in every step. The draws are separate statements because their order decides
// which number goes to which axis.
Random3 Draw3(uint32_t seed)
{
    Rand random(seed);
    Random3 r;
    r.x = random.GetFloat();
    r.y = random.GetFloat();
    r.z = random.GetFloat();
    return r;
}

// A module's vectors need carrying between spaces exactly when its
// "inWorldSpace" equals the system's "moveWithTransform". `into` brings a
// vector of the module's space into the simulation's, `out` the other way.
struct SpaceTransforms
{
    // Both matrices are filled even when this is false; callers test it first, since applying them
    // then would carry the vector into the wrong space.
    bool needed;
    Matrix4x4f into;
    Matrix4x4f out;
};

SpaceTransforms SelectSpaceTransforms(bool simulationLocal, bool moduleWorld, const Matrix4x4f& localToWorld,
                                      const Matrix4x4f& worldToLocal)
{
    SpaceTransforms result;
    // A local simulation with a world-space module, or a world simulation with a local module,
    // makes the two flags equal, and those are the two cases where the spaces differ.
    result.needed = simulationLocal == moduleWorld;
    result.into = simulationLocal ? worldToLocal : localToWorld;
    result.out = simulationLocal ? localToWorld : worldToLocal;
    return result;
}

SpaceTransforms SelectSpaceTransforms(const ParticlePlaybackSettings& settings,
                                      const ParticlePlaybackState& state, bool moduleWorld)
{
    return SelectSpaceTransforms(settings.moveWithTransform, moduleWorld, state.m_LocalToWorld,
                                 state.m_WorldToLocal);
}

// One non-negative speed limited against L with the damping share k.
float LimitSpeed(float s, float limit, float k)
{
    return limit < s ? k * limit + (1.0f - k) * s : s;
}

float NormalizedAge(const ParticleArrays& particles, size_t i)
{
    return particles.m_LifetimePercent[i] * 0.01f;
}

// The sign comes from the seed, so a particle turns the same way in each step and in
// IntegrateRotation. With 0.25, draws above 0.25 give +1 and the rest -1, so a larger setting
// turns more particles backwards.
float RotationSign(uint32_t seed, float randomizeRotationDirection)
{
    return randomizeRotationDirection < Random01(seed + kRotationSignSalt) ? 1.0f : -1.0f;
}

// Adds sign × curve to each present rotational speed: the z axis always, x
// and y only with separate axes (and their arrays).
template <class Input>
void AddRotationalSpeeds(ParticleArrays& particles, size_t first, size_t end, const MinMaxCurve& x,
                         const MinMaxCurve& y, const MinMaxCurve& z, bool separateAxes, uint32_t salt,
                         float randomizeRotationDirection, Input&& input)
{
    // Without rotational speeds in use there is nothing to add to, so the speed arrays are left
    // alone.
    if (!particles.m_UsesRotationalSpeed)
        return;
    struct Axis
    {
        const MinMaxCurve* curve;
        float* speeds;
    };
    // Z comes first so that the one-axis case is simply the first entry. The null pointers of x
    // and y are never reached, because axisCount stays 1 until they are filled in.
    Axis axes[3] = {{&z, particles.m_RotationalSpeed.data()}, {&x, nullptr}, {&y, nullptr}};
    int axisCount = 1;
    if (separateAxes && particles.m_Uses3DRotation)
    {
        axes[1].speeds = particles.m_RotationalSpeedX.data();
        axes[2].speeds = particles.m_RotationalSpeedY.data();
        axisCount = 3;
    }
    // The axis loop is outside the particle loop, so each axis chooses its curve form once and not
    // once per particle.
    for (int a = 0; a < axisCount; ++a)
        WithCurveForm(*axes[a].curve,
                      [&](const auto& curve)
                      {
                          float* speeds = axes[a].speeds;
                          for (size_t i = first; i < end; ++i)
                          {
                              const uint32_t seed = particles.m_RandomSeed[i];
                              // All axes use the same sign and the same salted seed, so a
                              // particle's axes are blended alike; the velocity modules draw a
                              // number per axis instead.
                              speeds[i] += RotationSign(seed, randomizeRotationDirection) *
                                           curve(input(i), CurveRandom(curve, seed + salt));
                          }
                      });
}

float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
} // namespace

void VelocityModule::Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                            ParticleArrays& particles, size_t first, size_t end) const
{
    // Chosen once per call, since the spaces depend on the settings and not on the particle.
    const SpaceTransforms space = SelectSpaceTransforms(settings, state, inWorldSpace);
    Vector3f* animated = particles.m_AnimatedVelocity.data();
    WithCurveForms(x, y, z,
                   [&](const auto& cx, const auto& cy, const auto& cz)
                   {
                       for (size_t i = first; i < end; ++i)
                       {
                           const float t = NormalizedAge(particles, i);
                           // Integrate draws from the same salted seed, so both follow the same
                           // blend of the curves.
                           const Random3 r = Draw3(particles.m_RandomSeed[i] + kVelocitySalt);
                           Vector3f v(cx(t, r.x), cy(t, r.y), cz(t, r.z));
                           if (space.needed)
                               v = space.into.MultiplyVector3(v);
                           // Accumulates on top of what other modules have added; a second call
                           // for the same step would add the velocity twice.
                           animated[i] = animated[i] + v;
                       }
                   });
}

void InheritVelocityModule::Update(const ParticlePlaybackSettings& settings,
                                   const ParticlePlaybackState& state, ParticleArrays& particles,
                                   size_t first, size_t end) const
{
    // Inherited velocity exists only for particles that live in world space.
    if (settings.moveWithTransform)
        return;
    // Every mode other than 1 is handled as the initial mode.
    const bool current = m_Mode == 1;
    // The second test also guards the loop: the per-particle initial velocities are read only when
    // the flag says they are in use.
    if (!current && (IsConstantCurve(m_Curve) || !particles.m_UsesInitialEmitterVelocity))
        return; // Initial mode with a constant: applied once at birth.
    Vector3f* animated = particles.m_AnimatedVelocity.data();
    WithCurveForm(m_Curve,
                  [&](const auto& curve)
                  {
                      for (size_t i = first; i < end; ++i)
                      {
                          const float share =
                              curve(NormalizedAge(particles, i),
                                    CurveRandom(curve, particles.m_RandomSeed[i] + kInheritVelocitySalt));
                          // In current mode all particles share the emitter's velocity of this
                          // step, and the per-particle array is not touched. An emitter moving at
                          // 4 with a share of 0.25 adds 1.
                          const Vector3f& emitter =
                              current ? state.m_EmitterVelocity : particles.m_InitialEmitterVelocity[i];
                          animated[i] = animated[i] + emitter * share;
                      }
                  });
}

// Unlike VelocityModule, this changes the stored velocity, so the effect of each step stays with
// the particle. It is not const because per-frame randomness advances m_Random.
void ForceModule::Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                         ParticleArrays& particles, size_t first, size_t end, float deltaTime)
{
    const SpaceTransforms space = SelectSpaceTransforms(settings, state, inWorldSpace);
    Vector3f* velocity = particles.m_Velocity.data();
    // Only plain scalars qualify: a constant picked at random between two values still differs
    // from particle to particle.
    if (!randomizePerFrame && IsConstantCurve(x) && IsConstantCurve(y) && IsConstantCurve(z) &&
        x.minMaxState == kMinMaxCurveScalar && y.minMaxState == kMinMaxCurveScalar &&
        z.minMaxState == kMinMaxCurveScalar)
    {
        // One force for every particle.
        Vector3f f(x.scalar, y.scalar, z.scalar);
        if (space.needed)
            f = space.into.MultiplyVector3(f);
        // The velocity change is the same for all, so it is computed once: a force of 10 over 0.02
        // s adds 0.2.
        const Vector3f dv = f * deltaTime;
        for (size_t i = first; i < end; ++i)
            velocity[i] = velocity[i] + dv;
        return;
    }
    WithCurveForms(x, y, z,
                   [&](const auto& cx, const auto& cy, const auto& cz)
                   {
                       for (size_t i = first; i < end; ++i)
                       {
                           Random3 r;
                           // These draws come from the module's own generator, three per particle
                           // in index order. The result therefore depends on the order of calls
                           // and ranges, and two calls on one module must not run at the same
                           // time.
                           if (randomizePerFrame)
                           {
                               r.x = m_Random.GetFloat();
                               r.y = m_Random.GetFloat();
                               r.z = m_Random.GetFloat();
                           }
                           else
                               r = Draw3(particles.m_RandomSeed[i] + kForceSalt);
                           const float t = NormalizedAge(particles, i);
                           Vector3f f(cx(t, r.x), cy(t, r.y), cz(t, r.z));
                           if (space.needed)
                               f = space.into.MultiplyVector3(f);
                           velocity[i] = velocity[i] + f * deltaTime;
                       }
                   });
}

void ClampVelocityModule::Update(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                                 ParticleArrays& particles, size_t first, size_t end, float deltaTime) const
{
    // Turns the damping per 1/30 s into the share for this step. With dampen 0.5, a step of 1/30 s
    // gives k = 0.5 and one of 1/15 s gives 0.75, the same as two short steps, which leave 0.5 ×
    // 0.5 = 0.25 of the excess. The power needs dampen within [0, 1], as Validate leaves it.
    const float k = 1.0f - std::pow(1.0f - dampen, 30.0f * deltaTime);
    Vector3f* velocity = particles.m_Velocity.data();
    const Vector3f* animated = particles.m_AnimatedVelocity.data();
    // One limit on the length of the velocity, whose direction is kept, so no change of space is
    // made here.
    if (!separateAxis)
    {
        WithCurveForm(magnitude,
                      [&](const auto& curve)
                      {
                          for (size_t i = first; i < end; ++i)
                          {
                              const float limit =
                                  curve(NormalizedAge(particles, i),
                                        CurveRandom(curve, particles.m_RandomSeed[i] + kClampVelocitySalt));
                              // The limit applies to the sum, so the modules that add animated
                              // velocity have to run before this one.
                              const Vector3f v = velocity[i] + animated[i];
                              const float s = Magnitude(v);
                              // Below this speed the division would be unreliable or by zero, so
                              // the direction becomes zero and the total velocity ends at zero.
                              const Vector3f direction = s > 1e-5f ? v / s : Vector3f(0.0f, 0.0f, 0.0f);
                              // Only the stored part may change, so the animated part is taken off
                              // again: the sum of both is then the limited velocity. The stored
                              // velocity can point backwards as a result, when the animated part
                              // alone exceeds the limit.
                              velocity[i] = direction * LimitSpeed(s, limit, k) - animated[i];
                          }
                      });
        return;
    }
    const SpaceTransforms space = SelectSpaceTransforms(settings, state, inWorldSpace);
    // Limits the size of one component and puts its sign back: -10 with limit 4 and k = 0.5 gives
    // -7.
    auto limitAxis = [k](float c, float limit)
    {
        const float sign = c < 0.0f ? -1.0f : 1.0f;
        return sign * LimitSpeed(std::fabs(c), limit, k);
    };
    WithCurveForms(x, y, z,
                   [&](const auto& cx, const auto& cy, const auto& cz)
                   {
                       for (size_t i = first; i < end; ++i)
                       {
                           const float t = NormalizedAge(particles, i);
                           const Random3 r = Draw3(particles.m_RandomSeed[i] + kClampVelocitySalt);
                           Vector3f v = velocity[i] + animated[i];
                           // The per-axis limits are meant along the module's axes, so the vector
                           // is carried there first; clamping in the simulation's space would act
                           // on different directions.
                           if (space.needed)
                               v = space.out.MultiplyVector3(v);
                           v = Vector3f(limitAxis(v.x, cx(t, r.x)), limitAxis(v.y, cy(t, r.y)),
                                        limitAxis(v.z, cz(t, r.z)));
                           // Has to come back before the subtraction, because the animated
                           // velocity is in the simulation's space.
                           if (space.needed)
                               v = space.into.MultiplyVector3(v);
                           velocity[i] = v - animated[i];
                       }
                   });
}

void RotationModule::Update(const ParticlePlaybackSettings&, const ParticlePlaybackState&,
                            ParticleArrays& particles, size_t first, size_t end,
                            float randomizeRotationDirection) const
{
    // The member named curve is passed as the z axis, the only axis used when separateAxes is off.
    AddRotationalSpeeds(particles, first, end, x, y, curve, separateAxes, kRotationSalt,
                        randomizeRotationDirection, [&](size_t i) { return NormalizedAge(particles, i); });
}

void RotationBySpeedModule::Update(const ParticlePlaybackSettings&, const ParticlePlaybackState&,
                                   ParticleArrays& particles, size_t first, size_t end,
                                   float randomizeRotationDirection) const
{
    const Vector2f scaleOffset = CalculateSpeedRangeScaleOffset(range);
    AddRotationalSpeeds(
        particles, first, end, x, y, curve, separateAxes, kRotationBySpeedSalt, randomizeRotationDirection,
        [&](size_t i)
        {
            // Uses the velocities as they are at the time of the call, so forces and limits count
            // only if they ran before.
            const float speed = Magnitude(particles.m_Velocity[i] + particles.m_AnimatedVelocity[i]);
            return Clamp01(speed * scaleOffset.x + scaleOffset.y);
        });
}

// --- Closed forms of the fast-forward and the analytic bounds

namespace
{
// A curve's first (order 1) or second (order 2) integral from 0, blended
// lower × (1 − r) + upper × r. Constants integrate exactly; curves take
// their fast forms when `fast` holds, else the segmented forms.
class IntegratedCurve
{
public:
    // Does the costly integration once, so that evaluating a particle is cheap. Time runs over the
    // normalized age, not seconds: callers multiply a first integral by the lifetime and a second
    // one by its square.
    IntegratedCurve(const MinMaxCurve& curve, bool fast, int order) : m_Order(order)
    {
        // Tested before `fast`, so constants take the exact form whatever the caller passes.
        if (IsConstantCurve(curve))
        {
            const ConstantCurveReader constant = MakeConstantReader(curve);
            m_Kind = kConstant;
            m_Low = constant.low;
            m_High = constant.high;
        }
        else if (fast)
        {
            m_Kind = kFast;
            // The pair is a copy, and integrating changes that copy only; the module's curve
            // remains usable for current values. The maximum curve goes first in the pair.
            m_Fast = OptimizedCurvePair{curve.maxFast, curve.minFast};
            if (order == 1)
                m_Fast.Integrate();
            else
                m_Fast.DoubleIntegrate();
        }
        else
        {
            m_Kind = kSegmented;
            // Also builds into this object's own member before integrating in place, leaving the
            // source curve as it was.
            curve.BuildSegmentedCurves(m_Segmented);
            if (order == 1)
                m_Segmented.Integrate();
            else
                m_Segmented.DoubleIntegrate();
        }
    }

    // t is the normalized age and r the particle's blend, 0 for the lower curve and 1 for the
    // upper. Evaluation has to use the order given at construction, because the stored
    // coefficients were integrated for that order.
    float operator()(float t, float r) const
    {
        float low;
        float high;
        switch (m_Kind)
        {
        case kConstant:
        {
            // The integral of a constant c is c × t, and the second integral c × t² / 2: 4 at t =
            // 0.5 gives 2 and 0.5.
            const float power = m_Order == 1 ? t : 0.5f * t * t;
            low = m_Low * power;
            high = m_High * power;
            break;
        }
        case kFast:
            low = m_Order == 1 ? m_Fast.min.EvaluateIntegrated(t) : m_Fast.min.EvaluateDoubleIntegrated(t);
            high = m_Order == 1 ? m_Fast.max.EvaluateIntegrated(t) : m_Fast.max.EvaluateDoubleIntegrated(t);
            break;
        default:
            low = m_Order == 1 ? m_Segmented.min.EvaluateIntegrated(t)
                               : m_Segmented.min.EvaluateDoubleIntegrated(t);
            high = m_Order == 1 ? m_Segmented.max.EvaluateIntegrated(t)
                                : m_Segmented.max.EvaluateDoubleIntegrated(t);
            break;
        }
        return low * (1.0f - r) + high * r;
    }

private:
    enum Kind
    {
        kConstant,
        kFast,
        kSegmented
    };
    // Says which of the members below hold data; the others keep their initial state and are not
    // read.
    Kind m_Kind = kConstant;
    int m_Order;
    float m_Low = 0.0f;
    float m_High = 0.0f;
    OptimizedCurvePair m_Fast;
    SegmentedCubicCurvePair m_Segmented;
};

// One curve without a fast form sends all three axes to the segmented form.
bool AllFast(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return x.isOptimized && y.isOptimized && z.isOptimized;
}

// The box of the eight corners carried by the rotation and scale of m.
void CarryBox(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& m)
{
    // Starts inverted, so the first corner sets both ends. The results are gathered apart from
    // boxMin and boxMax because each corner still reads the original box.
    Vector3f lo(INFINITY, INFINITY, INFINITY);
    Vector3f hi(-INFINITY, -INFINITY, -INFINITY);
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of the counter choose the minimum or maximum per axis: corner 5 takes
        // the maximum of x and z and the minimum of y. All eight are needed, since a rotation can
        // make any of them the outermost.
        const Vector3f p((corner & 1) ? boxMax.x : boxMin.x, (corner & 2) ? boxMax.y : boxMin.y,
                         (corner & 4) ? boxMax.z : boxMin.z);
        const Vector3f q = m.MultiplyVector3(p);
        lo = Vector3f(std::fmin(lo.x, q.x), std::fmin(lo.y, q.y), std::fmin(lo.z, q.z));
        hi = Vector3f(std::fmax(hi.x, q.x), std::fmax(hi.y, q.y), std::fmax(hi.z, q.z));
    }
    boxMin = lo;
    boxMax = hi;
}
} // namespace

// Covers each particle's whole age in one go, in place of stepping. It adds to what is already
// there, so a second run would count the same displacement twice.
void VelocityModule::Integrate(const ParticlePlaybackSettings& settings, const ParticlePlaybackState& state,
                               ParticleArrays& particles) const
{
    const SpaceTransforms space = SelectSpaceTransforms(settings, state, inWorldSpace);
    const bool fast = AllFast(x, y, z);
    // First integrals give the distance covered; the curve readers opened below give the velocity
    // at the present age.
    const IntegratedCurve ix(x, fast, 1), iy(y, fast, 1), iz(z, fast, 1);
    const size_t count = particles.array_size();
    WithCurveForms(x, y, z,
                   [&](const auto& cx, const auto& cy, const auto& cz)
                   {
                       for (size_t i = 0; i < count; ++i)
                       {
                           const float t = NormalizedAge(particles, i);
                           // The inverse is what is stored, so it must not be zero here.
                           const float lifetime = 1.0f / particles.m_InvStartLifetime[i];
                           // Displacement and current velocity share these numbers, so both belong
                           // to the same blend of the curves.
                           const Random3 r = Draw3(particles.m_RandomSeed[i] + kVelocitySalt);
                           // Multiplying by the lifetime turns normalized time into seconds:
                           // velocity 3 at half of a 4 s life gives 1.5 × 4 = 6, which is 3 over 2
                           // s.
                           Vector3f d = Vector3f(ix(t, r.x), iy(t, r.y), iz(t, r.z)) * lifetime;
                           Vector3f v(cx(t, r.x), cy(t, r.y), cz(t, r.z));
                           if (space.needed)
                           {
                               // Both vectors are carried with one matrix, without translation, as
                               // they are directions and not points.
                               d = space.into.MultiplyVector3(d);
                               v = space.into.MultiplyVector3(v);
                           }
                           particles.m_Position[i] = particles.m_Position[i] + d;
                           particles.m_AnimatedVelocity[i] = particles.m_AnimatedVelocity[i] + v;
                       }
                   });
}

void VelocityModule::ComputeBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix,
                                   float time) const
{
    // x of each result is the lowest curve value and y the highest; values from -1 to 2 over 3 s
    // give -3 to 6. A negative time would swap the ends.
    const Vector2f rx = x.FindMinMax() * time;
    const Vector2f ry = y.FindMinMax() * time;
    const Vector2f rz = z.FindMinMax() * time;
    boxMin = Vector3f(rx.x, ry.x, rz.x);
    boxMax = Vector3f(rx.y, ry.y, rz.y);
    // Carried after the box is complete, since a rotation mixes the axes. Local curves are left
    // along the axes they were given in.
    if (inWorldSpace)
        CarryBox(boxMin, boxMax, matrix);
}

void ForceModule::ApplyIntegrated(const ParticlePlaybackSettings& settings,
                                  const ParticlePlaybackState& state, ParticleArrays& particles) const
{
    // The force is integrated in the module's own space and carried over afterwards; this uses one
    // pair of matrices for a particle's entire age.
    const SpaceTransforms space = SelectSpaceTransforms(settings, state, inWorldSpace);
    const bool fast = AllFast(x, y, z);
    // Two sets over the same curves: first integrals for the velocity gained, second integrals for
    // the distance that gain has produced.
    const IntegratedCurve vx(x, fast, 1), vy(y, fast, 1), vz(z, fast, 1);
    const IntegratedCurve px(x, fast, 2), py(y, fast, 2), pz(z, fast, 2);
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(particles, i);
        const float lifetime = 1.0f / particles.m_InvStartLifetime[i];
        // One draw serves both sets, so velocity and displacement describe the same force.
        const Random3 r = Draw3(particles.m_RandomSeed[i] + kForceSalt);
        Vector3f dv = Vector3f(vx(t, r.x), vy(t, r.y), vz(t, r.z)) * lifetime;
        // Integrating twice over normalized time calls for the lifetime twice. Force 4 at half of
        // a 2 s life gives a velocity of 2 × 2 = 4 and a distance of 0.5 × 4 = 2, matching 4 × 1 s
        // and 4 × 1² / 2.
        Vector3f dp = Vector3f(px(t, r.x), py(t, r.y), pz(t, r.z)) * (lifetime * lifetime);
        if (space.needed)
        {
            dv = space.into.MultiplyVector3(dv);
            dp = space.into.MultiplyVector3(dp);
        }
        particles.m_Velocity[i] = particles.m_Velocity[i] + dv;
        // Adds the force's share only; motion from the starting velocity is not part of dp.
        particles.m_Position[i] = particles.m_Position[i] + dp;
    }
}

void ForceModule::GetPositionBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& worldToLocal,
                                    float lifetime) const
{
    // The curve extremes are second integrals over normalized time, so they scale with the square
    // of the lifetime: 0.5 over 4 s gives 8.
    const float squared = lifetime * lifetime;
    const Vector2f rx = x.FindMinMaxDoubleIntegrated() * squared;
    const Vector2f ry = y.FindMinMaxDoubleIntegrated() * squared;
    const Vector2f rz = z.FindMinMaxDoubleIntegrated() * squared;
    boxMin = Vector3f(rx.x, ry.x, rz.x);
    boxMax = Vector3f(rx.y, ry.y, rz.y);
    if (inWorldSpace)
        CarryBox(boxMin, boxMax, worldToLocal);
}

// Adds to the angles themselves, where Update adds to the rotational speeds; the sign rule and the
// salt are the same in both.
void RotationModule::IntegrateRotation(const ParticlePlaybackState&, ParticleArrays& particles,
                                       float randomizeRotationDirection) const
{
    struct Axis
    {
        const MinMaxCurve* curve;
        float* rotation;
    };
    // Same layout as in AddRotationalSpeeds: z first, and x and y filled in only when axisCount
    // grows to 3.
    Axis axes[3] = {{&curve, particles.m_Rotation.data()}, {&x, nullptr}, {&y, nullptr}};
    int axisCount = 1;
    if (separateAxes && particles.m_Uses3DRotation)
    {
        axes[1].rotation = particles.m_RotationX.data();
        axes[2].rotation = particles.m_RotationY.data();
        axisCount = 3;
    }
    const size_t count = particles.array_size();
    for (int a = 0; a < axisCount; ++a)
    {
        // Built once per axis, outside the particle loop. Each axis decides on its own whether the
        // fast form is used, unlike the velocity and force modules.
        const IntegratedCurve integral(*axes[a].curve, axes[a].curve->isOptimized, 1);
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t seed = particles.m_RandomSeed[i];
            // Dividing by the inverse lifetime is multiplying by the lifetime: 2 radians per
            // second at half of a 3 s life gives 1 × 3 = 3 radians.
            axes[a].rotation[i] += RotationSign(seed, randomizeRotationDirection) *
                                   integral(NormalizedAge(particles, i), Random01(seed + kRotationSalt)) /
                                   particles.m_InvStartLifetime[i];
        }
    }
}
