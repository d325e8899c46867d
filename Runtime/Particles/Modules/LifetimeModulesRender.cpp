// The modules that shape the values particles are drawn with: colours,
// sizes and texture-sheet frames. They run in the geometry jobs on the
// render arrays and never change the stored particles; several cameras'
// jobs may read one module at once, so they only read it.
#include <cmath>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Particles/Modules/CurveForms.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// Each property adds its own salt to the particle's seed, so its random numbers are not those of
// another property, yet repeat every frame. Changing a salt changes how existing effects look for
// the same seed. The casts wrap negative values into uint32_t, and the later additions wrap as
// well.
constexpr uint32_t kColorSalt = 1494990940u;
constexpr uint32_t kColorBySpeedSalt = 1089181156u;
constexpr uint32_t kSizeSalt = static_cast<uint32_t>(-1926462415);
constexpr uint32_t kSizeBySpeedSalt = static_cast<uint32_t>(-209354897);
constexpr uint32_t kSheetBlendSalt = 326370691u;
constexpr uint32_t kSheetRowSalt = static_cast<uint32_t>(-1353703356);

float Clamp01(float x)
{
    // NaN fails the first compare and gives 0.
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// max(x, 0) as one compare (NaN gives 0); the library call costs more than the curve.
float NotBelowZero(float x)
{
    return x > 0.0f ? x : 0.0f;
}

// Turns a particle's speed into a curve time in [0, 1]. The speed is that of stored and animated
// velocity together. With scale 0.25 and offset -0.5, speed 5 gives 0.75, and speed 1 gives -0.25,
// held at 0.
float SpeedTime(const ParticleArrays& particles, size_t i, const Vector2f& scaleOffset)
{
    const float speed = Magnitude(particles.m_Velocity[i] + particles.m_AnimatedVelocity[i]);
    return Clamp01(speed * scaleOffset.x + scaleOffset.y);
}

// Tints colours by a gradient read at each particle's time; the mode is
// chosen once, so a one-colour gradient costs a multiply per particle.
template <class Time>
void TintColors(const MinMaxGradient& gradient, const ParticleArrays& particles, ColorRGBA32* colors,
                size_t first, size_t end, uint32_t salt, Time&& time)
{
    // Local to the call, so jobs reading the same module share no baked data. Filled only by the
    // two gradient modes.
    GradientTable tables[2];
    const uint32_t* seeds = particles.m_RandomSeed.data();
    switch (gradient.minMaxState)
    {
    case kMinMaxGradientGradient:
        gradient.BakeGradients(tables);
        for (size_t i = first; i < end; ++i)
            colors[i] = colors[i] * EvaluateBakedGradient(tables[0], GradientTimeFromNormalized(time(i)));
        break;
    // Time plays no part here: the blend depends on the seed alone, so a particle keeps one tint
    // for as long as it keeps its seed.
    case kMinMaxGradientTwoColors:
        for (size_t i = first; i < end; ++i)
            colors[i] = colors[i] *
                        LerpColorRGBA32(gradient.minColor, gradient.maxColor, RandomByte(seeds[i] + salt));
        break;
    case kMinMaxGradientTwoGradients:
        gradient.BakeGradients(tables);
        for (size_t i = first; i < end; ++i)
        {
            // One key serves both tables, so the two gradients are blended at the same moment of
            // the particle's life. Table 1 is the end for a random byte of 0 and table 0 the other
            // end.
            const uint32_t key = GradientTimeFromNormalized(time(i));
            colors[i] = colors[i] * LerpColorRGBA32(EvaluateBakedGradient(tables[1], key),
                                                    EvaluateBakedGradient(tables[0], key),
                                                    RandomByte(seeds[i] + salt));
        }
        break;
    // Takes the single colour and also any mode value without a case of its own.
    default:
    {
        const ColorRGBA32 tint = gradient.maxColor;
        for (size_t i = first; i < end; ++i)
            colors[i] = colors[i] * tint;
        break;
    }
    }
}

// size × max(curve, 0) with the form chosen once.
template <class Time>
void ScaleSizes(const MinMaxCurve& curve, const ParticleArrays& particles, float* sizes, size_t first,
                size_t end, uint32_t salt, Time&& time)
{
    // A constant needs neither time nor seed, so the time function is not called and the clamp to
    // 0 happens once.
    if (curve.minMaxState == kMinMaxCurveScalar)
    {
        const float factor = NotBelowZero(curve.scalar);
        for (size_t i = first; i < end; ++i)
            sizes[i] *= factor;
        return;
    }
    const uint32_t* seeds = particles.m_RandomSeed.data();
    WithCurveForm(curve,
                  [&](const auto& reader)
                  {
                      // The clamp acts on the factor, not on the product: size 2 with a curve
                      // value of -0.5 gives 0.
                      for (size_t i = first; i < end; ++i)
                          sizes[i] *= NotBelowZero(reader(time(i), CurveRandom(reader, seeds[i] + salt)));
                  });
}
} // namespace

