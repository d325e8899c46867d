/*
 * Checks the records that event handlers receive: their defaults, the used flag, the press history
 * and the raycast results they carry. Tests that only need records are plain ones, while those
 * that need game objects run on the managed UI fixture. Every record is built without an event
 * system, so nothing here depends on a current one.
 */
#include "managed/UI/Events/EventData.h"

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using ui_test::ManagedUITest;
using zembla::Ref;

// The event system reference is null, which is enough for tests that only read and write the
// record's own state.
Ref<PointerEventData> NewPointerEventData()
{
    return zembla::New<PointerEventData>(Ref<EventSystem>());
}

TEST(EventDataTests, RecordsStartWithTheirDefaults)
{
    Ref<PointerEventData> pointer = NewPointerEventData();
    EXPECT_FALSE(pointer->get_used());
    EXPECT_EQ(-1, pointer->pointerId);
    EXPECT_TRUE(pointer->useDragThreshold);
    EXPECT_EQ(kPointerButtonLeft, pointer->button);
    ASSERT_FALSE(pointer->hovered.IsNull());
    EXPECT_EQ(0, pointer->hovered->get_Count());
    // Use and Reset are checked as a pair, since a record that stayed used could not be handed on
    // for another event.
    pointer->Use();
    EXPECT_TRUE(pointer->get_used());
    pointer->Reset();
    EXPECT_FALSE(pointer->get_used());

    Ref<AxisEventData> axis = zembla::New<AxisEventData>(Ref<EventSystem>());
    EXPECT_EQ(kMoveDirectionNone, axis->moveDir);
    EXPECT_FALSE(pointer->IsPointerMoving());
    // Only y is set, and to a negative value, so a check that looked at x alone or at the sign
    // would fail here.
    pointer->delta = Vector2(0.0f, -0.5f);
    EXPECT_TRUE(pointer->IsPointerMoving());
}

// Traces the pair step by step: button gives (button, null), other gives (other, button), other
// again changes nothing, and null gives (null, other).
TEST_F(ManagedUITest, PointerPressMovesTheOldObjectToLastPressOnlyOnAChange)
{
    Ref<PointerEventData> data = NewPointerEventData();
    Ref<GameObject> button = NewObject("Button");
    Ref<GameObject> other = NewObject("Other");

    data->set_pointerPress(button);
    EXPECT_TRUE(data->get_lastPress().IsNull());
    data->set_pointerPress(other);
    EXPECT_TRUE(data->get_lastPress() == button);
    // The same object again leaves lastPress alone.
    data->set_pointerPress(other);
    EXPECT_TRUE(data->get_lastPress() == button);
    // Null is a change: the held object moves into lastPress.
    data->set_pointerPress(nullptr);
    EXPECT_TRUE(data->get_pointerPress().IsNull());
    EXPECT_TRUE(data->get_lastPress() == other);
}

TEST(EventDataTests, ADefaultRaycastResultIsInvalidAndDescribesAsEmpty)
{
    UIRaycastResult result{};
    EXPECT_FALSE(result.get_isValid());
    EXPECT_EQ("", result.ToString()->ToUtf8());
    Ref<PointerEventData> data = NewPointerEventData();
    // No raycast has been stored and so there is no module to ask for a camera; both getters must
    // answer null and not fail.
    EXPECT_TRUE(data->get_enterEventCamera().IsNull());
    EXPECT_TRUE(data->get_pressEventCamera().IsNull());
}

// The camera and the raycaster sit on one object named Eye, while the object that was hit is a
// different one. The text can then be checked for naming each in its proper place.
TEST_F(ManagedUITest, AValidRaycastResultNamesItsObjectAndModuleAndGivesTheModuleCamera)
{
    GameObject* eye = NewObject("Eye");
    Camera* camera = eye->AddComponent<Camera>();
    auto* raycaster = AddScript<ui_test::RaycasterProbe>(eye);
    raycaster->camera = camera;
    Ref<GameObject> hit = NewObject("Hit");

    Ref<PointerEventData> data = NewPointerEventData();
    // Only the current raycast is filled in. The press raycast stays empty, which is why the enter
    // camera is found below while the press camera is null.
    data->pointerCurrentRaycast.gameObject = hit;
    data->pointerCurrentRaycast.module = raycaster;
    data->pointerCurrentRaycast.depth = 3;
    EXPECT_TRUE(data->pointerCurrentRaycast.get_isValid());
    EXPECT_TRUE(data->get_enterEventCamera().Get() == camera);
    EXPECT_TRUE(data->get_pressEventCamera().IsNull());

    const std::string text = data->pointerCurrentRaycast.ToString()->ToUtf8();
    EXPECT_NE(std::string::npos, text.find("gameObject: Hit"));
    EXPECT_NE(std::string::npos, text.find("module: Name: Eye\neventCamera: "));
    EXPECT_NE(std::string::npos, text.find("depth: 3"));
    const std::string pointerText = data->ToString()->ToUtf8();
    // The record's text embeds the raycast's text straight after its own heading, so both have to
    // keep this line layout.
    EXPECT_NE(std::string::npos, pointerText.find("current raycast:\ngameObject: Hit"));
    EXPECT_NE(std::string::npos, pointerText.find("pointerPress: null"));

    // A destroyed object makes the result invalid.
    Object::DestroyImmediate(hit.Get());
    // The record still holds its reference to the destroyed object, so validity has to depend on
    // the object being alive and not just on the reference being set.
    EXPECT_FALSE(data->pointerCurrentRaycast.get_isValid());
}
} // namespace
