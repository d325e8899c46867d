/*
 * Drives event dispatch, the event system and the event trigger with probe behaviours that append
 * to one shared call log, then compares the log with the expected order. The dispatch and trigger
 * tests send straight to an object, while the module tests step the world so that the event system
 * picks a module and runs it. Because every probe writes to the same log, a test that checks in
 * stages clears it between them. The current event system is static state as well, so the base
 * fixture resets it after each test. Where an error is expected, a LogCapture has to be open
 * before the call that logs it.
 */
#include "Testing/LogCapture.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/UI/Events/EventTrigger.h"
#include "managed/UI/tests/EventProbes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Logger.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/UIObjectPool.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using ui_test::Calls;
using zembla::Ref;
using Strings = std::vector<std::string>;

// The other fixtures here derive from this one or are an alias of it, so its teardown covers the
// event system and trigger tests too.
class EventDispatchTest : public ui_test::ManagedUITest
{
protected:
    void TearDown() override
    {
        ManagedUITest::TearDown();
        // Done after the base teardown, so whatever is current once that has finished does not
        // carry over into the next test.
        EventSystem::set_current(nullptr);
    }
    // The event system in the record is null. The sends name their target directly, so the
    // dispatch tests need no system.
    Ref<PointerEventData> NewPointer() { return zembla::New<PointerEventData>(Ref<EventSystem>()); }
    // Fits the kinds that take plain event data, such as submit. For a pointer kind it is the
    // wrong record type, which one test relies on.
    Ref<EventData> NewPlain() { return zembla::New<EventData>(Ref<EventSystem>()); }
};

TEST_F(EventDispatchTest, AFailingHandlerIsLoggedAndTheNextStillRuns)
{
    GameObject* target = NewObject("Target");
    AddScript<ui_test::DownProbe>(target)->raise = true;
    AddScript<ui_test::DownProbe>(target);
    // Declared outside the block so that the result outlives the capture, which covers the send
    // alone.
    bool handled = false;
    {
        LogCapture capture;
        capture.Expect("down failed on purpose");
        handled = EventDispatch::Send(target, NewPointer(), EventDispatch::pointerDownHandler);
    }
    // The result tells that the object had handlers to send to, not that they succeeded: it is
    // true although the first one raised.
    EXPECT_TRUE(handled);
    EXPECT_EQ((Strings{"Target down", "Target down"}), Calls());
}

} // namespace

namespace ui_test
{
// A script's log output that raises on every exception it is given.
class RaisingLogOutput : public zembla::Object, public OrvexEngine::ILogOutput
{
    ZEMBLA_CLASS(RaisingLogOutput, zembla::Object)
public:
    // Formatted messages are dropped without a raise, so a send can fail here only through the
    // exception path below.
    void LogFormat(OrvexEngine::LogType, zembla::Ref<OrvexEngine::Object>, zembla::Ref<zembla::String>,
                   zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>>) override
    {
    }
    void LogException(zembla::Ref<zembla::Exception>, zembla::Ref<OrvexEngine::Object>) override
    {
        // Runs while the dispatch is reporting a handler's exception. Nothing catches this second
        // raise inside the send, so it reaches the caller.
        zembla::RaiseInvalidOperationException("the log output failed on purpose");
    }
};
void ZemblaDescribe(zembla::ClassBuilder<RaisingLogOutput>& c)
{
    c.Name("", "UITestRaisingLogOutput").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<OrvexEngine::ILogOutput>();
}
ZEMBLA_REGISTER(RaisingLogOutput);
} // namespace ui_test