void ColorModule::Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t first, size_t end) const
{
    // Ages are stored as percentages, hence the factor 0.01: 25 becomes time 0.25.
    const float* percent = particles.m_LifetimePercent.data();
    TintColors(gradient, particles, colors, first, end, kColorSalt,
               [percent](size_t i) { return percent[i] * 0.01f; });
}

void ColorBySpeedModule::Update(const ParticleArrays& particles, ColorRGBA32* colors, size_t first,
                                size_t end) const
{
    // Worked out once per call, as it depends only on the range and not on the particle.
    const Vector2f scaleOffset = CalculateSpeedRangeScaleOffset(range);
    TintColors(gradient, particles, colors, first, end, kColorBySpeedSalt,
               [&](size_t i) { return SpeedTime(particles, i, scaleOffset); });
}

void SizeModule::Apply(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const
{
    // Only a single curve with a valid fast form qualifies; random blends, constants and other
    // curves go through ScaleSizes, with the same clamp and the same time.
    if (curve.minMaxState == kMinMaxCurveCurve && curve.isOptimized)
    {
        // The common case on its own, free of aliasing, so it vectorizes.
        const CompactCubicCurve form = curve.maxFast;
        // The qualifier is a promise to the compiler: sizes must not overlap the lifetime array,
        // or the behaviour is undefined.
        const float* __restrict percent = particles.m_LifetimePercent.data();
        float* __restrict out = sizes;
        for (size_t i = first; i < end; ++i)
            out[i] *= NotBelowZero(form.Evaluate(percent[i] * 0.01f));
        return;
    }
    const float* percent = particles.m_LifetimePercent.data();
    ScaleSizes(curve, particles, sizes, first, end, kSizeSalt,
               [percent](size_t i) { return percent[i] * 0.01f; });
}

void SizeBySpeedModule::Apply(const ParticleArrays& particles, float* sizes, size_t first, size_t end) const
{
    const Vector2f scaleOffset = CalculateSpeedRangeScaleOffset(range);
    ScaleSizes(curve, particles, sizes, first, end, kSizeBySpeedSalt,
               [&](size_t i) { return SpeedTime(particles, i, scaleOffset); });
}

void UVModule::Apply(const ParticleArrays& particles, float* frames, size_t first, size_t end) const
{
    const float* percent = particles.m_LifetimePercent.data();
    const uint32_t* seeds = particles.m_RandomSeed.data();
    // Equals 1 / tilesY, the share of the whole sheet that one row takes; the tile counts must be
    // at least 1, which CheckConsistency ensures.
    const float rowHeight = static_cast<float>(tilesX) / static_cast<float>(tilesX * tilesY);
    const bool singleRow = animationType == 1;
    // Start of the chosen row as a fraction of the sheet: with 4 rows and row 2, 0.25 × floor(4 ×
    // 0.5) = 0.5.
    const float fixedRowStart =
        rowHeight * std::floor(static_cast<float>(tilesY) * (rowHeight * static_cast<float>(rowIndex)));
    WithCurveForm(frameOverTime,
                  [&](const auto& reader)
                  {
                      for (size_t i = first; i < end; ++i)
                      {
                          const float v =
                              reader(percent[i] * 0.01f, CurveRandom(reader, seeds[i] + kSheetBlendSalt));
                          // Only the fraction of the cycled value counts, so the animation starts
                          // over after each cycle: 3 cycles at value 0.5 give 1.5, then 0.5.
                          const float scaled = cycles * v;
                          const float u = scaled - std::floor(scaled);
                          // Whole-sheet mode runs over all tiles. The row modes below squeeze the
                          // same fraction into one row: row start 0.5, height 0.25 and u = 0.5
                          // give 0.625.
                          if (!singleRow)
                              frames[i] = u;
                          else if (!randomRow)
                              frames[i] = (fixedRowStart + rowHeight) * u + fixedRowStart * (1.0f - u);
                          else
                          {
                              // The row comes from the seed with a salt of its own, so it stays
                              // the same from frame to frame and is independent of the curve's
                              // blend. A draw of 0.6 with 4 rows gives floor(2.4) = 2, so the row
                              // starts at 0.5.
                              const float s = rowHeight * std::floor(static_cast<float>(tilesY) *
                                                                     Random01(seeds[i] + kSheetRowSalt));
                              frames[i] = s * (1.0f - u) + (s + rowHeight) * u;
                          }
                      }
                  });
}
