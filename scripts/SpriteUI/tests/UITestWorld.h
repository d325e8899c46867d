#pragma once

// The sprite UI's tests: a script world with a 3D physics manager, helpers
// that make UI cameras and touchable boxes, and a log of the notifications
// items fire, in order. Set-up and tear-down put back the UI layer's statics.

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics2D/Colliders2D.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UICamera.h"
#include "scripts/SpriteUI/UIItem.h"
#include "scripts/SpriteUI/UIManager.h"
#include "scripts/SpriteUI/UITouchRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sprite_ui_test
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_ui::zorpUICamera;
using sprite_ui::zorpUIItem;
using sprite_ui::zorpUIManager;
using zembla::Ref;

// The notifications items fired, as "<object>.<event>".
std::vector<std::string>& EventLog();

// Writes its tag into the event log when called.
class EventProbe final : public zembla::Object
{
    ZEMBLA_CLASS(EventProbe, zembla::Object)
public:
    void Plain() { EventLog().push_back(tag->ToUtf8()); }
    void WithItem(Ref<zorpUIItem> item);
    void WithValue(float value) { EventLog().push_back(tag->ToUtf8() + "(" + std::to_string(value) + ")"); }
    Ref<zembla::String> tag;
};

// Receives the items' named messages.
class MessageReceiver final : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MessageReceiver, OrvexEngine::MonoBehaviour)
public:
    void OnItemPressed(Ref<zorpUIItem> item);
};

// Logs the plain events of the item (and, with items, the item events too).
void Record(zorpUIItem* item, const std::string& name, bool withItemEvents = false);

class UITest : public ::testing::Test
{
protected:
    // An orthographic camera of half height 5 at the origin looking along +z
    // draws 48 pixels per unit on the world's 320 x 480 screen.
    static constexpr float kPixelsPerUnit = 48.0f;
    static constexpr float kCentreX = 160.0f;
    static constexpr float kCentreY = 240.0f;

    void SetUp() override;
    void TearDown() override;

    script_world::ScriptWorld& World() { return *m_World; }
    // The screen x of a world x seen through the orthographic test camera.
    static float ScreenX(float worldX) { return kCentreX + worldX * kPixelsPerUnit; }

    zorpUIManager* NewManager(bool multiTouch = false);
    zorpUICamera* NewCamera(const char* name, float depth,
                            sprite_ui::zorpUIRaycastKind kind = sprite_ui::zorpUIRaycastKind::Ray3D,
                            bool orthographic = true);
    // A unit box collider at (x, y, z) with an item, under the parent when given.
    zorpUIItem* NewItem(const char* name, float x, float y = 0.0f, float z = 5.0f,
                        GameObject* parent = nullptr, bool attach = false);
    GameObject* NewBlocker(const char* name, float x, float z);

    void MouseDown(float x, float y);
    void MouseMove(float x, float y);
    void MouseUp();

    std::unique_ptr<script_world::ScriptWorld> m_World;
    PhysicsManager* m_Physics = nullptr;
    double m_ClockRealtime = 0.0;
    float m_ClockDelta = 0.0f;
};
} // namespace sprite_ui_test
