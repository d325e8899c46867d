// The canvas UI components' class attributes as the object model and the
// authoring tools read them: menu entries, and the rules applied when a
// component is added (one per object, the transform it needs).
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/UI/Controls/Scrollbar.h"
#include "managed/UI/Controls/Slider.h"
#include "managed/UI/Controls/Toggle.h"
#include "managed/UI/Graphics/ClipperRegistry.h"
#include "managed/UI/Masking/RectMask2D.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include "Platform/Zembla/corlib/Reflection.h"
#include "Testing/LogCapture.h"

#include <string>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;

// One expected menu row. The class is named by strings because the test looks it up through
// reflection, so a component can be listed here without including its header.
struct MenuEntry
{
    const char* namespaze;
    const char* className;
    const char* menuPath;
    int32_t order;
};

class ComponentRuleTest : public ui_test::ManagedUITest
{
protected:
    // The registry is a single instance reached through get_instance, so whatever a test leaves in
    // it would still be there for the next one. It is emptied last, after the base class has done
    // its own teardown, so that a count such as the one in the rect mask test starts from zero.
    void TearDown() override
    {
        ManagedUITest::TearDown();
        ClipperRegistry::get_instance()->clippers->Clear();
    }
};

// Walks the table and reads each class's menu attribute through reflection, without creating any
// component. A new component with a menu entry needs a row here to be covered, since the test does
// not search for classes by itself.
TEST_F(ComponentRuleTest, EveryComponentWithAMenuEntryCarriesItsPathAndOrder)
{
    const MenuEntry entries[] = {
        {"OrvexEngine.EventSystems", "EventSystem", "Event/Event System", 0},
        {"OrvexEngine.EventSystems", "EventTrigger", "Event/Event Trigger", 0},
        {"OrvexEngine.EventSystems", "StandaloneInputModule", "Event/Standalone Input Module", 0},
        {"OrvexEngine.EventSystems", "TouchInputModule", "Event/Touch Input Module", 0},
        {"OrvexEngine.EventSystems", "PhysicsRaycaster", "Event/Physics Raycaster", 0},
        {"OrvexEngine.EventSystems", "Physics2DRaycaster", "Event/Physics 2D Raycaster", 0},
        {"OrvexEngine.UI", "GraphicRaycaster", "Event/Graphic Raycaster", 0},
        {"OrvexEngine.UI", "Shadow", "UI/Effects/Shadow", 0},
        {"OrvexEngine.UI", "Outline", "UI/Effects/Outline", 0},
        {"OrvexEngine.UI", "PositionAsUV1", "UI/Effects/Position As UV1", 0},
        {"OrvexEngine.UI", "CanvasScaler", "Layout/Canvas Scaler", 0},
        {"OrvexEngine.UI", "AspectRatioFitter", "Layout/Aspect Ratio Fitter", 0},
        {"OrvexEngine.UI", "Mask", "UI/Mask", 0},
        {"OrvexEngine.UI", "RectMask2D", "UI/2D Rect Mask", 0},
        {"OrvexEngine.UI", "Image", "UI/Image", 0},
        {"OrvexEngine.UI", "RawImage", "UI/Raw Image", 0},
        {"OrvexEngine.UI", "Text", "UI/Text", 0},
        {"OrvexEngine.UI", "Dropdown", "UI/Dropdown", 0},
        {"OrvexEngine.UI", "Selectable", "UI/Selectable", 70},
        {"OrvexEngine.UI", "Button", "UI/Button", 30},
        {"OrvexEngine.UI", "Toggle", "UI/Toggle", 31},
        {"OrvexEngine.UI", "ToggleGroup", "UI/Toggle Group", 32},
        {"OrvexEngine.UI", "Slider", "UI/Slider", 33},
        {"OrvexEngine.UI", "Scrollbar", "UI/Scrollbar", 34},
        {"OrvexEngine.UI", "ScrollRect", "UI/Scroll Rect", 37},
    };
    // The attribute class serves as the filter for each lookup below, so it is fetched once before
    // the loop.
    zembla::Class* menuClass = zembla::ClassOf<ComponentMenuAttribute>();
    for (const MenuEntry& entry : entries)
    {
        // Puts the class name into any failure message from this pass. Without it a mismatch in
        // the shared loop body would not say which row it belongs to.
        SCOPED_TRACE(entry.className);
        zembla::Class* klass = zembla::FindClassInAnyImage(entry.namespaze, entry.className);
        // An ASSERT leaves the whole test, not just this pass, so the rows after a missing class
        // go unchecked until it is found again.
        ASSERT_NE(klass, nullptr);
        // The lookup hands back a general object, which is turned into a typed array before its
        // elements can be read.
        auto attributes = Ref<zembla::Array<Ref<ComponentMenuAttribute>>>::FromObject(
            zembla::GetClassCustomAttributes(klass, menuClass).Get());
        ASSERT_FALSE(attributes.IsNull());
        // Exactly one attribute is expected, so a class that carried two menu entries would fail
        // here instead of having its first one checked by chance.
        ASSERT_EQ(1, attributes->Length());
        Ref<ComponentMenuAttribute> menu = (*attributes)[0];
        // ToUtf8 yields a std::string, so this compares the characters of the two paths and not
        // their addresses.
        EXPECT_EQ(entry.menuPath, menu->menuPath->ToUtf8());
        EXPECT_EQ(entry.order, menu->componentOrder);
    }
}

