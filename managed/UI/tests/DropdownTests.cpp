/*
 * Drives a dropdown through its whole life in a small simulated scene: options and value, opening
 * the list, choosing, cancelling, and refusing a faulty template. A test calls NewDropdown first,
 * then usually AddOptions, and Listen before any change it wants to see announced. Announced
 * values go into the shared Calls() log, which the base fixture clears around each test. Closing
 * takes simulated time, so tests step the world before they expect the list to be gone.
 */
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Events/Raycasters.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/Dropdown.h"
#include "managed/UI/Controls/Toggle.h"
#include "managed/UI/Graphics/Text.h"
#include "managed/UI/tests/ControlTestSupport.h"
#include "Testing/LogCapture.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using Text = OrvexEngine::Text;
using zembla::Ref;

// Notes every value the dropdown announces.
class DropdownValueProbe final : public zembla::Object
{
    ZEMBLA_CLASS(DropdownValueProbe, zembla::Object)
public:
    void Changed(int32_t value) { Calls().push_back("value " + std::to_string(value)); }
};

// Describes the probe to the class system. The method is given the name "Changed" here, and Listen
// looks it up by that same string, so the two have to stay in step.
void ZemblaDescribe(zembla::ClassBuilder<DropdownValueProbe>& c)
{
    c.Name("", "UITestDropdownValueProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&DropdownValueProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(DropdownValueProbe);

// A world-space canvas of 200 x 200 centred on the origin, holding a
// dropdown of 160 x 30 at (0, dropdownY) with a label, and its template: a
// list of 160 x 100 hanging below the dropdown, with a content rect and one
// entry of 160 x 20 (an image and a toggle). Only the label is a text: the
// entries carry their option's text in their names.
class DropdownTest : public ControlTest
{
protected:
    // The base setup comes first because it creates the world and clears the call log.
    void SetUp() override
    {
        ControlTest::SetUp();
        // Clones find their scripts through the scripts' assets. This world
        // opens no image of the canvas UI, so each asset is bound to its
        // class directly rather than by its names.
        for (zembla::Class* scriptClass :
             {zembla::ClassOf<Image>(), zembla::ClassOf<Toggle>(), zembla::ClassOf<Text>(),
              zembla::ClassOf<DropdownEntry>(), zembla::ClassOf<GraphicRaycaster>()})
        {
            // A component class that ends up in a cloned list needs an entry in the loop above, or
            // its clone has no asset to find its script through. The assets are kept in m_Scripts
            // because this fixture has to destroy them itself.
            MonoScript* script = CreateMonoScriptForClass(scriptClass);
            script->RebuildCache(scriptClass);
            m_Scripts.push_back(script);
        }
    }
    // The order matters. The label's generators are released while the label still exists, then
    // the base class drops the world, and only then do the script assets go, once no object of
    // that world can need them.
    void TearDown() override
    {
        FreeLabel();
        ControlTest::TearDown();
        for (MonoScript* script : m_Scripts)
            ::DestroyObjectImmediate(script, 0);
    }
    // Builds the scene and overwrites the fixture's pointers, so a test that calls it repeatedly
    // has to call DestroyScene in between.
    Dropdown* NewDropdown(float dropdownY = 50.0f)
    {
        m_Canvas = NewRectObject("Canvas", nullptr, 0, 0, 200, 200);
        m_Canvas->AddComponent<Canvas>()->set_renderMode(kRenderModeWorldSpace);

        GameObject* object = NewRectObject("Dropdown", m_Canvas, 0, dropdownY, 160, 30);
        object->AddComponent<CanvasRenderer>();
        World().AddScript<Image>(object);
        // The object is switched off while the dropdown, label and template are put together, and
        // switched on at the end. The dropdown therefore first becomes active with its template
        // and label already set.
        object->SetActive(false);
        m_Dropdown = World().AddScript<Dropdown>(object);
        m_Label = NewText("Label", object);

        // The y of -15 is half the dropdown's height of 30. With the pivot moved to the top edge
        // below, the template's top meets the dropdown's bottom edge.
        m_Template = NewRectObject("Template", object, 0, -15, 160, 100);
        RectTransform* templateRect = m_Template->GetComponent<RectTransform>();
        templateRect->set_pivot(Vector2(0.5f, 1.0f));
        GameObject* content = NewRectObject("Content", m_Template, 0, 0, 160, 28);
        content->GetComponent<RectTransform>()->set_pivot(Vector2(0.5f, 1.0f));
        m_Item = NewRectObject("Item", content, 0, -14, 160, 20);
        m_Item->AddComponent<CanvasRenderer>();
        World().AddScript<Image>(m_Item);
        World().AddScript<Toggle>(m_Item);

        m_Dropdown->set_template(Ref<RectTransform>(templateRect));
        m_Dropdown->set_labelText(Ref<Text>(m_Label));
        object->SetActive(true);
        return m_Dropdown;
    }
    // The label's generators free their native halves here, not in finalizers.
    void FreeLabel()
    {
        // The null check and the reset below make a second call harmless. That happens whenever a
        // test calls DestroyScene and TearDown then calls this again.
        if (m_Label != nullptr)
            for (Ref<TextGenerator> generator : {m_Label->cachedGenerator, m_Label->layoutGenerator})
                if (!generator.IsNull())
                    generator->Dispose();
        m_Label = nullptr;
    }
    // Lets one test build several scenes in the same world. The label is freed first because its
    // generators are reached through it, and destroying the canvas takes everything below it
    // along. The other pointers are stale until the next NewDropdown.
    void DestroyScene()
    {
        FreeLabel();
        OrvexEngine::Object::DestroyImmediate(m_Canvas);
    }
    Text* NewText(const char* name, GameObject* parent)
    {
        GameObject* object = NewRectObject(name, parent, 0, 0, 100, 20);
        object->AddComponent<CanvasRenderer>();
        return World().AddScript<Text>(object);
    }
    // Appends to the options already there and does not replace them, so repeated calls add up.
    void AddOptions(const std::vector<const char*>& texts)
    {
        Ref<ManagedList<zembla::String>> list = zembla::New<ManagedList<zembla::String>>();
        for (const char* text : texts)
            list->Add(zembla::String::FromUtf8(text));
        m_Dropdown->AppendOptions(list);
    }
    // Binds a delegate to a fresh probe object and its Changed method. Only changes made after
    // this call reach the log.
    void Listen()
    {
        m_Dropdown->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<int32_t>>(
            Ref<zembla::Object>(zembla::New<DropdownValueProbe>().Get()),
            zembla::FindMethod(zembla::ClassOf<DropdownValueProbe>(), "Changed", 1, 1)));
    }
    std::string LabelText() { return m_Label->get_text()->ToUtf8(); }
    // Valid only while the list is open, since closing empties m_ListEntries.
    Ref<DropdownEntry> Entry(int32_t i) { return m_Dropdown->m_ListEntries->get_Item(i); }
    // Asks the engine whether the object still exists and not merely whether the reference is set,
    // so a destroyed list counts as closed.
    bool ListOpen() { return OrvexEngine::Object::op_Implicit(m_Dropdown->m_OpenList.Get()); }

    std::vector<MonoScript*> m_Scripts;
    GameObject* m_Canvas = nullptr;
    Dropdown* m_Dropdown = nullptr;
    Text* m_Label = nullptr;
    GameObject* m_Template = nullptr;
    GameObject* m_Item = nullptr;
};

// The label follows every change, while the listener hears only real changes of value. Adding
// options turns the label to "red" without an announcement, because the value stays 0.
TEST_F(DropdownTest, ValuesAreClampedShownAndAnnouncedOnceAndNothingHappensWithoutOptions)
{
    NewDropdown();
    EXPECT_EQ(LabelText(), "") << "no options: the empty option";
    Listen();
    m_Dropdown->set_value(1);
    EXPECT_EQ(m_Dropdown->get_value(), 0) << "no value can be set without options while playing";
    EXPECT_TRUE(Calls().empty());

    AddOptions({"red", "green", "blue"});
    EXPECT_EQ(LabelText(), "red");
    // With three options the last index is 2, so 10 is cut down to 2 and the label shows "blue".
    m_Dropdown->set_value(10);
    EXPECT_EQ(m_Dropdown->get_value(), 2);
    EXPECT_EQ(LabelText(), "blue");
    m_Dropdown->set_value(2);
    // Compares the whole log since Listen, so it also proves that neither the refused 1 nor the
    // added options announced anything.
    EXPECT_EQ(Calls(), std::vector<std::string>{"value 2"}) << "the same value again announces nothing";

    m_Dropdown->RemoveAllOptions();
    EXPECT_EQ(LabelText(), "");
}

TEST_F(DropdownTest, ShowBuildsOneEntryPerOptionTopDownBelowABlockerOneOrderUnderTheList)
{
    NewDropdown();
    AddOptions({"a", "b", "c"});
    m_Dropdown->set_value(1);
    m_Dropdown->Show();
    ASSERT_TRUE(ListOpen());
    EXPECT_FALSE(m_Template->get_activeSelf()) << "the template stays inactive";
    ASSERT_EQ(m_Dropdown->m_ListEntries->get_Count(), 3);
    const char* names[] = {"Entry 0: a", "Entry 1: b", "Entry 2: c"};
    // Starts above any real position so that the first entry passes the comparison; each later
    // entry must then lie lower than the one before.
    float previousY = 1e9f;
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<DropdownEntry> entry = Entry(i);
        EXPECT_EQ(entry->get_gameObject()->get_name()->ToUtf8(), names[i]);
        EXPECT_EQ(entry->m_Toggle->get_isOn(), i == 1);
        const float y = entry->m_RectTransform->get_anchoredPosition().y;
        EXPECT_LT(y, previousY) << "the first option is at the top";
        previousY = y;
    }
    // Neighbouring entries must be linked both ways, so that moving down from the first and up
    // from the second lead to each other.
    EXPECT_EQ(Entry(0)->m_Toggle->get_navigation().get_selectOnDown().Get(), Entry(1)->m_Toggle.Get());
    EXPECT_EQ(Entry(1)->m_Toggle->get_navigation().get_selectOnUp().Get(), Entry(0)->m_Toggle.Get());

    Canvas* listCanvas = m_Dropdown->m_OpenList->GetComponent<Canvas>();
    ASSERT_NE(listCanvas, nullptr);
    EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
    ASSERT_FALSE(m_Dropdown->m_Blocker.IsNull());
    Canvas* blockerCanvas = m_Dropdown->m_Blocker->GetComponent<Canvas>();
    // One less than the list's 30000, so the blocker lies over the rest of the scene but under the
    // list and does not take the entries' clicks.
    EXPECT_EQ(blockerCanvas->get_sortingOrder(), 29999);
    EXPECT_EQ(blockerCanvas->get_sortingLayerID(), listCanvas->get_sortingLayerID());

    m_Dropdown->Show();
    EXPECT_EQ(m_Dropdown->m_ListEntries->get_Count(), 3) << "an open list is not built again";

    // A click on the blocker closes the list; it goes once the fade is over.
    m_Dropdown->m_Blocker->GetComponent<Button>()->OnPointerClick(Pointer());
    // The blocker goes at once while the list is still fading, so the scene underneath can be
    // clicked again without waiting for the fade.
    EXPECT_TRUE(m_Dropdown->m_Blocker.IsNull());
    EXPECT_TRUE(ListOpen()) << "the list fades out first";
    // Five frames of 0.05 s are 0.25 s, enough for the fade to end and the list to be destroyed.
    World().Step(5);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(m_Dropdown->m_ListEntries->get_Count(), 0);
    // Dismissing the list through the blocker is not a choice, so the value set before opening
    // remains.
    EXPECT_EQ(m_Dropdown->get_value(), 1);
}

