/*
 * Runs force zone components against a real particle system and compares the resulting velocities.
 * The fixture puts a zone on a new game object, then simulates 0.3 s of particles that start at
 * rest, so a change in velocity can be put down to the zones on the static zone list. Since that
 * list is shared by the runs, a zone has to be disabled or destroyed before a run that is meant to
 * go without it.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Utility/RuntimeStaticList.h"
#include "Runtime/Particles/ForceZone.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/tests/ParticleSystemTestSupport.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/TestForceZone.h"

namespace
{
class ForceZoneTest : public ParticleSystemFixture
{
protected:
    // The object joins m_Objects, so a test that destroys it itself has to take it out of that
    // list first.
    ForceZone& MakeZone(const Vector3f& position)
    {
        GameObject& object = CreateGameObject("Zone", "Transform", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        EngineString error;
        AddComponent(object, ForceZone::kClassID, &error);
        return *static_cast<ForceZone*>(object.FindComponentByExactClassID(ForceZone::kClassID));
    }

    // The velocities after 0.3 s of a still system whose external forces are on.
    std::vector<Vector3f> Simulate()
    {
        ParticleSystem& system = MakeSystem();
        SetConstant(system.GetInitialModule().startSpeed, 0.0f);
        system.GetShapeModule().SetEnabled(false);
        // Simulating in world space gives velocities along the same axes as the zone positions.
        system.GetSettings().moveWithTransform = false;
        system.GetExternalForcesModule().SetEnabled(true);
        system.Clear();
        system.Play();
        system.SimulateNow(false, false, 0, 0.3f);
        const ParticleArrays& particles = system.GetParticles();
        return std::vector<Vector3f>(particles.m_Velocity.begin(), particles.m_Velocity.end());
    }

    static size_t ListedZones()
    {
        size_t count = 0;
        const RuntimeStaticListNode* head = ForceZoneList::GetHead();
        // The list is circular and its head is no zone: an empty list has head->next equal to head
        // and counts 0.
        for (const RuntimeStaticListNode* entry = head->next; entry != head; entry = entry->next)
            ++count;
        return count;
    }
};
} // namespace

TEST_F(ForceZoneTest, AnEnabledZonePullsParticlesAsTheListedTestZoneDoes)
{
    ForceZone& zone = MakeZone(Vector3f(1.0f, 2.0f, 3.0f));
    zone.SetMode(ForceZone::kSpherical);
    zone.SetRadius(10.0f);
    zone.SetMainStrength(3.0f);
    ASSERT_TRUE(zone.IsListed());
    EXPECT_EQ(1u, ListedZones());
    const std::vector<Vector3f> pulled = Simulate();
    ASSERT_FALSE(pulled.empty());
    // Particles at the origin move towards (1, 2, 3).
    EXPECT_GT(pulled[0].x, 0.0f);
    EXPECT_GT(pulled[0].z, pulled[0].x);
    // Left enabled, this zone would pull together with the reference zone and the second run would
    // differ.
    zone.SetEnabled(false);

    TestForceZone reference(ForceZone::kSpherical, 10.0f, 3.0f);
    reference.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pulled, Simulate());
}

TEST_F(ForceZoneTest, AZoneSwitchedOffOrDestroyedNoLongerActs)
{
    enum Way
    {
        kDisable,
        kDeactivate,
        kDestroyComponent,
        kDestroyObject,
    };
    const std::vector<Vector3f> still = Simulate();
    for (Way way : {kDisable, kDeactivate, kDestroyComponent, kDestroyObject})
    {
        SCOPED_TRACE(way);
        ForceZone& zone = MakeZone(Vector3f(0.0f, 5.0f, 0.0f));
        zone.SetMainStrength(4.0f);
        // Shows that the zone acts before it is switched off; otherwise the comparison with the
        // still run below would prove nothing.
        ASSERT_NE(still, Simulate());
        // Fetched now because the component reference is dead after kDestroyComponent.
        GameObject& object = zone.GetGameObject();
        switch (way)
        {
        case kDisable:
            zone.SetEnabled(false);
            break;
        case kDeactivate:
            object.SetActive(false);
            break;
        case kDestroyComponent:
            DestroyObjectImmediate(&zone, 0);
            break;
        case kDestroyObject:
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &object));
            DestroyObjectImmediate(&object, 0);
            break;
        }
        EXPECT_EQ(0u, ListedZones());
        EXPECT_EQ(still, Simulate());
        if (way == kDisable)
        {
            zone.SetEnabled(true);
            EXPECT_TRUE(zone.IsListed());
        }
        if (way == kDeactivate)
        {
            object.SetActive(true);
            EXPECT_TRUE(zone.IsListed());
        }
        // Called by hand so that a zone switched back on above does not reach the next round. The
        // framework calls it again after the test body, so it has to bear a second call.
        ParticleSystemFixture::TearDown();
        EXPECT_EQ(0u, ListedZones());
    }
}

TEST_F(ForceZoneTest, TheSettingsSurviveAStoredRoundTrip)
{
    ForceZone& stored = MakeZone(Vector3f(0.0f, 0.0f, 0.0f));
    stored.SetMode(ForceZone::kSpherical);
    stored.SetRadius(7.5f);
    stored.SetMainStrength(2.25f);
    stored.SetTurbulence(0.5f);
    stored.SetPulseMagnitude(0.125f);
    stored.SetPulseFrequency(3.0f);
    // A new zone is enabled, so the disabled flag read back at the end can only come from the
    // stored bytes.
    stored.SetEnabled(false);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(stored);

    ForceZone& read = MakeZone(Vector3f(0.0f, 0.0f, 0.0f));
    // The reader has to consume exactly as many bytes as the writer produced.
    EXPECT_EQ(bytes.size(), ReadObjectTransfer(read, bytes));
    EXPECT_EQ(ForceZone::kSpherical, read.GetMode());
    EXPECT_EQ(7.5f, read.GetRadius());
    EXPECT_EQ(2.25f, read.GetMainStrength());
    EXPECT_EQ(0.5f, read.GetTurbulence());
    EXPECT_EQ(0.125f, read.GetPulseMagnitude());
    EXPECT_EQ(3.0f, read.GetPulseFrequency());
    EXPECT_FALSE(read.GetEnabled());
}
