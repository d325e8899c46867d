/*
 * Checks how UI components answer about their own state and how engine messages and input events
 * reach them. Probe components write the name of each operation they receive to a shared call log,
 * which the tests compare in full, so both a missing and an extra call fail. Activity is tested
 * with and without regard to the component's enabled flag, and destruction through references that
 * outlive the engine object. The event test finds handlers through the common marker interface and
 * then calls them through their specific ones.
 */
#include "managed/UI/UIBehaviour.h"

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "managed/OrvexEngine/GameObjectActivity.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/Events/EventHandlers.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <algorithm>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using ui_test::Calls;
using ui_test::ManagedUITest;
using zembla::Ref;

TEST_F(ManagedUITest, IsActiveNeedsTheComponentEnabledAndTheObjectActive)
{
    GameObject* hidden = NewObject("Hidden");
    hidden->SetActive(false);
    auto* onHidden = AddScript<ui_test::BehaviourProbe>(hidden);
    EXPECT_FALSE(onHidden->IsActive());
    // Activating the object is enough, since the component itself was enabled all along. The
    // second probe below covers the reverse: an active object with a disabled component.
    hidden->SetActive(true);
    EXPECT_TRUE(onHidden->IsActive());

    auto* disabled = AddScript<ui_test::BehaviourProbe>(NewObject("Shown"));
    disabled->set_enabled(false);
    EXPECT_FALSE(disabled->IsActive());
}

TEST_F(ManagedUITest, GameObjectActivityInOneCallAnswersAsTheGameObjectDoes)
{
    GameObject* holder = NewObject("Holder");
    GameObject* held = NewObject("Held", holder);
    // Disabled, unlike IsActive: only the objects' own flags count.
    auto* probe = AddScript<ui_test::BehaviourProbe>(held);
    probe->set_enabled(false);
    struct Case
    {
        bool holderActive;
        bool heldActive;
    };
    // The four cases cover both flags. An object counts as active only if its parent is too, so
    // {false, true} gives false although the object's own flag is set.
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}})
    {
        holder->SetActive(c.holderActive);
        held->SetActive(c.heldActive);
        EXPECT_EQ(IsGameObjectActiveInHierarchy(probe), c.holderActive && c.heldActive)
            << c.holderActive << c.heldActive;
        // Besides the expected result, the shortcut must agree with the longer way through the
        // game object.
        EXPECT_EQ(IsGameObjectActiveInHierarchy(probe), probe->get_gameObject()->get_activeInHierarchy());
    }
    // The last case left both objects inactive. They are switched on again so that the component
    // is destroyed on an active object.
    holder->SetActive(true);
    held->SetActive(true);

    Object::DestroyImmediate(probe);
    // The managed object is still there after destruction, but its engine side is gone. The query
    // then raises a null reference exception instead of answering false.
    const auto raised = OrvexEngine::testing::RaisedException([&] { IsGameObjectActiveInHierarchy(probe); });
    EXPECT_EQ(raised.first, "System.NullReferenceException");
    EXPECT_EQ(raised.second, "");
}

TEST_F(ManagedUITest, IsDestroyedHoldsForAKeptReferenceAfterDestruction)
{
    Ref<ui_test::BehaviourProbe> probe = AddScript<ui_test::BehaviourProbe>(NewObject("Probe"));
    EXPECT_FALSE(probe->IsDestroyed());
    // The reference keeps the managed object alive, so the member call after destruction is valid
    // and can report the state.
    Object::DestroyImmediate(probe.Get());
    EXPECT_TRUE(probe->IsDestroyed());
}

TEST_F(ManagedUITest, EngineMessagesReachTheOperationsOfTheSameName)
{
    GameObject* holder = NewObject("Holder");
    auto* probe = AddScript<ui_test::BehaviourProbe>(holder);
    // A frame has to pass for Start to run; the expected log has it before the dispatched
    // messages.
    World().Step();
    // Messages are dispatched on the native object behind the managed one. The leading colons pick
    // the engine's class, because the plain name means the managed type here.
    auto* native = static_cast<::GameObject*>(holder->GetCachedPtr());
    native->DispatchMessage(kOnCanvasGroupChanged);
    native->DispatchMessage(kOnCanvasHierarchyChanged);
    native->DispatchMessage(kOnRectTransformDimensionsChange);
    // Disabling first puts OnDisable in the log on its own. The destruction that follows then adds
    // only OnDestroy, not a second OnDisable.
    probe->set_enabled(false);
    Object::DestroyImmediate(probe);
    EXPECT_EQ((std::vector<std::string>{"Holder Awake", "Holder OnEnable", "Holder Start",
                                        "Holder OnCanvasGroupChanged", "Holder OnCanvasHierarchyChanged",
                                        "Holder OnRectTransformDimensionsChange", "Holder OnDisable",
                                        "Holder OnDestroy"}),
              Calls());
}

// The dispatch finds handlers by the marker and calls each kind through its
// own interface: a component of two kinds gets both, the marker alone none.
TEST_F(ManagedUITest, HandlerKindsAreFoundByTheMarkerAndReachOnlyTheirOwnOperation)
{
    GameObject* holder = NewObject("Holder");
    AddScript<ui_test::ClickAndSelectProbe>(holder);
    AddScript<ui_test::MarkerOnlyProbe>(holder);

    ManagedArray<IEventHandler>* handlers = holder->GetComponents<IEventHandler>();
    // Both components carry the marker, so both are found, including the one that handles no
    // event.
    ASSERT_EQ(2, handlers->Length());
    Ref<PointerEventData> pointer = zembla::New<PointerEventData>(Ref<EventSystem>());
    Ref<EventData> plain = zembla::New<EventData>(Ref<EventSystem>());
    for (int32_t i = 0; i < handlers->Length(); ++i)
    {
        zembla::Object* handler = (*handlers)[i].AsObject();
        // A failed cast gives null, and that kind is skipped. The first probe passes the click and
        // select casts, the marker-only probe passes none, and neither handles dragging, so
        // exactly two calls are logged.
        if (auto* click = dynamic_cast<IPointerClickHandler*>(handler))
            click->OnPointerClick(pointer);
        if (auto* select = dynamic_cast<ISelectHandler*>(handler))
            select->OnSelect(plain);
        if (auto* drag = dynamic_cast<IDragHandler*>(handler))
            drag->OnDrag(pointer);
    }
    EXPECT_EQ((std::vector<std::string>{"OnPointerClick", "OnSelect"}), Calls());
    // The runtime's class data has to agree with the C++ casts above.
    EXPECT_TRUE(zembla::ClassIsSubclassOf(zembla::ClassOf<ui_test::ClickAndSelectProbe>(),
                                          zembla::ClassOf<IEventHandler>(), true));
    EXPECT_FALSE(zembla::ClassIsSubclassOf(zembla::ClassOf<ui_test::MarkerOnlyProbe>(),
                                           zembla::ClassOf<IPointerClickHandler>(), true));
}
} // namespace
