/*
 * Builds a fresh scripted world for each sprite UI test and turns the notifications raised in it
 * into an ordered list of strings. Set-up puts the physics manager and a fixed-size screen in
 * place before the world is made, and tear-down takes the world away before them. In between, the
 * factory helpers place cameras, items and blockers, and the mouse helpers write state into the
 * input manager. Probes and message receivers append to one static log, so a test compares the
 * order of calls by comparing strings.
 */
#include "scripts/SpriteUI/tests/UITestWorld.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Player/Settings/ScreenManager.h"

namespace sprite_ui_test
{
namespace
{
constexpr int32_t kLeftMouseKey = 323;

// Reports the script world's fixed size, so that the fixture's pixel constants hold: the centre of
// 320 x 480 is (160, 240).
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return script_world::ScriptWorld::kScreenWidth; }
    int GetHeight() const override { return script_world::ScriptWorld::kScreenHeight; }
};
} // namespace

std::vector<std::string>& EventLog()
{
    // One log serves the whole process and outlives each fixture, which is why both SetUp and
    // TearDown clear it.
    static std::vector<std::string> s_Log;
    return s_Log;
}

void EventProbe::WithItem(Ref<zorpUIItem> item)
{
    // The tag must be set before the delegate can fire. With the tag "a.ClickedWithItem" and an
    // item on an object named "Box" the entry is "a.ClickedWithItem(Box)"; a null item is logged
    // rather than dereferenced.
    EventLog().push_back(tag->ToUtf8() +
                         (item != nullptr ? "(" + item->get_name()->ToUtf8() + ")" : "(null)"));
}

void MessageReceiver::OnItemPressed(Ref<zorpUIItem> item)
{
    EventLog().push_back("message(" + (item != nullptr ? item->get_name()->ToUtf8() : std::string("null")) +
                         ")");
}