namespace
{
// A raise that leaves a send (here from a log output that fails on the
// handler's exception) gives the pooled lists of the send back: sends that
// raise again and again take no new list.
TEST_F(EventDispatchTest, ARaiseLeavingASendGivesItsPooledListsBack)
{
    using ComponentLists = UIListPool<Ref<OrvexEngine::Component>>;
    using ChainLists = UIListPool<Ref<OrvexEngine::Transform>>;
    GameObject* parent = NewObject("Parent");
    // The loop below puts five raising probes on this object (i from 0 to 4) and one on the parent
    // (i of 5), which gives one object on each side of the number of handlers the dispatch keeps.
    GameObject* target = NewObject("Target");
    // Gives the upward send from the target a real chain to walk, the target and then its parent.
    target->get_transform()->SetParent(parent->get_transform());
    // Past the handlers a kept answer holds, and within.
    for (int i = 0; i < 6; ++i)
        AddScript<ui_test::DownProbe>(i < 5 ? target : parent)->raise = true;
    // Kept so that the logger, which is reached through a static and outlives this test, can be
    // given its own output back at the end.
    const Ref<ILogOutput> output = Debug::get_logger()->get_logHandler();
    Debug::get_logger()->set_logHandler(Ref<ILogOutput>(zembla::New<ui_test::RaisingLogOutput>()));
    // Created minus idle is the number of lists on loan. With 4 created and 4 idle it is 0; if one
    // is never returned it becomes 1 and stays there.
    const auto componentLists = [] { return ComponentLists::CreatedCount() - ComponentLists::IdleCount(); };
    const auto chainLists = [] { return ChainLists::CreatedCount() - ChainLists::IdleCount(); };
    for (GameObject* sent : {target, parent})
    {
        SCOPED_TRACE(sent->get_name()->ToUtf8());
        // Compared with a count taken beforehand and not with zero, so lists that other code has
        // on loan do not matter.
        const int32_t componentsBefore = componentLists();
        const int32_t chainsBefore = chainLists();
        // Repeating makes a loss add up: each object gets six sends, so losing one list per send
        // would raise the count by 6.
        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ(
                "System.InvalidOperationException",
                OrvexEngine::testing::RaisedException(
                    [&]
                    { EventDispatch::SendUpwards(sent, NewPointer(), EventDispatch::pointerDownHandler); })
                    .first);
            EXPECT_EQ("System.InvalidOperationException",
                      OrvexEngine::testing::RaisedException(
                          [&] { EventDispatch::Send(sent, NewPointer(), EventDispatch::pointerDownHandler); })
                          .first);
        }
        EXPECT_EQ(componentsBefore, componentLists());
        EXPECT_EQ(chainsBefore, chainLists());
    }
    // The checks above are EXPECT and not ASSERT, so a failed one still gets here. Without this
    // line, later tests would log into the raising output.
    Debug::get_logger()->set_logHandler(output);
}

TEST_F(EventDispatchTest, AWrongRecordIsLoggedOncePerHandlerAndReachesNone)
{
    GameObject* target = NewObject("Target");
    AddScript<ui_test::DownProbe>(target);
    AddScript<ui_test::DownProbe>(target);
    LogCapture capture;
    // The count is 2 because the record is refused once for each of the two probes, not once for
    // the send.
    capture.Expect("passed to event expecting OrvexEngine.EventSystems.PointerEventData", 2);
    // Still true: the object has handlers of this kind, even though the record fits none of them
    // and their code does not run.
    EXPECT_TRUE(EventDispatch::Send(target, NewPlain(), EventDispatch::pointerDownHandler));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EventDispatchTest, SendUpwardsReachesTheFirstHandlingAncestorOnly)
{
    GameObject* top = NewObject("Top");
    GameObject* grandparent = NewObject("Grandparent", top);
    GameObject* parent = NewObject("Parent", grandparent);
    GameObject* child = NewObject("Child", parent);
    AddScript<ui_test::DownProbe>(top);
    AddScript<ui_test::DownProbe>(grandparent);
    Ref<GameObject> reached =
        EventDispatch::SendUpwards(child, NewPointer(), EventDispatch::pointerDownHandler);
    // Parent has no handler and is passed over. Top has one, but the walk has already ended at
    // Grandparent.
    EXPECT_EQ(grandparent, reached.Get());
    EXPECT_EQ((Strings{"Grandparent down"}), Calls());
    // The lookup answers the same object that the send stopped at, so it can be used to learn the
    // receiver in advance.
    EXPECT_EQ(grandparent, EventDispatch::FindHandlerObject(child, EventDispatch::pointerDownHandler).Get());
    EXPECT_TRUE(EventDispatch::FindHandlerObject(nullptr, EventDispatch::pointerDownHandler).IsNull());
    // No object from Child up to Top handles drag, so the walk runs out of parents and answers
    // null.
    EXPECT_TRUE(EventDispatch::SendUpwards(child, NewPointer(), EventDispatch::dragHandler).IsNull());
}

