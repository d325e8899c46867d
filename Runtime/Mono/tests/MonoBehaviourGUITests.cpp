/*
 * Sends a mouse-down through the GUI manager to scripts with OnGUI and checks which passes reach
 * them, in what order and at what depth. GUIScript writes event type and depth to the shared call
 * log; the tests clear that log after adding the script, click, and compare the joined text. The
 * fixture has to bring up the GUI module and hook the MonoBehaviour calls into its manager before
 * the first click. The failure tests leave a clip pushed or throw, then check what is logged.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Testing/LogCapture.h"

namespace mono_test
{
// Records each OnGUI with the event type it sees and the GUI depth.
class GUIScript : public MonoBehaviour
{
    ZEMBLA_CLASS(GUIScript, MonoBehaviour)
public:
    void OnGUI()
    {
        // The depth is read while the call runs: 1 here and 0 after the click show that the
        // dispatcher raises it around the call.
        GUIState& state = GetCurrentGUIState();
        CallLog().push_back("OnGUI " + std::to_string(state.GetEvent().m_Type) + " depth " +
                            std::to_string(state.m_OnGUIDepth));
        // A clip left pushed is reported at the end of the pass.
        if (s_LeaveClipPushed)
            state.m_ClipState.Push(state.GetEvent(), Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0),
                                   false);
    }
    // Static, so a test can set it without reaching the script instance. SetUp puts it back to
    // false, or the value would carry over into the next test.
    static bool s_LeaveClipPushed;
};
bool GUIScript::s_LeaveClipPushed = false;

class ThrowingGUI : public MonoBehaviour
{
    ZEMBLA_CLASS(ThrowingGUI, MonoBehaviour)
public:
    void OnGUI()
    {
        GUIState& state = GetCurrentGUIState();
        // Pushed before the throw and with no pop, so an empty clip stack afterwards shows that
        // the dispatcher cleaned up.
        state.m_ClipState.Push(state.GetEvent(), Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        zembla::RaiseArgumentException("gui failed");
    }
};

void ZemblaDescribe(zembla::ClassBuilder<GUIScript>& c)
{
    c.Name("AppScripts", "GUIScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&GUIScript::OnGUI>("OnGUI", zembla::kMethodAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<ThrowingGUI>& c)
{
    c.Name("AppScripts", "ThrowingGUI").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ThrowingGUI::OnGUI>("OnGUI", zembla::kMethodAttrPublic);
}
} // namespace mono_test

namespace
{
using namespace mono_test;
using zembla::ClassOf;

// These programs carry no built-in resources, so the first GUI pass of the
// process reports the missing default skin (once a process: the test that
// sees it depends on the order the tests run in).
constexpr const char* kNoDefaultSkin = "The default GUI skin GameSkin/GameSkin.guiskin is missing";

class MonoBehaviourGUI : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        // The program's module start may have started the module already.
        m_Previous = GetIIMGUI();
        // Has to be read before InitializeIMGUIModule: after it there is a manager either way, and
        // TearDown couldn't tell whether the fixture has to remove the module.
        m_StartedHere = GetGUIManagerPtr() == nullptr;
        InitializeIMGUIModule();
        InstallMonoBehaviourGUICalls(*GetGUIManagerPtr());
        GUIScript::s_LeaveClipPushed = false;
    }
    void TearDown() override
    {
        ScriptComponentTest::TearDown();
        if (m_StartedHere)
        {
            CleanupIMGUIModule();
            SetIIMGUI(m_Previous);
        }
    }

    int32_t Click()
    {
        GUIEvent event(0);
        event.m_Type = kEventMouseDown;
        GetGUIManagerPtr()->DoGUIEvent(event, true);
        // Returned after the dispatch, so a test can see whether handling changed the event's
        // type.
        return event.m_Type;
    }

    IIMGUI* m_Previous = nullptr;
    bool m_StartedHere = false;
};

TEST_F(MonoBehaviourGUI, AnEnabledScriptWithOnGUIGetsTheLayoutAndTheEventPasses)
{
    GameObject& gameObject = NewGameObject("GUI");
    AddScript(gameObject, ClassOf<GUIScript>());
    CallLog().clear();
    LogCapture log;
    log.Allow(kNoDefaultSkin);
    Click();
    // The layout pass (type 8) comes first, then the pass for the mouse-down itself (type 0).
    EXPECT_EQ(JoinedCallLog(), "OnGUI 8 depth 1 OnGUI 0 depth 1");
    EXPECT_EQ(0, GetGUIState(0).m_OnGUIDepth);
}

TEST_F(MonoBehaviourGUI, AScriptWithoutLayoutIsCalledOnce)
{
    GameObject& gameObject = NewGameObject("GUI");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<GUIScript>());
    // Without GUI layout the type 8 pass is dropped and the event pass alone is left.
    behaviour.SetUseGUILayout(false);
    CallLog().clear();
    LogCapture log;
    log.Allow(kNoDefaultSkin);
    Click();
    EXPECT_EQ(JoinedCallLog(), "OnGUI 0 depth 1");
}

TEST_F(MonoBehaviourGUI, ADisabledScriptLeavesTheGUIList)
{
    GameObject& gameObject = NewGameObject("GUI");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<GUIScript>());
    behaviour.SetEnabled(false);
    CallLog().clear();
    Click();
    EXPECT_EQ(JoinedCallLog(), "");
}

TEST_F(MonoBehaviourGUI, AnUnbalancedClipIsReportedAtTheEndOfThePass)
{
    GameObject& gameObject = NewGameObject("GUI");
    AddScript(gameObject, ClassOf<GUIScript>());
    GUIScript::s_LeaveClipPushed = true;
    LogCapture log;
    // One click gives two reports, as the layout pass and the event pass each leave a clip pushed.
    log.Expect("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)",
               2);
    log.Allow(kNoDefaultSkin);
    Click();
}

TEST_F(MonoBehaviourGUI, AThrowingOnGUIEmptiesTheClipStackAndIsLogged)
{
    GameObject& gameObject = NewGameObject("GUI");
    AddScript(gameObject, ClassOf<ThrowingGUI>());
    LogCapture log;
    // OnGUI throws in both passes, hence two messages.
    log.Expect("gui failed", 2);
    log.Allow(kNoDefaultSkin);
    // The exception doesn't use up the event: it comes back still a mouse-down.
    EXPECT_EQ(kEventMouseDown, Click());
    EXPECT_EQ(0, GetGUIState(0).m_ClipState.GetCount());
    EXPECT_EQ(0, GetGUIState(0).m_OnGUIDepth);
}
} // namespace