TEST_F(DropdownTest, ChoosingAnEntrySetsTheValueAndClosesAndTheChosenOneChangesNothing)
{
    NewDropdown();
    AddOptions({"a", "b", "c"});
    Listen();
    m_Dropdown->Show();
    // The value is still 0, so this clicks the entry that is already on. It must close the list
    // like any other choice but leave the log empty.
    Entry(0)->m_Toggle->OnPointerClick(Pointer());
    EXPECT_TRUE(Calls().empty()) << "the chosen entry closes without a change";
    EXPECT_EQ(m_Dropdown->get_value(), 0);
    // The old list has to be gone before the next Show, because Show does nothing while a list is
    // open.
    World().Step(5);
    EXPECT_FALSE(ListOpen());

    m_Dropdown->Show();
    Entry(2)->m_Toggle->OnPointerClick(Pointer());
    EXPECT_EQ(Calls(), std::vector<std::string>{"value 2"});
    EXPECT_EQ(LabelText(), "c");
    EXPECT_TRUE(m_Dropdown->m_Blocker.IsNull());

    // A cancel on an entry closes the list through the dropdown above it.
    World().Step(5);
    m_Dropdown->Show();
    Entry(1)->OnCancel(Plain());
    World().Step(5);
    EXPECT_FALSE(ListOpen());
}