// Each upward walk has its own chain: a handler may send upward again.
TEST_F(EventDispatchTest, AHandlerMaySendUpwardsFromInsideAnUpwardSend)
{
    GameObject* root = NewObject("Root");
    GameObject* middle = NewObject("Middle", root);
    GameObject* leaf = NewObject("Leaf", middle);
    AddScript<ui_test::ClickProbe>(root);
    AddScript<ui_test::DownProbe>(middle)->sendClickUpwards = true;
    AddScript<ui_test::DownProbe>(root);
    Ref<GameObject> reached =
        EventDispatch::SendUpwards(leaf, NewPointer(), EventDispatch::pointerDownHandler);
    EXPECT_EQ(middle, reached.Get());
    // The inner click starts at Middle's parent, so it reaches Root and finishes before the outer
    // send returns. Root also has a down handler, yet "Root down" is absent: the outer walk still
    // ends at Middle after the nested one.
    EXPECT_EQ((Strings{"Middle down", "Root click", "nested reached Root"}), Calls());
}

// Sends to one object, with its handlers changed between them: each send
// reaches what a fresh search of the object's components finds then.
TEST_F(EventDispatchTest, EachSendReachesTheHandlersTheObjectHasThen)
{
    GameObject* target = NewObject("Target");
    GameObject* other = NewObject("Other");
    // Handles click but not down, so it must not add to the down counts. It stays on the object
    // throughout, which is why the count can fall to 0 while the object still has a handler
    // script.
    AddScript<ui_test::ClickProbe>(target);
    ui_test::DownProbe* first = AddScript<ui_test::DownProbe>(target);
    AddScript<ui_test::DownProbe>(other);
    // Answers how many down handlers one send reached, and checks on the way that the result of
    // the send agrees with the log: true exactly when something was noted.
    auto downs = [&](GameObject* object)
    {
        Calls().clear();
        const bool handled = EventDispatch::Send(object, NewPointer(), EventDispatch::pointerDownHandler);
        EXPECT_EQ(handled, !Calls().empty());
        return Calls().size();
    };
    EXPECT_EQ(1u, downs(target));
    // This probe handles both down and click, so it raises the down count to 2 and also takes part
    // in the click send further on.
    ui_test::PointerProbe* second = AddScript<ui_test::PointerProbe>(target);
    EXPECT_EQ(2u, downs(target));
    // Checks that an answer found for one object is not used for another.
    EXPECT_EQ(1u, downs(other));
    first->set_enabled(false);
    // Disabling removes no component, so this fails if the earlier answer is reused without
    // looking at the enabled state again.
    EXPECT_EQ(1u, downs(target));
    // Another kind to the same object in between.
    Calls().clear();
    EXPECT_TRUE(EventDispatch::Send(target, NewPointer(), EventDispatch::pointerClickHandler));
    // One click comes from the click probe and one from the pointer probe. The disabled down probe
    // has no part in it.
    EXPECT_EQ((Strings{"Target click", "Target click"}), Calls());
    first->set_enabled(true);
    EXPECT_EQ(2u, downs(target));
    // More handlers than the dispatch keeps an answer for, then fewer again.
    std::vector<ui_test::DownProbe*> more;
    for (int i = 0; i < 5; ++i)
        more.push_back(AddScript<ui_test::DownProbe>(target));
    // The two earlier handlers plus the five new ones.
    EXPECT_EQ(7u, downs(target));
    for (ui_test::DownProbe* probe : more)
        Object::DestroyImmediate(probe);
    // The destroyed probes must be gone from the answer at once, leaving the same two as before
    // the loop.
    EXPECT_EQ(2u, downs(target));
    Object::DestroyImmediate(second);
    EXPECT_EQ(1u, downs(target));
    Object::DestroyImmediate(first);
    EXPECT_EQ(0u, downs(target));
    EXPECT_EQ(1u, downs(other));
}

