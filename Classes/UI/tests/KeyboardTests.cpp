/*
 * Drives the on-screen keyboard as a script and the system would: requests go in through the entry
 * functions, while typing, toolbar taps and frame notifications are simulated, and the results are
 * read back from the entries and from the delegate's views. The delegate is a single shared
 * instance, so the fixture destroys it after each test and resets the settings around it. Many
 * tests depend on the order of request, show and system notification, because being done, being
 * active and being visible change at different moments.
 */
#include "Classes/UI/Keyboard.h"

#include <gtest/gtest.h>

#include "Classes/OrvexView.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"
#include "Testing/LogCapture.h"

namespace
{
// The phone's system keyboard under a 320 x 480 game view.
const ios::CGRect kKeyboardFrame{0, 264, 320, 216};

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game view outlives a test, so it is made once and shared by those that follow.
        if (GetGameView() == nullptr)
            CreateMainOrvexView(320.0, 480.0);
        // The expected frames assume no status bar; with it shown the toolbar sits 20 points
        // higher, at 196 instead of 216.
        ios::SetStatusBarHidden(true);
        InstallKeyboardController(true);
        // The setting belongs to the process, not to the delegate, so destroying the instance
        // would not undo it.
        SetKeyboardInputHidden(false);
    }
    void TearDown() override
    {
        // Without this the next test would inherit the open request, and
        // EntriesWithoutAnInstanceAnswerNo would find an instance.
        KeyboardDelegate::Destroy();
        InstallKeyboardController(false);
        ios::SetStatusBarHidden(true);
    }
    // What a script's keyboard object does: the request, then the show on the next frame.
    void Open(const char* text, int type, bool multiline = false)
    {
        CreateKeyboard(m_Record, text, type, true, multiline, false, false, "name");
        ShowPendingKeyboard();
    }
    // After SetUp there is no delegate yet, so a test's first use of this may create one. A test
    // that needs none must call InstanceIfExists instead.
    static KeyboardDelegate& Keyboard() { return KeyboardDelegate::Instance(); }

    KeyboardRecord m_Record;
};
} // namespace

TEST_F(KeyboardTest, EachToolbarKeepsTheItemsItWasGivenTheFieldFirst)
{
    using Item = ios::UIBarButtonItem;
    // Items are compared by kind, since that is enough to show which buttons a toolbar has and in
    // what order.
    auto kinds = [](const std::vector<Item>& items)
    {
        std::vector<Item::Kind> result;
        for (const Item& item : items)
            result.push_back(item.kind);
        return result;
    };
    const std::vector<Item::Kind> buttons = {Item::kSystemDone, Item::kSystemCancel};
    const std::vector<Item::Kind> fieldAndButtons = {Item::kCustomView, Item::kSystemDone,
                                                     Item::kSystemCancel};
    EXPECT_EQ(kinds(Keyboard().ViewToolbarItems()), buttons);
    EXPECT_EQ(kinds(Keyboard().ViewToolbar().Items()), buttons);
    EXPECT_EQ(kinds(Keyboard().FieldToolbarItems()), fieldAndButtons);
    EXPECT_EQ(kinds(Keyboard().FieldToolbar().Items()), fieldAndButtons);
    // Compares addresses: the toolbar must hold the delegate's own field, not another one.
    EXPECT_EQ(Keyboard().FieldToolbarItems()[0].customView, &Keyboard().TextField());

    // A kept item acts like the toolbar's own: Cancel closes a request.
    Open("kept", 0);
    // Index 2 is Cancel by the order checked above. Cancelling also counts as done, so both
    // answers must be yes.
    Keyboard().FieldToolbarItems()[2].action();
    EXPECT_TRUE(WasKeyboardCanceled());
    EXPECT_TRUE(IsKeyboardDone());
}

