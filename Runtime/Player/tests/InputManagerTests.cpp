/*
 * Checks the input manager from raw reports to the values that callers read. Key states, joystick
 * readings and mouse deltas go in through setters, ProcessInput or an axis's own Update turns them
 * into axis values, and InputEndFrame ends what lasts for one frame. The fixture makes a fresh
 * manager for each test, and many tests rely on its default axes. The last tests cover the default
 * table and its stored form: a round trip, version 1 data and the type tree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"

namespace
{
// The manager as projects stored it before the UI axes were added.
class VersionOneInputManager : public Object
{
public:
    VersionOneInputManager() : Object(kMemBaseObject, kCreationModeProduceOnly)
    {
        m_Axes.emplace_back("Look");
        m_Axes.emplace_back("Zoom");
        // Gives the upgrade test a field besides the names to follow through the reading.
        m_Axes[1].positiveButton = StringToKey("z");
    }
    // Answers with the real manager's class ID, because the data written from this object is read
    // into an InputManager.
    int GetClassID() const override { return InputManager::kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The current class writes version 2, so version 1 is what marks this data as older.
        transfer.SetVersion(1);
        transfer.Transfer(m_Axes, "m_Axes", 2048);
    }
    SAMPLE_TRANSFER_OPERATIONS

    dynamic_array<InputAxis> m_Axes;
};

class InputManagerTest : public testing::Test
{
protected:
    void SetUp() override { m_Input = NewSettings<InputManager>(); }
    void TearDown() override { DestroyObjectImmediate(m_Input, 0); }

    // Returns a reference into the array, so it holds only until axes are added or cleared. In the
    // default order, 0 and 9 are both named Horizontal, and 1 and 10 are both named Vertical.
    InputAxis& Axis(size_t index) { return m_Input->GetAxes()[index]; }

    InputManager* m_Input = nullptr;
};

// Codes that drive the default Horizontal axis: in the axis test kLeft alone reads -1 and kRight
// alone reads 1.
constexpr int kLeft = 276;
constexpr int kRight = 275;
} // namespace

TEST(InputKeyNames, NamesAndCodesMapBothWays)
{
    // Joystick n, button b has the code 350 + 20 * (n - 1) + b, so joystick 11 button 19 is 350 +
    // 200 + 19 = 569. There is no joystick 12, and its name gives 0. Names match by case, so Space
    // gives 0 while space gives 32.
    const struct
    {
        const char* name;
        int code;
    } cases[] = {{"space", 32},
                 {"Space", 0},
                 {"", 0},
                 {"a", 97},
                 {"!", 33},
                 {"world 95", 255},
                 {"[+]", 270},
                 {"f15", 296},
                 {"mouse 0", 323},
                 {"joystick button 19", 349},
                 {"joystick 1 button 0", 350},
                 {"joystick 11 button 19", 569},
                 {"joystick 12 button 0", 0},
                 {"%", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.code, StringToKey(c.name)) << c.name;
        // Several unknown names share the code 0, so only a nonzero code can be mapped back to the
        // name it came from.
        if (c.code != 0)
        {
            EXPECT_STREQ(c.name, KeyToString(c.code));
        }
    }
    // 570 is one past joystick 11 button 19. 37 and 65 are the ASCII codes of % and A, which lie
    // inside the range but name no key; letters go by their lower-case code, as a does with 97.
    EXPECT_STREQ("", KeyToString(570));
    EXPECT_STREQ("", KeyToString(-1));
    EXPECT_STREQ("", KeyToString(37));
    EXPECT_STREQ("", KeyToString(65));
}

TEST_F(InputManagerTest, KeyReportedDownTwiceIsOnePressAndOnlyHeldKeysRelease)
{
    m_Input->SetKeyState(kLeft, true);
    m_Input->InputEndFrame();
    // The end of the frame dropped the press but kept the key held, so this report changes nothing
    // and GetKeyDown stays false.
    m_Input->SetKeyState(kLeft, true);
    EXPECT_FALSE(m_Input->GetKeyDown(kLeft));
    EXPECT_TRUE(m_Input->GetKey(kLeft));

    // kRight was not held, so its release leaves nothing for GetKeyUp to report.
    m_Input->SetKeyState(kRight, false);
    EXPECT_FALSE(m_Input->GetKeyUp(kRight));
    m_Input->SetKeyState(kLeft, false);
    EXPECT_TRUE(m_Input->GetKeyUp(kLeft));
    EXPECT_FALSE(m_Input->GetKey(kLeft));
    m_Input->InputEndFrame();
    EXPECT_FALSE(m_Input->GetKeyUp(kLeft));

    // Down and up within one frame still counts as pressed for that frame.
    m_Input->SetKeyState(323, true);
    m_Input->SetKeyState(323, false);
    // 323 is the code of mouse 0, so both the mouse button query and the axis named Fire1 see the
    // press, while Fire2 does not.
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire2"));
    m_Input->SetKeyState(kKeyCodeCount, true); // ignored
}

TEST_F(InputManagerTest, KeyAxisSnapsGravitatesAndFreezes)
{
    // One update moves the value by 0.1 * 3 = 0.3 for sensitivity and by the same for gravity.
    // Without snap, a key held against the motion can apply both: 0.5 - 0.3 is still positive, so
    // another 0.3 follows and gives -0.1. From 0.2 a single step already reaches -0.1, and the
    // second is left out.
    const float dt = 0.1f;
    struct Case
    {
        const char* what;
        bool snap;
        bool left, right;
        float start;
        float expectedValue;
        float expectedRaw;
    } cases[] = {
        {"snap to zero against the motion", true, true, false, 0.5f, 0.0f, -1.0f},
        {"from zero toward -1", true, true, false, 0.0f, -dt * 3.0f, -1.0f},
        {"without snap, sensitivity and gravity", false, true, false, 0.5f, 0.5f - dt * 3.0f - dt * 3.0f,
         -1.0f},
        {"without snap, gravity only while positive", false, true, false, 0.2f, 0.2f - dt * 3.0f, -1.0f},
        {"clamped at 1", true, false, true, 0.9f, 1.0f, 1.0f},
        {"both keys freeze", true, true, true, 0.4f, 0.4f, 0.0f},
        {"released falls back", true, false, false, 0.5f, 0.5f - dt * 3.0f, 0.0f},
        {"released never passes zero", true, false, false, -0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // This is a copy, so the snap flag and the value set for one case do not reach the next.
        InputAxis axis = Axis(0);
        ASSERT_EQ("Horizontal", axis.GetName());
        axis.snap = c.snap;
        axis.SetValue(c.start);
        // The reset acts on the manager's own axes; the start value set on the copy stays.
        m_Input->ResetInputAxes();
        m_Input->SetKeyState(kLeft, c.left);
        m_Input->SetKeyState(kRight, c.right);
        // Update takes the step length as an argument, so the result depends on dt and not on a
        // clock.
        axis.Update(*m_Input, dt);
        EXPECT_FLOAT_EQ(c.expectedValue, axis.GetValue()) << c.what;
        EXPECT_FLOAT_EQ(c.expectedRaw, axis.GetRawReading()) << c.what;
    }
}

TEST_F(InputManagerTest, AxisOfLargestMagnitudeWinsAmongSameNamedAxes)
{
    Axis(0).SetValue(0.2f);
    // The magnitude decides and the sign is kept: -0.7 beats 0.2.
    Axis(9).SetValue(-0.7f);
    EXPECT_FLOAT_EQ(-0.7f, m_Input->GetAxis("Horizontal"));
    Axis(1).SetValue(0.5f);
    // With equal magnitudes the earlier axis in the array wins, so the result is 0.5 from axis 1
    // and not -0.5 from axis 10.
    Axis(10).SetValue(-0.5f);
    EXPECT_FLOAT_EQ(0.5f, m_Input->GetAxis("Vertical"));
    EXPECT_EQ(0.0f, m_Input->GetAxis("Nothing"));
    EXPECT_EQ(0.0f, m_Input->GetAxis("horizontal"));
}

TEST_F(InputManagerTest, JoystickReadingsPassTheDeadZoneAndInversion)
{
    // The expected values follow from a dead zone of 0.19, with the rest stretched back to the
    // full range: (0.595 - 0.19) / (1 - 0.19) = 0.5. A reading of 0.1 lies inside the zone and
    // gives 0, and 1.5 is clamped to 1. The Vertical joystick axis is inverted, so 0.6 gives
    // -(0.41 / 0.81), about -0.506.
    const struct
    {
        int axisIndex;
        float reading;
        const char* name;
        float expected;
    } cases[] = {{0, 0.1f, "Horizontal", 0.0f},
                 {0, 0.595f, "Horizontal", 0.5f},
                 {0, 1.5f, "Horizontal", 1.0f},
                 {0, -0.595f, "Horizontal", -0.5f},
                 {1, 0.6f, "Vertical", -0.50617284f}};
    for (const auto& c : cases)
    {
        m_Input->ResetInputAxes();
        m_Input->SetJoystickAxisValue(3, c.axisIndex, c.reading);
        m_Input->ProcessInput();
        EXPECT_FLOAT_EQ(c.expected, m_Input->GetAxis(c.name)) << c.reading;
    }
    m_Input->SetJoystickAxisValue(12, 0, 1.0f); // outside the table: ignored
    EXPECT_EQ(0.0f, m_Input->GetJoystickAxisValue(12, 0));
    EXPECT_EQ(0.0f, m_Input->GetJoystickAxisValue(1, 28));
}

TEST_F(InputManagerTest, JoysticksMergeIntoRowZeroByMagnitudeLowerNumberOnTies)
{
    // Row 0 holds the result and does not compete: 0.9 is larger than the other readings but is
    // lost in the merge.
    m_Input->SetJoystickAxisValue(0, 5, 0.9f); // overwritten by the merge
    m_Input->SetJoystickAxisValue(2, 5, -0.4f);
    // Same magnitude as joystick 2, whose lower number wins, so row 0 gets -0.4.
    m_Input->SetJoystickAxisValue(4, 5, 0.4f);
    m_Input->SetJoystickAxisValue(7, 6, 0.3f);
    m_Input->ProcessInput();
    EXPECT_FLOAT_EQ(-0.4f, m_Input->GetJoystickAxisValue(0, 5));
    EXPECT_FLOAT_EQ(0.3f, m_Input->GetJoystickAxisValue(0, 6));
}

TEST_F(InputManagerTest, MouseAxesReadTheScaledDeltaAndEndOfFrameClearsIt)
{
    m_Input->SetMouseDelta(Vector2f(10.0f, -20.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, 3.0f));
    m_Input->ProcessInput();
    // The default mouse axes scale the delta by 0.1: 10 becomes 1, -20 becomes -2 and a scroll of
    // 3 becomes 0.3.
    EXPECT_FLOAT_EQ(1.0f, m_Input->GetAxisRaw("Mouse X"));
    EXPECT_FLOAT_EQ(-2.0f, m_Input->GetAxis("Mouse Y"));
    EXPECT_FLOAT_EQ(0.3f, m_Input->GetAxis("Mouse ScrollWheel"));
    // GetInputString returns a reference, so this assignment changes the manager's own text, which
    // the end of the frame must empty.
    m_Input->GetInputString() = "ab";
    m_Input->InputEndFrame();
    EXPECT_EQ(0.0f, m_Input->GetMouseDelta().x);
    EXPECT_TRUE(m_Input->GetInputString().empty());
}

TEST_F(InputManagerTest, ResetLeavesTheEighteenDefaultAxes)
{
    m_Input->GetAxes().clear();
    // Reset has to replace the list, not add to it: a leftover Custom axis would make the count 19
    // and shift the indexes below.
    m_Input->GetAxes().emplace_back("Custom");
    m_Input->Reset();
    const dynamic_array<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(18u, axes.size());
    EXPECT_EQ("Horizontal", axes[0].GetName());
    EXPECT_EQ(StringToKey("right"), axes[0].positiveButton);
    EXPECT_EQ(StringToKey("a"), axes[0].altNegativeButton);
    EXPECT_EQ(InputAxis::kJoystickAxis, axes[10].type);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(StringToKey("joystick button 1"), axes[17].altPositiveButton);
    EXPECT_EQ("Cancel", axes[17].GetName());
}

TEST_F(InputManagerTest, AxesRoundTripWithKeysStoredByName)
{
    FakePersistentManager persistent;
    m_Input->GetAxes().emplace_back("Custom");
    // This reference stays valid because no axis is added after it; growing the array could move
    // its elements.
    InputAxis& custom = m_Input->GetAxes().back();
    custom.positiveButton = StringToKey("joystick 2 button 4");
    custom.descriptiveName = "Turn";
    custom.joyNum = 2;
    InputManager* read = RoundTripSettings(*m_Input);
    // The 18 defaults plus the added axis make 19, so the added one sits at index 18.
    ASSERT_EQ(19u, read->GetAxes().size());
    const InputAxis& stored = read->GetAxes()[18];
    EXPECT_EQ(StringToKey("joystick 2 button 4"), stored.positiveButton);
    EXPECT_EQ(2, stored.joyNum);
    EXPECT_EQ("Turn", stored.descriptiveName);
    // The hash is not among the fifteen stored fields, so after reading it has to come from the
    // name again.
    EXPECT_EQ(custom.GetNameHash(), stored.GetNameHash());
    // Comparing the written bytes also covers the fields that are not checked one by one.
    EXPECT_EQ(SettingsBytes(*m_Input), SettingsBytes(*read));
    DestroyObjectImmediate(read, 0);
}

TEST_F(InputManagerTest, VersionOneDataGainsTheSubmitAndCancelAxes)
{
    FakePersistentManager persistent;
    VersionOneInputManager old;
    InputManager* read = NewSettings<InputManager>();
    EXPECT_TRUE(ReadSettingsFile(SettingsFile(old, SettingsBytes(old)), *read));
    const dynamic_array<InputAxis>& axes = read->GetAxes();
    // The two stored axes stay in front and three are appended; the list does not fall back to the
    // 18 defaults.
    ASSERT_EQ(5u, axes.size());
    const char* names[] = {"Look", "Zoom", "Submit", "Submit", "Cancel"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(names[i], axes[i].GetName()) << i;
    EXPECT_EQ(StringToKey("z"), axes[1].positiveButton);
    DestroyObjectImmediate(read, 0);
}

TEST_F(InputManagerTest, TypeTreeHoldsTheAxisFieldsInStreamOrder)
{
    TypeTree tree;
    GenerateTypeTree(*m_Input, tree, 0);
    TypeTreeCursor axes = tree.Root().FirstChild();
    EXPECT_STREQ("m_Axes", axes.Name());
    EXPECT_EQ(2, tree.Root().Version());
    // Masks a single bit, so other flags on the field do not matter here.
    EXPECT_EQ(2048u, axes.MetaFlags() & 2048u);
    // The first child of m_Axes is the array node, whose last child describes one element.
    TypeTreeCursor element = axes.FirstChild().LastChild();
    EXPECT_STREQ("InputAxis", element.Type());
    EXPECT_EQ(3, element.Version());
    // The loop below ends at the last field it finds, so without this count a tree with missing
    // trailing fields would pass.
    ASSERT_EQ(15u, element.ChildCount());
    const char* names[] = {"m_Name",
                           "descriptiveName",
                           "descriptiveNegativeName",
                           "negativeButton",
                           "positiveButton",
                           "altNegativeButton",
                           "altPositiveButton",
                           "gravity",
                           "dead",
                           "sensitivity",
                           "snap",
                           "invert",
                           "type",
                           "axis",
                           "joyNum"};
    size_t i = 0;
    for (TypeTreeCursor field = element.FirstChild(); field.IsValid() && i < 15;
         field = field.NextSibling(), ++i)
        EXPECT_STREQ(names[i], field.Name());
}