// A behaviour whose script is rebuilt with another class in place: the next
// send reaches what its new class handles.
TEST_F(EventDispatchTest, ABehaviourGivenAnotherScriptIsSentToAsItsNewClass)
{
    GameObject* target = NewObject("Target");
    auto* probe = AddScript<ui_test::DownProbe>(target);
    auto downs = [&]()
    {
        Calls().clear();
        EventDispatch::Send(target, NewPointer(), EventDispatch::pointerDownHandler);
        return Calls().size();
    };
    EXPECT_EQ(1u, downs());
    // The script is changed through the native behaviour, which stays the same object while its
    // class is replaced. The component is neither added nor removed, so a dispatch that watched
    // only for those would miss the change.
    auto* native = static_cast<::MonoBehaviour*>(probe->GetCachedPtr());
    native->SetScriptFromClass(zembla::ClassOf<ui_test::ClickProbe>(), nullptr);
    // The class now in place handles up and click only, so the same component no longer counts as
    // a down handler.
    EXPECT_EQ(0u, downs());
    native->SetScriptFromClass(zembla::ClassOf<ui_test::DownProbe>(), nullptr);
    EXPECT_EQ(1u, downs());
}

TEST_F(EventDispatchTest, DisabledHandlersAndInactiveObjectsGetNothing)
{
    GameObject* target = NewObject("Target");
    // The object itself is active and its only handler is disabled, so the send reports false and
    // not an empty success.
    AddScript<ui_test::DownProbe>(target)->set_enabled(false);
    EXPECT_FALSE(EventDispatch::Send(target, NewPointer(), EventDispatch::pointerDownHandler));
    GameObject* hidden = NewObject("Hidden");
    AddScript<ui_test::DownProbe>(hidden);
    hidden->SetActive(false);
    EXPECT_FALSE(EventDispatch::Send(hidden, NewPointer(), EventDispatch::pointerDownHandler));
    // The query follows the same rule as the send: a handler on an inactive object does not count.
    EXPECT_FALSE(EventDispatch::HasHandler(hidden, EventDispatch::pointerDownHandler));
    // A null target is answered with false and raises nothing.
    EXPECT_FALSE(EventDispatch::Send(nullptr, NewPointer(), EventDispatch::pointerDownHandler));
    EXPECT_TRUE(Calls().empty());
    // A null last argument does raise, unlike the null target above.
    EXPECT_THROW(EventDispatch::CollectHandlers(target, EventDispatch::pointerDownHandler, nullptr),
                 zembla::ManagedThrow);
}

class EventSystemTest : public EventDispatchTest
{
protected:
    // Each system gets an object of its own; tests add input modules to that same object.
    EventSystem* NewEventSystem(const char* name) { return AddScript<EventSystem>(NewObject(name)); }
};

TEST_F(EventSystemTest, SelectingTheSelectedSendsNothingAndALaterSelectionWorks)
{
    EventSystem* system = NewEventSystem("Events");
    GameObject* a = NewObject("A");
    GameObject* b = NewObject("B");
    AddScript<ui_test::NavigationProbe>(a);
    AddScript<ui_test::NavigationProbe>(b);
    system->SetSelected(a);
    // Selecting the same object again returns early. The flag checked next must be clear after
    // that path too, or the selection of B would be refused as a nested one.
    system->SetSelected(a);
    EXPECT_FALSE(system->get_isSelecting());
    system->SetSelected(b);
    system->SetSelected(nullptr);
    // "A select" appears once despite the two calls. The old object hears of its deselection
    // before the new one is selected, and selecting null only deselects.
    EXPECT_EQ((Strings{"A select", "A deselect", "B select", "B deselect"}), Calls());
    EXPECT_TRUE(system->get_currentSelected().IsNull());
}

TEST_F(EventSystemTest, SelectingFromASelectHandlerIsRefusedWithAnError)
{
    EventSystem* system = NewEventSystem("Events");
    GameObject* a = NewObject("A");
    GameObject* b = NewObject("B");
    // While A is being told of its selection, its handler asks for B.
    AddScript<ui_test::NavigationProbe>(a)->selectFromHandler = b;
    {
        LogCapture capture;
        capture.Expect("Attempting to select B while already selecting an object.");
        system->SetSelected(a);
    }
    // Only the inner request is refused. The outer selection completes, and the flag is cleared so
    // that later selections work.
    EXPECT_EQ(a, system->get_currentSelected().Get());
    EXPECT_FALSE(system->get_isSelecting());
}

