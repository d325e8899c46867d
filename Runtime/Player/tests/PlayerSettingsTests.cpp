/*
 * Checks the PlayerSettings record on its own and through files held in memory: its defaults, its
 * reset, the clamping of stored values, old field names and the layout of its stream. Most tests
 * change fields of the fixture's record directly, then either call a method on it or write it out
 * and read the bytes into a second record. The color space test also puts the record in the global
 * manager slot, which teardown empties again before the record is destroyed.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// An older record of the class: a few fields under the names they had then.
class OldPlayerSettings : public Object
{
public:
    OldPlayerSettings() : Object(kMemBaseObject, kCreationModeProduceOnly) {}
    // Answers the class ID of the current record, so that an object written from this class can be
    // read into a PlayerSettings.
    int GetClassID() const override { return PlayerSettings::kClassID; }

    // The order of these calls is the order in the stream. A string can end at any offset, so
    // Align pads the stream before the bool that follows.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Align();
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    }
    SAMPLE_TRANSFER_OPERATIONS

    int32_t defaultWebScreenWidth = 1280;
    EngineString iPhoneBundleIdentifier = "com.example.sky";
    bool enableHWStatistics = false;
};

// Owns up to two records per test: m_Settings, made anew in SetUp, and m_Read, which stays null
// unless a test reads a record back. Both are destroyed in TearDown, so a test must not destroy
// them itself.
class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override { m_Settings = NewSettings<PlayerSettings>(); }
    void TearDown() override
    {
        // The slot is emptied first, so that it never refers to a destroyed record.
        SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
        if (m_Read != nullptr)
            DestroyObjectImmediate(m_Read, 0);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it is there
    // whenever the records are read, written or destroyed.
    FakePersistentManager m_Persistent;
    PlayerSettings* m_Settings = nullptr;
    PlayerSettings* m_Read = nullptr;
};
} // namespace

TEST_F(PlayerSettingsTest, NewRecordHoldsTheDefaults)
{
    const PlayerSettings& s = *m_Settings;
    EXPECT_EQ("com.Company.ProductName", s.bundleIdentifier);
    EXPECT_EQ("1.0", s.bundleVersion);
    EXPECT_EQ(1024, s.defaultScreenWidth);
    EXPECT_EQ(768, s.defaultScreenHeight);
    EXPECT_EQ(960, s.defaultScreenWidthWeb);
    EXPECT_EQ(600, s.defaultScreenHeightWeb);
    EXPECT_EQ(4, s.defaultScreenOrientation);
    EXPECT_EQ(60, s.accelerometerFrequency);
    EXPECT_EQ(-1, s.iosShowActivityIndicatorOnLoading);
    EXPECT_EQ(-1, s.androidShowActivityIndicatorOnLoading);
    EXPECT_TRUE(s.companyName.empty());
    EXPECT_TRUE(s.m_SupportedAspectRatios.others);
    // Compared as a number and not as a truth value, since the field can hold more than 0 and 1;
    // the round trip below stores 7 in it.
    EXPECT_EQ(0, s.reservedFlag);
    EXPECT_TRUE(s.submitAnalytics);
    EXPECT_EQ(1, s.m_MobileRenderingPath);
}

TEST_F(PlayerSettingsTest, ResetKeepsTheIdentityTextsAndAssetList)
{
    // The company name and the asset list must survive Reset, while the bundle identifier and the
    // screen width must return to their defaults. All four are changed first, so that both
    // outcomes can be seen.
    m_Settings->companyName = "Orvex";
    m_Settings->bundleIdentifier = "com.example";
    m_Settings->defaultScreenWidth = 5;
    m_Settings->preloadedAssets.push_back(PPtr<Object>(2004));
    m_Settings->Reset();
    EXPECT_EQ("Orvex", m_Settings->companyName);
    EXPECT_EQ(1u, m_Settings->preloadedAssets.size());
    EXPECT_EQ("com.Company.ProductName", m_Settings->bundleIdentifier);
    EXPECT_EQ(1024, m_Settings->defaultScreenWidth);
}

TEST_F(PlayerSettingsTest, StoredRenderingPathAndColorSpaceAreClampedOnLoad)
{
    const struct
    {
        // Rendering paths are held to 0..3 and color spaces to 0..1: 7 and 5 become 3 and 1, -2
        // and -4 become 0 and 0, and the pair 2 and 1 passes unchanged.
        int32_t renderingPath, colorSpace, expectedPath, expectedColorSpace;
    } cases[] = {{7, 5, 3, 1}, {-2, -4, 0, 0}, {2, 1, 2, 1}};
    for (const auto& c : cases)
    {
        m_Settings->m_RenderingPath = c.renderingPath;
        m_Settings->m_ActiveColorSpace = c.colorSpace;
        // The fields were assigned directly, with no setter to correct them, so the clamping seen
        // below happens in the round trip.
        PlayerSettings* read = RoundTripSettings(*m_Settings);
        EXPECT_EQ(c.expectedPath, read->m_RenderingPath) << c.renderingPath;
        EXPECT_EQ(c.expectedColorSpace, read->m_ActiveColorSpace) << c.colorSpace;
        // A new record is read for each case, so it is released here and not left to TearDown,
        // which knows only m_Read.
        DestroyObjectImmediate(read, 0);
    }
}

TEST_F(PlayerSettingsTest, RecordReadAndWrittenAgainIsTheSameStream)
{
    PlayerSettings& s = *m_Settings;
    s.companyName = "Orvex Labs";
    s.productName = "Sky";
    s.defaultCursor = PPtr<Object>(3007);
    s.cursorHotspot = Vector2f(3.0f, 5.0f);
    // Neither 0 nor 1, although the type tree calls this field a bool: the stored number has to
    // come back as 7 and not be reduced to 1.
    s.reservedFlag = 7;
    s.xboxSpeechDB = 0xDEADBEEFu;
    s.wiiUControllerCount = 3;
    s.n3dsEnableVSync = true;
    s.m_SupportedAspectRatios.ratio5x4 = false;
    s.preloadedAssets.push_back(PPtr<Object>(2004));
    s.preloadedAssets.push_back(PPtr<Object>(1009));
    s.cloudProjectId = "0f0e";
    s.organizationId = "org";
    s.cloudEnabled = true;
    const std::vector<uint8_t> written = SettingsBytes(s);

    m_Read = RoundTripSettings(s);
    // Writing the copy again covers more fields than the single checks below. A field that was
    // dropped on reading shows up here only if its value differs from the one a new record starts
    // with.
    EXPECT_EQ(written, SettingsBytes(*m_Read));
    EXPECT_EQ(7, m_Read->reservedFlag);
    EXPECT_EQ(3007, m_Read->defaultCursor.GetInstanceID());
    EXPECT_EQ(1009, m_Read->preloadedAssets[1].GetInstanceID());
    EXPECT_EQ("Orvex Labs", m_Read->companyName);
}

TEST_F(PlayerSettingsTest, FieldsStoredUnderOldNamesAreReadIntoTheCurrentOnes)
{
    OldPlayerSettings old;
    m_Read = NewSettings<PlayerSettings>();
    // The file is built from the old class, so the reader meets the old names and has to map them
    // onto the current fields.
    EXPECT_TRUE(ReadSettingsFile(SettingsFile(old, SettingsBytes(old)), *m_Read));
    EXPECT_EQ("com.example.sky", m_Read->bundleIdentifier);
    // The three old values differ from the defaults com.Company.ProductName, 960 and true, so each
    // one must really have come from the file.
    EXPECT_EQ(1280, m_Read->defaultScreenWidthWeb);
    EXPECT_FALSE(m_Read->submitAnalytics);
    EXPECT_EQ("1.0", m_Read->bundleVersion); // absent: the reset value
}

TEST_F(PlayerSettingsTest, AutoRotationIsAnsweredPerOrientationIndex)
{
    m_Settings->allowedAutorotateToPortrait = false;
    m_Settings->allowedAutorotateToLandscapeLeft = false;
    // Clearing the two flags turns off indices 0 and 3. Indices 1 and 2 still answer true, because
    // their flags start out set.
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(0));
    EXPECT_TRUE(m_Settings->GetAutoRotationAllowed(1));
    EXPECT_TRUE(m_Settings->GetAutoRotationAllowed(2));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(3));

    LogCapture capture;
    // One message for each call below: 4 is just past the last index and -1 just before the first.
    // Both answer false.
    capture.Expect("orientation out of range", 2);
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(4));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(-1));
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceComesFromTheSettingsOnceLoaded)
{
    // With no settings in the slot the answer is -1, which is neither of the two color spaces.
    EXPECT_EQ(-1, GetActiveColorSpace());
    m_Settings->m_ActiveColorSpace = 1;
    SetGameManagerInSlot(kPlayerSettingsSlot, m_Settings);
    EXPECT_EQ(m_Settings, GetPlayerSettingsPtr());
    // The default capabilities have no sRGB reads and writes: gamma.
    EXPECT_EQ(0, m_Settings->GetValidatedColorSpace());
    // The stored value is 1, yet the global answer is the validated 0: callers get what the
    // graphics capabilities allow, not what the record asks for.
    EXPECT_EQ(0, GetActiveColorSpace());
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTheRecordAndItsNestedFields)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("PlayerSettings", root.Type());
    EXPECT_EQ(8, root.Version());
    EXPECT_STREQ("AndroidProfiler", root.FirstChild().Name());
    EXPECT_STREQ("cloudEnabled", root.LastChild().Name());
    // Stops the test if the count is wrong, since the walk below steps through siblings by
    // position and would compare the wrong rows.
    ASSERT_EQ(90u, root.ChildCount());
    // Rows by their position in the stream.
    const struct
    {
        // Counted from 1, so row 8 is reached by seven steps from the first child. Adding or
        // moving a field in the stream shifts every row after it.
        size_t row;
        const char* name;
        const char* type;
    } rows[] = {{8, "defaultCursor", "PPtr<Texture2D>"},
                {9, "cursorHotspot", "Vector2f"},
                {38, "Override IPod Music", "bool"},
                {45, "reservedFlag", "bool"},
                {57, "xboxSpeechDB", "unsigned int"},
                {66, "ps3SplashScreen", "PPtr<Texture2D>"},
                {79, "m_SupportedAspectRatios", "AspectRatios"},
                {80, "bundleIdentifier", "string"},
                {82, "preloadedAssets", "vector"},
                {87, "cloudProjectId", "string"}};
    for (const auto& r : rows)
    {
        TypeTreeCursor field = root.FirstChild();
        for (size_t i = 1; i < r.row; ++i)
            field = field.NextSibling();
        EXPECT_STREQ(r.name, field.Name()) << r.row;
        EXPECT_STREQ(r.type, field.Type()) << r.row;
    }
}