// Adds the same mask twice to one object. The refusal has to show in three places: the logged
// message, the null result and an unchanged registry.
TEST_F(ComponentRuleTest, ASecondRectMaskIsRefusedAndOneClipperStaysRegistered)
{
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* holder = NewRect("Holder", canvas, 0, 0, 100, 50)->get_gameObject();
    ASSERT_NE(holder->AddComponent<RectMask2D>(), nullptr);
    {
        // The capture lives only for the second add, so a message logged by the first one would
        // not be taken for the expected refusal.
        LogCapture capture;
        capture.Expect(
            "Can't add 'RectMask2D' to Holder because a 'RectMask2D' is already added to the game object!");
        EXPECT_EQ(holder->AddComponent<RectMask2D>(), nullptr);
    }
    // One entry means that the first mask registered itself and that the refused add neither
    // registered a second clipper nor removed the first.
    EXPECT_EQ(1, ClipperRegistry::get_instance()->clippers->get_Count());
}

// Each added to an object with a plain transform: the object gets the rect
// transform the component needs.
TEST_F(ComponentRuleTest, ComponentsNeedingARectTransformBringOne)
{
    struct Case
    {
        const char* name;
        // AddComponent takes its type as a template argument, so each row wraps the call in a
        // lambda. The lambdas capture nothing, which is what lets them convert to this plain
        // function pointer.
        Component* (*add)(GameObject*);
    };
    const Case cases[] = {
        {"RectMask2D", [](GameObject* o) -> Component* { return o->AddComponent<RectMask2D>(); }},
        {"Toggle", [](GameObject* o) -> Component* { return o->AddComponent<Toggle>(); }},
        {"Slider", [](GameObject* o) -> Component* { return o->AddComponent<Slider>(); }},
        {"Scrollbar", [](GameObject* o) -> Component* { return o->AddComponent<Scrollbar>(); }},
    };
    GameObject* canvas = NewCanvas("Canvas");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* object = NewObject(c.name, canvas);
        // Checks the starting point: if the object already had a rect transform, finding one after
        // the add would prove nothing about the component.
        ASSERT_EQ(object->GetComponent<RectTransform>(), nullptr);
        ASSERT_NE(c.add(object), nullptr);
        EXPECT_NE(object->GetComponent<RectTransform>(), nullptr);
    }
}
} // namespace
