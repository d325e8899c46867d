/*
 * Pins the default playback settings and state, and checks that Validate brings duration, speed
 * and start delay into range.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Particles/ParticlePlayback.h"

TEST(ParticlePlayback, FreshSettingsLoopFiveSecondsInLocalSpace)
{
    ParticlePlaybackSettings settings;
    EXPECT_EQ(settings.lengthInSec, 5.0f);
    EXPECT_EQ(settings.speed, 1.0f);
    EXPECT_EQ(settings.randomSeed, 0u);
    EXPECT_TRUE(settings.looping);
    EXPECT_FALSE(settings.prewarm);
    EXPECT_TRUE(settings.playOnAwake);
    EXPECT_TRUE(settings.moveWithTransform);
    EXPECT_EQ(settings.scalingMode, kParticleScalingLocal);
    EXPECT_EQ(settings.startDelay.Evaluate(0.0f, 0.5f), 0.0f);

    ParticlePlaybackState state;
    EXPECT_FALSE(state.m_Playing);
    EXPECT_TRUE(state.m_Stopped);
    EXPECT_TRUE(state.m_RestartPending);
    EXPECT_EQ(state.m_ShapeScale, Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(state.m_EmitRequests.size(), 0u);
}

TEST(ParticlePlayback, ValidationClampsDurationSpeedAndDelay)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float length, speed, delay;
        float expectedLength, expectedSpeed, expectedDelay;
    };
    // Duration is held between 0.1 and 100000, while speed and delay are tested against a lower
    // bound of 0. NaN has to end at the lower bound too; it compares false with everything, so a
    // carelessly ordered clamp would let it through.
    const Case cases[] = {
        {0.0f, -1.0f, -2.0f, 0.1f, 0.0f, 0.0f},
        {200000.0f, 3.0f, 1.5f, 100000.0f, 3.0f, 1.5f},
        {nan, nan, nan, 0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ParticlePlaybackSettings settings;
        settings.lengthInSec = c.length;
        settings.speed = c.speed;
        // Written straight to the field, which leaves the form that Evaluate reads behind until
        // Validate rebuilds it; hence the second check of the delay below.
        settings.startDelay.scalar = c.delay;
        settings.Validate();
        EXPECT_EQ(settings.lengthInSec, c.expectedLength);
        EXPECT_EQ(settings.speed, c.expectedSpeed);
        EXPECT_EQ(settings.startDelay.scalar, c.expectedDelay);
        EXPECT_EQ(settings.startDelay.Evaluate(0.0f, 0.0f), c.expectedDelay) << "the fast form follows";
    }
}