// The canvas reaches from y -100 to 100. A dropdown at 50 has its bottom edge at 35, so a list of
// 100 ends at -65 and fits. At -80 the edge is at -95 and only 5 units remain, so the list must
// flip, which shows as a pivot at its bottom.
TEST_F(DropdownTest, AListReachingBelowTheCanvasOpensUpward)
{
    for (float y : {50.0f, -80.0f})
    {
        NewDropdown(y);
        AddOptions({"a", "b", "c", "d"});
        m_Dropdown->Show();
        ASSERT_TRUE(ListOpen());
        RectTransform* list = m_Dropdown->m_OpenList->GetComponent<RectTransform>();
        EXPECT_FLOAT_EQ(list->get_pivot().y, y > 0 ? 1.0f : 0.0f) << "dropdown at " << y;
        DestroyScene();
    }
}

TEST_F(DropdownTest, EachTemplateFaultIsLoggedAndShowOpensNothing)
{
    // Each fault is a function that reads the fixture's members only when it runs. The table can
    // therefore be built before any scene exists and be applied to a fresh one in each pass.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"no list template is set", [this] { m_Dropdown->set_template(Ref<RectTransform>()); }},
        {"has no Toggle below it",
         [this] { OrvexEngine::Object::DestroyImmediate(m_Item->GetComponent<Toggle>()); }},
        {"has no RectTransform",
         [this]
         {
             // The entry keeps its own rect transform here; it is its new parent, a plain object,
             // that lacks one. The toggle is still below the template, so the previous fault does
             // not hide this one.
             GameObject* plain = World().NewObject("Plain", m_Template);
             m_Item->get_transform()->SetParent(plain->get_transform(), false);
         }},
        {"entry text is neither", [this] { m_Dropdown->set_entryText(Ref<Text>(m_Label)); }},
        {"entry image is neither",
         [this] { m_Dropdown->set_entryImage(Ref<Image>(m_Dropdown->GetComponent<Image>())); }},
    };
    for (const auto& [message, fault] : cases)
    {
        NewDropdown();
        AddOptions({"a"});
        // The scene is complete up to this point, so the one fault applied is the only reason for
        // Show to refuse.
        fault();
        {
            LogCapture capture;
            m_Dropdown->Show();
            capture.Expect(message);
        }
        EXPECT_FALSE(ListOpen()) << message;
        EXPECT_FALSE(m_Template->get_activeSelf()) << message;
        DestroyScene();
    }
}

// An inactive dropdown cannot wait for a fade: the entries are gone as soon as Hide returns, and
// the list itself after a single frame instead of the five used elsewhere.
TEST_F(DropdownTest, HidingAnInactiveDropdownDiscardsTheListAtOnce)
{
    NewDropdown();
    AddOptions({"a", "b"});
    m_Dropdown->Show();
    ASSERT_TRUE(ListOpen());
    m_Dropdown->get_gameObject()->SetActive(false);
    m_Dropdown->Hide();
    EXPECT_EQ(m_Dropdown->m_ListEntries->get_Count(), 0);
    World().Step();
    EXPECT_FALSE(ListOpen());
}
} // namespace
