// The sprite UI's controls on kit text meshes: the drop-down menu with its
// cloned entries, and the text field.

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteKit/tests/TestFonts.h"
#include "scripts/SpriteUI/UIDropDown.h"
#include "scripts/SpriteUI/tests/UITestWorld.h"

namespace sprite_ui_test
{
namespace
{
using namespace sprite_ui;
using sprite_kit::zorpTextMesh;
using Log = std::vector<std::string>;

class TextControlProbe final : public zembla::Object
{
    ZEMBLA_CLASS(TextControlProbe, zembla::Object)
public:
    void Plain() { EventLog().push_back(tag->ToUtf8()); }
    Ref<zembla::String> tag;
};

class TextControlReceiver final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextControlReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnMenu(Ref<zorpUIDropDownMenu> menu) { EventLog().push_back("message(" + menu->get_SelectedEntry()->ToUtf8() + ")"); }
};

Ref<zembla::Action> PlainProbe(const char* tag)
{
    Ref<TextControlProbe> probe = zembla::New<TextControlProbe>();
    probe->tag = zembla::String::FromUtf8(tag);
    return zembla::NewDelegate<zembla::Action>(probe,
                                               zembla::FindMethod(zembla::ClassOf<TextControlProbe>(), "Plain", 0, 1));
}

Ref<zembla::String> Text(const char* text)
{
    return zembla::String::FromUtf8(text);
}

// A UI world on a recording device with a test font (advance 1 per glyph).
class UITextTest : public UITest
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_Table = std::make_unique<sprite_kit_test::KitResources>();
        UITest::SetUp();
        NewCamera("Camera", 0);
        m_Manager = NewManager();
        m_Font = sprite_kit_test::NewTestFont(World());
        // Clones find their scripts through the scripts' assets.
        for (zembla::Class* scriptClass : {zembla::ClassOf<zorpUIItem>(), zembla::ClassOf<zorpUIDropDownItem>(),
                                           zembla::ClassOf<zorpUIUpDownHoverButton>(), zembla::ClassOf<zorpTextMesh>()})
            m_Scripts.push_back(CreateMonoScriptForClass(scriptClass));
    }
    void TearDown() override
    {
        if (OrvexEngine::Object::op_Implicit(sprite_kit::zorpTextUpdateQueue::instance.Get()))
            OrvexEngine::Object::DestroyImmediate(sprite_kit::zorpTextUpdateQueue::instance->get_gameObject());
        sprite_kit::zorpTextUpdateQueue::instance = nullptr;
        UITest::TearDown();
        for (MonoScript* script : m_Scripts)
            DestroyObjectImmediate(script, 0);
        m_Table.reset();
        SetGfxDevice(m_PreviousDevice);
    }
    zorpTextMesh* NewLabel(const char* name, GameObject* parent)
    {
        zorpTextMesh* label = World().NewObject(name, parent)->AddComponent<zorpTextMesh>();
        label->set_Font(m_Font);
        return label;
    }
    static std::string TextOf(zorpTextMesh* label) { return label->get_Text()->ToUtf8(); }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<sprite_kit_test::KitResources> m_Table;
    std::vector<MonoScript*> m_Scripts;
    zorpUIManager* m_Manager = nullptr;
    sprite_kit::zorpFontData* m_Font = nullptr;
};

// ---- drop-down menu ----