TEST_F(KeyboardTest, NullTextOpensEmptyAndCancelGivesItBackWhateverWasTyped)
{
    // The request is built by hand to pass null for both pointers, which Open never does.
    KeyboardDelegate::Request request{nullptr, nullptr, 0, 0, 0, false, false};
    Keyboard().SetKeyboardParams(request);
    Keyboard().Show();
    EXPECT_EQ(GetKeyboardText(), "");
    EXPECT_TRUE(Keyboard().TextField().IsFirstResponder());
    ASSERT_TRUE(ios::TypeOnKeyboard("typed"));
    EXPECT_EQ(GetKeyboardText(), "typed");
    ASSERT_TRUE(Keyboard().FieldToolbar().TapItem(ios::UIBarButtonItem::kSystemCancel));
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_TRUE(WasKeyboardCanceled());
    // Cancel gives back the text the request opened with, here nothing, and drops "typed".
    EXPECT_EQ(GetKeyboardText(), "");
    EXPECT_EQ(Keyboard().FieldToolbar().Superview(), nullptr);
}

TEST_F(KeyboardTest, DoneKeepsTheTypedTextAndTheSystemHideEndsActivity)
{
    Open("start", 0);
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_EQ(GetKeyboardText(), "start");
    ios::TypeOnKeyboard(" more");
    ASSERT_TRUE(Keyboard().FieldToolbar().TapItem(ios::UIBarButtonItem::kSystemDone));
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_FALSE(WasKeyboardCanceled());
    EXPECT_EQ(GetKeyboardText(), "start more");
    // Done finishes the request, but being active ends with the system's hide notification, which
    // the test has to post itself.
    ios::PostKeyboardWillHide(ios::CGRect{0, 480, 320, 216});
    EXPECT_FALSE(IsKeyboardActive());
}

TEST_F(KeyboardTest, ReturnKeyClosesTheSingleLineField)
{
    Open("x", 0);
    ASSERT_TRUE(ios::TapKeyboardReturn());
    EXPECT_TRUE(IsKeyboardDone());
    // Closing must also give up the focus; otherwise typed keys would still go to the field.
    EXPECT_EQ(ios::GetFirstResponder(), nullptr);
}

TEST_F(KeyboardTest, TraitsFollowTheKeyboardType)
{
    struct Case
    {
        int type;
        int capitalization;
    };
    // Types 3 and 7 must switch capitalization off (0), while 0, 1 and 4 get 2.
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{3, 0}, Case{4, 2}, Case{7, 0}})
    {
        SCOPED_TRACE(c.type);
        // Nothing is shown here: the traits have to be set by the request alone, before the
        // keyboard opens.
        CreateKeyboard(m_Record, "", c.type, false, false, true, true, "");
        const ios::UITextInputTraits& traits = Keyboard().TextField().Traits();
        EXPECT_EQ(traits.keyboardType, c.type);
        EXPECT_EQ(traits.autocapitalizationType, c.capitalization);
        // 1 is the platform's explicit "no"; 0 would leave the choice to the system.
        EXPECT_EQ(traits.autocorrectionType, 1);
        EXPECT_TRUE(traits.secureTextEntry);
        EXPECT_EQ(traits.keyboardAppearance, 1);
    }
}

TEST_F(KeyboardTest, HiddenInputKeepsTheFieldForPadsAndHidesItForTextKeyboards)
{
    SetKeyboardInputHidden(true);
    // Type 4 keeps its field although hiding was asked for, so InputHidden tells what applies to
    // this request, not what was set.
    Open("", 4);
    ios::PostKeyboardDidShow(kKeyboardFrame);
    EXPECT_FALSE(Keyboard().InputHidden());
    EXPECT_FALSE(Keyboard().TextField().IsHidden());
    EXPECT_FALSE(Keyboard().EditViewHidden());
    EXPECT_EQ(Keyboard().TextField().Traits().returnKeyType, 0);

    // The same setting with type 0 does hide the field, and the return key changes from 0 to 9
    // with it.
    Open("", 0);
    ios::PostKeyboardDidShow(kKeyboardFrame);
    EXPECT_TRUE(Keyboard().InputHidden());
    EXPECT_TRUE(Keyboard().TextField().IsHidden());
    EXPECT_TRUE(Keyboard().EditViewHidden());
    EXPECT_EQ(Keyboard().TextField().Traits().returnKeyType, 9);
    // Hidden, the editor covers nothing: the area is the keyboard's.
    EXPECT_EQ(Keyboard().QueryArea(), kKeyboardFrame);

    // Turned off while open, it applies at once.
    SetKeyboardInputHidden(false);
    EXPECT_FALSE(Keyboard().TextField().IsHidden());
    EXPECT_EQ(Keyboard().TextField().Traits().returnKeyType, 0);
}

