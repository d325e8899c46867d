// "OnParticleCollision" reaching scripts: a particle system colliding with the
// physics world, in a script world stepped frame by frame, tells the scripts
// on both objects whom they met.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Component.h"

namespace
{
using zembla::Ref;

// One call of a listener: the name of the object it sits on, and the
// instance ID of the object it was given.
struct Hit
{
    std::string receiver;
    int32_t other;
    bool operator==(const Hit&) const = default;
};
void PrintTo(const Hit& hit, std::ostream* out)
{
    *out << hit.receiver << " <- " << hit.other;
}

std::vector<Hit>& Hits()
{
    static std::vector<Hit> hits;
    return hits;
}

std::string NameOf(OrvexEngine::Component* component)
{
    return component->get_gameObject()->get_name()->ToUtf8();
}

// What a listener does after recording a message.
enum class AfterHit
{
    kNothing,
    kDestroyOther,
    kDestroyOwnObject,
};

// Records each message, then acts as told.
class ParticleHitListener : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ParticleHitListener, OrvexEngine::MonoBehaviour)
public:
    void OnParticleCollision(Ref<OrvexEngine::GameObject> other)
    {
        Hits().push_back({NameOf(this), other.IsNull() ? 0 : other->GetInstanceID()});
        if (after == AfterHit::kDestroyOther && !other.IsNull())
            OrvexEngine::Object::DestroyImmediate(other.Get());
        else if (after == AfterHit::kDestroyOwnObject)
            OrvexEngine::Object::DestroyImmediate(get_gameObject());
    }
    AfterHit after = AfterHit::kNothing;
};
void ZemblaDescribe(zembla::ClassBuilder<ParticleHitListener>& c)
{
    c.Name("OrvexEngine.ParticleTests", "ParticleHitListener")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    c.Method<&ParticleHitListener::OnParticleCollision>("OnParticleCollision", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ParticleHitListener);

// Declares the message with parameters the engine does not pass.
class TransformHitListener : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TransformHitListener, OrvexEngine::MonoBehaviour)
public:
    void OnParticleCollision(Ref<OrvexEngine::Transform>) { Hits().push_back({NameOf(this), -1}); }
};
void ZemblaDescribe(zembla::ClassBuilder<TransformHitListener>& c)
{
    c.Name("OrvexEngine.ParticleTests", "TransformHitListener")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic);
    c.Method<&TransformHitListener::OnParticleCollision>("OnParticleCollision", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TransformHitListener);