class UIDropDownTest : public UITextTest
{
protected:
    // A menu at (0, 0, 5) of height 40 whose open button is a box at its
    // origin, with a template entry of height 30 (a labelled box with a
    // hover button); built inactive so that it wakes with its settings.
    zorpUIDropDownMenu* NewMenu(std::vector<const char*> strings, int32_t initialIndex = 0)
    {
        GameObject* root = World().NewObject("Menu");
        root->SetActive(false);
        root->get_transform()->set_position(Vector3(0.0f, 0.0f, 5.0f));
        m_OpenButton = NewItem("Open", 0.0f, 0.0f, 5.0f, root);
        m_Selected = NewLabel("Selected", root);
        zorpUIItem* entryItem = NewItem("Template", 3.0f, 0.0f, 5.0f, root);
        GameObject* entryObject = entryItem->get_gameObject();
        auto* entry = World().AddScript<zorpUIDropDownItem>(entryObject);
        entry->m_item = entryItem;
        entry->m_height = 30.0f;
        entry->m_label = NewLabel("EntryLabel", entryObject);
        World().AddScript<zorpUIUpDownHoverButton>(entryObject)->m_item = entryItem;

        auto* menu = World().AddScript<zorpUIDropDownMenu>(root);
        menu->m_openButton = m_OpenButton;
        menu->m_selectedLabel = m_Selected;
        menu->m_height = 40.0f;
        menu->m_itemTemplate = entry;
        menu->m_initialEntries = zembla::Array<Ref<zembla::String>>::New(static_cast<int32_t>(strings.size()));
        for (size_t i = 0; i < strings.size(); ++i)
            (*menu->m_initialEntries)[static_cast<int32_t>(i)] = Text(strings[i]);
        menu->m_initialIndex = initialIndex;
        menu->m_selectionChangedMessage = Text("OnMenu");
        GameObject* target = World().NewObject("Target");
        World().AddScript<TextControlReceiver>(target);
        m_OpenButton->m_messageTarget = target;
        menu->add_SelectionChanged(PlainProbe("SelectionChanged"));
        root->SetActive(true);
        World().Step();
        return menu;
    }
    zorpUIDropDownItem* Entry(zorpUIDropDownMenu* menu, int32_t i) { return menu->items->get_Item(i).Get(); }
    // A clone made in this world loses the item references its controls
    // inherit; the hidden entries get them back before they first enable.
    void RebindEntryItems(zorpUIDropDownMenu* menu)
    {
        for (int32_t i = 0; i < menu->items->get_Count(); ++i)
        {
            zorpUIDropDownItem* entry = Entry(menu, i);
            ASSERT_FALSE(entry->get_gameObject()->get_activeSelf());
            entry->m_item = entry->get_gameObject()->GetComponent<zorpUIItem>();
            entry->hoverButton->m_item = entry->m_item;
        }
    }
    static bool Shown(zorpUIDropDownItem* entry) { return entry->get_gameObject()->get_activeSelf(); }
    std::string Highlights(zorpUIDropDownMenu* menu)
    {
        std::string s;
        for (int32_t i = 0; i < menu->items->get_Count(); ++i)
            s += Entry(menu, i)->hoverButton->get_IsOver() ? '1' : '0';
        return s;
    }

    zorpUIItem* m_OpenButton = nullptr;
    zorpTextMesh* m_Selected = nullptr;
};

TEST_F(UIDropDownTest, AwakeBuildsHiddenEntriesStackedBelowTheMenuAndShowsTheSelection)
{
    zorpUIDropDownMenu* menu = NewMenu({"red", "green", "blue"}, 1);
    EXPECT_FALSE(menu->m_itemTemplate->get_gameObject()->get_activeSelf());
    ASSERT_EQ(menu->items->get_Count(), 3);
    const float ys[] = {-40.0f, -70.0f, -100.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        zorpUIDropDownItem* entry = Entry(menu, i);
        EXPECT_FALSE(Shown(entry));
        EXPECT_EQ(entry->get_transform()->get_localPosition().y, ys[i]);
        EXPECT_EQ(entry->get_transform()->get_localPosition().x, 3.0f) << "the template's x";
        EXPECT_EQ(entry->index, i);
        EXPECT_NE(entry->m_label.Get(), menu->m_itemTemplate->m_label.Get()) << "each clone its own label";
        EXPECT_NE(entry->hoverButton.Get(), nullptr);
    }
    EXPECT_EQ(Entry(menu, 2)->get_LabelText()->ToUtf8(), "blue");
    EXPECT_EQ(TextOf(m_Selected), "green");
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged", "message(green)"}));
}