TEST_F(KeyboardTest, SingleLineAreaCoversTheKeyboardAndTheToolbar)
{
    Open("", 0);
    // Showing is not enough to reveal the editor: it stays hidden until the system reports the
    // keyboard's frame.
    EXPECT_TRUE(Keyboard().EditViewHidden());
    ios::PostKeyboardDidShow(kKeyboardFrame);
    EXPECT_FALSE(Keyboard().EditViewHidden());
    // The toolbar is 48 high and stands on the keyboard's top edge: 264 - 48 = 216. The area joins
    // both, 48 + 216 = 264 high from y 216.
    EXPECT_EQ(Keyboard().FieldToolbar().Frame(), (ios::CGRect{0, 216, 320, 48}));
    EXPECT_EQ(Keyboard().TextField().Frame(), (ios::CGRect{0, 0, 166, 30}));
    EXPECT_EQ(Keyboard().QueryArea(), (ios::CGRect{0, 216, 320, 264}));
    ASSERT_EQ(ios::GetKeyWindow().Subviews().size(), 1u);
    EXPECT_EQ(ios::GetKeyWindow().Subviews()[0], &Keyboard().FieldToolbar());

    // The status bar pushes the toolbar up.
    ios::SetStatusBarHidden(false);
    // The same frame is posted again because the toolbar is placed when a frame notification
    // arrives.
    ios::PostKeyboardDidChangeFrame(kKeyboardFrame);
    EXPECT_EQ(Keyboard().FieldToolbar().Frame(), (ios::CGRect{0, 196, 320, 48}));
}

TEST_F(KeyboardTest, FrameBelowTheViewMeansHidden)
{
    Open("", 0);
    ios::PostKeyboardDidShow(kKeyboardFrame);
    ASSERT_NE(Keyboard().QueryArea(), ios::CGRect{});
    // A top edge at 480 equals the view's height, so no part of the keyboard covers the view,
    // though its size is unchanged.
    ios::PostKeyboardDidChangeFrame(ios::CGRect{0, 480, 320, 216});
    EXPECT_EQ(Keyboard().QueryArea(), ios::CGRect{});
    EXPECT_TRUE(Keyboard().EditViewHidden());
    // The toolbar never holds the focus: the single-line keyboard is no longer active.
    EXPECT_FALSE(IsKeyboardActive());
}

TEST_F(KeyboardTest, MultiLineViewTakesItsAccessoryToolbarAndStaysActiveWithFocus)
{
    Open("lines", 0, true);
    EXPECT_TRUE(Keyboard().TextView().IsFirstResponder());
    EXPECT_EQ(Keyboard().TextView().InputAccessoryView(), &Keyboard().ViewToolbar());
    EXPECT_EQ(Keyboard().EditView(), &Keyboard().TextView());
    ios::PostKeyboardDidShow(kKeyboardFrame);
    const ios::CGRect frame = Keyboard().TextView().Frame();
    EXPECT_EQ(frame.y, 216);
    EXPECT_EQ(frame.width, 320);
    EXPECT_TRUE(frame.height == 75 || frame.height == 100);
    // The system hiding the keyboard while the view keeps the focus leaves it active.
    ios::PostKeyboardWillHide(kKeyboardFrame);
    EXPECT_TRUE(IsKeyboardActive());
    ASSERT_TRUE(Keyboard().ViewToolbar().TapItem(ios::UIBarButtonItem::kSystemDone));
    EXPECT_TRUE(IsKeyboardDone());
    // The same notification as before Done, with the opposite result: the view has now lost the
    // focus that kept the keyboard active.
    ios::PostKeyboardWillHide(kKeyboardFrame);
    EXPECT_FALSE(IsKeyboardActive());
    EXPECT_EQ(GetKeyboardText(), "lines");
}