class IntHitListener : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(IntHitListener, OrvexEngine::MonoBehaviour)
public:
    void OnParticleCollision(int32_t value) { Hits().push_back({NameOf(this), value}); }
};
void ZemblaDescribe(zembla::ClassBuilder<IntHitListener>& c)
{
    c.Name("OrvexEngine.ParticleTests", "IntHitListener").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&IntHitListener::OnParticleCollision>("OnParticleCollision", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(IntHitListener);

::GameObject& NativeOf(OrvexEngine::GameObject* gameObject)
{
    return *static_cast<::GameObject*>(gameObject->GetCachedPtr());
}

// A box collider of size 1 at the origin (its top at y = 0.5) and a particle
// system above it, simulating in its own space, whose particles, placed by
// hand, cross the top in the next frame; the system collides with the 3D
// world and records messages.
class ParticleCollisionScriptTest : public ::testing::Test
{
protected:
    static constexpr float kEmitterHeight = 2.0f;

    void SetUp() override
    {
        Hits().clear();
        // Scene loads earlier tests of the program queued without running a
        // frame would be read by this world's frames: they are dropped.
        if (PreloadManager* preload = GetPreloadManagerPtr();
            preload != nullptr && preload->HasPendingOperations())
        {
            StopPreloadManager();
            ReleasePreloadManager();
        }
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Physics = static_cast<PhysicsManager*>(
            ProduceObject(PhysicsManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_PreviousPhysics = GetGameManagerPtrFromSlot(kPhysicsManagerSlot);
        SetGameManagerInSlot(kPhysicsManagerSlot, m_Physics);
        m_Physics->AwakeAfterLoad(0);

        m_Wall = m_World->NewObject("Wall");
        ASSERT_NE(AddComponent(NativeOf(m_Wall), ::BoxCollider::kClassID, nullptr), nullptr);
        m_Emitter = m_World->NewObject("Emitter");
        m_System = MakeEmitter(m_Emitter);
    }

    ParticleSystem* MakeEmitter(OrvexEngine::GameObject* emitter)
    {
        NativeOf(emitter).GetTransform().SetPosition(Vector3f(0.0f, kEmitterHeight, 0.0f));
        auto* system =
            static_cast<ParticleSystem*>(AddComponent(NativeOf(emitter), ParticleSystem::kClassID, nullptr));
        EXPECT_NE(system, nullptr);
        if (system == nullptr)
            return nullptr;
        MinMaxCurve& rate = system->GetEmissionModule().rate;
        rate.minMaxState = kMinMaxCurveScalar;
        rate.scalar = 0.0f;
        rate.RebuildOptimizedCurves();
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = 1;
        collision.collisionMode = 0;
        collision.quality = 0;
        collision.collisionMessages = true;
        return system;
    }

    void TearDown() override
    {
        m_World.reset();
        SetGameManagerInSlot(kPhysicsManagerSlot, m_PreviousPhysics);
        DestroyObjectImmediate(m_Physics, 0);
        Hits().clear();
    }

    // Particles falling at 10 per second just above the box, a little apart
    // (the system simulates in its own space).
    void PlaceFallingParticles(size_t count) { PlaceFallingParticles(*m_System, count); }
    static void PlaceFallingParticles(ParticleSystem& system, size_t count)
    {
        ParticleArrays& particles = system.GetParticles();
        particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            particles.m_Position[i] = Vector3f(0.1f * static_cast<float>(i), 0.55f - kEmitterHeight, 0.0f);
            particles.m_Velocity[i] = Vector3f(0.0f, -10.0f, 0.0f);
            particles.m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            particles.m_Size[i] = 1.0f;
            particles.m_LifetimePercent[i] = 10.0f;
            particles.m_InvStartLifetime[i] = 1.0f;
            particles.m_RandomSeed[i] = 1;
            particles.m_Color[i] = ColorRGBA32(255, 255, 255, 255);
            particles.m_Rotation[i] = 0.0f;
        }
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    PhysicsManager* m_Physics = nullptr;
    GameManager* m_PreviousPhysics = nullptr;
    OrvexEngine::GameObject* m_Wall = nullptr;
    OrvexEngine::GameObject* m_Emitter = nullptr;
    ParticleSystem* m_System = nullptr;
};

TEST_F(ParticleCollisionScriptTest, EachSideIsToldOnceAFrameWithTheOtherObject)
{
    m_World->AddScript<ParticleHitListener>(m_Emitter);
    m_World->AddScript<ParticleHitListener>(m_Wall);
    const int32_t wallID = m_Wall->GetInstanceID();
    const int32_t emitterID = m_Emitter->GetInstanceID();
    PlaceFallingParticles(2);
    m_World->Step();
    // Two particles met the same box: one call on each side.
    EXPECT_EQ(Hits(), (std::vector<Hit>{{"Emitter", wallID}, {"Wall", emitterID}}));
    ASSERT_EQ(m_System->GetParticleCount(), 2u);
    EXPECT_GT(m_System->GetParticles().m_Velocity[0].y, 0.0f) << "the particles bounced";

    // Rising away, they meet nothing more.
    Hits().clear();
    m_World->Step();
    EXPECT_TRUE(Hits().empty());
}

// A listener destroys an object at once from its message; the wall carries a
// second listener, which hears only while its object lives.
struct DestroyCase
{
    const char* name;
    AfterHit emitter;
    AfterHit wall;
    size_t expectedHits;
    bool wallDestroyed;
};
void PrintTo(const DestroyCase& c, std::ostream* out)
{
    *out << c.name;
}

class ParticleCollisionDestroyTest : public ParticleCollisionScriptTest,
                                     public ::testing::WithParamInterface<DestroyCase>
{
};

TEST_P(ParticleCollisionDestroyTest, TheDestroyedObjectIsToldNoMore)
{
    const DestroyCase& c = GetParam();
    m_World->AddScript<ParticleHitListener>(m_Emitter)->after = c.emitter;
    m_World->AddScript<ParticleHitListener>(m_Wall)->after = c.wall;
    m_World->AddScript<ParticleHitListener>(m_Wall);
    const int32_t wallID = m_Wall->GetInstanceID();
    const int32_t emitterID = m_Emitter->GetInstanceID();
    PlaceFallingParticles(2);
    m_World->Step();
    const std::vector<Hit> all = {{"Emitter", wallID}, {"Wall", emitterID}, {"Wall", emitterID}};
    EXPECT_EQ(Hits(),
              std::vector<Hit>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.expectedHits)));
    if (!c.wallDestroyed)
    {
        EXPECT_EQ(InstanceIDToObject(emitterID, 0), nullptr);
        return;
    }
    EXPECT_EQ(InstanceIDToObject(wallID, 0), nullptr);
    // The box is gone: the next particles fall through where it was.
    Hits().clear();
    PlaceFallingParticles(2);
    m_World->Step();
    EXPECT_TRUE(Hits().empty());
    EXPECT_LT(m_System->GetParticles().m_Velocity[0].y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Destroyers, ParticleCollisionDestroyTest,
    ::testing::Values(
        DestroyCase{"TheEmitterDestroysTheWall", AfterHit::kDestroyOther, AfterHit::kNothing, 1, true},
        DestroyCase{"TheWallDestroysItself", AfterHit::kNothing, AfterHit::kDestroyOwnObject, 2, true},
        DestroyCase{"TheEmitterDestroysItself", AfterHit::kDestroyOwnObject, AfterHit::kNothing, 1, false}),
    [](const ::testing::TestParamInfo<DestroyCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleCollisionScriptTest, AnEmitterDestroyingItselfLeavesTheOthersMessagesOfTheFrame)
{
    m_World->AddScript<ParticleHitListener>(m_Emitter)->after = AfterHit::kDestroyOwnObject;
    OrvexEngine::GameObject* second = m_World->NewObject("Second");
    ParticleSystem* secondSystem = MakeEmitter(second);
    ASSERT_NE(secondSystem, nullptr);
    m_World->AddScript<ParticleHitListener>(second);
    m_World->AddScript<ParticleHitListener>(m_Wall);
    const int32_t wallID = m_Wall->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    PlaceFallingParticles(1);
    PlaceFallingParticles(*secondSystem, 1);
    m_World->Step();
    EXPECT_EQ(Hits(), (std::vector<Hit>{{"Emitter", wallID}, {"Second", wallID}, {"Wall", secondID}}));
}

// The wall's listener takes a parameter the message does not pass.
class ParticleCollisionRefusedListenerTest : public ParticleCollisionScriptTest,
                                             public ::testing::WithParamInterface<zembla::Class* (*)()>
{
};

TEST_P(ParticleCollisionRefusedListenerTest, IsReportedAndNotCalled)
{
    {
        LogCapture capture;
        capture.Expect(
            "Script error: OnParticleCollision\nThis message parameter has to be of type: GameObject\n"
            "The message will be ignored.");
        m_World->AddScript(m_Wall, GetParam()());
    }
    m_World->AddScript<ParticleHitListener>(m_Emitter);
    PlaceFallingParticles(1);
    m_World->Step();
    // The emitter's listener hears of the wall; the wall's stays silent.
    EXPECT_EQ(Hits(), (std::vector<Hit>{{"Emitter", m_Wall->GetInstanceID()}}));
}

INSTANTIATE_TEST_SUITE_P(ParameterTypes, ParticleCollisionRefusedListenerTest,
                         ::testing::Values(&zembla::ClassOf<TransformHitListener>,
                                           &zembla::ClassOf<IntHitListener>));
} // namespace