TEST_F(EventSystemTest, OnlyTheFirstEnabledEventSystemProcesses)
{
    EventSystem* first = NewEventSystem("First");
    auto* firstModule = AddScript<ui_test::ModuleProbe>(first->get_gameObject());
    firstModule->tag = 1;
    EventSystem* second = NewEventSystem("Second");
    auto* secondModule = AddScript<ui_test::ModuleProbe>(second->get_gameObject());
    secondModule->tag = 2;
    // Enabling a second system does not displace the one that is already current.
    EXPECT_EQ(first, EventSystem::get_current().Get());
    World().Step(2);
    // The first step only switches to the module and the second one processes. Neither module was
    // set to want activation, so one is picked even when none asks. Nothing from module2 appears,
    // because its system is not current.
    EXPECT_EQ((Strings{"module1 activate", "module1 process"}), Calls());

    Calls().clear();
    first->set_enabled(false);
    // The disabled system lets go of its module, while the second, though enabled, stays idle
    // because there is no current system.
    World().Step();
    EXPECT_TRUE(EventSystem::get_current().IsNull()) << "the other does not take over";
    EXPECT_EQ((Strings{"module1 deactivate"}), Calls());
    // A system becomes current when it is enabled, so turning it off and on lets it take the empty
    // place.
    second->set_enabled(false);
    second->set_enabled(true);
    EXPECT_EQ(second, EventSystem::get_current().Get());
}

TEST_F(EventSystemTest, TheEarlierModuleWantingActivationWinsAndASwitchingFrameDoesNotProcess)
{
    EventSystem* system = NewEventSystem("Events");
    auto* first = AddScript<ui_test::ModuleProbe>(system->get_gameObject());
    first->tag = 1;
    auto* second = AddScript<ui_test::ModuleProbe>(system->get_gameObject());
    second->tag = 2;
    second->wantsActivation = true;
    World().Step();
    EXPECT_EQ((Strings{"module2 activate"}), Calls()) << "the switching frame does not process";
    // Both modules now want activation. The first wins by its place on the object, even though the
    // second is the current one.
    first->wantsActivation = true;
    Calls().clear();
    World().Step(2);
    // The first of the two steps makes the switch, deactivating the old module before activating
    // the new one, and the second step processes.
    EXPECT_EQ((Strings{"module2 deactivate", "module1 activate", "module1 process"}), Calls());

    // A disabled current module keeps processing until another activates.
    Calls().clear();
    first->set_enabled(false);
    // With the first disabled and the second no longer asking, there is no candidate, so the
    // current module is kept.
    second->wantsActivation = false;
    World().Step();
    EXPECT_EQ(first, system->get_currentInputModule().Get());
    EXPECT_EQ((Strings{"module1 process"}), Calls());
    second->wantsActivation = true;
    Calls().clear();
    World().Step();
    EXPECT_EQ((Strings{"module1 deactivate", "module2 activate"}), Calls());
}