TEST_F(UIDropDownTest, TheIndexIsClampedAndEverySetNotifies)
{
    zorpUIDropDownMenu* menu = NewMenu({"a", "b", "c"});
    EventLog().clear();
    const std::pair<int32_t, int32_t> cases[] = {{7, 2}, {-4, 0}, {1, 1}, {1, 1}};
    for (const auto& [set, expected] : cases)
    {
        menu->set_Index(set);
        EXPECT_EQ(menu->get_Index(), expected) << set;
        EXPECT_EQ(menu->get_SelectedEntry()->ToUtf8(), TextOf(m_Selected));
    }
    EXPECT_EQ(EventLog().size(), 8u) << "the same index still raises the event and sends the message";

    zorpUIDropDownMenu* empty = NewMenu({});
    empty->set_Index(3);
    EXPECT_EQ(empty->get_Index(), 0);
    EXPECT_EQ(empty->get_SelectedEntry()->ToUtf8(), "");
    EXPECT_EQ(TextOf(m_Selected), "");
}

TEST_F(UIDropDownTest, ShrinkingTheListHidesTheSurplusAndKeepsItForReuse)
{
    zorpUIDropDownMenu* menu = NewMenu({"1", "2", "3", "4", "5"});
    menu->Open();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Shown(Entry(menu, i)));
    zorpUIDropDownItem* fourth = Entry(menu, 3);
    menu->Entries->RemoveAt(4);
    menu->Entries->RemoveAt(3);
    menu->RebuildItems();
    EXPECT_EQ(menu->items->get_Count(), 5);
    EXPECT_TRUE(Shown(Entry(menu, 2)));
    EXPECT_FALSE(Shown(Entry(menu, 3)));
    EXPECT_FALSE(Shown(Entry(menu, 4)));
    menu->Entries->Add(Text("again"));
    menu->RebuildItems();
    EXPECT_EQ(menu->items->get_Count(), 5) << "the hidden entry is reused";
    EXPECT_EQ(Entry(menu, 3), fourth);
    EXPECT_EQ(fourth->get_LabelText()->ToUtf8(), "again");
}

TEST_F(UIDropDownTest, OpeningHighlightsTheSelectionThePointerMovesItAndASecondPressCloses)
{
    zorpUIDropDownMenu* menu = NewMenu({"a", "b", "c"}, 2);
    RebindEntryItems(menu);
    EventLog().clear();
    m_OpenButton->Press(zorpUITouchRecord{});
    m_OpenButton->CancelPress();
    ASSERT_TRUE(menu->get_IsOpen());
    EXPECT_EQ(Highlights(menu), "001");
    Entry(menu, 0)->m_item->HoverEnter(nullptr);
    EXPECT_EQ(Highlights(menu), "100") << "one entry lit at a time";
    Entry(menu, 0)->m_item->HoverExit(nullptr);
    Entry(menu, 1)->m_item->Press(zorpUITouchRecord{});
    EXPECT_EQ(Highlights(menu), "010");
    Entry(menu, 1)->m_item->CancelPress();

    m_OpenButton->Press(zorpUITouchRecord{});
    m_OpenButton->CancelPress();
    EXPECT_FALSE(menu->get_IsOpen());
    EXPECT_FALSE(Shown(Entry(menu, 0)));
    EXPECT_EQ(menu->get_Index(), 2);
    EXPECT_TRUE(EventLog().empty()) << "closing changes no selection";

    menu->Open();
    Entry(menu, 0)->m_item->SimulateClick();
    EXPECT_FALSE(menu->get_IsOpen());
    EXPECT_EQ(menu->get_Index(), 0);
    EXPECT_EQ(TextOf(m_Selected), "a");
    EXPECT_EQ(EventLog(), (Log{"SelectionChanged", "message(a)"}));
}

void ZemblaDescribe(zembla::ClassBuilder<TextControlProbe>& c)
{
    c.Name("SpriteUITests", "TextControlProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, TextControlProbe, tag, zembla::kFieldAttrPublic);
    c.Method<&TextControlProbe::Plain>("Plain", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextControlProbe);

void ZemblaDescribe(zembla::ClassBuilder<TextControlReceiver>& c)
{
    c.Name("SpriteUITests", "TextControlReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&TextControlReceiver::OnMenu>("OnMenu", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextControlReceiver);
} // namespace
} // namespace sprite_ui_test