TEST_F(KeyboardTest, SecondRequestClosesTheFirstWhoseDoneIsSetFirst)
{
    Open("first", 0);
    ios::PostKeyboardDidShow(kKeyboardFrame);
    // Static because the handler captures nothing and could not reach locals; set again below
    // because statics keep their values if the test is repeated in one process.
    static bool s_DoneWhenFirstEnded = false;
    static int s_Ended = 0;
    s_DoneWhenFirstEnded = false;
    s_Ended = 0;
    // The counter's address also serves as the observer's identity, by which RemoveObserver finds
    // it.
    ios::AddObserver(&s_Ended, ios::kTextFieldTextDidEndEditingNotification,
                     [](void*, const ios::Notification&)
                     {
                         ++s_Ended;
                         s_DoneWhenFirstEnded = KeyboardDelegate::Instance().Done();
                     });
    // The first request must end inside this call, so no show follows. Done is already true when
    // the field's end-editing notification arrives, and is false again once the second request is
    // in place.
    CreateKeyboard(m_Record, "second", 0, true, false, false, false, "");
    ios::RemoveObserver(&s_Ended);
    EXPECT_EQ(s_Ended, 1);
    EXPECT_TRUE(s_DoneWhenFirstEnded);
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_TRUE(IsKeyboardActive());
    EXPECT_EQ(GetKeyboardText(), "second");
    // The second request has not been shown yet, so the toolbar must be off the window.
    EXPECT_EQ(Keyboard().FieldToolbar().Superview(), nullptr);
}

TEST_F(KeyboardTest, SetTextReplacesTheEditorsText)
{
    Open("old", 0);
    SetKeyboardText("new");
    EXPECT_EQ(GetKeyboardText(), "new");
}

TEST_F(KeyboardTest, ReorientationHidesAndRestoresAnActiveKeyboard)
{
    Open("", 0);
    KeyboardDelegate::StartReorientation();
    // No superview means off screen. Finishing must bring back the focus as well as the toolbar,
    // or typing would go nowhere.
    EXPECT_EQ(Keyboard().FieldToolbar().Superview(), nullptr);
    KeyboardDelegate::FinishReorientation();
    EXPECT_NE(Keyboard().FieldToolbar().Superview(), nullptr);
    EXPECT_TRUE(Keyboard().TextField().IsFirstResponder());
}

TEST_F(KeyboardTest, OnlyOneInstance)
{
    // The first call comes before the capture because it is the valid one; the repeated call and
    // the extra object are what must be reported.
    KeyboardDelegate::Initialize();
    LogCapture capture;
    capture.Expect("[KeyboardDelegate Initialize] called after creating keyboard");
    capture.Expect("You can have only one instance of KeyboardDelegate");
    KeyboardDelegate::Initialize();
    KeyboardDelegate second;
    EXPECT_NE(&KeyboardDelegate::Instance(), &second);
}

TEST_F(KeyboardTest, TypeOutsideTheRangeOpensTheDefaultKeyboard)
{
    LogCapture capture;
    capture.Expect("Keyboard type 12 is not between 0 and 7");
    // A type above 7 is reported and replaced by 0; the request itself still goes through.
    CreateKeyboard(m_Record, "", 12, true, false, false, false, "");
    EXPECT_EQ(Keyboard().TextField().Traits().keyboardType, 0);
}

TEST_F(KeyboardTest, EntriesWithoutAnInstanceAnswerNo)
{
    EXPECT_EQ(KeyboardDelegate::InstanceIfExists(), nullptr);
    EXPECT_FALSE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_EQ(GetKeyboardText(), "");
    HideKeyboard();
    SetKeyboardText("x");
    // Checked again at the end, because hiding and setting text must not create a delegate as a
    // side effect.
    EXPECT_EQ(KeyboardDelegate::InstanceIfExists(), nullptr);
}