// One table: each row is two results that differ from the first rule on
// that should decide; a is expected first.
TEST_F(EventSystemTest, CompareResultsOrdersByTheFirstRuleThatTellsThemApart)
{
    GameObject* nearEye = NewObject("NearEye");
    Ref<Camera> low = nearEye->AddComponent<Camera>();
    // The camera of greater depth sorts first, so results of the caster with depth 1 come before
    // those with depth 0.
    low->set_depth(0.0f);
    GameObject* farEye = NewObject("FarEye");
    Ref<Camera> high = farEye->AddComponent<Camera>();
    high->set_depth(1.0f);
    auto* lowCaster = AddScript<ui_test::RaycasterProbe>(NewObject("LowCaster"));
    lowCaster->camera = low;
    auto* highCaster = AddScript<ui_test::RaycasterProbe>(NewObject("HighCaster"));
    highCaster->camera = high;
    auto* sorted = AddScript<ui_test::RaycasterProbe>(NewObject("Sorted"));
    sorted->sortOrder = 5;
    auto* rendered = AddScript<ui_test::RaycasterProbe>(NewObject("Rendered"));
    rendered->renderOrder = 5;
    auto* plain = AddScript<ui_test::RaycasterProbe>(NewObject("Plain"));
    GameObject* hit = NewObject("Hit");

    // All but the object and the module stays zero, so two results tie on each field that a row
    // does not set.
    auto result = [&](RaycasterBase* module)
    {
        UIRaycastResult r{};
        r.gameObject = hit;
        r.module = module;
        return r;
    };
    struct Row
    {
        const char* rule;
        UIRaycastResult a;
        UIRaycastResult b;
    };
    std::vector<Row> rows;
    rows.push_back({"camera depth", result(highCaster), result(lowCaster)});
    {
        UIRaycastResult a = result(highCaster), b = result(lowCaster);
        // On sorting order alone -100 would put this result last. It still comes first because the
        // camera depth is compared earlier.
        a.sortingOrder = -100;
        rows.push_back({"camera depth before order", a, b});
    }
    rows.push_back({"sort priority", result(sorted), result(plain)});
    rows.push_back({"render priority", result(rendered), result(plain)});
    {
        // Both results share one module, so the rules that look at the raycaster tie and the
        // fields of the result decide. The rows below do the same.
        UIRaycastResult a = result(plain), b = result(plain);
        a.sortingOrder = 2;
        b.sortingOrder = 1;
        rows.push_back({"sorting order", a, b});
    }
    {
        UIRaycastResult a = result(plain), b = result(plain);
        a.depth = 4;
        b.depth = 3;
        // The raw layer numbers must not decide. If the higher number won, 9 would put b first; a
        // comes first through its depth of 4 against 3.
        a.sortingLayer = 7;
        b.sortingLayer = 9;
        rows.push_back({"depth, layers of one value", a, b});
    }
    {
        UIRaycastResult a = result(plain), b = result(plain);
        a.distance = 1.0f;
        b.distance = 2.0f;
        // The lower index sorts first, so 5 against 0 would favour b. The smaller distance has to
        // be compared before it for a to win.
        a.index = 5.0f;
        rows.push_back({"distance", a, b});
    }
    {
        UIRaycastResult a = result(plain), b = result(plain);
        a.index = 1.0f;
        b.index = 2.0f;
        rows.push_back({"index", a, b});
    }
    for (const Row& row : rows)
    {
        // Both directions are checked because a sort needs the sign to flip when the arguments are
        // swapped.
        EXPECT_LT(EventSystem::CompareResults(row.a, row.b), 0) << row.rule;
        EXPECT_GT(EventSystem::CompareResults(row.b, row.a), 0) << row.rule;
    }
}

TEST_F(EventSystemTest, RaycastAllSortsEveryActiveRaycastersResultsAndKeepsAppendOrderOnEqualKeys)
{
    EventSystem* system = NewEventSystem("Events");
    GameObject* first = NewObject("First");
    GameObject* second = NewObject("Second");
    GameObject* third = NewObject("Third");
    auto* caster = AddScript<ui_test::RaycasterProbe>(NewObject("Caster"));
    caster->scripted = zembla::New<zembla::List<UIRaycastResult>>();
    for (GameObject* object : {first, second, third})
    {
        UIRaycastResult r{};
        r.gameObject = object;
        // The depths are 1, 1 and 9: the last one appended has to move to the front, and the first
        // two tie.
        r.depth = object == third ? 9 : 1;
        caster->scripted->Add(r);
    }
    auto* off = AddScript<ui_test::RaycasterProbe>(NewObject("Off"));
    // Shares the same three results, so asking this disabled caster as well would give 6 in place
    // of 3.
    off->scripted = caster->scripted;
    off->set_enabled(false);

    Ref<zembla::List<UIRaycastResult>> results = zembla::New<zembla::List<UIRaycastResult>>();
    // A leftover entry that the raycast has to clear; if it were kept, the count would be 4.
    results->Add(UIRaycastResult());
    system->RaycastAll(zembla::New<PointerEventData>(Ref<EventSystem>(system)), results);
    ASSERT_EQ(3, results->get_Count());
    EXPECT_EQ(third, results->get_Item(0).gameObject.Get());
    // First and Second have equal keys, so only a sort that keeps the append order gives this
    // result every time.
    EXPECT_EQ(first, results->get_Item(1).gameObject.Get());
    EXPECT_EQ(second, results->get_Item(2).gameObject.Get());
}

using EventTriggerTest = EventDispatchTest;

