#pragma once

// A physics manager in slot 9 and a time manager in slot 7 on a hand-moved
// clock, with the frame's physics calls made in the player loop's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/tests/PhysicsMessageListener.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace physics_test
{
inline double& Now()
{
    static double s_Now = 0.0;
    return s_Now;
}
inline double FakeNow()
{
    return Now();
}

class PhysicsWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetPhysicsObject()) << "the class start-up brings the kit up";
        Now() = 100.0;
        TimeManager::SetRealtimeSource(&FakeNow);
        m_Time = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Time->Reset();
        m_Time->ResetTime();
        SetGameManagerInSlot(kTimeManagerSlot, m_Time);
        m_Manager = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        ASSERT_NE(nullptr, m_Manager);
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        MessageListener::Received().clear();
        MessageListener::Hook() = nullptr;
    }

    void TearDown() override
    {
        MessageListener::Hook() = nullptr;
        for (GameObject* gameObject : m_Roots)
            DestroyGameObjectHierarchy(*gameObject);
        m_Roots.clear();
        DestroyObjectImmediate(m_Manager, 0);
        DestroyObjectImmediate(m_Time, 0);
        TimeManager::SetRealtimeSource(nullptr);
        MessageListener::Received().clear();
    }

    // A root game object at the position, with a body when asked.
    GameObject& MakeObject(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObjectWithName(name);
        if (parent != nullptr)
            gameObject.GetTransform().SetParent(parent);
        else
            m_Roots.push_back(&gameObject);
        gameObject.GetTransform().SetPosition(position);
        return gameObject;
    }
    Rigidbody& AddBody(GameObject& gameObject)
    {
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(gameObject, Rigidbody::kClassID, nullptr));
        EXPECT_NE(nullptr, body);
        return *body;
    }

    // One frame of `seconds` real time: the fixed steps that are due (the
    // pose reset before the first), then the interpolation.
    int Frame(double seconds)
    {
        Now() += seconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            if (++steps == 1)
                m_Manager->ResetInterpolatedPoses();
            m_Manager->FixedUpdate();
        }
        m_Manager->Interpolate();
        return steps;
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Roots;
};
} // namespace physics_test
