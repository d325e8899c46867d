// The agent's remaining-distance binding, called by name as the managed
// member resolves it.
#include <gtest/gtest.h>

#include "managed/OrvexEngine/Physics/NavMeshAgent.h"

#include <cmath>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Navigation/NavMeshAgent.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::testing::RaisedException;
using RemainingDistanceFunction = float (*)(OrvexEngine::Behaviour*);

// The name is given without a parameter list. The cast can't check the signature, so
// RemainingDistanceFunction has to match the registered function. Callers assert that the result
// isn't null before they call it.
RemainingDistanceFunction Resolve()
{
    return reinterpret_cast<RemainingDistanceFunction>(
        const_cast<void*>(zembla_resolve_internal_call("OrvexEngine.NavMeshAgent::get_remainingDistance")));
}

// The cast is unchecked and right only for objects that are behaviours. Cameras are too, which
// lets the second test pass one in.
OrvexEngine::Behaviour* Wrap(::Object& native)
{
    return reinterpret_cast<OrvexEngine::Behaviour*>(ScriptingWrapperFor(&native));
}
} // namespace

TEST(NavMeshAgentBindingTest, AnAgentOffTheMeshAnswersInfinityWithTheError)
{
    const RemainingDistanceFunction remaining = Resolve();
    ASSERT_NE(remaining, nullptr);
    GameObject& object = CreateGameObject("agent", "Transform", nullptr);
    {
        LogCapture capture;
        // No mesh is loaded: placing the agent warns, and asking fails.
        capture.Expect("Failed to create agent because there is no valid NavMesh");
        Component* agent = AddComponent(object, NavMeshAgent::kClassID, nullptr);
        ASSERT_NE(agent, nullptr);
        // Expected twice: once for the direct call and once for the managed agent's own member.
        capture.Expect(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a "
            "NavMesh.",
            2);
        const float first = remaining(Wrap(*agent));
        // std::isinf also accepts negative infinity, hence the test of the sign.
        EXPECT_TRUE(std::isinf(first) && first > 0.0f);
        EXPECT_TRUE(
            std::isinf(static_cast<OrvexEngine::NavMeshAgent*>(Wrap(*agent))->get_remainingDistance()))
            << "the managed agent reads the same binding";
    }
    DestroyGameObjectHierarchy(object);
}

TEST(NavMeshAgentBindingTest, NullDestroyedAndOtherBehavioursRaise)
{
    const RemainingDistanceFunction remaining = Resolve();
    ASSERT_NE(remaining, nullptr);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { remaining(nullptr); }).first);

    GameObject& object = CreateGameObject("agent", "Transform", nullptr);
    // Kept past the destruction of its object on purpose: the last check calls through this
    // wrapper once its native agent is gone, and must get the same exception as for a null
    // pointer.
    OrvexEngine::Behaviour* handle = nullptr;
    {
        LogCapture capture;
        capture.Expect("Failed to create agent because there is no valid NavMesh");
        handle = Wrap(*AddComponent(object, NavMeshAgent::kClassID, nullptr));
    }
    // A behaviour of another class is refused by name.
    Component* camera = AddComponent(object, Camera::kClassID, nullptr);
    ASSERT_NE(camera, nullptr);
    // The parameter type admits any behaviour, so the refusal has to come from a check of the
    // class at run time. It is a different exception from the one for null or destroyed objects.
    EXPECT_EQ("System.ArgumentException", RaisedException([&] { remaining(Wrap(*camera)); }).first);

    DestroyGameObjectHierarchy(object);
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { remaining(handle); }).first);
}
