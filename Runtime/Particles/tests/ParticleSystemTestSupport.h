#pragma once

#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

// "OnParticleCollision" as a listener on a game object received it: the
// receiving object, the other object and the argument's kind.
struct ParticleCollisionMessage
{
    GameObject* receiver;
    GameObject* other;
    int32_t kind;
};
// Every message since the test program began; tests clear it first.
std::vector<ParticleCollisionMessage>& RecordedParticleCollisionMessages();

// The triangle (5, 0, 0), (7, 0, 0), (5, 2, 0) of area 2, as a mesh the
// caller destroys.
inline Mesh* MakeTriangleMesh()
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    const Vector3f corners[3] = {Vector3f(5, 0, 0), Vector3f(7, 0, 0), Vector3f(5, 2, 0)};
    mesh->SetVertices(corners, 3);
    mesh->SetSubMeshCount(1, false);
    const uint16_t indices[3] = {0, 1, 2};
    EXPECT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
    mesh->RecalculateBounds();
    return mesh;
}

// Whether the program's start-up registered the mesh renderer class depends
// on what it links.
inline void EnsureMeshRendererClass()
{
    if (IsClassRegistered(MeshRenderer::kClassID))
        return;
    MeshRenderer::RegisterClass();
    MeshRenderer::InitializeClass();
}

inline void SetConstant(MinMaxCurve& curve, float value)
{
    curve.minMaxState = kMinMaxCurveScalar;
    curve.scalar = value;
    curve.RebuildOptimizedCurves();
}

// Systems on game objects of their own, with a fixed seed; destroyed with
// their objects after each test.
class ParticleSystemFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        m_Objects.clear();
    }

    // Active systems have played on awake (the application is playing); an
    // inactive one is as constructed and reset.
    ParticleSystem& MakeSystem(const char* name = "Particles", bool active = true)
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(&object);
        if (!active)
            object.SetActive(false);
        EngineString error;
        AddComponent(object, ParticleSystem::kClassID, &error);
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(object.FindComponentByExactClassID(ParticleSystem::kClassID));
        system.GetSettings().randomSeed = 4242;
        system.GetInitialModule().InitRandom(4242);
        system.GetEmissionModule().InitRandom(4242);
        system.GetShapeModule().SetRandomSeed(system.GetSettings());
        SetConstant(system.GetEmissionModule().rate, 20.0f);
        return system;
    }

    static Transform& TransformOf(ParticleSystem& system) { return system.GetGameObject().GetTransform(); }

    // A system "Parent" with two child systems: "Child" without a renderer of
    // its own and "Drawn" with one.
    struct SystemFamily
    {
        ParticleSystem& parent;
        ParticleSystem& child;
        ParticleSystem& drawn;
    };
    SystemFamily MakeSystemFamily()
    {
        SystemFamily family{MakeSystem("Parent"), MakeSystem("Child"), MakeSystem("Drawn")};
        TransformOf(family.child).SetParent(&TransformOf(family.parent));
        TransformOf(family.drawn).SetParent(&TransformOf(family.parent));
        GameObject& childObject = family.child.GetGameObject();
        DestroyObjectImmediate(childObject.FindComponentByExactClassID(ParticleSystemRenderer::kClassID), 0);
        return family;
    }

    std::vector<GameObject*> m_Objects;
};
