/*
 * Checks which rotation methods InstallRotationHandlers and ObjCSetKnownInstanceMethod put on a
 * controller class, and which of them the platform then calls when the device turns. The free
 * functions at the top stand in as method implementations and append to one shared list, s_Calls,
 * which the tests read back in call order. The system version is global state as well: it has to
 * be set before the handlers are installed, because the choice between the size transition and the
 * will/did pair depends on it. The fixture therefore saves and restores the version and clears the
 * list around each test.
 */
#include "Classes/UI/OrvexViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/iOS/UIKit/Application.h"
#include "Platform/iOS/UIKit/Screen.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Testing/LogCapture.h"

namespace
{
// What the handlers below saw: the selector's short name and the receiver.
struct Call
{
    std::string what;
    const ios::UIViewController* receiver;
    // The orientation the handler was passed, or 0 for a transition, whose handler receives a size
    // instead.
    int orientation;
};
std::vector<Call> s_Calls;

void RecordWillRotate(ios::UIViewController* self, int orientation, double)
{
    s_Calls.push_back(Call{"will", self, orientation});
}
void RecordDidRotate(ios::UIViewController* self, int orientation)
{
    s_Calls.push_back(Call{"did", self, orientation});
}
void RecordTransition(ios::UIViewController* self, ios::CGSize, ios::UIViewControllerTransitionCoordinator*)
{
    s_Calls.push_back(Call{"transition", self, 0});
}
void OtherWillRotate(ios::UIViewController* self, int orientation, double)
{
    s_Calls.push_back(Call{"other", self, orientation});
}

// The overloads turn each typed handler into the generic IMP that the setter takes and the method
// records hold. The parameter type picks the overload, so a handler with a wrong signature does
// not compile. The result serves for storing and comparing; a call has to go through the original
// type.
ios::IMP AsIMP(ios::WillRotateToInterfaceOrientationIMP imp)
{
    return reinterpret_cast<ios::IMP>(imp);
}
ios::IMP AsIMP(ios::DidRotateFromInterfaceOrientationIMP imp)
{
    return reinterpret_cast<ios::IMP>(imp);
}
ios::IMP AsIMP(ios::ViewWillTransitionToSizeIMP imp)
{
    return reinterpret_cast<ios::IMP>(imp);
}

// A controller class and a subclass of it, with records of their own that
// start without methods (each test makes fresh ones).
class RotationHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept because the tests overwrite the global version; TearDown puts it back for whatever
        // runs next.
        m_Version = ios::GetSystemVersion();
        ios::ResetInterfaceState();
        s_Calls.clear();
    }
    void TearDown() override
    {
        ios::SetSystemVersion(m_Version);
        ios::ResetInterfaceState();
        s_Calls.clear();
    }

    std::string m_Version;
    ios::ViewControllerClass m_Base{"TestRotatingController", ios::UIViewController::Class()};
    // Holds the address of m_Base as its superclass, so m_Base is declared first and is destroyed
    // last.
    ios::ViewControllerClass m_Sub{"TestRotatingSubcontroller", &m_Base};
};

// Reports whichever runtime class it is given, so method lookup for an instance starts at m_Sub
// without a C++ type per class. The class pointer is borrowed from the fixture and must outlive
// the controller.
class SubController : public ios::UIViewController
{
public:
    explicit SubController(ios::ViewControllerClass* klass) : m_Class(klass) {}
    ios::ViewControllerClass* GetClass() const override { return m_Class; }

private:
    ios::ViewControllerClass* m_Class;
};
} // namespace

TEST_F(RotationHandlerTest, InstallsTheTransitionFromVersion8AndTheRotateHandlersBefore)
{
    const struct
    {
        const char* version;
        bool withTransition;
        // 8.0 is the first version with the transition. The last case shows that the version alone
        // does not decide: on 9.3 with a null transition handler, the will/did pair is installed
        // instead.
        bool expectTransition;
    } cases[] = {{"9.3", true, true}, {"8.0", true, true}, {"7.1", true, false}, {"9.3", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) +
                     (c.withTransition ? " with transition" : " without transition"));
        // A fresh class for each case, so that the method counts below cover just this one
        // installation.
        ios::ViewControllerClass klass("TestInstalled", ios::UIViewController::Class());
        ios::SetSystemVersion(c.version);
        InstallRotationHandlers(&klass, &RecordWillRotate, &RecordDidRotate,
                                c.withTransition ? &RecordTransition : nullptr);
        // The own lookup leaves out inherited methods. A lookup through the superclass would also
        // find the platform's versions and could not show what was installed.
        ios::Method* transition = klass.GetOwnInstanceMethod(ios::kViewWillTransitionToSizeSelector);
        ios::Method* will = klass.GetOwnInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector);
        ios::Method* did = klass.GetOwnInstanceMethod(ios::kDidRotateFromInterfaceOrientationSelector);
        if (c.expectTransition)
        {
            ASSERT_NE(transition, nullptr);
            EXPECT_EQ(transition->implementation, AsIMP(&RecordTransition));
            EXPECT_EQ(will, nullptr);
            EXPECT_EQ(did, nullptr);
            EXPECT_EQ(klass.OwnMethodCount(), 1u);
        }
        else
        {
            EXPECT_EQ(transition, nullptr);
            ASSERT_NE(will, nullptr);
            ASSERT_NE(did, nullptr);
            EXPECT_EQ(will->implementation, AsIMP(&RecordWillRotate));
            EXPECT_EQ(did->implementation, AsIMP(&RecordDidRotate));
            // The added methods carry the types of the methods they override.
            EXPECT_EQ(will->types, ios::UIViewController::Class()
                                       ->GetInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector)
                                       ->types);
            EXPECT_EQ(klass.OwnMethodCount(), 2u);
        }
        // The platform's own implementations stay where they are.
        EXPECT_EQ(ios::UIViewController::Class()->OwnMethodCount(), 3u);
    }
}

