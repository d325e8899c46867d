/*
 * Covers the defaults, clamping, effective anisotropy and device hand-over of the texture
 * settings. The anisotropy limits are static and shared by all settings, so tests that change them
 * do so through a scoped helper. RecordingDevice takes the place of a graphics device and keeps
 * the arguments it was given.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/Graphics/GLTextureSettings.h"
#include "Testing/LogCapture.h"

namespace
{
struct RecordingDevice
{
    void SetTextureParams(int textureID, int dimension, int filter, int wrap, int aniso, bool hasMipMap,
                          float mipBias, int colorSpace, int compareMode)
    {
        // The bias is stored in quarters so that it fits the int list: 0.5 becomes 2.
        recorded = {
            textureID,  dimension,  filter, wrap, aniso, hasMipMap ? 1 : 0, static_cast<int>(mipBias * 4),
            colorSpace, compareMode};
    }
    std::vector<int> recorded;
};

struct AnisoLimits
{
    AnisoLimits(int minimum, int maximum) { GLTextureSettings::SetAnisoLimits(minimum, maximum); }
    // Puts back 1 and 16, because the limits would otherwise carry over into later tests.
    ~AnisoLimits() { GLTextureSettings::SetAnisoLimits(1, 16); }
};
} // namespace

TEST(GLTextureSettings, DefaultsAndClamping)
{
    GLTextureSettings settings;
    EXPECT_EQ(settings.m_FilterMode, 1);
    EXPECT_EQ(settings.m_Aniso, 1);
    EXPECT_EQ(settings.m_MipBias, 0.0f);
    EXPECT_EQ(settings.m_WrapMode, 0);
    settings.m_FilterMode = 5;
    settings.m_WrapMode = -3;
    settings.m_Aniso = 70;
    settings.Clamp();
    EXPECT_EQ(settings.m_FilterMode, 2);
    EXPECT_EQ(settings.m_WrapMode, 0);
    // Clamp leaves the anisotropy as it is; the limits are applied when the effective value is
    // asked for.
    EXPECT_EQ(settings.m_Aniso, 70);
}

TEST(GLTextureSettings, EffectiveAnisotropyFollowsFilterAndLimits)
{
    // Filter 0 gives 1 whatever was requested. Otherwise the request is held within the limits: 40
    // drops to 16, 2 rises to the minimum 4, and 9 drops to 8.
    const struct
    {
        int filter, aniso, minimum, maximum, expected;
    } cases[] = {
        {0, 9, 1, 16, 1}, {1, 0, 1, 16, 1}, {1, 40, 1, 16, 16},
        {2, 2, 4, 16, 4}, {1, 8, 1, 16, 8}, {1, 9, 1, 8, 8},
    };
    for (const auto& c : cases)
    {
        AnisoLimits limits(c.minimum, c.maximum);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(settings.GetEffectiveAniso(), c.expected) << c.filter << " " << c.aniso << " " << c.minimum;
    }
}

TEST(GLTextureSettings, LimitsOutOfRangeAreReportedAndKept)
{
    LogCapture capture;
    capture.Expect("gUserMinAniso < 1", 1);
    capture.Expect("gUserMaxAniso > 16", 1);
    // Both values are out of range and each logs one message, yet both are stored unchanged.
    AnisoLimits limits(0, 17);
    int minimum = -1, maximum = -1;
    GLTextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST(GLTextureSettings, ApplyPassesTheSettingsToTheDevice)
{
    GLTextureSettings settings;
    settings.m_FilterMode = 2;
    settings.m_Aniso = 0;
    settings.m_MipBias = 0.5f;
    settings.m_WrapMode = 1;
    RecordingDevice device;
    settings.Apply(device, 77, 2, true, 1, 0);
    // The fifth value is the effective anisotropy 1, not the stored 0.
    EXPECT_EQ(device.recorded, (std::vector<int>{77, 2, 2, 1, 1, 1, 2, 1, 0}));
}
