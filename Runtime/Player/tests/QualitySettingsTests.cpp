/*
 * Checks how QualitySettings keeps its list of levels, chooses the current one and passes its
 * values on to the screen manager, the LOD group manager and the texture policies. Selecting a
 * level clamps the index, remembers it in the player preferences and applies the level. The
 * fixture therefore redirects the data directory and installs a screen manager that counts
 * resolution requests. The later tests write levels to files in memory, read older layouts and pin
 * the order of the stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/Player/Settings/PlayerPrefs.h"

namespace
{
// Records the resolution requests the settings make.
class RecordingScreenManager : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override
    {
        // The base class still handles the request, so tests can read the pending size and
        // fullscreen state as well as the count.
        ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
        ++requests;
    }
    // A fixed size that tests can recognise: a request that keeps the current size must ask for
    // 640 by 480.
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
    int requests = 0;
};

// The stored levels of the third layout: one field per default level.
class VersionThreeQualitySettings : public Object
{
public:
    VersionThreeQualitySettings() : Object(kMemBaseObject, kCreationModeProduceOnly)
    {
        good = QualitySettings::MakeDefaultLevel(3);
        // Set to 7 so that a test can tell the level read from the file from a default one.
        good.pixelLightCount = 7;
    }
    int GetClassID() const override { return QualitySettings::kClassID; }

    // The version comes first, and "Good" is the only level written, so the other five levels of a
    // record read from this must come from its defaults.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(good, "Good");
    }
    SAMPLE_TRANSFER_OPERATIONS

    int version = 3;
    int32_t current = 5;
    int32_t mobile = 1;
    QualitySetting good;
};

class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvex-quality-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
        const char* previous = std::getenv("XDG_DATA_HOME");
        // The text is copied because a later setenv may invalidate the pointer from getenv. The
        // flag below tells a variable that was unset from one that was empty, so TearDown can
        // restore either state.
        m_Previous = previous != nullptr ? previous : "";
        m_HadPrevious = previous != nullptr;
        // Redirected before the settings are created, so that data kept under this directory
        // starts out empty for every test.
        setenv("XDG_DATA_HOME", m_Root.c_str(), 1);
        m_Screen = new RecordingScreenManager();
        SetScreenManager(m_Screen);
        m_Settings = NewSettings<QualitySettings>();
    }
    void TearDown() override
    {
        // The settings go first, while the screen manager they send requests to is still
        // installed.
        DestroyObjectImmediate(m_Settings, 0);
        ReleaseScreenManager();
        if (m_HadPrevious)
            setenv("XDG_DATA_HOME", m_Previous.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // With an error code remove_all reports a failure through it and does not throw, so
        // leftover files cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // The reference points into the list itself. Resizing or clearing the list invalidates it, and
    // the index is not checked.
    QualitySetting& Level(int index) { return m_Settings->GetQualitySettings()[static_cast<size_t>(index)]; }

    std::string m_Root;
    std::string m_Previous;
    bool m_HadPrevious = false;
    RecordingScreenManager* m_Screen = nullptr;
    QualitySettings* m_Settings = nullptr;
};
} // namespace

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithFantasticCurrent)
{
    ASSERT_EQ(6, m_Settings->GetQualitySettingsCount());
    EXPECT_EQ(5, m_Settings->GetCurrentIndex());
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    // Each budget is four times the one before, from 4 up to 4096.
    const int budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(names[i], Level(i).name);
        EXPECT_EQ(budgets[i], Level(i).particleRaycastBudget);
    }
    EXPECT_EQ(0.33333334f, Level(3).shadowCascade2Split);
    // The four-cascade splits are fractions of 15: x is 1/15 and z is 7/15.
    EXPECT_EQ(0.06666667f, Level(3).shadowCascade4Split.x);
    EXPECT_EQ(0.46666667f, Level(3).shadowCascade4Split.z);
    EXPECT_EQ(4, Level(5).shadowCascades);
    EXPECT_TRUE(Level(4).softParticles);
    EXPECT_FALSE(Level(3).softParticles);
    EXPECT_TRUE(Level(3).softVegetation);
}

TEST_F(QualitySettingsTest, LevelIndexIsClampedAndRemembered)
{
    const struct
    {
        // With six levels the index is held to 0..5: 9 selects 5, -3 selects 0 and 2 stays as it
        // is.
        int requested, selected;
    } cases[] = {{9, 5}, {-3, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        m_Settings->SetQualityLevel(c.requested, false);
        EXPECT_EQ(c.selected, m_Settings->GetCurrentIndex()) << c.requested;
        // The clamped index is stored, not the requested one. The fallback of -100 can never be a
        // level, so a missing preference would fail here.
        EXPECT_EQ(c.selected, PlayerPrefsGetInt(QualitySettings::kPreferenceKey, -100)) << c.requested;
    }
}

TEST_F(QualitySettingsTest, LoadStartsAtTheRememberedLevelClampedToTheList)
{
    const struct
    {
        // The remembered index may come from a longer list: 7 in a list of three levels gives 2,
        // the last one.
        int stored, levels, expected;
    } cases[] = {{7, 3, 2}, {-4, 3, 0}, {1, 3, 1}};
    for (const auto& c : cases)
    {
        PlayerPrefsSetInt(QualitySettings::kPreferenceKey, c.stored);
        m_Settings->GetQualitySettings().resize_initialized(static_cast<size_t>(c.levels));
        // Both the preference and the new list length must be in place before this call, which
        // chooses the current level from them.
        m_Settings->AwakeAfterLoad(2);
        EXPECT_EQ(c.expected, m_Settings->GetCurrentIndex()) << c.stored;
    }
}

TEST_F(QualitySettingsTest, ResolutionIsRequestedAgainOnlyWhenSamplesOrPacingChange)
{
    const struct
    {
        int from, to;
        // Permits the costly changes. Going from 3 to 4 makes one request with it and none
        // without, while going from 4 to 5 makes none even with it, as nothing that needs a new
        // resolution request differs between them.
        bool expensive;
        int requests;
    } cases[] = {{3, 4, true, 1}, {3, 4, false, 0}, {4, 5, true, 0}, {2, 3, true, 1}};
    for (const auto& c : cases)
    {
        m_Settings->SetQualityLevel(c.from, false);
        // Cleared after the move to the starting level, so that only the second change is counted.
        m_Screen->requests = 0;
        m_Settings->SetQualityLevel(c.to, c.expensive);
        EXPECT_EQ(c.requests, m_Screen->requests) << c.from << " -> " << c.to;
    }
    // The request keeps the current size.
    EXPECT_EQ(640, m_Screen->GetPendingWidth());
    EXPECT_EQ(0, m_Screen->GetPendingFullscreen());
}

TEST_F(QualitySettingsTest, AntiAliasingIsRoundedDownToASupportedCount)
{
    const struct
    {
        // The cases build on each other, as each starts from the count the previous one stored.
        // The first asks for 3 on a level that already has 2: it stores 2 again and still makes a
        // request. The last asks for 4 when 4 is already stored and makes none.
        int samples, stored, requests;
    } cases[] = {{3, 2, 1}, {16, 8, 1}, {1, 0, 1}, {5, 4, 1}, {4, 4, 0}};
    m_Settings->SetQualityLevel(4, false); // antiAliasing 2
    for (const auto& c : cases)
    {
        m_Screen->requests = 0;
        m_Settings->SetAntiAliasing(c.samples);
        EXPECT_EQ(c.stored, m_Settings->GetCurrent().antiAliasing) << c.samples;
        EXPECT_EQ(c.requests, m_Screen->requests) << c.samples;
    }
}

TEST_F(QualitySettingsTest, ConsistencyCheckClampsEveryLevel)
{
    QualitySetting& level = Level(0);
    // Counts are rounded down to a supported one, not merely capped: 3 cascades become 2, and the
    // 7 set on the next level become 4.
    level.shadowCascades = 3;
    level.blendWeights = 3;
    level.shadowDistance = -1.0f;
    level.pixelLightCount = -2;
    // Above the upper limit, as are the LOD level and the shadows below: 12 becomes 10, 9 becomes
    // 7 and 5 becomes 2. The negative values become 0.
    level.textureQuality = 12;
    level.lodBias = -1.0f;
    level.maximumLODLevel = 9;
    level.shadows = 5;
    // Neither changed level is the current one, which is the last after a reset, so the check has
    // to go through the whole list.
    Level(1).shadowCascades = 7;
    m_Settings->CheckConsistency();
    EXPECT_EQ(2, level.shadowCascades);
    EXPECT_EQ(2, level.blendWeights);
    EXPECT_EQ(0.0f, level.shadowDistance);
    EXPECT_EQ(0, level.pixelLightCount);
    EXPECT_EQ(10, level.textureQuality);
    EXPECT_EQ(0.0f, level.lodBias);
    EXPECT_EQ(7, level.maximumLODLevel);
    EXPECT_EQ(2, level.shadows);
    EXPECT_EQ(4, Level(1).shadowCascades);

    // The setter clamps by itself, without a further consistency check.
    m_Settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(0.0f, m_Settings->GetShadowDistance());

    // This invalidates the level reference taken above. An empty list is filled with a single
    // "Good" level, and the current index, which no longer fits, becomes 0.
    m_Settings->GetQualitySettings().clear();
    m_Settings->CheckConsistency();
    ASSERT_EQ(1, m_Settings->GetQualitySettingsCount());
    EXPECT_EQ("Good", Level(0).name);
    EXPECT_EQ(256, Level(0).particleRaycastBudget);
    EXPECT_EQ(0, m_Settings->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, LODGroupManagerReceivesTheBiasAndTheStrippedFloor)
{
    m_Settings->SetQualityLevel(1, false); // without a manager nothing is pushed
    LODGroupManager lods;
    // The function returns a reference to the global pointer, which now refers to a local object.
    // It has to be reset to null before the test ends.
    LODGroupManagerInstance() = &lods;
    m_Settings->SetStrippedMaximumLODLevel(2);
    m_Settings->SetQualityLevel(4, false);
    EXPECT_EQ(1.5f, lods.lodBias);
    // The stripped level acts as a floor: the manager receives the larger of it and the level's
    // own maximum. Here the floor of 2 wins; further down, level 3 with its own 4 gives 4.
    EXPECT_EQ(2, lods.maximumLOD);
    Level(3).maximumLODLevel = 4;
    // Level 4 is still current, so the edit to level 3 does not reach the manager until that level
    // is selected.
    m_Settings->ApplySettings(-1, false);
    EXPECT_EQ(2, lods.maximumLOD);
    m_Settings->SetQualityLevel(3, true);
    EXPECT_EQ(4, lods.maximumLOD);
    EXPECT_EQ(1.0f, lods.lodBias);
    LODGroupManagerInstance() = nullptr;
}

TEST_F(QualitySettingsTest, TexturePoliciesFollowTheCurrentLevel)
{
    // Edited before the level is selected, because selecting it is what passes these values to the
    // texture class.
    Level(2).anisotropicTextures = 2;
    Level(2).textureQuality = 1;
    m_Settings->SetQualityLevel(2, false);
    EXPECT_EQ(2, Texture::GetAnisotropicFilteringMode());
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    // Mode 2 raises the lower anisotropy limit to 9; the variable started at 0, so the value must
    // come from the call.
    EXPECT_EQ(9, minimum);
    Level(1).anisotropicTextures = 1;
    Level(1).textureQuality = 0;
    // Selecting another level replaces both policies, so nothing of level 2 remains in the global
    // texture state.
    m_Settings->SetQualityLevel(1, false);
    EXPECT_EQ(1, Texture::GetAnisotropicFilteringMode());
    EXPECT_EQ(0, Texture::GetMasterTextureLimit());
}

TEST_F(QualitySettingsTest, LevelsRoundTripThroughAFile)
{
    // The fixture holds no persistent manager, so each test that reads settings files makes its
    // own, declared first so that it outlives the records.
    FakePersistentManager persistent;
    Level(2).name = "Custom";
    Level(2).vSyncCount = 2;
    Level(2).billboardsFaceCameraPosition = true;
    m_Settings->SetStrippedMaximumLODLevel(1);
    QualitySettings* read = RoundTripSettings(*m_Settings);
    EXPECT_EQ("Custom", read->GetQualitySettings()[2].name);
    EXPECT_EQ(2, read->GetQualitySettings()[2].vSyncCount);
    EXPECT_EQ(1, read->GetStrippedMaximumLODLevel());
    // Comparing the bytes also covers the fields that are not checked one by one.
    EXPECT_EQ(SettingsBytes(*m_Settings), SettingsBytes(*read));
    DestroyObjectImmediate(read, 0);
}

TEST_F(QualitySettingsTest, OldLayoutsReadTheirLevelsAndTheMobileDefault)
{
    FakePersistentManager persistent;
    for (int version : {3, 2})
    {
        VersionThreeQualitySettings old;
        old.version = version;
        QualitySettings* read = NewSettings<QualitySettings>();
        EXPECT_TRUE(ReadSettingsFile(SettingsFile(old, SettingsBytes(old)), *read));
        // Only one level was stored, yet all six must be there; the checks below index up to 5.
        ASSERT_EQ(6, read->GetQualitySettingsCount());
        EXPECT_EQ(7, read->GetQualitySettings()[3].pixelLightCount) << version;
        EXPECT_EQ("Fantastic", read->GetQualitySettings()[5].name);
        // Level 0 is not in the file, so its projection depends on the layout version alone: 0 for
        // version 2 and 1 for version 3.
        EXPECT_EQ(version == 2 ? 0 : 1, read->GetQualitySettings()[0].shadowProjection) << version;
        DestroyObjectImmediate(read, 0);
    }
    // The mobile default became the current level (before the preference).
    VersionThreeQualitySettings old;
    QualitySettings* read = NewSettings<QualitySettings>();
    InMemorySerializedFile memory(SettingsFile(old, SettingsBytes(old)));
    int result = -1;
    SerializedFile* file = memory.Open(&result);
    // Reads the object straight from the file, leaving out the later step that would choose the
    // remembered level. The file stores 5 as current and 1 as the mobile default, and 1 is what
    // must remain.
    file->ReadObject(1, 0, true, nullptr, nullptr, *read);
    file->Release();
    EXPECT_EQ(1, read->GetCurrentIndex());
    DestroyObjectImmediate(read, 0);
}

TEST_F(QualitySettingsTest, StreamOrderPutsTheFrameCountAfterTheSwitches)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_EQ(5, root.Version());
    const char* managerFields[] = {"m_CurrentQuality", "m_QualitySettings", "m_StrippedMaximumLODLevel"};
    size_t i = 0;
    for (TypeTreeCursor field = root.FirstChild(); field.IsValid(); field = field.NextSibling(), ++i)
        EXPECT_STREQ(managerFields[i], field.Name());
    // The names were compared one by one; the count shows that none of the three is missing at the
    // end.
    EXPECT_EQ(3u, i);

    // The second field is the list. Its first child is the array node, and the last child of that
    // describes one element.
    TypeTreeCursor level = root.FirstChild().NextSibling().FirstChild().LastChild();
    EXPECT_STREQ("QualitySetting", level.Type());
    EXPECT_EQ(2, level.Version());
    const char* levelFields[] = {"name",
                                 "pixelLightCount",
                                 "shadows",
                                 "shadowResolution",
                                 "shadowProjection",
                                 "shadowCascades",
                                 "shadowDistance",
                                 "shadowNearPlaneOffset",
                                 "shadowCascade2Split",
                                 "shadowCascade4Split",
                                 "blendWeights",
                                 "textureQuality",
                                 "anisotropicTextures",
                                 "antiAliasing",
                                 "softParticles",
                                 "softVegetation",
                                 "realtimeReflectionProbes",
                                 "billboardsFaceCameraPosition",
                                 "vSyncCount",
                                 "lodBias",
                                 "maximumLODLevel",
                                 "particleRaycastBudget",
                                 "asyncUploadTimeSlice",
                                 "asyncUploadBufferSize"};
    i = 0;
    // The bound keeps the index inside the table of 24 names. The child count is checked
    // separately, so an added field still fails the test.
    for (TypeTreeCursor field = level.FirstChild(); field.IsValid() && i < 24;
         field = field.NextSibling(), ++i)
        EXPECT_STREQ(levelFields[i], field.Name());
    EXPECT_EQ(24u, level.ChildCount());
    // Nine steps from the first field reach the tenth, shadowCascade4Split, whose three split
    // values are stored as one vector.
    EXPECT_STREQ("Vector3f", level.FirstChild()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .NextSibling()
                                 .Type());
}