TEST_F(RotationHandlerTest, SetKnownInstanceMethodAddsToTheClassThenReplacesItsOwn)
{
    ios::Method* platform =
        ios::UIViewController::Class()->GetInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector);
    ASSERT_NE(platform, nullptr);
    // Copied by value, since platform points at the live record: if the setter changed the
    // inherited method in place, a later read through the pointer would show the new value.
    const ios::IMP platformIMP = platform->implementation;

    // An inherited method: the class gets one of its own.
    ObjCSetKnownInstanceMethod(&m_Base, ios::kWillRotateToInterfaceOrientationSelector,
                               AsIMP(&RecordWillRotate));
    ASSERT_NE(m_Base.GetOwnInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector), nullptr);
    EXPECT_EQ(m_Base.OwnMethodCount(), 1u);
    EXPECT_EQ(platform->implementation, platformIMP);
    // The subclass finds the superclass's.
    EXPECT_EQ(m_Sub.GetOwnInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector), nullptr);
    EXPECT_EQ(m_Sub.GetInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector)->implementation,
              AsIMP(&RecordWillRotate));

    // The class's own method: its implementation is replaced, nothing is added.
    ObjCSetKnownInstanceMethod(&m_Base, ios::kWillRotateToInterfaceOrientationSelector,
                               AsIMP(&OtherWillRotate));
    EXPECT_EQ(m_Base.OwnMethodCount(), 1u);
    EXPECT_EQ(m_Base.GetOwnInstanceMethod(ios::kWillRotateToInterfaceOrientationSelector)->implementation,
              AsIMP(&OtherWillRotate));
    EXPECT_EQ(platform->implementation, platformIMP);
}

TEST_F(RotationHandlerTest, SelectorTheClassDoesNotAnswerIsAnErrorAndInstallsNothing)
{
    {
        LogCapture capture;
        // Neither m_Base nor its superclass has this selector, so the handler passed here is
        // arbitrary: it must not end up in the class.
        ObjCSetKnownInstanceMethod(&m_Base, "viewWillLayoutSubviews", AsIMP(&RecordDidRotate));
        const std::vector<CapturedLogMessage> messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, "m");
        capture.Expect("m");
    }
    // Covers the other half of the rule: after the error the class is still without methods.
    EXPECT_EQ(m_Base.OwnMethodCount(), 0u);
}

TEST_F(RotationHandlerTest, PlatformSendsRotationsToTheHandlersInstalledOnASuperclass)
{
    ios::ScreenWindow window(320, 480);
    window.MakeKeyAndVisible();
    // The handlers go on m_Base while the instance is of m_Sub, so each call below has to be found
    // through the superclass.
    SubController controller(&m_Sub);
    window.SetRootViewController(&controller);

    // Before 8.0: will and did rotate reach the subclass's instance.
    ios::SetSystemVersion("7.1");
    InstallRotationHandlers(&m_Base, &RecordWillRotate, &RecordDidRotate, &RecordTransition);
    // Turns the device from orientation 1 to 3. The will handler gets the new orientation, 3, and
    // the did handler gets the one that was left, 1.
    ios::RotateDevice(3);
    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[0].what, "will");
    EXPECT_EQ(s_Calls[0].receiver, &controller);
    EXPECT_EQ(s_Calls[0].orientation, 3);
    EXPECT_EQ(s_Calls[1].what, "did");
    EXPECT_EQ(s_Calls[1].orientation, 1);

    // From 8.0 on only the size transition is sent.
    s_Calls.clear();
    ios::SetSystemVersion("9.3");
    // m_Base was already given the will and did handlers above, so the single call expected below
    // also shows that the platform no longer sends those two.
    InstallRotationHandlers(&m_Base, &RecordWillRotate, &RecordDidRotate, &RecordTransition);
    ios::RotateDevice(1);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].what, "transition");
    EXPECT_EQ(s_Calls[0].receiver, &controller);
    EXPECT_EQ(ios::GetStatusBarOrientation(), 1);

    // A controller of a class without installed handlers gets the platform's own.
    s_Calls.clear();
    ios::UIViewController plain;
    window.SetRootViewController(&plain);
    ios::RotateDevice(4);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(ios::GetStatusBarOrientation(), 4);
    // Both controllers are locals declared after the window and are destroyed before it, so the
    // window must let go of its root first.
    window.SetRootViewController(nullptr);
}
