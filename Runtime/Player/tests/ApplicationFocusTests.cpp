// Focus changes reach the active game objects as "OnApplicationFocus" unless
// the content was built before focus messages existed. The first call made
// while build settings are loaded decides that once for the process, so each
// case lives in a process of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Testing/FreshProcess.h"

namespace
{
std::vector<int64_t> s_Heard;

void RecordFocus(Object*, int32_t, MessageData& data)
{
    s_Heard.push_back(data.value);
}

// Transforms hear the focus message; one game object is active, one is not.
// Everything is put back when the scope ends.
class FocusListeners
{
public:
    FocusListeners()
        : m_Handler(*GetMessageHandler()), m_Original(m_Handler.GetForwarders()),
          m_Active(&CreateGameObject("active", "Transform", nullptr)),
          m_Inactive(&CreateGameObjectWithHideFlags("inactive", false, 0, "Transform", nullptr))
    {
        MessageForwarders listening(m_Original);
        listening[Transform::kClassID].AddCallback(kOnApplicationFocus.messageID, &RecordFocus,
                                                   kOnApplicationFocus.parameterKind);
        m_Handler.ResolveCallbacks(listening);
        s_Heard.clear();
    }
    ~FocusListeners()
    {
        m_Handler.ResolveCallbacks(m_Original);
        DestroyObjectImmediate(m_Inactive, 0);
        DestroyObjectImmediate(m_Active, 0);
        s_Heard.clear();
    }
    FocusListeners(const FocusListeners&) = delete;
    FocusListeners& operator=(const FocusListeners&) = delete;

private:
    MessageHandler& m_Handler;
    const MessageForwarders m_Original;
    GameObject* m_Active;
    GameObject* m_Inactive;
};

// Build settings of the given content version in their slot for the scope.
class LoadedBuildSettings
{
public:
    explicit LoadedBuildSettings(const char* version)
        : m_Settings(static_cast<BuildSettings*>(
              ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeRegister)))
    {
        m_Settings->SetVersion(version);
        SetGameManagerInSlot(kBuildSettingsSlot, m_Settings);
    }
    ~LoadedBuildSettings()
    {
        SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
    }
    LoadedBuildSettings(const LoadedBuildSettings&) = delete;
    LoadedBuildSettings& operator=(const LoadedBuildSettings&) = delete;

    BuildSettings& Get() { return *m_Settings; }

private:
    BuildSettings* m_Settings;
};

// The processes are started afresh for each case (the program re-run for it).
class ApplicationFocusTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    void TearDown() override { GTEST_FLAG_SET(death_test_style, m_Style); }

private:
    std::string m_Style;
};

class ApplicationFocusOfOldContentTest : public ApplicationFocusTest,
                                         public testing::WithParamInterface<const char*>
{
};
class ApplicationFocusOfNewContentTest : public ApplicationFocusTest,
                                         public testing::WithParamInterface<const char*>
{
};
} // namespace

TEST_P(ApplicationFocusOfOldContentTest, SendsNoMessage)
{
    const char* version = GetParam();
    EXPECT_IN_A_FRESH_PROCESS(
        [version]
        {
            FocusListeners listeners;
            LoadedBuildSettings settings(version);
            NotifyApplicationFocus(true);
            NotifyApplicationFocus(false);
            EXPECT_TRUE(s_Heard.empty()) << version;
        });
}
INSTANTIATE_TEST_SUITE_P(Versions, ApplicationFocusOfOldContentTest,
                         testing::Values("2.6.1f3", "2.6.1f2", "2.6.0f7", "1.0.0"));

TEST_P(ApplicationFocusOfNewContentTest, ReachesOnlyTheActiveGameObjects)
{
    const char* version = GetParam();
    EXPECT_IN_A_FRESH_PROCESS(
        [version]
        {
            FocusListeners listeners;
            LoadedBuildSettings settings(version);
            NotifyApplicationFocus(true);
            NotifyApplicationFocus(false);
            EXPECT_EQ((std::vector<int64_t>{1, 0}), s_Heard) << version;
        });
}
INSTANTIATE_TEST_SUITE_P(Versions, ApplicationFocusOfNewContentTest,
                         testing::Values("2.6.1f4", "2.6.1p1", "2.6.2f1", "3.0.0f1"));

TEST_F(ApplicationFocusTest, ACallWithoutBuildSettingsIsIgnoredAndDecidesNothing)
{
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            FocusListeners listeners;
            NotifyApplicationFocus(true);
            EXPECT_TRUE(s_Heard.empty());
            LoadedBuildSettings settings("3.0.0f1");
            NotifyApplicationFocus(false);
            EXPECT_EQ((std::vector<int64_t>{0}), s_Heard);
        });
}

TEST_F(ApplicationFocusTest, TheFirstLoadedSettingsDecideForTheProcess)
{
    EXPECT_IN_A_FRESH_PROCESS(
        []
        {
            FocusListeners listeners;
            LoadedBuildSettings settings("2.6.1f3");
            NotifyApplicationFocus(true);
            settings.Get().SetVersion("3.0.0f1");
            NotifyApplicationFocus(true);
            EXPECT_TRUE(s_Heard.empty());
        });
}