TEST_F(EventTriggerTest, EntriesOfTheKindRunInOrderAndANullCallbackIsSkipped)
{
    GameObject* holder = NewObject("Holder");
    auto* trigger = AddScript<EventTrigger>(holder);
    EXPECT_EQ(0, trigger->get_triggers()->get_Count()) << "an empty list on first read";
    Ref<TriggerEntry> defaultEntry = zembla::New<TriggerEntry>();
    EXPECT_EQ(kEventTriggerPointerClick, defaultEntry->eventID);

    // Adds an entry of the given kind. A tag of 0 stands for an entry whose callback is null; any
    // other tag gets a listener that notes it.
    auto entry = [&](EventTriggerKind kind, int32_t tag)
    {
        Ref<TriggerEntry> e = zembla::New<TriggerEntry>();
        e->eventID = kind;
        if (tag == 0)
        {
            e->callback = nullptr;
        }
        else
        {
            Ref<ui_test::CallbackProbe> target = zembla::New<ui_test::CallbackProbe>();
            target->tag = tag;
            // A new entry already has a callback object, so a listener can be added without
            // creating one.
            e->callback->AddListener(zembla::NewDelegate<ScriptAction<Ref<EventData>>>(
                Ref<zembla::Object>(target),
                zembla::FindMethod(zembla::ClassOf<ui_test::CallbackProbe>(), "Receive", 1, 1)));
        }
        trigger->get_triggers()->Add(e);
    };
    entry(kEventTriggerSubmit, 1);
    entry(kEventTriggerSubmit, 0);
    entry(kEventTriggerCancel, 3);
    entry(kEventTriggerSubmit, 2);
    EXPECT_TRUE(EventDispatch::Send(holder, NewPlain(), EventDispatch::submitHandler));
    // The cancel entry is left out because its kind differs. The null callback between the two
    // submit entries is skipped without ending the run.
    EXPECT_EQ((Strings{"callback1", "callback2"}), Calls());
}

TEST_F(EventTriggerTest, ATriggerWithoutEntriesStillStopsAnUpwardSend)
{
    GameObject* top = NewObject("Top");
    GameObject* middle = NewObject("Middle", top);
    GameObject* leaf = NewObject("Leaf", middle);
    AddScript<ui_test::DownProbe>(top);
    AddScript<EventTrigger>(middle);
    // The trigger's class handles pointer down whatever its entries are, so the walk ends at
    // Middle and Top never hears of the press.
    EXPECT_EQ(middle,
              EventDispatch::SendUpwards(leaf, NewPointer(), EventDispatch::pointerDownHandler).Get());
    EXPECT_TRUE(Calls().empty());
}
} // namespace

namespace
{
// A module destroyed since the list was made is passed over.
TEST_F(EventSystemTest, ADestroyedModuleIsPassedOverAndTheDescriptionsNameWhatIsSelected)
{
    EventSystem* system = NewEventSystem("Events");
    auto* gone = AddScript<ui_test::ModuleProbe>(system->get_gameObject());
    gone->tag = 1;
    auto* kept = AddScript<ui_test::ModuleProbe>(system->get_gameObject());
    kept->tag = 2;
    kept->wantsActivation = true;
    // Taken before the destruction, so that the reference can be put back into the list
    // afterwards.
    Ref<InputModuleBase> destroyed(gone);
    Object::DestroyImmediate(gone);
    // The list is filled by hand with the destroyed module in front, so the system has to get past
    // it to find the live one.
    system->m_SystemInputModules->Clear();
    system->m_SystemInputModules->Add(destroyed);
    system->m_SystemInputModules->Add(Ref<InputModuleBase>(kept));
    World().Step(2);
    EXPECT_EQ(kept, system->get_currentInputModule().Get());
    // The usual two steps, a switch and then a process, with no trace of the destroyed module.
    EXPECT_EQ((Strings{"module2 activate", "module2 process"}), Calls());

    GameObject* a = NewObject("A");
    system->SetSelected(a);
    const std::string text = system->ToString()->ToUtf8();
    EXPECT_NE(std::string::npos, text.find('A')) << text;
    auto* caster = AddScript<ui_test::RaycasterProbe>(NewObject("Caster"));
    caster->sortOrder = 3;
    EXPECT_NE(std::string::npos, caster->ToString()->ToUtf8().find("sortOrderPriority: 3"));
}
} // namespace
