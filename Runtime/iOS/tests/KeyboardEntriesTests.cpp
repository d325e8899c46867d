/*
 * Checks that the keyboard entries pass their calls on to the registered controller, and what they
 * answer when there is none. A recording controller notes setup, show and hide in order and keeps
 * the values it was given. Creating a keyboard hands over the parameters at once, but showing
 * waits for the next ShowPendingKeyboard. That pending request outlives a single test, so the
 * fixture uses it up at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/iOS/Keyboard/KeyboardEntries.h"

namespace
{
class RecordingKeyboard : public KeyboardController
{
public:
    void SetupKeyboard(const Params& params) override
    {
        calls.push_back("params");
        type = params.keyboardType;
        secure = params.secure;
        text = params.text;
        placeholder = params.placeholder;
    }
    void Show() override
    {
        calls.push_back("show");
        active = true;
    }
    void Hide() override
    {
        calls.push_back("hide");
        active = false;
    }
    bool IsActive() const override { return active; }
    bool IsDone() const override { return done; }
    bool WasCanceled() const override { return canceled; }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }
    EngineString GetText() const override { return EngineString(text.c_str()); }
    void SetText(const char* newText) override { text = newText; }

    std::vector<std::string> calls;
    int type = -1;
    bool secure = false;
    bool active = false;
    // Done and canceled start as true because the entries answer false without a controller. A
    // true result therefore has to come from this object.
    bool done = true;
    bool canceled = true;
    bool inputHidden = false;
    std::string text;
    std::string placeholder;
};

class KeyboardEntriesTest : public testing::Test
{
protected:
    void SetUp() override { SetKeyboardController(&m_Keyboard); }
    void TearDown() override
    {
        // Uses up a show request the test may have left, while the controller is still registered,
        // so it cannot reach the next test's keyboard.
        ShowPendingKeyboard();
        // The keyboard is a member of the fixture and is about to be destroyed, so the entries
        // must not keep its address.
        SetKeyboardController(nullptr);
    }
    RecordingKeyboard m_Keyboard;
};
} // namespace

TEST_F(KeyboardEntriesTest, CreatedKeyboardIsShownAtTheNextRepaintOnly)
{
    KeyboardRecord record;
    CreateKeyboard(record, "hello", 3, true, false, true, false, "name");
    EXPECT_EQ(3, record.keyboardType);
    EXPECT_EQ("name", record.placeholder);
    EXPECT_TRUE(record.autocorrection && record.secure);
    EXPECT_EQ((std::vector<std::string>{"params"}), m_Keyboard.calls);
    EXPECT_EQ("hello", m_Keyboard.text);
    EXPECT_EQ("name", m_Keyboard.placeholder);
    EXPECT_FALSE(IsKeyboardActive());

    ShowPendingKeyboard();
    // The first call used up the request, so this one does nothing and "show" is recorded once.
    ShowPendingKeyboard();
    EXPECT_EQ((std::vector<std::string>{"params", "show"}), m_Keyboard.calls);
    EXPECT_TRUE(IsKeyboardActive());
    DestroyKeyboard(record);
    EXPECT_TRUE(record.placeholder.empty());
}

TEST_F(KeyboardEntriesTest, EntriesForwardToTheShellKeyboard)
{
    SetKeyboardText("typed");
    EXPECT_EQ("typed", GetKeyboardText());
    SetKeyboardInputHidden(true);
    EXPECT_TRUE(m_Keyboard.inputHidden);
    SetKeyboardActive(true);
    SetKeyboardActive(false);
    // Hides again although the keyboard is already hidden. The entry does not check for that,
    // hence the second "hide".
    HideKeyboard();
    EXPECT_EQ((std::vector<std::string>{"show", "hide", "hide"}), m_Keyboard.calls);
    EXPECT_TRUE(IsKeyboardDone());
    EXPECT_TRUE(WasKeyboardCanceled());
}

TEST_F(KeyboardEntriesTest, WithoutAShellKeyboardNothingIsActive)
{
    // Takes away the controller that SetUp registered. The calls below must cope with none, and
    // m_Keyboard must record nothing.
    SetKeyboardController(nullptr);
    KeyboardRecord record;
    CreateKeyboard(record, "x", 0, false, false, false, false, nullptr);
    // The request is waiting, but there is nothing to show it on.
    ShowPendingKeyboard();
    SetKeyboardActive(true);
    EXPECT_FALSE(IsKeyboardActive());
    EXPECT_FALSE(IsKeyboardDone());
    EXPECT_FALSE(WasKeyboardCanceled());
    EXPECT_TRUE(GetKeyboardText().empty());
    EXPECT_TRUE(m_Keyboard.calls.empty());
}