void ZemblaDescribe(zembla::ClassBuilder<EventProbe>& c)
{
    // The method names given here are the strings Record passes to FindMethod, so a rename has to
    // be made in both places.
    c.Name("SpriteUITests", "EventProbe").Image("AppScripts");
    ZEMBLA_FIELD(c, EventProbe, tag, zembla::kFieldAttrPublic);
    c.Method<&EventProbe::Plain>("Plain", zembla::kMethodAttrPublic);
    c.Method<&EventProbe::WithItem>("WithItem", zembla::kMethodAttrPublic);
    c.Method<&EventProbe::WithValue>("WithValue", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventProbe);

void ZemblaDescribe(zembla::ClassBuilder<MessageReceiver>& c)
{
    c.Name("SpriteUITests", "MessageReceiver").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&MessageReceiver::OnItemPressed>("OnItemPressed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MessageReceiver);

void Record(zorpUIItem* item, const std::string& name, bool withItemEvents)
{
    const auto probe = [&](const char* event)
    {
        // Each event gets a probe of its own, because the handler is not told which event called
        // it; the tag is what tells them apart. Record(item, "a") makes a press begin log
        // "a.PressBegan".
        Ref<EventProbe> p = zembla::New<EventProbe>();
        p->tag = zembla::String::FromUtf8(name + "." + event);
        return p;
    };
    const auto plain = [&](const char* event)
    {
        return zembla::NewDelegate<zembla::Action>(
            probe(event), zembla::FindMethod(zembla::ClassOf<EventProbe>(), "Plain", 0, 1));
    };
    item->add_PressBegan(plain("PressBegan"));
    item->add_PressEnded(plain("PressEnded"));
    item->add_Clicked(plain("Clicked"));
    item->add_TouchReleased(plain("TouchReleased"));
    item->add_HoverEntered(plain("HoverEntered"));
    item->add_HoverExited(plain("HoverExited"));
    if (!withItemEvents)
        return;
    const auto withItem = [&](const char* event)
    {
        return zembla::NewDelegate<sprite_ui::zorpUIItemHandler>(
            probe(event), zembla::FindMethod(zembla::ClassOf<EventProbe>(), "WithItem", 1, 1));
    };
    item->add_PressBeganWithItem(withItem("PressBeganWithItem"));
    item->add_PressEndedWithItem(withItem("PressEndedWithItem"));
    item->add_ClickedWithItem(withItem("ClickedWithItem"));
    item->add_TouchReleasedWithItem(withItem("TouchReleasedWithItem"));
    item->add_HoverEnteredWithItem(withItem("HoverEnteredWithItem"));
    item->add_HoverExitedWithItem(withItem("HoverExitedWithItem"));
}

void UITest::SetUp()
{
    // Entries from an earlier test would otherwise count towards this one's expectations.
    EventLog().clear();
    // The clock's values are static, so they are kept here for TearDown to put back.
    m_ClockRealtime = sprite_ui::zorpUIClock::lastRealtime;
    m_ClockDelta = sprite_ui::zorpUIClock::deltaTime;
    ASSERT_NE(nullptr, GetPhysicsObject());
    // The manager goes into its slot before it is awakened, and both happen before the world
    // exists, so objects made in the world find physics in place.
    m_Physics = static_cast<PhysicsManager*>(
        ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeAfterLoad(0);
    // TearDown leaves the screen pointer null, so a screen found here was left by something else
    // and would be replaced by the next line.
    ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
    SetScreenManager(new TestScreen);
    m_World = std::make_unique<script_world::ScriptWorld>();
    // Touches stand for themselves here: a finger is not also the mouse.
    GetInputManager().SetSimulateMouseWithTouches(false);
}

void UITest::TearDown()
{
    // The world goes first, while the physics manager and the screen its objects were made under
    // are still installed.
    m_World.reset();
    SetScreenManager(nullptr);
    // The slot is emptied before the manager is destroyed, so that it does not point at a dead
    // object.
    SetGameManagerInSlot(kPhysicsManagerSlot, nullptr);
    DestroyObjectImmediate(m_Physics, 0);
    // These statics outlive the world and would hand the next test a manager that belonged to this
    // one.
    zorpUIManager::instance = nullptr;
    zorpUIManager::registeredCameras = nullptr;
    sprite_ui::zorpUIClock::lastRealtime = m_ClockRealtime;
    sprite_ui::zorpUIClock::deltaTime = m_ClockDelta;
    EventLog().clear();
}

zorpUIManager* UITest::NewManager(bool multiTouch)
{
    zorpUIManager* manager = World().AddScript<zorpUIManager>(World().NewObject("UI"));
    manager->set_MultiTouch(multiTouch);
    return manager;
}

zorpUICamera* UITest::NewCamera(const char* name, float depth, sprite_ui::zorpUIRaycastKind kind,
                                bool orthographic)
{
    GameObject* object = World().NewObject(name);
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    camera->set_orthographic(orthographic);
    // Half of the 480 pixel height over 5 units gives the 48 pixels per unit that ScreenX relies
    // on.
    camera->set_orthographicSize(5.0f);
    camera->set_depth(depth);
    zorpUICamera* uiCamera = object->AddComponent<zorpUICamera>();
    uiCamera->m_raycastKind = kind;
    // Enabled again so that the kind is checked as the scene sets it.
    uiCamera->set_enabled(false);
    uiCamera->set_enabled(true);
    return uiCamera;
}

zorpUIItem* UITest::NewItem(const char* name, float x, float y, float z, GameObject* parent, bool attach)
{
    GameObject* object = World().NewObject(name, parent);
    // The position is in world space even under a parent: x = 3 below a parent at x = 1 gives a
    // local x of 2.
    object->get_transform()->set_position(Vector3(x, y, z));
    object->AddComponent<OrvexEngine::BoxCollider>();
    zorpUIItem* item = object->AddComponent<zorpUIItem>();
    // Without attach the item is only a child in the hierarchy; no parent item is linked here.
    if (attach)
        item->SetParentItem(item->FindParentItem());
    return item;
}

// A collider with no item on it, at y = 0, for something that can be hit but takes no UI events.
GameObject* UITest::NewBlocker(const char* name, float x, float z)
{
    GameObject* object = World().NewObject(name);
    object->get_transform()->set_position(Vector3(x, 0.0f, z));
    object->AddComponent<OrvexEngine::BoxCollider>();
    return object;
}

void UITest::MouseDown(float x, float y)
{
    // Screen pixels, as ScreenX gives them. MouseUp leaves the position where the last call put
    // it.
    GetInputManager().SetMousePosition(Vector2f(x, y));
    GetInputManager().SetKeyState(kLeftMouseKey, true);
}

void UITest::MouseMove(float x, float y)
{
    GetInputManager().SetMousePosition(Vector2f(x, y));
}

void UITest::MouseUp()
{
    GetInputManager().SetKeyState(kLeftMouseKey, false);
}
} // namespace sprite_ui_test
